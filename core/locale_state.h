// The process-wide locale state of the converter: the decimal mark that
// amounts are read and written with, and the number conventions of the
// user's locale that the locale number reader takes euro texts by.
//
// The two are refreshed at different times because they stand for different
// things. The decimal mark is a setting of the running program: it is read
// once at start-up and again only when the desktop announces a change of
// settings (the application object calls RefreshDecimalMark), so every
// conversion between two such events writes and reads with the same mark.
// The locale number reader, by contrast, takes the user's default locale as
// the environment names it at the moment of each call, so its conventions are
// looked up per call; the name is compared on every call and the conventions
// are queried from the C library only when it changed.
//
// Both live on the one thread that runs the conversions.
#pragma once

#include "core/locale_number.h"

namespace valutrix {

// The process-wide decimal separator of the user's locale; '.' until set.
char decimalMark();

// Sets it (start-up, settings change, tests).
void SetDecimalMark(char mark);

// Re-reads it from the environment: the numeric locale that LC_ALL, then
// LC_NUMERIC, then LANG selects; its decimal point if that is exactly one
// byte, else '.'. A locale the machine does not have, or the C locale, gives
// '.'. Returns the new value.
char RefreshDecimalMark();

// The conventions of the numeric locale that the environment selects now
// (UserNumericLocaleName); looked up again only when the name changed since
// the last call.
const NumberConventions& UserNumberConventions();

}  // namespace valutrix
