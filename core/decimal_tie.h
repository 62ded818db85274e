// The tie-break of the decimal reader (decimal_read.h): the exact comparison
// of a value with the point halfway between the two doubles around it, for
// the values the bounded reader leaves undecided.
#pragma once

#include "core/decimal_read.h"
#include "core/exact_amount.h"

namespace valutrix {

// Rounds a value that the bounded reader left undecided: compares it exactly
// with the halfway point (2 kept + 1) x 2^(unit - 1) that lies in its
// interval. A point halfway between two doubles has at most 767 significant
// digits, so past the first 800 a nonzero tail only tells that the value
// lies above the digits before it: it reads as one more digit 1, which sits
// on the same side of every such point and on none.
// Only while rounding to nearest: `candidate` is what ReadBoundedAmount set
// for `amount`, the scanned number (number_scan.h). Returns kValue with
// `value` set, or kOverflow where the value rounds up to 2^1024.
//   "4503599627370496.5", {2^52, 0}         -> kValue, 2^52 (the tie, to even)
//   "4503599627370497.5", {2^52 + 1, 0}     -> kValue, 2^52 + 2
//   "4503599627370496.5000...0001", {2^52, 0} -> kValue, 2^52 + 1 (above it)
DecimalRead BreakTie(const ExactAmount& amount, const RoundingCandidate& candidate, double& value);

}  // namespace valutrix
