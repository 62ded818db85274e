// Every entry of the power table must be 10^k correctly rounded to a 64-bit
// significand. The reference is exact: 10^k as a big integer, rounded by hand.
#include <gtest/gtest.h>

#include <cstdint>

#include "big_natural.h"
#include "core/amount_text.h"
#include "core/extended.h"

namespace valutrix {
namespace table {
#include "core/pow10_table.inc"
}

namespace {

using testing_support::BigNatural;

// 10^k rounded to nearest, ties to even, to a 64-bit significand.
Extended ExactlyRoundedPowerOfTen(int k) {
    const BigNatural n = BigNatural::PowerOf(10, k);
    const int shift = n.BitLength() > 64 ? n.BitLength() - 64 : 0;
    std::uint64_t sig = 0;
    for (int b = 63; b >= 0; --b) sig = (sig << 1) | (n.Bit(b + shift) ? 1u : 0u);
    const bool half = n.Bit(shift - 1);
    bool sticky = false;
    for (int b = 0; b < shift - 1; ++b) sticky = sticky || n.Bit(b);
    int exponent = shift;
    if (half && (sticky || (sig & 1))) {
        if (++sig == 0) {
            sig = std::uint64_t{1} << 63;
            ++exponent;
        }
    }
    // sig * 2^exponent, normalised so that the top bit of the significand,
    // weighing 2^(exponent + 63 - zeros), is set.
    const int zeros = __builtin_clzll(sig);
    return MakeExtended(static_cast<std::uint16_t>(16383 + 63 + exponent - zeros), sig << zeros);
}

TEST(PowerTable, EveryEntryIsCorrectlyRounded) {
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(BitsOf(table::kPow10Small[k]), BitsOf(ExactlyRoundedPowerOfTen(k))) << "1e" << k;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(BitsOf(table::kPow10Medium[i]), BitsOf(ExactlyRoundedPowerOfTen(32 * i)))
            << "1e" << 32 * i;
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(BitsOf(table::kPow10Large[j]), BitsOf(ExactlyRoundedPowerOfTen(512 * j)))
            << "1e" << 512 * j;
}

TEST(PowerTable, ScalingRoundsEachStepInOrder) {
    // M * 10^n with each factor of the table applied in turn (10^(n mod 32),
    // then 10^(32 * ((n div 32) mod 16)), then 10^(512 * (n div 512))) and
    // each product or quotient rounded to nearest, ties to even. The bits
    // were computed in exact rational arithmetic: every factor as 10^k
    // correctly rounded, every step rounded by hand. Two rows differ from
    // the correctly rounded M * 10^n in the last bit, which only rounding
    // each step, in this order, gives.
    const struct {
        std::uint64_t m;
        int n;
        std::uint16_t signExponent;
        std::uint64_t significand;
    } cases[] = {
        {1, 4932, 0x7FFE, 0xD72CB2A95C7EF6CD},  // 10^4 * 10^320 * 10^4608
        {1, 4000, 0x73E6, 0xD1BA8323FE558C62},  // correctly rounded: ...C61
        {3, -545, 0x38EE, 0x8C79219D5D7FBF70},  // 3 / 10 / 10^32 / 10^512; ...F71
        {5, 4187, 0x7656, 0x96A12CC5DA9ECA66},
        {7, 23, 0x404E, 0x943B1377290CBD80},  // one factor, exact
        {9007199254740993, -300, 0x3C4F, 0xAB70FE17C79ACC26},
        {123456789, -4921, 0x003E, 0xCBD6694E1B0671E5},
        {1, -4931, 0x0002, 0xBE5B66ECBCE0B7B1},  // near the bottom of the normal range
    };
    for (const auto& c : cases) {
        const Extended want = MakeExtended(c.signExponent, c.significand);
        EXPECT_EQ(BitsOf(ScaleByPowerOfTen(static_cast<Extended>(c.m), c.n)), BitsOf(want))
            << "1e" << c.n;
    }
    EXPECT_EQ(BitsOf(ScaleByPowerOfTen(7, 0)), BitsOf(Extended(7)));
    const Extended huge = ScaleByPowerOfTen(1, 4000);
    EXPECT_EQ(ScaleByPowerOfTen(huge, -5120), Extended(0)) << "n <= -5120 is zero without dividing";
    EXPECT_GT(ScaleByPowerOfTen(huge, -5119), Extended(0));
}

}  // namespace
}  // namespace valutrix
