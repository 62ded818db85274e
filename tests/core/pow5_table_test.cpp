// Every entry of the power-of-five table of the bounded decimal reader must
// bracket its power as it claims: S x 2^b <= 5^q < (S + 1) x 2^b with a
// normalised 128-bit S, and equal to it exactly where marked exact. The
// reference is exact: 5^q and 2^|b| as big integers.
#include <gtest/gtest.h>

#include <cstdint>

#include "big_natural.h"

namespace valutrix {
namespace table {
#include "core/pow5_table.inc"
}

namespace {

using testing_support::BigNatural;

TEST(Pow5Table, SmallPowersAreExact) {
    for (int r = 0; r < table::kPow5Step; ++r)
        EXPECT_EQ(BigNatural(table::kPow5Small[r]), BigNatural::PowerOf(5, r)) << "5^" << r;
}

TEST(Pow5Table, StepsBracketTheirPowers) {
    const BigNatural normalLow = BigNatural::PowerOf(2, 127);
    const BigNatural normalEnd = BigNatural::PowerOf(2, 128);
    int q = table::kPow5Step * table::kPow5StepFirst;
    for (const auto& step : table::kPow5Steps) {
        SCOPED_TRACE("5^" + std::to_string(q));
        const BigNatural s = BigNatural::FromWords(step.high, step.low);
        BigNatural s1 = s;
        s1.Add(BigNatural(1));
        EXPECT_LE(normalLow, s);
        EXPECT_LT(s, normalEnd);
        // S x 2^b <= 5^q < (S + 1) x 2^b as integers: with the power of two
        // moved to whichever side makes it whole for q >= 0; as S x 5^-q <=
        // 2^-b < (S + 1) x 5^-q for q < 0, where b is negative.
        const int b = step.binaryExponent;
        BigNatural lower = s, upper = s1;
        if (q >= 0) {
            BigNatural power = BigNatural::PowerOf(5, q);
            if (b >= 0) {
                lower.ShiftLeft(b);
                upper.ShiftLeft(b);
            } else {
                power.ShiftLeft(-b);
            }
            EXPECT_LE(lower, power);
            EXPECT_LT(power, upper);
            EXPECT_EQ(step.exact, lower == power);
        } else {
            ASSERT_LT(b, 0);
            const BigNatural two = BigNatural::PowerOf(2, -b);
            for (int i = 0; i < -q; ++i) {
                lower.MultiplyBy(5);  // S x 5^-q
                upper.MultiplyBy(5);  // (S + 1) x 5^-q
            }
            EXPECT_LE(lower, two);
            EXPECT_LT(two, upper);
            EXPECT_FALSE(step.exact);
        }
        q += table::kPow5Step;
    }
    // The steps cover every power the reader asks for: -342 .. 308.
    EXPECT_LE(table::kPow5Step * table::kPow5StepFirst, -342);
    EXPECT_GE(q - 1, 308);
}

}  // namespace
}  // namespace valutrix
