// What both back-ends of the extended format share: the bit fields of a value
// and the raising of the two faults that the converter checks for.
#pragma once

#include <cstdint>

#include "core/exceptions.h"

namespace valutrix {

// The bit fields of an extended value, as they lie in its 10 bytes of memory
// (little-endian: 8 significand bytes, then sign and biased exponent).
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
