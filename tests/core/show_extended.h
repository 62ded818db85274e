// How the core tests print an extended value: its bit fields, which identify
// it exactly on either back-end, and its nearest double for the reader.
#pragma once

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "core/extended.h"

namespace valutrix {

inline std::string Show(Extended x) {
    const ExtendedBits bits = BitsOf(x);
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%04X %016llX] (~%.17g)", bits.signExponent,
        static_cast<unsigned long long>(bits.significand), static_cast<double>(x));
    return buf;
}

// The value as a long double, exactly: long double holds every extended
// value on x86-64 (it is that format) and on ARM64 (a wider one), so tests
// can compare with strtold and the like on either back-end without leaning
// on the arithmetic under test.
inline long double AsLongDouble(Extended x) {
    const ExtendedBits bits = BitsOf(x);
    const int biased = bits.signExponent & 0x7FFF;
    long double magnitude;
    if (biased == 0x7FFF) {
        magnitude = (bits.significand << 1) ? NAN : INFINITY;
    } else {
        magnitude = std::ldexp(
            static_cast<long double>(bits.significand), (biased == 0 ? 1 : biased) - 16383 - 63);
    }
    return (bits.signExponent & 0x8000) ? -magnitude : magnitude;
}

// GoogleTest prints bit fields so, not as the bytes of the struct.
inline void PrintTo(const ExtendedBits& bits, std::ostream* os) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "[%04X %016llX]", bits.signExponent,
        static_cast<unsigned long long>(bits.significand));
    *os << buf;
}

}  // namespace valutrix
