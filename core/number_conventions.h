// The number conventions of a locale: its decimal point and its grouping of
// integer digits, looked up in the C library's locale data, and the name of
// the numeric locale that the environment selects. The scan (number_scan.h)
// takes them as a parameter; only the few callers that need the user's own
// read them from the environment (locale_state.h).
#pragma once

#include <string>

namespace valutrix {

struct NumberConventions {
    std::string decimalPoint = ".";
    std::string thousandsSeparator;  // empty: no grouping accepted
    bool groupsOfThree = false;
};

// The conventions of the locale called `name` (LC_NUMERIC category); those
// of the C locale when the machine does not have it.
//   NumberConventionsOf("it_IT.UTF-8") -> {",", ".", true}
//   NumberConventionsOf("no_such")     -> {".", "", false}
NumberConventions NumberConventionsOf(const std::string& name);

// The single-byte decimal mark of these conventions: their decimal point if
// it is exactly one byte, else '.'.
char DecimalMarkOf(const NumberConventions& conventions);

// The name of the numeric locale that the environment selects now: LC_ALL,
// then LC_NUMERIC, then LANG, the first that is set and not empty; "C" when
// none is.
std::string UserNumericLocaleName();

}  // namespace valutrix
