// The fields of a double (IEEE 754 binary64), named once for every piece of
// code that takes doubles apart or builds them from integers: the software
// model of the extended format and the decimal reader.
//
//   bit 63       sign
//   bits 62..52  biased exponent: 0 for zeros and subnormals, 0x7FF for
//                infinities and NaNs, else the binary exponent plus 1023
//   bits 51..0   fraction: the significand without its integer bit
#pragma once

#include <bit>
#include <cstdint>

namespace valutrix::binary64 {

inline constexpr int kFractionBits = 52;
inline constexpr int kExponentBias = 1023;
// The binary exponents of the least normal and of the largest finite double.
inline constexpr int kMinNormalExponent = 1 - kExponentBias;  // -1022
inline constexpr int kMaxFiniteExponent = kExponentBias;      // 1023
// The biased exponent of infinities and NaNs.
inline constexpr int kSpecialExponent = 0x7FF;
// The exponent of the least subnormal's unit: 2^-1074.
inline constexpr int kLeastUnitExponent = kMinNormalExponent - kFractionBits;
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << kFractionBits;
inline constexpr std::uint64_t kQuietBit = std::uint64_t{1} << (kFractionBits - 1);

constexpr bool SignOf(std::uint64_t bits) { return (bits >> 63) != 0; }
constexpr int BiasedExponentOf(std::uint64_t bits) {
    return static_cast<int>((bits >> kFractionBits) & kSpecialExponent);
}
constexpr std::uint64_t FractionOf(std::uint64_t bits) { return bits & (kIntegerBit - 1); }

// The bits of sign x significand x 2^(biasedExponent - 1075), the field
// packer that every double made from integers goes through. `significand`
// carries its integer bit (2^52) for a normal double; a subnormal or a zero
// has biasedExponent 1 and a significand below 2^52, so that the same
// formula holds, and an infinity or a NaN biasedExponent 0x7FF with the
// integer bit set. The integer bit is added into the exponent field, so a
// significand of 2^53, where rounding carried out of the top, gives the next
// binade, and a subnormal of 2^52 units the least normal double.
//   Pack(false, 1023, 2^52) -> 1.0      Pack(true, 1, 1) -> -2^-1074
//   Pack(false, 1023, 2^53) -> 2.0      Pack(false, 1, 0) -> +0
constexpr std::uint64_t Pack(bool negative, int biasedExponent, std::uint64_t significand) {
    return (static_cast<std::uint64_t>(negative) << 63) +
           (static_cast<std::uint64_t>(biasedExponent - 1) << kFractionBits) + significand;
}

// The infinity of the given sign.
constexpr std::uint64_t Infinity(bool negative) {
    return Pack(negative, kSpecialExponent, kIntegerBit);
}

// A rounded result as a double: Pack, for a normal or subnormal significand
// of at most 2^53, with the infinity of its sign where the value reaches
// 2^1024 (biasedExponent 2047 or more after any carry). No floating-point
// operation touches the result, so the rounding mode and the precision of
// the machine's arithmetic do not enter.
constexpr double PackRounded(bool negative, int biasedExponent, std::uint64_t significand) {
    const std::uint64_t bits = Pack(negative, biasedExponent, significand);
    return std::bit_cast<double>(
        BiasedExponentOf(bits) == kSpecialExponent ? Infinity(negative) : bits);
}

}  // namespace valutrix::binary64
