// The fast path of the decimal reader (decimal_read.h).
#pragma once

#include "core/decimal_read.h"
#include "core/exact_amount.h"

namespace valutrix {

// Reads a number of at most 15 significant digits whose value is those
// digits times 10^k with |k| <= 22, where the arithmetic on double rounds to
// nearest in double: the digits and 10^|k| are then exact doubles, and one
// multiplication or division gives the correctly rounded value that any
// correct reader gives. Most amounts people type are such numbers. A number
// of any length whose value lies surely below 10^-324 reads as zero (with its
// sign), as it rounds. kUndecided, reading nothing, for every other number
// and for every nonzero one while the rounding mode is not to nearest;
// `toNearest` says whether it is. `amount` comes from the scan
// (number_scan.h), or from any reader that sets its first significant digit.
//   "1234,56" (scanned: "1234" "56", exponent 0) -> kValue, 1234.56
//   "-2e-3"                                       -> kValue, -0.002
//   "1e-400"                                      -> kValue, 0
//   "1e23", "1234567890123456"                    -> kUndecided
DecimalRead ReadShortAmount(const ExactAmount& amount, bool toNearest, double& value);

}  // namespace valutrix
