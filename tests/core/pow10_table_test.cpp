// Every entry of the power table must be 10^k correctly rounded to a 64-bit
// significand. The reference is exact: 10^k as a big integer, rounded by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/amount_text.h"
#include "core/extended.h"

namespace valutrix {
namespace table {
#include "core/pow10_table.inc"
}

namespace {

// A non-negative big integer, 32 bits a limb, least significant first.
struct BigInt {
    std::vector<std::uint32_t> limbs{1};

    void MulSmall(std::uint32_t m) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs) {
            const std::uint64_t t = std::uint64_t{limb} * m + carry;
            limb = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry) limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    int BitLength() const {
        return static_cast<int>(32 * (limbs.size() - 1)) + 32 - __builtin_clz(limbs.back());
    }
    bool Bit(int i) const {
        if (i < 0 || static_cast<std::size_t>(i / 32) >= limbs.size()) return false;
        return (limbs[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1u;
    }
    bool AnyBitBelow(int i) const {
        for (int b = 0; b < i; ++b)
            if (Bit(b)) return true;
        return false;
    }
};

// 10^k rounded to nearest, ties to even, to a 64-bit significand.
Extended ExactlyRoundedPowerOfTen(int k) {
    BigInt n;
    for (int i = 0; i < k; ++i) n.MulSmall(10);
    const int shift = n.BitLength() > 64 ? n.BitLength() - 64 : 0;
    std::uint64_t sig = 0;
    for (int b = 63; b >= 0; --b) sig = (sig << 1) | (n.Bit(b + shift) ? 1u : 0u);
    const bool half = n.Bit(shift - 1), sticky = n.AnyBitBelow(shift - 1);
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

TEST(PowerTable, ScalingComposesTheEntriesInOrder) {
    // 10^4932 = 10^4 * 10^320 * 10^4608, each product rounded.
    const Extended expected =
        (Extended(1) * table::kPow10Small[4] * table::kPow10Medium[10]) * table::kPow10Large[9];
    EXPECT_EQ(BitsOf(ScaleByPowerOfTen(1, 4932)), BitsOf(expected));
    const Extended down =
        ((Extended(3) / table::kPow10Small[1]) / table::kPow10Medium[1]) / table::kPow10Large[1];
    EXPECT_EQ(BitsOf(ScaleByPowerOfTen(3, -(512 + 32 + 1))), BitsOf(down));
    EXPECT_EQ(ScaleByPowerOfTen(7, 0), Extended(7));
    const Extended huge = ScaleByPowerOfTen(1, 4000);
    EXPECT_EQ(ScaleByPowerOfTen(huge, -5120), Extended(0)) << "n <= -5120 is zero without dividing";
    EXPECT_GT(ScaleByPowerOfTen(huge, -5119), Extended(0));
}

}  // namespace
}  // namespace valutrix
