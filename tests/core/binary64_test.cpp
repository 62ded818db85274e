// The double packer and the ties-to-even rule, on the worked examples of
// their headers and the edges of the double range.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "core/binary64.h"
#include "core/round_to_even.h"
#include "core/uint128.h"

namespace valutrix {
namespace {

using Limits = std::numeric_limits<double>;
constexpr std::uint64_t k2To52 = std::uint64_t{1} << 52;

// The expected bits equal ((biasedExponent - 1) << 52) + significand with the sign on top. So a
// significand with bit 52 set raises the exponent field by one: 1022 << 52 plus 2^53 is 1024 <<
// 52, the bits of 2.0. With biased exponent 1, a significand below 2^52 gives a subnormal.
TEST(Binary64, PackGivesTheDoubleOfItsFields) {
    struct Case {
        bool negative;
        int biasedExponent;
        std::uint64_t significand;
        double want;
    };
    const Case cases[] = {
        {false, 1023, k2To52, 1.0},
        {false, 1023, 2 * k2To52, 2.0},  // a carry out of the top: the next binade
        {true, 1023, k2To52 | 1, -(1.0 + Limits::epsilon())},
        {true, 1, 1, -Limits::denorm_min()},
        {false, 1, k2To52 - 1, Limits::min() - Limits::denorm_min()},
        {false, 1, k2To52, Limits::min()},  // the subnormal that reaches 2^52 units
        {false, 2046, 2 * k2To52 - 1, Limits::max()},
        {false, 0x7FF, k2To52, Limits::infinity()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(binary64::Pack(c.negative, c.biasedExponent, c.significand),
            std::bit_cast<std::uint64_t>(c.want))
            << c.negative << " " << c.biasedExponent << " " << c.significand;
    }
    // A zero significand gives a zero whose sign bit is kept, so -0.0 has different bits from 0.
    EXPECT_EQ(binary64::Pack(false, 1, 0), 0u);
    EXPECT_EQ(binary64::Pack(true, 1, 0), std::bit_cast<std::uint64_t>(-0.0));
}

// A significand of 2^53 at biased exponent 2046 carries the exponent field to 0x7FF with a zero
// fraction, which is infinity with its sign kept.
TEST(Binary64, PackRoundedSaturatesAtTwoToThe1024) {
    EXPECT_EQ(binary64::PackRounded(false, 2046, 2 * k2To52 - 1), Limits::max());
    EXPECT_EQ(binary64::PackRounded(false, 2046, 2 * k2To52), Limits::infinity());
    EXPECT_EQ(binary64::PackRounded(true, 2046, 2 * k2To52), -Limits::infinity());
    EXPECT_EQ(binary64::PackRounded(true, 1, 1), -Limits::denorm_min());
}

// For -1.5 the fraction is the 52 bits without the leading one: 0.5 x 2^52. Any NaN has the
// all-ones exponent field.
TEST(Binary64, FieldsOfADouble) {
    const auto bits = std::bit_cast<std::uint64_t>(-1.5);
    EXPECT_TRUE(binary64::SignOf(bits));
    EXPECT_EQ(binary64::BiasedExponentOf(bits), 1023);
    EXPECT_EQ(binary64::FractionOf(bits), k2To52 / 2);
    EXPECT_EQ(binary64::BiasedExponentOf(std::bit_cast<std::uint64_t>(Limits::quiet_NaN())),
        binary64::kSpecialExponent);
    EXPECT_EQ(binary64::kLeastUnitExponent, -1074);
}

// Rounds up when rest is above half, or equal to it with kept odd. In {7, 4, 0}, 7 above 4 rounds
// up although 0 is even. In the last case, 2^63 equals half and kept is 1, so it rounds up.
TEST(RoundsUpToEven, AboveBelowAndOnTheHalf) {
    struct Case {
        std::uint64_t rest, half, kept;
        bool up;
    };
    const Case cases[] = {
        {3, 4, 6, false},  // 6 + 3/8
        {4, 4, 6, false},  // 6 + 1/2: the even 6
        {4, 4, 7, true},   // 7 + 1/2: the even 8
        {5, 4, 6, true},   // 6 + 5/8
        {0, 4, 7, false},
        {7, 4, 0, true},
        {std::uint64_t{1} << 63, std::uint64_t{1} << 63, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundsUpToEven(c.rest, c.half, c.kept), c.up) << c.rest << "/" << c.half;
    // A sticky bit under the half moves a remainder off it.
    const Uint128 half = Uint128{1} << 100;
    EXPECT_FALSE(RoundsUpToEven(half << 1, half << 1, 2));
    EXPECT_TRUE(RoundsUpToEven(half << 1 | 1, half << 1, 2));
}

}  // namespace
}  // namespace valutrix
