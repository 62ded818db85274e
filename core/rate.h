// The fixed rate of 1936.27 lire to one euro and the rounding of amounts.
#pragma once

#include <bit>
#include <cstdint>

#include "core/extended.h"

namespace valutrix {

// The double nearest to 1936.27, which lies slightly below it.
inline constexpr double LirePerEuro = std::bit_cast<double>(std::uint64_t{0x409E41147AE147AE});

// 1 / LirePerEuro rounded to a 64-bit significand: the reciprocal of the
// double above, not of the decimal 1936.27, and it keeps all 64 bits.
inline constexpr Extended EuroPerLira = MakeExtended(0x3FF4, 0x8762D5F72D155377);

// Ten raised to `exponent` by repeated squaring, every product and the final
// reciprocal rounded to extended. PowerOfTen(-2) is the extended value nearest
// to 0.01. Independent of the power table that number reading uses.
Extended PowerOfTen(std::int32_t exponent);

// `value` rounded to a multiple of 10^digit: the quotient by the double
// nearest to 10^digit is formed in extended, rounded to a 64-bit integer
// (ties to even) and multiplied back. The integer decides the sign, so a zero
// result is always +0. Raises EInvalidOp when the quotient is not finite or
// its rounded value lies outside the signed 64-bit range.
//
//   RoundAmount(0.015, -2) -> 0.01   (the double lies just below 0.015)
//   RoundAmount(0.025, -2) -> 0.03   (just above)
//   RoundAmount(0.005, -2) -> 0      (quotient exactly 0.5: tie to even)
//   RoundAmount(96813.5, 0) -> 96814, RoundAmount(290440.5, 0) -> 290440
double RoundAmount(double value, std::int8_t digit);

// A lire value to a euro amount rounded to cents: x * EuroPerLira in
// extended, narrowed to double (EOverflow beyond the double range), then
// RoundAmount(.., -2) (EInvalidOp beyond about 1.79e20 lire).
double LireToEuro(Extended lire);

// The double product euro * LirePerEuro to whole lire: RoundAmount(.., 0).
double EuroProductToLire(double product);

}  // namespace valutrix
