// What the stages of the decimal reader hand on: the outcome of each, as one
// enum, and the packing of their result. The stages read the number that the
// scan (number_scan.h) has taken apart into its digits and exponent (an
// ExactAmount), never text; none of them throws, none of them touches `value`
// unless it decides.
//
//   short_decimal.h    the fast path: short decimals, one exact operation
//   bounded_decimal.h  64- and 128-bit integers: every value not near a tie
//   decimal_tie.h      the exact comparison with a halfway point
//   library_decimal.h  the C library, for the rounding modes other than to
//                      nearest
//   locale_number.h    the chain of them all, in one place
#pragma once

#include <cstdint>

#include "core/binary64.h"

namespace valutrix {

enum class DecimalRead {
    kValue,       // `value` is set
    kOverflow,    // the value rounds to 2^1024 or beyond
    kUndecided,   // this stage does not decide; `value` untouched
    kNotANumber,  // the text is not a number
};

// A value whose first digit stands below 10^-324 is below 10^-324 and rounds
// to zero: half the least subnormal is about 2.47e-324.
inline constexpr long long kZeroBelowWeight = -324;

// Where the bounded reader cannot decide: the value lies between kept and
// kept + 1 units of 2^unit, or so close above kept + 1 that it rounds as
// though it were below it, and the point halfway between decides.
struct RoundingCandidate {
    std::uint64_t kept;
    long long unit;
};

// Stores the double m x 2^unit with the sign of `negative`, for a unit of
// 2^-1074 or more and m below 2^53, or 2^53 where the rounding carried:
// kValue, or kOverflow from 2^1024 on. A unit above 2^-1074 comes with m of
// 53 bits (a normal double); at 2^-1074, m of fewer bits is a subnormal one.
// The sign is set by its bit, so that no floating-point operation touches
// the result.
inline DecimalRead StoreDouble(std::uint64_t m, long long unit, bool negative, double& value) {
    // m x 2^unit with the integer bit of m at 2^52 is m x 2^(biased - 1075).
    const int biased = static_cast<int>(unit - binary64::kLeastUnitExponent) + 1;
    const double result = binary64::PackRounded(negative, biased, m);
    if (binary64::BiasedExponentOf(std::bit_cast<std::uint64_t>(result)) ==
        binary64::kSpecialExponent)
        return DecimalRead::kOverflow;
    value = result;
    return DecimalRead::kValue;
}

}  // namespace valutrix
