// What both back-ends of the extended format share: the bit fields of a value
// and the raising of the two faults that the converter checks for.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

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

// 2^1024 - 2^970, the largest double plus half a unit in its last place:
// from this magnitude up, narrowing to double overflows.
inline constexpr ExtendedBits kDoubleOverflowThresholdBits{0xFFFFFFFFFFFFFC00, 0x43FE};

// The extended range ends near 1.19e4932 and its normal range near
// 3.4e-4932: a mantissa below 10^4900 scaled by at most 10^4900 either way
// stays inside both.
inline constexpr long long kExtendedSafeDecimalExponent = 4900;

// The interface of a back-end of the extended format, checked by the
// compiler at the end of each back-end's header for its value type T. It is
// a macro so that the names are looked up where the back-end has declared
// them: the functions on long double are found by no other lookup.
//   arithmetic and comparisons of two values; conversions from double and
//   from 64-bit integers by static_cast;
//   BitsOf(x)                        the bit fields of a value
//   Abs(x), SignBit(x), IsInfinite(x), IsNaN(x), IsFinite(x)
//   RoundToIntegral(x)               to nearest, ties to even
//   NarrowToDouble(x)                to double; EOverflow from 2^1024 - 2^970
//   NarrowingOverflows(x)            whether NarrowToDouble raises
//   RoundToInt64(x)                  to nearest integer; EInvalidOp outside int64
//   IntegralToInt64(x)               an integral value in range, as int64
// (MakeExtended in core/extended.h builds a value from its bit fields.)
#define VALUTRIX_CHECK_EXTENDED_BACK_END(T)                                                       \
    static_assert(std::is_same_v<decltype(std::declval<T>() * std::declval<T>()), T> &&           \
                      std::is_same_v<decltype(std::declval<T>() / std::declval<T>()), T> &&       \
                      std::is_same_v<decltype(std::declval<T>() + std::declval<T>()), T> &&       \
                      std::is_same_v<decltype(std::declval<T>() - std::declval<T>()), T> &&       \
                      std::is_same_v<decltype(-std::declval<T>()), T>,                            \
        #T ": arithmetic");                                                                       \
    static_assert(std::is_same_v<decltype(std::declval<T>() == std::declval<T>()), bool> &&       \
                      std::is_same_v<decltype(std::declval<T>() < std::declval<T>()), bool> &&    \
                      std::is_same_v<decltype(std::declval<T>() > std::declval<T>()), bool> &&    \
                      std::is_same_v<decltype(std::declval<T>() <= std::declval<T>()), bool> &&   \
                      std::is_same_v<decltype(std::declval<T>() >= std::declval<T>()), bool>,     \
        #T ": comparisons");                                                                      \
    static_assert(std::is_constructible_v<T, double> &&                                           \
                      std::is_constructible_v<T, std::int64_t> &&                                 \
                      std::is_constructible_v<T, std::uint64_t>,                                  \
        #T ": conversions");                                                                      \
    static_assert(std::is_same_v<decltype(BitsOf(std::declval<T>())), ExtendedBits> &&            \
                      std::is_same_v<decltype(Abs(std::declval<T>())), T> &&                      \
                      std::is_same_v<decltype(SignBit(std::declval<T>())), bool> &&               \
                      std::is_same_v<decltype(IsInfinite(std::declval<T>())), bool> &&            \
                      std::is_same_v<decltype(IsNaN(std::declval<T>())), bool> &&                 \
                      std::is_same_v<decltype(IsFinite(std::declval<T>())), bool> &&              \
                      std::is_same_v<decltype(RoundToIntegral(std::declval<T>())), T> &&          \
                      std::is_same_v<decltype(NarrowToDouble(std::declval<T>())), double> &&      \
                      std::is_same_v<decltype(NarrowingOverflows(std::declval<T>())), bool> &&    \
                      std::is_same_v<decltype(RoundToInt64(std::declval<T>())), std::int64_t> &&  \
                      std::is_same_v<decltype(IntegralToInt64(std::declval<T>())), std::int64_t>, \
        #T ": operations")

// The two faults of the converter, raised out of line so that the checks
// stay small enough to inline.
[[noreturn, gnu::noinline, gnu::cold]] inline void RaiseOverflow() { throw EOverflow(); }
[[noreturn, gnu::noinline, gnu::cold]] inline void RaiseInvalidOp() { throw EInvalidOp(); }

}  // namespace valutrix
