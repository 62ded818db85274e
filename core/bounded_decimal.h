// The bounded reader of the decimal reader (decimal_read.h): decides every
// value that does not lie near a point halfway between two doubles.
#pragma once

#include "core/decimal_read.h"
#include "core/exact_amount.h"

namespace valutrix {

// Reads a scanned number (number_scan.h) with 64- and 128-bit integer
// arithmetic alone, so that every machine gives the same bits: the value lies
// between its first 19 significant digits times 10^p and those digits plus
// one times 10^p (p the power of the last of them), and a small table bounds
// 10^p from below and above. Where no point halfway between two doubles lies
// in the interval those bounds give, every value in it rounds to the same
// double (round to nearest, ties to even, subnormals at their own
// precision): kValue with `value` set. A value that rounds to 2^1024 or
// beyond is kOverflow; zero and values surely below 10^-324 read as zero with
// their sign, as in ReadShortAmount. Everything else, and every number while
// the rounding mode is not to nearest (`toNearest` false; zero apart), is
// kUndecided, with `value` untouched. Where it returns kUndecided while
// rounding to nearest, the number lies near a point halfway between two
// doubles, and it sets `*candidate` when given: the tie-break
// (decimal_tie.h) decides from there.
//   "9007199254740995"        -> kValue, 9007199254740996 (an exact tie, to even)
//   "1.7976931348623158e308"  -> kValue, the largest double
//   "1e309"                   -> kOverflow
//   "4503599627370496.5"      -> kUndecided, candidate {2^52, 0}: a tie at
//                                an inexact power of ten
DecimalRead ReadBoundedAmount(const ExactAmount& amount, bool toNearest, double& value,
    RoundingCandidate* candidate = nullptr);

}  // namespace valutrix
