// How the core tests print an extended value: its bit fields, which identify
// it exactly on either back-end, and its nearest double for the reader.
#pragma once

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "core/extended.h"
#include "core/uint128.h"

namespace valutrix {

inline std::string Show(Extended x) {
    const ExtendedBits bits = BitsOf(x);
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%04X %016llX] (~%.17g)", bits.signExponent,
        static_cast<unsigned long long>(bits.significand), static_cast<double>(x));
    return buf;
}

// The double nearest the value, or near enough for a comparison with a
// tolerance: taken from the bit fields with the C library's ldexp, so it
// leans neither on the arithmetic under test nor on the host's long double
// (the x87 format on x86, IEEE quadruple, IBM double-double or plain double
// elsewhere). Infinite beyond the double range, zero far below it.
inline double Approximately(Extended x) {
    const ExtendedBits bits = BitsOf(x);
    const int biased = bits.signExponent & 0x7FFF;
    double magnitude;
    if (biased == 0x7FFF) {
        magnitude = (bits.significand << 1) ? NAN : INFINITY;
    } else {
        magnitude = std::ldexp(
            static_cast<double>(bits.significand), (biased == 0 ? 1 : biased) - 16383 - 63);
    }
    return (bits.signExponent & 0x8000) ? -magnitude : magnitude;
}

// The position of a finite value among the extended values of its sign, from
// 0 for zero up: neighbours are one apart, so the distance of two values of
// one sign counts the units in the last place between them, across binades
// and into the subnormals.
inline Uint128 Position(Extended x) {
    const ExtendedBits bits = BitsOf(x);
    const int biased = bits.signExponent & 0x7FFF;
    if (biased == 0) return bits.significand;
    return (Uint128{static_cast<std::uint64_t>(biased)} << 63) + bits.significand -
           (Uint128{1} << 63);
}

// GoogleTest prints bit fields so, not as the bytes of the struct.
inline void PrintTo(const ExtendedBits& bits, std::ostream* os) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "[%04X %016llX]", bits.signExponent,
        static_cast<unsigned long long>(bits.significand));
    *os << buf;
}

}  // namespace valutrix
