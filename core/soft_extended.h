// A software model of the x87 80-bit extended format, in plain integers.
//
// A value is the format's own two fields: a 64-bit significand with an
// explicit integer bit and 16 bits of sign and biased exponent (bias 16383),
// laid out as the x87 unit stores them. Every product, quotient, sum and
// difference is the exact result rounded once to a 64-bit significand, to
// nearest with ties to even, as the x87 unit computes with 64-bit precision
// and round-to-nearest:
// - results below the normal range are rounded at their subnormal precision
//   (gradual underflow, as the unit does with underflow masked);
// - results beyond the range become infinities (overflow masked);
// - an invalid operation gives the unit's default NaN (negative, significand
//   0xC000000000000000), and NaN operands pass through quieted.
// No floating-point hardware, long double or floating-point environment is
// involved, so the results are the same on every processor.
//
// Unnormals and pseudo-denormals never arise from these operations; the model
// reads a pseudo-denormal as the equal normal value.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "core/binary64.h"
#include "core/extended_bits.h"
#include "core/round_to_even.h"
#include "core/uint128.h"

namespace valutrix {

class SoftExtended;
constexpr SoftExtended operator*(SoftExtended a, SoftExtended b);
constexpr SoftExtended operator/(SoftExtended a, SoftExtended b);
constexpr SoftExtended operator+(SoftExtended a, SoftExtended b);
constexpr SoftExtended operator-(SoftExtended a, SoftExtended b);

class SoftExtended {
public:
    constexpr SoftExtended() = default;

    // Exact for every integer up to 64 bits.
    // (clang-format 14 misplaces a requires clause.)
    // clang-format off
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    constexpr SoftExtended(T value) {  // NOLINT: converts like the built-in types
        // clang-format on
        if constexpr (std::is_signed_v<T>) {
            const auto v = static_cast<std::int64_t>(value);
            const std::uint64_t magnitude =
                v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            *this = FromInteger(v < 0, magnitude);
        } else {
            *this = FromInteger(false, static_cast<std::uint64_t>(value));
        }
    }

    // Exact for every double, subnormals included; a NaN keeps its payload
    // and becomes quiet.
    constexpr SoftExtended(double d);  // NOLINT: converts like the built-in types

    // The model never takes a long double: it would tie results to the host.
    SoftExtended(long double) = delete;

    static constexpr SoftExtended FromBits(std::uint16_t signExponent, std::uint64_t significand) {
        SoftExtended x;
        x.significand_ = significand;
        x.signExponent_ = signExponent;
        return x;
    }
    constexpr ExtendedBits Bits() const { return {significand_, signExponent_}; }

    // Rounded to double, ties to even; a magnitude from 2^1024 - 2^970 up
    // becomes an infinity (NarrowToDouble raises instead).
    explicit constexpr operator double() const;

    constexpr bool Negative() const { return (signExponent_ & 0x8000) != 0; }
    constexpr std::uint16_t BiasedExponent() const { return signExponent_ & 0x7FFF; }
    constexpr std::uint64_t Significand() const { return significand_; }
    constexpr bool IsZero() const { return BiasedExponent() == 0 && significand_ == 0; }
    constexpr bool IsInfinity() const {
        return BiasedExponent() == 0x7FFF && significand_ == kIntegerBit;
    }
    constexpr bool IsNaN() const {
        return BiasedExponent() == 0x7FFF && significand_ != kIntegerBit;
    }

    constexpr SoftExtended operator-() const {
        return FromBits(signExponent_ ^ 0x8000, significand_);
    }
    constexpr SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
    constexpr SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }
    constexpr SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    constexpr SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }

    static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

private:
    static constexpr SoftExtended FromInteger(bool negative, std::uint64_t magnitude) {
        if (magnitude == 0) return {};
        const int shift = std::countl_zero(magnitude);
        return FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (16383 + 63 - shift)),
            magnitude << shift);
    }

    std::uint64_t significand_ = 0;
    std::uint16_t signExponent_ = 0;
};

namespace soft {

// The common case, finite normal operands, is inlined into the callers; the
// rare ones (zeros, subnormals, infinities, NaNs, tiny results) take calls.
#define VALUTRIX_SOFT_HOT [[gnu::always_inline]] constexpr
#define VALUTRIX_SOFT_COLD [[gnu::noinline]] constexpr

inline constexpr int kBias = 16383;
inline constexpr int kMinExtendedExponent = 1 - kBias;  // of the smallest normal value
inline constexpr int kMaxExtendedExponent = kBias;      // of the largest finite value
inline constexpr std::uint64_t kIntegerBit = SoftExtended::kIntegerBit;
inline constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

constexpr SoftExtended Pack(bool negative, int biasedExponent, std::uint64_t significand) {
    return SoftExtended::FromBits(
        static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biasedExponent), significand);
}
constexpr SoftExtended Zero(bool negative) { return Pack(negative, 0, 0); }
constexpr SoftExtended Infinity(bool negative) { return Pack(negative, 0x7FFF, kIntegerBit); }

// ---- The x87 unit's own NaN rules ------------------------------------------
// IEEE 754 leaves open which NaN an operation delivers; everything in this
// section is the x87 unit's choice, which the model copies so that a NaN has
// the same bits on either back-end. Which NaN an operation delivers is
// decided here only; the conversions from and to double carry a NaN's
// payload over as the unit's loads and stores do (quieted, cut to 52 bits).

// What the unit delivers for an invalid operation with masked faults: the
// "real indefinite", negative, significand 0xC000000000000000.
constexpr SoftExtended DefaultNaN() { return Pack(true, 0x7FFF, kIntegerBit | kQuietBit); }

// The NaN that an operation with a NaN operand delivers, made quiet: the NaN
// operand; of two, a quiet one before a signalling one, else the one with the
// larger significand (the positive one of two equal ones).
constexpr SoftExtended PropagateNaN(SoftExtended a, SoftExtended b) {
    SoftExtended pick = a;
    if (!a.IsNaN()) {
        pick = b;
    } else if (b.IsNaN()) {
        const bool quietA = a.Significand() & kQuietBit, quietB = b.Significand() & kQuietBit;
        if (quietA != quietB) pick = quietB ? b : a;
        else if (b.Significand() > a.Significand() ||
                 (b.Significand() == a.Significand() && a.Negative() && !b.Negative()))
            pick = b;
    }
    return SoftExtended::FromBits(pick.Bits().signExponent, pick.Significand() | kQuietBit);
}

// ---- End of the x87 NaN rules ----------------------------------------------

// A finite nonzero value as magnitude = significand * 2^(exponent - 63) with
// the significand's top bit set; subnormals get exponents below kMinExtendedExponent.
struct Unpacked {
    bool negative;
    int exponent;
    std::uint64_t significand;
};

// Whether x is a normal finite value (biased exponent 1 .. 32766).
VALUTRIX_SOFT_HOT bool IsNormal(SoftExtended x) {
    return static_cast<unsigned>(x.BiasedExponent() - 1) < 0x7FFE;
}

// x must be finite and nonzero.
VALUTRIX_SOFT_HOT Unpacked Unpack(SoftExtended x) {
    const int biased = x.BiasedExponent();
    if (biased != 0 && (x.Significand() & kIntegerBit))
        return {x.Negative(), biased - kBias, x.Significand()};
    // A subnormal (or an unnormal): normalise.
    const int shift = std::countl_zero(x.Significand());
    const int base = biased == 0 ? kMinExtendedExponent : biased - kBias;
    return {x.Negative(), base - shift, x.Significand() << shift};
}

constexpr int CountLeadingZeros(Uint128 m) {
    const auto high = static_cast<std::uint64_t>(m >> 64);
    return high ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(m));
}

// RoundAndPack below the normal range: the significand in units of the
// smallest subnormal is m shifted right by 64 + (kMinExtendedExponent - exponent)
// bits, rounded there.
VALUTRIX_SOFT_COLD SoftExtended RoundAndPackTiny(bool negative, int exponent, Uint128 m) {
    const int shift = 64 + (kMinExtendedExponent - exponent);
    std::uint64_t significand;
    bool up;
    if (shift > 128) {
        return Zero(negative);  // below half the smallest subnormal
    } else if (shift == 128) {
        significand = 0;
        up = RoundsUpToEven(m, Uint128{1} << 127, significand);  // all of m lies below the unit
    } else {
        significand = static_cast<std::uint64_t>(m >> shift);
        const Uint128 rest = m & ((Uint128{1} << shift) - 1);
        up = RoundsUpToEven(rest, Uint128{1} << (shift - 1), significand);
    }
    significand += up;
    // Rounding up to 2^63 reaches the smallest normal value.
    return Pack(negative, (significand & kIntegerBit) ? 1 : 0, significand);
}

// The value m * 2^(exponent - 127), with bit 127 of m set, rounded to the
// format: to nearest, ties to even, at the significand's last place or, below
// the normal range, at the smallest subnormal step; beyond the range an
// infinity.
VALUTRIX_SOFT_HOT SoftExtended RoundAndPack(bool negative, int exponent, Uint128 m) {
    if (exponent < kMinExtendedExponent) return RoundAndPackTiny(negative, exponent, m);
    std::uint64_t significand = static_cast<std::uint64_t>(m >> 64);
    const auto rest = static_cast<std::uint64_t>(m);
    if (RoundsUpToEven(rest, kIntegerBit, significand)) {
        if (++significand == 0) {  // carried out of the significand
            significand = kIntegerBit;
            ++exponent;
        }
    }
    if (exponent > kMaxExtendedExponent) return Infinity(negative);
    return Pack(negative, exponent + kBias, significand);
}

VALUTRIX_SOFT_HOT SoftExtended MultiplyFinite(bool negative, const Unpacked& x, const Unpacked& y) {
    // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128).
    Uint128 p = MultiplyWide(x.significand, y.significand);
    int exponent = x.exponent + y.exponent + 1;
    if (!(p >> 127)) {
        p <<= 1;
        --exponent;
    }
    return RoundAndPack(negative, exponent, p);
}

VALUTRIX_SOFT_COLD SoftExtended MultiplyOther(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
    const bool negative = a.Negative() != b.Negative();
    if (a.IsInfinity() || b.IsInfinity())
        return a.IsZero() || b.IsZero() ? DefaultNaN() : Infinity(negative);
    if (a.IsZero() || b.IsZero()) return Zero(negative);
    return MultiplyFinite(negative, Unpack(a), Unpack(b));
}

VALUTRIX_SOFT_HOT SoftExtended Multiply(SoftExtended a, SoftExtended b) {
    if (!IsNormal(a) || !IsNormal(b)) return MultiplyOther(a, b);
    return MultiplyFinite(a.Negative() != b.Negative(), Unpack(a), Unpack(b));
}

VALUTRIX_SOFT_HOT SoftExtended DivideFinite(bool negative, const Unpacked& x, const Unpacked& y) {
    // A 64-bit quotient with its top bit set: the dividend's significand is
    // shifted by 63 when it is the larger, else by 64, into the numerator's
    // two words.
    std::uint64_t high = x.significand, low = 0;
    int exponent = x.exponent - y.exponent - 1;
    if (x.significand >= y.significand) {
        high = x.significand >> 1;
        low = x.significand << 63;
        exponent = x.exponent - y.exponent;
    }
    std::uint64_t r;  // below the divisor
    const std::uint64_t q = DivideWide(high, low, y.significand, r);
    // Below the quotient's last bit: zero, just below a half, exactly a half,
    // or just above, whichever the remainder r against the divisor says.
    std::uint64_t below = 0;
    if (r != 0) {
        const std::uint64_t other = y.significand - r;
        below = r == other ? kIntegerBit : r > other ? kIntegerBit | 1 : 1;
    }
    return RoundAndPack(negative, exponent, Uint128{q} << 64 | below);
}

VALUTRIX_SOFT_COLD SoftExtended DivideOther(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
    const bool negative = a.Negative() != b.Negative();
    if (a.IsInfinity()) return b.IsInfinity() ? DefaultNaN() : Infinity(negative);
    if (b.IsInfinity()) return Zero(negative);
    if (b.IsZero())
        return a.IsZero() ? DefaultNaN() : Infinity(negative);  // division by zero masked
    if (a.IsZero()) return Zero(negative);
    return DivideFinite(negative, Unpack(a), Unpack(b));
}

VALUTRIX_SOFT_HOT SoftExtended Divide(SoftExtended a, SoftExtended b) {
    if (!IsNormal(a) || !IsNormal(b)) return DivideOther(a, b);
    return DivideFinite(a.Negative() != b.Negative(), Unpack(a), Unpack(b));
}

VALUTRIX_SOFT_HOT SoftExtended AddFinite(Unpacked x, Unpacked y) {
    if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
        const Unpacked t = x;
        x = y;
        y = t;
    }
    // Both significands at bits 126..63, the smaller shifted right to align,
    // with any bit shifted out of the 128 kept as a 1 in bit 0. That jam bit
    // lies far below the rounding place and leaves the sum odd, so the
    // rounding is the exact result's.
    const Uint128 larger = Uint128{x.significand} << 63;
    Uint128 smaller = Uint128{y.significand} << 63;
    if (const int distance = x.exponent - y.exponent; distance >= 127) {
        smaller = 1;
    } else if (distance > 0) {
        const bool lost = (smaller << (128 - distance)) != 0;
        smaller = smaller >> distance | Uint128{lost};
    }
    const Uint128 sum = x.negative == y.negative ? larger + smaller : larger - smaller;
    if (sum == 0) return Zero(false);  // x - x is +0 when rounding to nearest
    const int shift = CountLeadingZeros(sum);
    return RoundAndPack(x.negative, x.exponent + 1 - shift, sum << shift);
}

VALUTRIX_SOFT_COLD SoftExtended AddOther(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
    if (a.IsInfinity()) return b.IsInfinity() && a.Negative() != b.Negative() ? DefaultNaN() : a;
    if (b.IsInfinity()) return b;
    if (a.IsZero()) return b.IsZero() ? Zero(a.Negative() && b.Negative()) : b;
    if (b.IsZero()) return a;
    return AddFinite(Unpack(a), Unpack(b));
}

VALUTRIX_SOFT_HOT SoftExtended Add(SoftExtended a, SoftExtended b) {
    if (!IsNormal(a) || !IsNormal(b)) return AddOther(a, b);
    return AddFinite(Unpack(a), Unpack(b));
}

// a - b is a + (-b) for every operand but a NaN: the unit delivers a NaN
// operand of a subtraction with its own sign, and which of two NaNs wins
// depends on the signs as well (PropagateNaN), so b must not be negated
// before the NaN rules have seen it.
constexpr SoftExtended Subtract(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
    return Add(a, -b);
}

// -1, 0 or 1 as a is below, equal to or above b; 2 when either is a NaN.
constexpr int Compare(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return 2;
    if (a.IsZero() && b.IsZero()) return 0;
    if (a.Negative() != b.Negative()) return a.Negative() ? -1 : 1;
    // Same sign: magnitudes order as (biased exponent, significand); a
    // pseudo-denormal counts as the normal value it equals.
    auto key = [](SoftExtended x) {
        const int biased =
            x.BiasedExponent() == 0 && (x.Significand() & kIntegerBit) ? 1 : x.BiasedExponent();
        return Uint128{static_cast<std::uint64_t>(biased)} << 64 | x.Significand();
    };
    const Uint128 ka = key(a), kb = key(b);
    const int magnitude = ka < kb ? -1 : ka > kb ? 1 : 0;
    return a.Negative() ? -magnitude : magnitude;
}

// |x| rounded to an integer, ties to even, for a finite nonzero x of binary
// exponent up to 63 (the result is at most 2^64 - 1).
constexpr std::uint64_t RoundedMagnitude(const Unpacked& u) {
    if (u.exponent >= 63) return u.significand;
    if (u.exponent < -1) return 0;
    if (u.exponent == -1) return RoundsUpToEven(u.significand, kIntegerBit, 0);  // 1/2 ties to 0
    const int shift = 63 - u.exponent;                                           // 1 .. 63
    const std::uint64_t q = u.significand >> shift;
    const std::uint64_t rest = u.significand & ((std::uint64_t{1} << shift) - 1);
    return q + RoundsUpToEven(rest, std::uint64_t{1} << (shift - 1), q);
}

VALUTRIX_SOFT_COLD bool RoundToInt64Other(SoftExtended x, std::int64_t& n) {
    if (x.BiasedExponent() == 0x7FFF) return false;
    if (x.IsZero()) {
        n = 0;
        return true;
    }
    const Unpacked u = Unpack(x);
    if (u.exponent > 63) return false;
    const std::uint64_t q = RoundedMagnitude(u);
    if (u.negative) {
        if (q > kIntegerBit) return false;
        n = static_cast<std::int64_t>(0 - q);
    } else {
        if (q >= kIntegerBit) return false;
        n = static_cast<std::int64_t>(q);
    }
    return true;
}

// x rounded to an integer, ties to even, when that lies in the signed 64-bit
// range; false for an infinity, a NaN or a rounded value outside it.
VALUTRIX_SOFT_HOT bool RoundToInt64(SoftExtended x, std::int64_t& n) {
    const int exponent = x.BiasedExponent() - kBias;
    const std::uint64_t s = x.Significand();
    if (exponent < 0 || exponent > 62 || !(s & kIntegerBit)) return RoundToInt64Other(x, n);
    // 1 <= |x| < 2^63: the integer part, and the fraction moved to the top.
    std::uint64_t q = s >> (63 - exponent);
    const std::uint64_t fraction = s << (exponent + 1);
    q += RoundsUpToEven(fraction, kIntegerBit, q);
    if (x.Negative()) {
        n = static_cast<std::int64_t>(0 - q);  // q is at most 2^63
        return true;
    }
    if (q == kIntegerBit) return false;
    n = static_cast<std::int64_t>(q);
    return true;
}

// x rounded to an integral value, ties to even, keeping the sign of a zero.
constexpr SoftExtended RoundToIntegral(SoftExtended x) {
    if (x.IsNaN()) return PropagateNaN(x, x);
    if (x.IsInfinity() || x.IsZero()) return x;
    const Unpacked u = Unpack(x);
    if (u.exponent >= 63) return x;
    const std::uint64_t q = RoundedMagnitude(u);
    if (q == 0) return Zero(u.negative);
    const SoftExtended magnitude(q);
    return u.negative ? -magnitude : magnitude;
}

// The significand bits that a double's fraction takes below the extended
// format's integer bit.
inline constexpr int kDoubleFractionShift = 63 - binary64::kFractionBits;  // 11

VALUTRIX_SOFT_COLD SoftExtended FromDoubleOther(double d) {
    const auto bits = std::bit_cast<std::uint64_t>(d);
    const bool negative = binary64::SignOf(bits);
    const int biased = binary64::BiasedExponentOf(bits);
    const std::uint64_t fraction = binary64::FractionOf(bits);
    if (biased == binary64::kSpecialExponent) {
        if (fraction == 0) return Infinity(negative);
        return Pack(negative, 0x7FFF, kIntegerBit | kQuietBit | fraction << kDoubleFractionShift);
    }
    if (biased == 0) {
        if (fraction == 0) return Zero(negative);
        // A subnormal double, fraction * 2^-1074, is a normal extended value.
        const int shift = std::countl_zero(fraction);
        return Pack(negative, 63 - shift + binary64::kLeastUnitExponent + kBias, fraction << shift);
    }
    return Pack(negative, biased - binary64::kExponentBias + kBias,
        kIntegerBit | fraction << kDoubleFractionShift);
}

VALUTRIX_SOFT_HOT SoftExtended FromDouble(double d) {
    const auto bits = std::bit_cast<std::uint64_t>(d);
    const int biased = binary64::BiasedExponentOf(bits);
    if (biased == 0 || biased == binary64::kSpecialExponent) return FromDoubleOther(d);
    return Pack(binary64::SignOf(bits), biased - binary64::kExponentBias + kBias,
        kIntegerBit | bits << kDoubleFractionShift);
}

VALUTRIX_SOFT_COLD double ToDoubleOther(SoftExtended x) {
    const bool negative = x.Negative();
    if (x.BiasedExponent() == 0x7FFF) {
        if (x.IsInfinity()) return std::bit_cast<double>(binary64::Infinity(negative));
        return std::bit_cast<double>(binary64::Pack(negative, binary64::kSpecialExponent,
            x.Significand() >> kDoubleFractionShift | binary64::kIntegerBit | binary64::kQuietBit));
    }
    if (x.IsZero()) return std::bit_cast<double>(binary64::Pack(negative, 1, 0));
    const Unpacked u = Unpack(x);
    if (u.exponent > binary64::kMaxFiniteExponent)
        return std::bit_cast<double>(binary64::Infinity(negative));
    // Keep 53 bits for a normal double, fewer below 2^-1022; `kept` then
    // counts units of the double's last place.
    const bool normal = u.exponent >= binary64::kMinNormalExponent;
    const int drop =
        kDoubleFractionShift + (normal ? 0 : binary64::kMinNormalExponent - u.exponent);
    std::uint64_t kept;
    bool up;
    if (drop > 64) {
        kept = 0;
        up = false;
    } else if (drop == 64) {
        kept = 0;
        up = RoundsUpToEven(u.significand, kIntegerBit, kept);  // all of it lies below the unit
    } else {
        kept = u.significand >> drop;
        const std::uint64_t rest = u.significand & ((std::uint64_t{1} << drop) - 1);
        up = RoundsUpToEven(rest, std::uint64_t{1} << (drop - 1), kept);
    }
    // A subnormal result has the biased exponent 1 of the least normal one,
    // with kept below its integer bit (or reaching it, the least normal).
    return binary64::PackRounded(
        negative, normal ? u.exponent + binary64::kExponentBias : 1, kept + up);
}

// x rounded to double, ties to even, into the subnormals below the normal
// range; an infinity from 2^1024 - 2^970 in magnitude on.
VALUTRIX_SOFT_HOT double ToDouble(SoftExtended x) {
    const int exponent = x.BiasedExponent() - kBias;
    if (exponent < binary64::kMinNormalExponent || exponent > binary64::kMaxFiniteExponent ||
        !(x.Significand() & kIntegerBit))
        return ToDoubleOther(x);
    // 53 bits kept, with the integer bit.
    const std::uint64_t s = x.Significand();
    const std::uint64_t kept = s >> kDoubleFractionShift;
    const std::uint64_t rest = s & ((std::uint64_t{1} << kDoubleFractionShift) - 1);
    const bool up = RoundsUpToEven(rest, std::uint64_t{1} << (kDoubleFractionShift - 1), kept);
    return binary64::PackRounded(x.Negative(), exponent + binary64::kExponentBias, kept + up);
}

#undef VALUTRIX_SOFT_HOT
#undef VALUTRIX_SOFT_COLD

}  // namespace soft

[[gnu::always_inline]] constexpr SoftExtended::SoftExtended(double d)
    : SoftExtended(soft::FromDouble(d)) {}
[[gnu::always_inline]] constexpr SoftExtended::operator double() const {
    return soft::ToDouble(*this);
}

[[gnu::always_inline]] constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) {
    return soft::Multiply(a, b);
}
[[gnu::always_inline]] constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) {
    return soft::Divide(a, b);
}
[[gnu::always_inline]] constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) {
    return soft::Add(a, b);
}
[[gnu::always_inline]] constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) {
    return soft::Subtract(a, b);
}
constexpr bool operator==(SoftExtended a, SoftExtended b) { return soft::Compare(a, b) == 0; }
constexpr bool operator<(SoftExtended a, SoftExtended b) { return soft::Compare(a, b) == -1; }
constexpr bool operator>(SoftExtended a, SoftExtended b) { return soft::Compare(a, b) == 1; }
constexpr bool operator<=(SoftExtended a, SoftExtended b) {
    const int c = soft::Compare(a, b);
    return c == -1 || c == 0;
}
constexpr bool operator>=(SoftExtended a, SoftExtended b) {
    const int c = soft::Compare(a, b);
    return c == 1 || c == 0;
}

// The operations of extended.h on the model. The ones that can fault raise
// the exception of the fault.

constexpr ExtendedBits BitsOf(SoftExtended x) { return x.Bits(); }
constexpr SoftExtended Abs(SoftExtended x) { return x.Negative() ? -x : x; }
constexpr bool IsInfinite(SoftExtended x) { return x.IsInfinity(); }
constexpr bool IsNaN(SoftExtended x) { return x.IsNaN(); }
constexpr bool IsFinite(SoftExtended x) { return x.BiasedExponent() != 0x7FFF; }
constexpr bool SignBit(SoftExtended x) { return x.Negative(); }
constexpr SoftExtended RoundToIntegral(SoftExtended x) { return soft::RoundToIntegral(x); }

constexpr bool NarrowingOverflows(SoftExtended x) {
    constexpr ExtendedBits t = kDoubleOverflowThresholdBits;
    if (x.BiasedExponent() != t.signExponent)
        return x.BiasedExponent() > t.signExponent && !x.IsNaN();
    return x.Significand() >= t.significand;
}

[[gnu::always_inline]] inline double NarrowToDouble(SoftExtended x) {
    if (NarrowingOverflows(x)) RaiseOverflow();
    return soft::ToDouble(x);
}

[[gnu::always_inline]] inline std::int64_t RoundToInt64(SoftExtended x) {
    std::int64_t n = 0;
    if (!soft::RoundToInt64(x, n)) RaiseInvalidOp();
    return n;
}

// An integral value in the signed 64-bit range, as that integer.
constexpr std::int64_t IntegralToInt64(SoftExtended integral) {
    std::int64_t n = 0;
    soft::RoundToInt64(integral, n);
    return n;
}

VALUTRIX_CHECK_EXTENDED_BACK_END(SoftExtended);

}  // namespace valutrix
