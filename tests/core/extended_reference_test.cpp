// The extended arithmetic checked against an exact reference: products,
// quotients, sums and differences of extended values, narrowing to double and
// rounding to integers are computed exactly with 128-bit integers and rounded
// by hand, over generated operands that include halfway cases, subnormals,
// and values around the overflow and int64 limits. Runs on either back-end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "core/exceptions.h"
#include "core/extended.h"
#include "core/uint128.h"
#include "show_extended.h"

namespace valutrix {
namespace {

int BitLength(Uint128 m) {
    const auto high = static_cast<std::uint64_t>(m >> 64);
    if (high) return 128 - __builtin_clzll(high);
    const auto low = static_cast<std::uint64_t>(m);
    return low ? 64 - __builtin_clzll(low) : 0;
}

// A finite binary format: `precision` significand bits, smallest unit 2^minUnit
// (the subnormal step), largest binary exponent maxExp.
struct Format {
    int precision, minUnit, maxExp;
};
constexpr Format kExtended{64, -16445, 16383};
constexpr Format kDouble{53, -1074, 1023};

// m * 2^e, plus a nonzero tail below m when `sticky`, rounded to nearest with
// ties to even into `f`: returns significand and exponent, or nothing when
// the result overflows.
std::optional<std::pair<std::uint64_t, int>> RoundExact(Uint128 m, int e, bool sticky, Format f) {
    if (m == 0) return std::pair<std::uint64_t, int>{0, 0};
    int shift = BitLength(m) - f.precision;
    if (e + shift < f.minUnit) shift = f.minUnit - e;
    Uint128 q;
    if (shift >= 129) {
        q = 0;  // everything lies below half the smallest unit
    } else if (shift > 0) {
        q = shift == 128 ? 0 : m >> shift;
        const bool half = ((m >> (shift - 1)) & 1) != 0;
        const bool rest = sticky || (m & ((Uint128{1} << (shift - 1)) - 1)) != 0;
        if (half && (rest || (q & 1))) ++q;
        if (BitLength(q) > f.precision) {
            q >>= 1;
            ++shift;
        }
    } else {
        q = m << -shift;
    }
    const int exponent = e + shift;
    if (BitLength(q) + exponent - 1 > f.maxExp) return std::nullopt;
    return std::pair<std::uint64_t, int>{static_cast<std::uint64_t>(q), exponent};
}

// The extended value q * 2^e for a q and e that RoundExact gives: a normal
// value, or, at the smallest unit 2^-16445, a subnormal or zero.
Extended Encode(std::uint64_t q, int e, bool negative) {
    const std::uint16_t sign = negative ? 0x8000 : 0;
    if (q == 0) return MakeExtended(sign, 0);
    const int zeros = __builtin_clzll(q);
    const int biased = 16383 + 63 + e - zeros;
    if (biased <= 0) return MakeExtended(sign, q);  // e is the smallest unit here
    return MakeExtended(static_cast<std::uint16_t>(sign | biased), q << zeros);
}

struct Operand {
    std::uint64_t significand;  // top bit set
    int exponent;               // value = significand * 2^exponent
    bool negative;
    Extended Value() const { return Encode(significand, exponent, negative); }
};

class ExtendedReference : public testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }

    Operand Random(int minExp, int maxExp) {
        std::uniform_int_distribution<int> exp(minExp, maxExp);
        std::uint64_t sig = bits_() | (std::uint64_t{1} << 63);
        switch (bits_() % 4) {  // bias towards patterns that meet rounding edges
            case 0: sig &= ~std::uint64_t{0} << (bits_() % 40); break;
            case 1: sig |= (std::uint64_t{1} << (bits_() % 40)) - 1; break;
            default: break;
        }
        return {sig, exp(random_), static_cast<bool>(bits_() & 1)};
    }
    std::uint64_t Bits() { return bits_(); }

private:
    std::mt19937_64 random_{20261215};
    std::independent_bits_engine<std::mt19937_64, 64, std::uint64_t> bits_{20261216};
};

Extended Expected(std::pair<std::uint64_t, int> r, bool negative) {
    return Encode(r.first, r.second, negative);
}

TEST_F(ExtendedReference, ProductsRoundOnceToSixtyFourBits) {
    for (int i = 0; i < 200000; ++i) {
        // Exponents from the subnormal range to beyond the overflow limit.
        const Operand a = Random(-8300, 8200), b = Random(-8300, 8200);
        const Extended product = a.Value() * b.Value();
        const auto r = RoundExact(
            Uint128{a.significand} * b.significand, a.exponent + b.exponent, false, kExtended);
        const bool negative = a.negative != b.negative;
        if (!r) {
            ASSERT_TRUE(IsInfinite(product)) << Show(a.Value()) << " * " << Show(b.Value());
            continue;
        }
        ASSERT_EQ(BitsOf(product), BitsOf(Expected(*r, negative)))
            << Show(a.Value()) << " * " << Show(b.Value()) << " = " << Show(product);
    }
}

TEST_F(ExtendedReference, QuotientsRoundOnceToSixtyFourBits) {
    for (int i = 0; i < 200000; ++i) {
        const Operand a = Random(-8300, 8200), b = Random(-8200, 8300);
        const Extended quotient = a.Value() / b.Value();
        // 64 quotient bits, then two more from the remainder, so that the
        // rounding bit is always among them.
        const Uint128 numerator = Uint128{a.significand} << 64;
        const Uint128 remainder = (numerator % b.significand) * 4;
        const Uint128 q = (numerator / b.significand) << 2 | remainder / b.significand;
        const bool sticky = remainder % b.significand != 0;
        const auto r = RoundExact(q, a.exponent - b.exponent - 66, sticky, kExtended);
        const bool negative = a.negative != b.negative;
        if (!r) {
            ASSERT_TRUE(IsInfinite(quotient)) << Show(a.Value()) << " / " << Show(b.Value());
            continue;
        }
        ASSERT_EQ(BitsOf(quotient), BitsOf(Expected(*r, negative)))
            << Show(a.Value()) << " / " << Show(b.Value()) << " = " << Show(quotient);
    }
}

TEST_F(ExtendedReference, NarrowingToDouble) {
    for (int i = 0; i < 200000; ++i) {
        // Around the double range's both ends, and halfway patterns: the 11
        // bits below a double's significand set to exactly 100 0000 0000.
        Operand a = Random(-1140, 970);
        if (Bits() % 3 == 0) a.significand = (a.significand & ~std::uint64_t{0x7FF}) | 0x400;
        if (Bits() % 5 == 0) a.exponent = 1024 - 64 - static_cast<int>(Bits() % 2);
        const Extended x = a.Value();
        const auto r = RoundExact(a.significand, a.exponent, false, kDouble);
        if (!r) {
            ASSERT_THROW(NarrowToDouble(x), EOverflow) << Show(x);
            continue;
        }
        const double expected = std::ldexp(static_cast<double>(r->first), r->second);
        const double narrowed = NarrowToDouble(x);
        ASSERT_EQ(BitsOf(narrowed), BitsOf(a.negative ? -expected : expected)) << Show(x);
    }
}

TEST_F(ExtendedReference, RoundingToInt64) {
    for (int i = 0; i < 200000; ++i) {
        // Magnitudes from below one half to beyond 2^63, with exact halves.
        Operand a = Random(-66, 0);
        if (Bits() % 4 == 0) {
            const int fractionBits = static_cast<int>(Bits() % 63) + 1;
            a.exponent = -fractionBits;
            a.significand = (a.significand & ~((std::uint64_t{1} << fractionBits) - 1)) |
                            (std::uint64_t{1} << (fractionBits - 1));
        }
        const Extended x = a.Value();
        // Integer part and the bits below it, by shifts.
        const int shift = -a.exponent;
        Uint128 integer = shift >= 64 ? 0 : Uint128{a.significand} >> shift;
        const Uint128 fraction =
            shift >= 64 ? a.significand : a.significand & ((std::uint64_t{1} << shift) - 1);
        const Uint128 half = shift == 0 ? 0 : shift > 64 ? 0 : Uint128{1} << (shift - 1);
        if (shift > 0 && shift <= 64 && (fraction > half || (fraction == half && (integer & 1))))
            ++integer;
        const bool fits = a.negative ? integer <= (Uint128{1} << 63) : integer < (Uint128{1} << 63);
        if (!fits) {
            ASSERT_THROW(RoundToInt64(x), EInvalidOp) << Show(x);
            continue;
        }
        const std::int64_t expected =
            a.negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(integer))
                       : static_cast<std::int64_t>(integer);
        ASSERT_EQ(RoundToInt64(x), expected) << Show(x);
    }
    EXPECT_THROW(RoundToInt64(MakeExtended(0xFFFF, 0xC000000000000000)), EInvalidOp) << "NaN";
    EXPECT_THROW(RoundToInt64(MakeExtended(0xFFFF, 0x8000000000000000)), EInvalidOp) << "-infinity";
    EXPECT_THROW(RoundToInt64(MakeExtended(0x7FFF, 0x8000000000000000)), EInvalidOp) << "+infinity";
}

TEST_F(ExtendedReference, SumsAndDifferencesRoundOnceToSixtyFourBits) {
    for (int i = 0; i < 200000; ++i) {
        // Exponents close together (cancellation, carries) and far apart
        // (sticky bits), across the whole range and into the subnormals.
        Operand a = Random(-16445, 16320);
        Operand b = a;
        switch (Bits() % 4) {
            case 0: b = Random(-16445, 16320); break;
            case 1:
                b = Random(std::max(a.exponent - 3, -16445), std::min(a.exponent + 3, 16320));
                break;
            case 2:
                b = Random(std::max(a.exponent - 130, -16445), std::max(a.exponent - 60, -16445));
                break;
            default: b.significand ^= Bits() % 256; break;  // near cancellation
        }
        b.negative = Bits() & 1;
        const bool subtract = Bits() & 1;
        const Extended r = subtract ? a.Value() - b.Value() : a.Value() + b.Value();
        // The exact sum of the signed terms: the larger aligned at the top, the
        // smaller shifted in, with what falls off below its window as a sticky
        // remainder (for a difference, taken from the next lower unit).
        Operand x = a, y = b;
        if (subtract) y.negative = !y.negative;
        if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand))
            std::swap(x, y);
        const int distance = x.exponent - y.exponent;
        const int window = distance <= 62 ? distance : 62;
        const Uint128 larger = Uint128{x.significand} << window;
        const int drop = distance - window;
        const Uint128 smaller = drop >= 64 ? 0 : Uint128{y.significand} >> drop;
        const bool lost =
            drop >= 64 ? true : drop > 0 && (y.significand & ((std::uint64_t{1} << drop) - 1)) != 0;
        const int e = x.exponent - window;
        std::optional<std::pair<std::uint64_t, int>> expected;
        bool negative = x.negative;
        if (x.negative == y.negative) {
            expected = RoundExact(larger + smaller, e, lost, kExtended);
        } else if (larger == smaller && !lost) {
            expected = std::pair<std::uint64_t, int>{0, 0};
            negative = false;  // x - x is +0
        } else {
            expected = RoundExact(larger - smaller - (lost ? 1 : 0), e, lost, kExtended);
        }
        if (!expected) {
            ASSERT_TRUE(IsInfinite(r))
                << Show(a.Value()) << (subtract ? " - " : " + ") << Show(b.Value());
            continue;
        }
        ASSERT_EQ(BitsOf(r), BitsOf(Expected(*expected, negative)))
            << Show(a.Value()) << (subtract ? " - " : " + ") << Show(b.Value()) << " = " << Show(r);
    }
}

TEST_F(ExtendedReference, RoundingToIntegralValues) {
    for (int i = 0; i < 200000; ++i) {
        Operand a = Random(-70, 70);
        if (Bits() % 4 == 0) {  // exact halves
            const int fractionBits = static_cast<int>(Bits() % 63) + 1;
            a.exponent = -fractionBits;
            a.significand = (a.significand & ~((std::uint64_t{1} << fractionBits) - 1)) |
                            (std::uint64_t{1} << (fractionBits - 1));
        }
        const Extended x = a.Value();
        std::pair<std::uint64_t, int> expected{a.significand, a.exponent};
        if (a.exponent < 0) {
            const int shift = -a.exponent;
            const Uint128 integer = shift >= 64 ? 0 : Uint128{a.significand} >> shift;
            const Uint128 fraction =
                shift >= 64 ? a.significand : a.significand & ((std::uint64_t{1} << shift) - 1);
            const Uint128 half = Uint128{1} << (shift - 1);  // shift is at most 70
            Uint128 rounded = integer;
            if (fraction > half || (fraction == half && (integer & 1))) ++rounded;
            expected = {static_cast<std::uint64_t>(rounded), 0};
        }
        ASSERT_EQ(BitsOf(RoundToIntegral(x)), BitsOf(Expected(expected, a.negative))) << Show(x);
    }
    EXPECT_TRUE(SignBit(RoundToIntegral(MakeExtended(0xBFFD, 0x8000000000000000))))
        << "-0.25 gives -0";
    EXPECT_TRUE(SignBit(RoundToIntegral(MakeExtended(0xBFFE, 0x8000000000000000))))
        << "-0.5 gives -0";
}

}  // namespace
}  // namespace valutrix
