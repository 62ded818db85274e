// What both back-ends of the extended format share: the bit fields of a value
// and the raising of the two faults that the converter checks for.
#pragma once

#include <cstdint>

#include "core/exceptions.h"

namespace valutrix {

// The bit fields of an extended value: the 64-bit significand with its
// explicit integer bit, and the sign above the 15-bit biased exponent. They
// are read and written as integers, never as bytes of memory, so they are
// the same on a processor of either byte order.
struct ExtendedBits {
    std::uint64_t significand;
    std::uint16_t signExponent;
    bool operator==(const ExtendedBits&) const = default;
};

// The two faults of the converter, raised out of line so that the checks
// stay small enough to inline.
[[noreturn, gnu::noinline, gnu::cold]] inline void RaiseOverflow() { throw EOverflow(); }
[[noreturn, gnu::noinline, gnu::cold]] inline void RaiseInvalidOp() { throw EInvalidOp(); }

}  // namespace valutrix
