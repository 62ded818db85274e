// The extended operations on the x87 unit itself, where `long double` is its
// 80-bit format (x86-64 and i386 with GCC or Clang).
//
// Every product, quotient and sum of two long doubles is rounded once to a
// 64-bit significand, to nearest with ties to even, provided the unit runs
// with 64-bit precision and round-to-nearest (InitFloatingPoint).
#pragma once

#if !(defined(__x86_64__) || defined(__i386__))
#error "core/x87_extended.h needs the x87 unit; use the software model elsewhere"
#endif

#include <bit>
#include <cfloat>
#include <cstdint>

#include "core/extended_bits.h"

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381,
    "long double is not the x87 80-bit extended format here");

namespace valutrix {

namespace x87 {
// The memory image of a long double: 10 bytes of value, then padding.
struct Image {
    std::uint64_t significand;
    std::uint16_t signExponent;
    unsigned char padding[sizeof(long double) - 10];
};
}  // namespace x87

constexpr long double MakeX87Extended(std::uint16_t signExponent, std::uint64_t significand) {
    return std::bit_cast<long double>(x87::Image{significand, signExponent, {}});
}

inline ExtendedBits BitsOf(long double x) {
    const auto image = std::bit_cast<x87::Image>(x);
    return {image.significand, image.signExponent};
}

inline long double Abs(long double x) { return __builtin_fabsl(x); }
inline bool IsInfinite(long double x) { return __builtin_isinf(x); }
inline bool IsNaN(long double x) { return __builtin_isnan(x); }
inline bool IsFinite(long double x) { return __builtin_isfinite(x); }
inline bool SignBit(long double x) { return __builtin_signbit(x); }

// FRNDINT: rounds by the control word, to nearest with ties to even.
inline long double RoundToIntegral(long double x) {
    asm("frndint" : "+t"(x));
    return x;
}

inline constexpr long double kX87DoubleOverflowThreshold = MakeX87Extended(
    kDoubleOverflowThresholdBits.signExponent, kDoubleOverflowThresholdBits.significand);

inline bool NarrowingOverflows(long double x) {
    return x >= kX87DoubleOverflowThreshold || x <= -kX87DoubleOverflowThreshold;
}

// x rounded to double, ties to even; EOverflow from 2^1024 - 2^970 on.
inline double NarrowToDouble(long double x) {
    if (NarrowingOverflows(x)) RaiseOverflow();
#if defined(__i386__)
    // On i386 doubles live in x87 registers too (FLT_EVAL_METHOD 2), and a
    // cast may leave the value there unrounded. FSTP to a 64-bit memory
    // operand rounds it to double once, by the control word's rounding
    // mode, subnormals included.
    double d;
    asm("fstpl %0" : "=m"(d) : "t"(x) : "st");
    return d;
#else
    return static_cast<double>(x);
#endif
}

// The one FISTP of the program: stores x rounded by the control word (to
// nearest, ties to even) as a signed 64-bit integer. Out of range it stores
// the integer indefinite, 0x8000000000000000; callers check the range first.
inline std::int64_t StoreInt64(long double x) {
    std::int64_t n;
    asm("fistpll %0" : "=m"(n) : "t"(x) : "st");
    return n;
}

// An integral value in the signed 64-bit range, as that integer. A cast
// would switch the control word to truncation and back around the store.
inline std::int64_t IntegralToInt64(long double integral) { return StoreInt64(integral); }

// x rounded to an integer, ties to even; EInvalidOp for an infinity, a NaN or
// a rounded value outside -2^63 .. 2^63 - 1.
inline std::int64_t RoundToInt64(long double x) {
    // Rounded to nearest, x lies in -2^63 .. 2^63 - 1 exactly when
    // -2^63 <= x < 2^63 - 1/2: below -2^63 every extended value is an integer
    // already, and 2^63 - 1/2 ties to the even 2^63. A NaN fails both.
    if (!(x >= -0x1p63L && x < 0x1p63L - 0.5L)) RaiseInvalidOp();
    return StoreInt64(x);
}

// The x87 control word in force now.
std::uint16_t X87ControlWord();

// Loads a control word.
void LoadX87ControlWord(std::uint16_t cw);

VALUTRIX_CHECK_EXTENDED_BACK_END(long double);

}  // namespace valutrix
