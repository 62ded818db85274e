// Unsigned 128-bit integers: `Uint128`, the one name the tree uses for them.
//
// Where the compiler has a 128-bit integer (GCC and Clang on 64-bit targets),
// `Uint128` is that type, whose operations are a few instructions each.
// Where it has none (i386, armhf and the other 32-bit targets), `Uint128` is
// PortableUint128 below: the same operations on two 64-bit words, with the
// wrap-around of an unsigned type. WebAssembly takes the portable form too:
// Clang has a 128-bit type there, but its products and variable shifts are
// calls into the run-time library (__multi3, __ashlti3, __lshrti3) that
// return their result through memory, where the portable form is inline
// 64-bit arithmetic that the engine keeps in registers (bench/README.md has
// the comparison).
// Defining VALUTRIX_PORTABLE_UINT128=1 chooses the portable form everywhere,
// to test and measure it on a 64-bit machine.
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace valutrix {

class PortableUint128 {
public:
    constexpr PortableUint128() = default;

    // Converts like the built-in unsigned type: a negative value wraps.
    template <std::integral T>
    constexpr PortableUint128(T value)  // NOLINT: converts like the built-in types
        : high_(IsNegative(value) ? ~std::uint64_t{0} : 0),
          low_(static_cast<std::uint64_t>(value)) {}

    static constexpr PortableUint128 FromWords(std::uint64_t high, std::uint64_t low) {
        PortableUint128 x;
        x.high_ = high;
        x.low_ = low;
        return x;
    }
    constexpr std::uint64_t High() const { return high_; }
    constexpr std::uint64_t Low() const { return low_; }

    // The low bits, as a cast of the built-in type keeps them.
    template <std::integral T>
    explicit constexpr operator T() const {
        if constexpr (std::same_as<T, bool>) return (high_ | low_) != 0;
        else return static_cast<T>(low_);
    }

    // The full product of two 64-bit words.
    static constexpr PortableUint128 Multiply(std::uint64_t a, std::uint64_t b) {
        const std::uint64_t a0 = a & 0xFFFFFFFF, a1 = a >> 32;
        const std::uint64_t b0 = b & 0xFFFFFFFF, b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        // At most 3 x (2^32 - 1): no carry is lost.
        const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
        return FromWords(
            p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), middle << 32 | (p00 & 0xFFFFFFFF));
    }

    friend constexpr bool operator==(PortableUint128, PortableUint128) = default;
    friend constexpr std::strong_ordering operator<=>(PortableUint128 a, PortableUint128 b) {
        if (a.high_ != b.high_) return a.high_ <=> b.high_;
        return a.low_ <=> b.low_;
    }

    friend constexpr PortableUint128 operator+(PortableUint128 a, PortableUint128 b) {
        const std::uint64_t low = a.low_ + b.low_;
        return FromWords(a.high_ + b.high_ + (low < a.low_), low);
    }
    friend constexpr PortableUint128 operator-(PortableUint128 a, PortableUint128 b) {
        return FromWords(a.high_ - b.high_ - (a.low_ < b.low_), a.low_ - b.low_);
    }
    friend constexpr PortableUint128 operator*(PortableUint128 a, PortableUint128 b) {
        const PortableUint128 low = Multiply(a.low_, b.low_);
        return FromWords(low.high_ + a.high_ * b.low_ + a.low_ * b.high_, low.low_);
    }
    friend constexpr PortableUint128 operator/(PortableUint128 a, PortableUint128 b) {
        PortableUint128 quotient, remainder;
        Divide(a, b, quotient, remainder);
        return quotient;
    }
    friend constexpr PortableUint128 operator%(PortableUint128 a, PortableUint128 b) {
        PortableUint128 quotient, remainder;
        Divide(a, b, quotient, remainder);
        return remainder;
    }

    friend constexpr PortableUint128 operator&(PortableUint128 a, PortableUint128 b) {
        return FromWords(a.high_ & b.high_, a.low_ & b.low_);
    }
    friend constexpr PortableUint128 operator|(PortableUint128 a, PortableUint128 b) {
        return FromWords(a.high_ | b.high_, a.low_ | b.low_);
    }
    friend constexpr PortableUint128 operator^(PortableUint128 a, PortableUint128 b) {
        return FromWords(a.high_ ^ b.high_, a.low_ ^ b.low_);
    }
    constexpr PortableUint128 operator~() const { return FromWords(~high_, ~low_); }
    constexpr bool operator!() const { return (high_ | low_) == 0; }

    // Shifts by 0 .. 127 bits, as the built-in type allows.
    friend constexpr PortableUint128 operator<<(PortableUint128 a, int n) {
        if (n == 0) return a;
        if (n >= 64) return FromWords(a.low_ << (n - 64), 0);
        return FromWords(a.high_ << n | a.low_ >> (64 - n), a.low_ << n);
    }
    friend constexpr PortableUint128 operator>>(PortableUint128 a, int n) {
        if (n == 0) return a;
        if (n >= 64) return FromWords(0, a.high_ >> (n - 64));
        return FromWords(a.high_ >> n, a.low_ >> n | a.high_ << (64 - n));
    }

    constexpr PortableUint128& operator+=(PortableUint128 b) { return *this = *this + b; }
    constexpr PortableUint128& operator-=(PortableUint128 b) { return *this = *this - b; }
    constexpr PortableUint128& operator*=(PortableUint128 b) { return *this = *this * b; }
    constexpr PortableUint128& operator/=(PortableUint128 b) { return *this = *this / b; }
    constexpr PortableUint128& operator%=(PortableUint128 b) { return *this = *this % b; }
    constexpr PortableUint128& operator&=(PortableUint128 b) { return *this = *this & b; }
    constexpr PortableUint128& operator|=(PortableUint128 b) { return *this = *this | b; }
    constexpr PortableUint128& operator++() { return *this = *this + 1; }
    constexpr PortableUint128& operator--() { return *this = *this - 1; }
    constexpr PortableUint128& operator<<=(int n) { return *this = *this << n; }
    constexpr PortableUint128& operator>>=(int n) { return *this = *this >> n; }

private:
    template <std::integral T>
    static constexpr bool IsNegative(T value) {
        if constexpr (std::is_signed_v<T>) return value < 0;
        else return false;
    }

    static constexpr int LeadingZeros(PortableUint128 a) {
        return a.high_ ? std::countl_zero(a.high_) : 64 + std::countl_zero(a.low_);
    }

    // a = quotient x b + remainder with remainder < b; b must not be zero.
    static constexpr void Divide(PortableUint128 a, PortableUint128 b, PortableUint128& quotient,
        PortableUint128& remainder) {
        if (b.high_ == 0 && b.low_ <= 0xFFFFFFFF) {
            // A divisor of one 32-bit word (the rate's, for instance): short
            // division, a 64-bit division per 32-bit word of a.
            const std::uint64_t d = b.low_;
            const std::uint64_t words[4] = {
                a.high_ >> 32, a.high_ & 0xFFFFFFFF, a.low_ >> 32, a.low_ & 0xFFFFFFFF};
            std::uint64_t q[4] = {}, rest = 0;
            for (int i = 0; i < 4; ++i) {
                const std::uint64_t n = rest << 32 | words[i];
                q[i] = n / d;
                rest = n % d;
            }
            quotient = FromWords(q[0] << 32 | q[1], q[2] << 32 | q[3]);
            remainder = rest;
            return;
        }
        quotient = 0;
        remainder = a;
        if (a < b) return;
        // One bit of the quotient per step, from the divisor aligned under
        // the dividend's top bit down.
        const int shift = LeadingZeros(b) - LeadingZeros(a);
        PortableUint128 divisor = b << shift;
        for (int i = shift; i >= 0; --i) {
            quotient = quotient << 1;
            if (remainder >= divisor) {
                remainder -= divisor;
                quotient.low_ |= 1;
            }
            divisor = divisor >> 1;
        }
    }

    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

#if defined(__SIZEOF_INT128__) && !defined(__wasm__) && !VALUTRIX_PORTABLE_UINT128
#define VALUTRIX_NATIVE_UINT128 1
__extension__ typedef unsigned __int128 Uint128;
#else
#define VALUTRIX_NATIVE_UINT128 0
using Uint128 = PortableUint128;
#endif

// The full product of two 64-bit words.
constexpr Uint128 MultiplyWide(std::uint64_t a, std::uint64_t b) {
#if VALUTRIX_NATIVE_UINT128
    return Uint128{a} * b;
#else
    return PortableUint128::Multiply(a, b);
#endif
}

// (high x 2^64 + low) / divisor for a quotient that fits in 64 bits, that
// is high < divisor; the remainder goes into `remainder`. Two divisions of
// 64 by 32 bits with their corrections (Knuth's algorithm D on 32-bit
// digits), where the compiler's own 128-bit division would be a loop over
// the quotient's bits or a call of its run-time library.
constexpr std::uint64_t DivideWideByDigits(
    std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& remainder) {
    constexpr std::uint64_t kDigit = std::uint64_t{1} << 32;
    constexpr std::uint64_t kMask = kDigit - 1;
    // The divisor normalised to its top bit, the numerator shifted with it.
    const int shift = std::countl_zero(divisor);
    const std::uint64_t v = divisor << shift;
    const std::uint64_t v1 = v >> 32, v0 = v & kMask;
    const std::uint64_t top = shift == 0 ? high : high << shift | low >> (64 - shift);
    const std::uint64_t rest = low << shift;
    const std::uint64_t n1 = rest >> 32, n0 = rest & kMask;
    // A digit estimated from the partial remainder's top two digits by the
    // divisor's top one is too large by at most two; the partial remainders
    // stay below v, so their products wrap harmlessly.
    const auto digit = [v1, v0](std::uint64_t u, std::uint64_t next) {
        std::uint64_t q = u / v1;
        std::uint64_t r = u - q * v1;
        while (q >= kDigit || q * v0 > (r << 32 | next)) {
            --q;
            r += v1;
            if (r >= kDigit) break;
        }
        return q;
    };
    const std::uint64_t q1 = digit(top, n1);
    const std::uint64_t middle = (top << 32 | n1) - q1 * v;
    const std::uint64_t q0 = digit(middle, n0);
    remainder = ((middle << 32 | n0) - q0 * v) >> shift;
    return q1 << 32 | q0;
}

// The same division by the fastest means at hand: on x86-64 the compiler's
// 128-bit division is one divide instruction.
constexpr std::uint64_t DivideWide(
    std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& remainder) {
#if VALUTRIX_NATIVE_UINT128 && defined(__x86_64__)
    const Uint128 numerator = Uint128{high} << 64 | low;
    remainder = static_cast<std::uint64_t>(numerator % divisor);
    return static_cast<std::uint64_t>(numerator / divisor);
#else
    return DivideWideByDigits(high, low, divisor, remainder);
#endif
}

}  // namespace valutrix
