// The rate, the rounding of amounts and the floating-point state.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/amount_text.h"
#include "core/convert.h"
#include "core/exceptions.h"
#include "core/rate.h"

namespace valutrix {
namespace {

std::string Hex(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a (%.17g)", d, d);
    return buf;
}

TEST(Rate, ConstantsHoldTheirStoredBits) {
    EXPECT_EQ(BitsOf(LirePerEuro), 0x409E41147AE147AEu);
    EXPECT_EQ(LirePerEuro, 1936.27);
    EXPECT_LT(static_cast<Extended>(LirePerEuro), 1936.27L) << "the double lies below 1936.27";

    const ExtendedBits bits = BitsOf(EuroPerLira);
    EXPECT_EQ(bits.significand, 0x8762D5F72D155377u);
    EXPECT_EQ(bits.signExponent, 0x3FF4);
    const unsigned char expected[10] = {0x77, 0x53, 0x15, 0x2D, 0xF7, 0xD5, 0x62, 0x87, 0xF4, 0x3F};
    EXPECT_EQ(std::memcmp(&EuroPerLira, expected, 10), 0);
}

TEST(Rate, EuroPerLiraIsTheReciprocalOfTheDoubleRate) {
    EXPECT_EQ(BitsOf(1.0L / LirePerEuro), BitsOf(EuroPerLira));
    // The reciprocal of the decimal 1936.27 rounds to another significand.
    EXPECT_NE(BitsOf(1.0L / 1936.27L), BitsOf(EuroPerLira));
}

TEST(Rate, PowerOfTen) {
    EXPECT_EQ(PowerOfTen(0), 1.0L);
    EXPECT_EQ(PowerOfTen(2), 100.0L);
    EXPECT_EQ(PowerOfTen(-2), 1.0L / 100.0L);
    EXPECT_EQ(PowerOfTen(19), 1e19L);
    EXPECT_EQ(static_cast<double>(PowerOfTen(-2)), 0.01);
    EXPECT_GT(static_cast<Extended>(0.01), 0.01L) << "the factor for cents lies just above 0.01";
}

struct RoundCase {
    double value;
    int digit;
    double expected;
};

TEST(RoundAmount, HalfCentsFollowTheExactBinaryValue) {
    const RoundCase cases[] = {
        {0.005, -2, 0.0},   {0.015, -2, 0.01},  {0.025, -2, 0.03},   {0.125, -2, 0.12},
        {0.135, -2, 0.14},  {1.005, -2, 1.0},   {2.675, -2, 2.67},   {-0.005, -2, 0.0},
        {-0.125, -2, -0.12}, {5.164, -2, 5.16},
        // The double lies above -5.165 in magnitude, yet the factor above 0.01
        // pulls the quotient below 516.5.
        {-5.165, -2, -5.16},
        // Whole lire: ties to even.
        {96813.5, 0, 96814}, {290440.5, 0, 290440}, {0.5, 0, 0}, {1.5, 0, 2}, {-2.5, 0, -2},
        {1936.27, 0, 1936},
    };
    for (const auto& c : cases) {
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

TEST(RoundAmount, QuotientInDoubleWouldRoundDifferently) {
    // The same steps with the quotient formed in double instead of extended
    // get 0.015 wrong: that is why the quotient must be extended.
    const double factor = 0.01;
    const double inDouble = std::nearbyint(0.015 / factor) * factor;
    EXPECT_EQ(inDouble, 0.02);
    EXPECT_EQ(RoundAmount(0.015, -2), 0.01);
}

TEST(RoundAmount, FaultsOutsideTheInt64Range) {
    EXPECT_THROW(RoundAmount(9223372036854775808.0, 0), EInvalidOp);
    EXPECT_EQ(RoundAmount(9223372036854774784.0, 0), 9223372036854774784.0);
    EXPECT_EQ(RoundAmount(-9223372036854775808.0, 0), -9223372036854775808.0);
    EXPECT_THROW(RoundAmount(HUGE_VAL, 0), EInvalidOp);
    EXPECT_THROW(RoundAmount(-HUGE_VAL, -2), EInvalidOp);
    EXPECT_THROW(RoundAmount(std::nan(""), 0), EInvalidOp);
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

TEST(LireToEuro, WholeLireAmounts) {
    const LireCase cases[] = {{1, 0},         {9, 0},      {10, 0.01},    {1000, 0.52},
                              {1936, 1},      {1937, 1},   {10000, 5.16}, {100000, 51.65},
                              {-1000, -0.52}, {1936270, 1000}};
    for (const auto& c : cases) {
        const double r = LireToEuro(static_cast<Extended>(c.lire));
        EXPECT_EQ(BitsOf(r), BitsOf(c.euro)) << c.lire << " lire gave " << Hex(r);
    }
    EXPECT_FALSE(std::signbit(LireToEuro(-1))) << "-1 lira rounds to +0";
}

TEST(LireToEuro, Limits) {
    EXPECT_NO_THROW(LireToEuro(1.78e20L));
    EXPECT_THROW(LireToEuro(1.79e20L), EInvalidOp);
    EXPECT_THROW(LireToEuro(-1.79e20L), EInvalidOp);
    EXPECT_THROW(LireToEuro(3.48e311L), EInvalidOp);  // narrowing fits, the int64 does not
    EXPECT_THROW(LireToEuro(3.49e311L), EOverflow);   // narrowing comes first
    EXPECT_THROW(LireToEuro(-3.49e311L), EOverflow);
}

TEST(EuroToLire, ProductsRoundToWholeLire) {
    const struct {
        double euro;
        double lire;
    } cases[] = {{1, 1936}, {0.5, 968}, {2, 3873}, {0.52, 1007}, {50, 96814}, {150, 290440},
                 {250, 484068}, {-50, -96814}};
    for (const auto& c : cases) {
        const double product = static_cast<double>(static_cast<Extended>(c.euro) * LirePerEuro);
        EXPECT_EQ(EuroProductToLire(product), c.lire) << c.euro << " euro, product " << Hex(product);
    }
    EXPECT_EQ(50 * LirePerEuro, 96813.5) << "a whole euro amount ending in 50 gives an exact half";
}

TEST(EuroToLire, Limits) {
    const auto product = [](double euro) {
        return static_cast<double>(static_cast<Extended>(euro) * LirePerEuro);
    };
    EXPECT_NO_THROW(EuroProductToLire(product(4.76e15)));
    EXPECT_THROW(EuroProductToLire(product(4.77e15)), EInvalidOp);
    EXPECT_THROW(EuroProductToLire(product(-4.77e15)), EInvalidOp);
}

TEST(FloatingPoint, NarrowingOverflowThreshold) {
    const Extended threshold = 0x1.fffffffffffff8p+1023L;  // 2^1024 - 2^970
    EXPECT_THROW(NarrowToDouble(threshold), EOverflow);
    EXPECT_THROW(NarrowToDouble(-threshold), EOverflow);
    EXPECT_EQ(NarrowToDouble(std::nextafter(threshold, 0.0L)), 0x1.fffffffffffffp+1023);
    EXPECT_EQ(NarrowToDouble(1e-4000L), 0.0) << "too small: zero without a fault";
    EXPECT_EQ(NarrowToDouble(0x1.8p-1074L), 0x1p-1073) << "ties to even into the subnormals";
}

TEST(FloatingPoint, StartStateAndRecoveryAfterAFault) {
    InitFloatingPoint();
    const std::uint16_t start = X87ControlWord();
    EXPECT_EQ(start & 0x0F3F, 0x033F) << "64-bit precision, to nearest, faults masked";
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);

    // A conversion that ends with a fault leaves the unit as at start, even
    // when something had changed the rounding before.
    std::fesetround(FE_UPWARD);
    const std::uint16_t upward = static_cast<std::uint16_t>(start | 0x0800);
    asm volatile("fldcw %0" : : "m"(upward));
    EXPECT_THROW(LireTextToEuroText("1e30", ','), EInvalidOp);
    EXPECT_EQ(X87ControlWord(), start);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

}  // namespace
}  // namespace valutrix
