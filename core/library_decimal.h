// The last stage of the decimal reader (decimal_read.h): the C library's
// reading of a normalised text, correctly rounded in whatever rounding mode
// is in force. The stages before it decide every text while rounding to
// nearest, the mode the program runs in; this one rounds in the other modes,
// as a caller that has changed the mode expects.
#pragma once

#include <string_view>

#include "core/decimal_read.h"

namespace valutrix {

// Reads a normalised text (number_scan.h) by the C library, in the current
// rounding mode: kValue with `value` set, kOverflow where the value rounds to
// an infinity, kNotANumber where the library does not read the whole text.
DecimalRead ReadDecimalByLibrary(std::string_view normalized, double& value);

}  // namespace valutrix
