// The two conversions of the Convert command, text to text. The window and
// the batch converter both go through these, so they give the same texts.
#pragma once

#include <string>
#include <string_view>

#include "core/amount_text.h"
#include "core/locale_number.h"

namespace valutrix {

// Lire to euro: the strict reader, x * EuroPerLira, rounding to cents, the
// amount writer.
//   "10000" -> "5,16" (mark ','), "-1" -> "0", "abc" -> EConvertError,
//   "2e20" -> EInvalidOp, "1e400" -> EOverflow
std::string LireTextToEuroText(std::string_view lireText, char mark);

// Euro to lire: the euro text as a String variant times the rate as a Double
// variant (the locale number reader first, the strict reader with `mark` as
// fallback), rounding to whole lire, the amount writer.
//   "50" -> "96814", "1,5" -> "2904" (Italian locale), "abc" ->
//   EVariantTypeCastError, "1e306" -> EOverflow
std::string EuroTextToLireText(std::string_view euroText, char mark);

// The same with the locale's conventions given rather than taken from the
// environment.
std::string EuroTextToLireText(
    std::string_view euroText, char mark, const NumberConventions& conventions);

// The two conversions writing the result into `out` and returning its
// length, for callers that convert many texts: the text goes where the
// caller keeps it, with no string made per conversion. Failures as above.
std::size_t LireTextToEuroChars(
    std::string_view lireText, char mark, char (&out)[kAmountTextCapacity]);
std::size_t EuroTextToLireChars(std::string_view euroText, char mark,
    const NumberConventions& conventions, char (&out)[kAmountTextCapacity]);

}  // namespace valutrix
