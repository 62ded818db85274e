// How the core tests print an extended value: its bit fields, which identify
// it exactly on either back-end, and its nearest double for the reader.
#pragma once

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

// GoogleTest prints bit fields so, not as the bytes of the struct.
inline void PrintTo(const ExtendedBits& bits, std::ostream* os) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "[%04X %016llX]", bits.signExponent,
                  static_cast<unsigned long long>(bits.significand));
    *os << buf;
}

}  // namespace valutrix
