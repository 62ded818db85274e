// The last stage of the decimal reader (decimal_read.h): the C library's
// reading of a scanned number, correctly rounded in whatever rounding mode
// is in force. The stages before it decide every number while rounding to
// nearest, the mode the program runs in; this one rounds in the other modes,
// as a caller that has changed the mode expects.
#pragma once

#include "core/decimal_read.h"
#include "core/exact_amount.h"

namespace valutrix {

// Reads a scanned number (number_scan.h) by the C library's strtod, in the
// current rounding mode, from a C-locale text that it writes for it:
// [-]digits[.digits][e[-]digits]. kValue with `value` set, kOverflow where
// the value rounds to an infinity, kNotANumber where the library does not
// read the whole text (which a scanned number does not give).
//   "0,1" (scanned: "0" "1"), rounding downwards -> kValue, 0.0999999999999999916...
//   "1e400", rounding to nearest                  -> kOverflow
DecimalRead ReadDecimalByLibrary(const ExactAmount& number, double& value);

}  // namespace valutrix
