// The rate, the rounding of amounts and the floating-point state.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/amount_text.h"
#include "core/convert.h"
#include "core/exceptions.h"
#include "core/rate.h"
#include "core/variant.h"
#include "show_extended.h"

namespace valutrix {
namespace {

// %a shows the exact binary value and %.17g gives enough decimal digits to tell any two doubles
// apart, so failure messages show which neighbour was produced.
std::string Hex(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a (%.17g)", d, d);
    return buf;
}

TEST(Rate, ConstantsHoldTheirStoredBits) {
    EXPECT_EQ(BitsOf(LirePerEuro), 0x409E41147AE147AEu);
    EXPECT_EQ(LirePerEuro, 1936.27);
    // 1936.27 = 193627 / 100, rounded once to extended.
    const Extended decimalRate = Extended(193627) / Extended(100);
    // The nearest double to 1936.27 is slightly smaller than the decimal rate, and that smaller
    // value is what every conversion uses.
    EXPECT_LT(static_cast<Extended>(LirePerEuro), decimalRate) << "the double lies below 1936.27";

    const ExtendedBits bits = BitsOf(EuroPerLira);
    EXPECT_EQ(bits.significand, 0x8762D5F72D155377u);
    EXPECT_EQ(bits.signExponent, 0x3FF4);
    // On a little-endian processor both back-ends lay the fields out in
    // memory as the x87 unit stores them. Nothing reads them as bytes, so on
    // a big-endian one the layout is the processor's own.
    if constexpr (std::endian::native == std::endian::little) {
        // Eight significand bytes, low byte first, then the two sign-and-exponent bytes.
        const unsigned char expected[10] = {
            0x77, 0x53, 0x15, 0x2D, 0xF7, 0xD5, 0x62, 0x87, 0xF4, 0x3F};
        EXPECT_EQ(std::memcmp(&EuroPerLira, expected, 10), 0);
    }
}

TEST(Rate, EuroPerLiraIsTheReciprocalOfTheDoubleRate) {
    EXPECT_EQ(BitsOf(Extended(1) / static_cast<Extended>(LirePerEuro)), BitsOf(EuroPerLira));
    // The reciprocal of the decimal 1936.27 rounds to another significand.
    EXPECT_NE(BitsOf(Extended(100) / Extended(193627)), BitsOf(EuroPerLira));
}

// 10^19 is below 2^64, so it is exact as a 64-bit integer and in a 64-bit significand; 10^-2 and
// 10^-3 must equal a single correctly rounded division.
TEST(Rate, PowerOfTen) {
    EXPECT_EQ(BitsOf(PowerOfTen(0)), BitsOf(Extended(1)));
    EXPECT_EQ(BitsOf(PowerOfTen(2)), BitsOf(Extended(100)));
    EXPECT_EQ(BitsOf(PowerOfTen(-2)), BitsOf(Extended(1) / Extended(100))) << Show(PowerOfTen(-2));
    EXPECT_EQ(BitsOf(PowerOfTen(19)), BitsOf(Extended(std::uint64_t{10000000000000000000u})));
    EXPECT_EQ(BitsOf(PowerOfTen(-3)), BitsOf(Extended(1) / Extended(1000)));
    // 10^27 comes out as the exact 10^11 times the exact 10^16, rounded once.
    EXPECT_EQ(BitsOf(PowerOfTen(27)),
        BitsOf(Extended(std::uint64_t{1000000000000000000u}) * Extended(1000000000)));
    // Narrowing the extended 1/100 lands on the double 0.01, yet that double is larger than the
    // extended quotient.
    EXPECT_EQ(NarrowToDouble(PowerOfTen(-2)), 0.01);
    EXPECT_GT(static_cast<Extended>(0.01), Extended(1) / Extended(100))
        << "the factor for cents lies just above 0.01";
}

struct RoundCase {
    double value;
    // Power of ten of the rounding unit: -2 rounds to cents, 0 to whole units.
    int digit;
    double expected;
};

// Expected values come from the double's exact binary value divided by the widened cents factor,
// not from its decimal spelling: 0.015 gives 0.01 but 0.025 gives 0.03.
TEST(RoundAmount, HalfCentsFollowTheExactBinaryValue) {
    const RoundCase cases[] = {
        {0.005, -2, 0.0},
        {0.015, -2, 0.01},
        {0.025, -2, 0.03},
        {0.125, -2, 0.12},
        {0.135, -2, 0.14},
        {1.005, -2, 1.0},
        {2.675, -2, 2.67},
        {-0.005, -2, 0.0},
        {-0.125, -2, -0.12},
        {5.164, -2, 5.16},
        // The double lies above -5.165 in magnitude, yet the factor above 0.01
        // pulls the quotient below 516.5.
        {-5.165, -2, -5.16},
        // Whole lire: ties to even.
        {96813.5, 0, 96814},
        {290440.5, 0, 290440},
        {0.5, 0, 0},
        {1.5, 0, 2},
        {-2.5, 0, -2},
        {1936.27, 0, 1936},
    };
    for (const auto& c : cases) {
        // The cast matches the std::int8_t digit parameter.
        const double r = RoundAmount(c.value, static_cast<std::int8_t>(c.digit));
        EXPECT_EQ(BitsOf(r), BitsOf(c.expected))
            << Hex(c.value) << " digit " << c.digit << " gave " << Hex(r);
    }
}

TEST(RoundAmount, ZeroResultIsPositive) {
    for (double v : {-0.005, -0.0, -0.004, -0.4}) {
        const double r = RoundAmount(v, v < -0.1 ? 0 : -2);
        EXPECT_EQ(r, 0.0);
        EXPECT_FALSE(std::signbit(r)) << Hex(v);
    }
}

// Here quotient and product are plain doubles, and the quotient rounds up to 2 cents.
TEST(RoundAmount, QuotientInDoubleWouldRoundDifferently) {
    // The same steps with the quotient formed in double instead of extended
    // get 0.015 wrong: that is why the quotient must be extended.
    const double factor = 0.01;
    const double inDouble = std::nearbyint(0.015 / factor) * factor;
    EXPECT_EQ(inDouble, 0.02);
    EXPECT_EQ(RoundAmount(0.015, -2), 0.01);
}

// 2^63 is rejected, while 2^63 - 1024, the largest double below it, and -2^63 both pass, so the
// limit is the signed 64-bit range. Infinities and NaN fault too.
TEST(RoundAmount, FaultsOutsideTheInt64Range) {
    EXPECT_THROW(RoundAmount(9223372036854775808.0, 0), EInvalidOp);
    EXPECT_EQ(RoundAmount(9223372036854774784.0, 0), 9223372036854774784.0);
    EXPECT_EQ(RoundAmount(-9223372036854775808.0, 0), -9223372036854775808.0);
    EXPECT_THROW(RoundAmount(HUGE_VAL, 0), EInvalidOp);
    EXPECT_THROW(RoundAmount(-HUGE_VAL, -2), EInvalidOp);
    EXPECT_THROW(RoundAmount(std::nan(""), 0), EInvalidOp);
    // Catching EMathError shows that the range fault belongs to that family and carries this exact
    // message.
    try {
        RoundAmount(1e300, -2);
        FAIL();
    } catch (const EMathError& e) {
        EXPECT_STREQ(e.what(), "Invalid floating point operation");
    }
}

struct LireCase {
    long long lire;
    double euro;
};

// 1 to 9 lire are below half a cent and give 0; 10 lire is about 0.00516 euro and gives 0.01; 1936
// and 1937 both give 1 euro.
TEST(LireToEuro, WholeLireAmounts) {
    const LireCase cases[] = {{1, 0}, {9, 0}, {10, 0.01}, {1000, 0.52}, {1936, 1}, {1937, 1},
        {10000, 5.16}, {100000, 51.65}, {-1000, -0.52}, {1936270, 1000}};
    for (const auto& c : cases) {
        const double r = LireToEuro(static_cast<Extended>(c.lire));
        EXPECT_EQ(BitsOf(r), BitsOf(c.euro)) << c.lire << " lire gave " << Hex(r);
    }
    EXPECT_FALSE(std::signbit(LireToEuro(Extended(-1)))) << "-1 lira rounds to +0";
}

// Each helper value is digits x 10^exponent in extended. 1.78e20 lire is about 9.19e18 cents,
// inside int64. 1.79e20 is about 9.24e18 cents, above 9.22e18.
TEST(LireToEuro, Limits) {
    const auto lire = [](int digits, int exponent) {
        return ScaleByPowerOfTen(Extended(digits), exponent);
    };
    EXPECT_NO_THROW(LireToEuro(lire(178, 18)));
    EXPECT_THROW(LireToEuro(lire(179, 18)), EInvalidOp);
    EXPECT_THROW(LireToEuro(-lire(179, 18)), EInvalidOp);
    // 3.48e311 / 1936.27 is about 1.797e308, just under the largest double. 3.49e311 gives about
    // 1.802e308, which overflows when narrowed.
    EXPECT_THROW(LireToEuro(lire(348, 309)), EInvalidOp);  // narrowing fits, the int64 does not
    EXPECT_THROW(LireToEuro(lire(349, 309)), EOverflow);   // narrowing comes first
    EXPECT_THROW(LireToEuro(-lire(349, 309)), EOverflow);
}

// Products are formed in extended, then narrowed and rounded ties-to-even. 2 euro is 3872.54 and
// gives 3873; 150 euro is exactly 290440.5 and stays at 290440; 250 euro is 484067.5 and goes to
// 484068.
TEST(EuroToLire, ProductsRoundToWholeLire) {
    const struct {
        double euro;
        double lire;
    } cases[] = {{1, 1936}, {0.5, 968}, {2, 3873}, {0.52, 1007}, {50, 96814}, {150, 290440},
        {250, 484068}, {-50, -96814}};
    for (const auto& c : cases) {
        const double product =
            NarrowToDouble(static_cast<Extended>(c.euro) * static_cast<Extended>(LirePerEuro));
        EXPECT_EQ(EuroProductToLire(product), c.lire)
            << c.euro << " euro, product " << Hex(product);
    }
    EXPECT_EQ(50 * LirePerEuro, 96813.5) << "a whole euro amount ending in 50 gives an exact half";
}

// 4.76e15 x 1936.27 is about 9.217e18, under the int64 maximum of about 9.223e18. 4.77e15 gives
// about 9.236e18.
TEST(EuroToLire, Limits) {
    const auto product = [](double euro) {
        return NarrowToDouble(static_cast<Extended>(euro) * static_cast<Extended>(LirePerEuro));
    };
    EXPECT_NO_THROW(EuroProductToLire(product(4.76e15)));
    EXPECT_THROW(EuroProductToLire(product(4.77e15)), EInvalidOp);
    EXPECT_THROW(EuroProductToLire(product(-4.77e15)), EInvalidOp);
}

// Values at or above the threshold round to infinity when narrowed to nearest, so they fault. The
// value one significand unit below rounds to the largest double.
TEST(FloatingPoint, NarrowingOverflowThreshold) {
    // 2^1024 - 2^970, and the extended value just below it.
    const Extended threshold = MakeExtended(0x43FE, 0xFFFFFFFFFFFFFC00);
    const Extended below = MakeExtended(0x43FE, 0xFFFFFFFFFFFFFBFF);
    EXPECT_EQ(BitsOf(threshold), BitsOf(kDoubleOverflowThreshold));
    EXPECT_THROW(NarrowToDouble(threshold), EOverflow);
    EXPECT_THROW(NarrowToDouble(-threshold), EOverflow);
    EXPECT_EQ(NarrowToDouble(below), 0x1.fffffffffffffp+1023);
    EXPECT_EQ(NarrowToDouble(-below), -0x1.fffffffffffffp+1023);
    EXPECT_THROW(NarrowToDouble(MakeExtended(0x7FFF, 0x8000000000000000)), EOverflow) << "infinity";
    EXPECT_EQ(NarrowToDouble(ScaleByPowerOfTen(1, -4000)), 0.0)
        << "too small: zero without a fault";
    // 1.5 * 2^-1074 and 2.5 * 2^-1074: ties to even into the subnormals.
    EXPECT_EQ(NarrowToDouble(MakeExtended(0x3BCD, 0xC000000000000000)), 0x1p-1073);
    EXPECT_EQ(NarrowToDouble(MakeExtended(0x3BCE, 0xA000000000000000)), 0x1p-1073);
    // 2^-1075 ties between 0 and 2^-1074 and goes to the even 0. One bit more, in the next row,
    // tips it up.
    EXPECT_EQ(NarrowToDouble(MakeExtended(0x3BCC, 0x8000000000000000)), 0.0)
        << "half the least subnormal";
    EXPECT_EQ(NarrowToDouble(MakeExtended(0x3BCC, 0x8000000000000001)), 0x1p-1074);
}

TEST(FloatingPoint, StartStateAndRecoveryAfterAFault) {
    InitFloatingPoint();
#if !VALUTRIX_EXTENDED_SOFT
    const std::uint16_t start = X87ControlWord();
    // The mask keeps the x87 exception masks (bits 0-5), precision control (bits 8-9) and rounding
    // control (bits 10-11). 0x033F means all six exceptions masked, 64-bit precision and round to
    // nearest.
    EXPECT_EQ(start & 0x0F3F, 0x033F) << "64-bit precision, to nearest, faults masked";
#endif
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);

    // A conversion that ends with a fault leaves the floating-point state as
    // at start, even when something had changed the rounding before.
    for (const char* text : {"1e30", "abc", "1e400"}) {
        std::fesetround(FE_UPWARD);
#if !VALUTRIX_EXTENDED_SOFT
        // Rounding-control bits 10 and 11 equal to 0x0800 mean round upward, so the change reached
        // the x87 unit.
        EXPECT_EQ(X87ControlWord() & 0x0C00, 0x0800);
#endif
        EXPECT_THROW(LireTextToEuroText(text, ','), Exception) << text;
#if !VALUTRIX_EXTENDED_SOFT
        EXPECT_EQ(X87ControlWord(), start) << text;
#endif
        EXPECT_EQ(std::fegetround(), FE_TONEAREST) << text;
        // No floating-point exception flag may stay raised after the failed conversion.
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << text;
    }
    std::fesetround(FE_UPWARD);
    EXPECT_THROW(EuroTextToLireText("abc", ',', NumberConventions{}), EVariantTypeCastError);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST) << "the euro direction resets too";
    // Puts back the start state for the tests that run after this one.
    InitFloatingPoint();
}

}  // namespace
}  // namespace valutrix
