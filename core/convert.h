// The two conversions of the Convert command, text to text. The window and
// the batch converter both go through these, so they give the same texts.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace valutrix
