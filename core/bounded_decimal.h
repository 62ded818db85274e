// The bounded reader of the decimal reader (decimal_read.h): decides every
// value that does not lie near a point halfway between two doubles.
#pragma once

#include <string_view>

#include "core/decimal_read.h"
#include "core/exact_amount.h"

namespace valutrix {

// Reads a normalised text with 64- and 128-bit integer arithmetic alone, so
// that every machine gives the same bits: the value lies between its first
// 19 significant digits times 10^p and those digits plus one times 10^p (p
// the power of the last of them), and a small table bounds 10^p from below
// and above. Where no point halfway between two doubles lies in the interval
// those bounds give, every value in it rounds to the same double (round to
// nearest, ties to even, subnormals at their own precision): kValue with
// `value` set. A value that rounds to 2^1024 or beyond is kOverflow; zero and
// values surely below 10^-324 read as zero with their sign, as in
// ReadShortDecimal. Everything else, and every text while the rounding mode
// is not to nearest (zero apart), is kUndecided, with `value` untouched: near
// a point halfway between two doubles, or not a normalised text.
DecimalRead ReadBoundedDecimal(std::string_view normalized, double& value);

// ReadBoundedDecimal on a text already read into `amount`; `toNearest`:
// whether the rounding mode is to nearest. Where it returns kUndecided while
// rounding to nearest, it sets `*candidate` when given: the tie-break
// (decimal_tie.h) decides from there.
DecimalRead ReadBoundedAmount(const ExactAmount& amount, bool toNearest, double& value,
    RoundingCandidate* candidate = nullptr);

}  // namespace valutrix
