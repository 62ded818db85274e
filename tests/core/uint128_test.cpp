// The 128-bit integer in two 64-bit words against values worked out with an
// arbitrary-precision calculator, and, where the compiler has a 128-bit
// integer of its own, against that one on random operands.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>

#include "core/uint128.h"

namespace valutrix {

// Found by GoogleTest through argument-dependent lookup, so it sits in the value's own namespace
// rather than the unnamed one below. It prints the high word, a colon and the low word, each as 16
// hex digits.
void PrintTo(const PortableUint128& x, std::ostream* os) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llX:%016llX", static_cast<unsigned long long>(x.High()),
        static_cast<unsigned long long>(x.Low()));
    *os << buf;
}

namespace {

// A 128-bit value written as its high word and then its low word, so each table row reads like the
// value's hex digits.
struct Words {
    std::uint64_t high, low;
    PortableUint128 Value() const { return PortableUint128::FromWords(high, low); }
};

// Each row gives two operands and the expected sum, difference, product, quotient and remainder,
// with sum, difference and product taken modulo 2^128. In the first row, (2^64 - 1)^2 = 2^128 -
// 2^65 + 1, which is high FFFFFFFFFFFFFFFE and low 1. The sum there is 2^65 - 2, which is high 1
// and low FFFFFFFFFFFFFFFE.
TEST(PortableUint128, ArithmeticMatchesWorkedValues) {
    const struct {
        Words a, b, sum, difference, product, quotient, remainder;
        const char* what;
    } cases[] = {
        {{0x0000000000000000, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0xFFFFFFFFFFFFFFFF},
            {0x0000000000000001, 0xFFFFFFFFFFFFFFFE}, {0x0000000000000000, 0x0000000000000000},
            {0xFFFFFFFFFFFFFFFE, 0x0000000000000001}, {0x0000000000000000, 0x0000000000000001},
            {0x0000000000000000, 0x0000000000000000}, "the largest 64-bit product"},
        {{0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0x0000000000000001},
            {0x0000000000000000, 0x0000000000000000}, {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFE},
            {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
            {0x0000000000000000, 0x0000000000000000}, "wrap-around of the sum"},
        {{0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0x00000000001D8B8E},
            {0x0000000000000000, 0x00000000001D8B8D}, {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFE27471},
            {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFE27472}, {0x000008AA2A5DA4AD, 0x65932149671D1A7F},
            {0x0000000000000000, 0x000000000015588D}, "short division, all words"},
        {{0x0000000000084595, 0x161401484A000000}, {0x0000000000000000, 0x00000000001D8B8E},
            {0x0000000000084595, 0x161401484A1D8B8E}, {0x0000000000084595, 0x1614014849E27472},
            {0x000000F464420BF3, 0x40FB58470C000000}, {0x0000000000000000, 0x47AC3C22584939E5},
            {0x0000000000000000, 0x0000000000018BFA}, "ten times cents of 10^20 lire"},
        {{0x7FFFFFFFFFFFFFFF, 0x8000000000000000}, {0x0000000000000000, 0xC000000000000001},
            {0x8000000000000000, 0x4000000000000001}, {0x7FFFFFFFFFFFFFFE, 0xBFFFFFFFFFFFFFFF},
            {0x1FFFFFFFFFFFFFFF, 0x8000000000000000}, {0x0000000000000000, 0xAAAAAAAAAAAAAAA9},
            {0x0000000000000000, 0x1555555555555557}, "a 64-bit divisor"},
        {{0x0800000000000000, 0x0000000000000000}, {0x0000000000000000, 0x8000000000000000},
            {0x0800000000000000, 0x8000000000000000}, {0x07FFFFFFFFFFFFFF, 0x8000000000000000},
            {0x0000000000000000, 0x0000000000000000}, {0x0000000000000000, 0x1000000000000000},
            {0x0000000000000000, 0x0000000000000000}, "powers of two"},
        {{0x123456789ABCDEF0, 0xFEDCBA9876543210}, {0x0000000100000000, 0xFFFFFFFF00000001},
            {0x123456799ABCDEF1, 0xFEDCBA9776543211}, {0x123456779ABCDEEF, 0xFEDCBA997654320F},
            {0xECA8643012345668, 0x8888888876543210}, {0x0000000000000000, 0x0000000012345678},
            {0x0000000088888879, 0x11111110641FDB98}, "a divisor of three words"},
        {{0x0000000000000001, 0x0000000000000000}, {0x00000000FFFFFFFF, 0x00000000FFFFFFFF},
            {0x0000000100000000, 0x00000000FFFFFFFF}, {0xFFFFFFFF00000001, 0xFFFFFFFF00000001},
            {0x00000000FFFFFFFF, 0x0000000000000000}, {0x0000000000000000, 0x0000000000000000},
            {0x0000000000000001, 0x0000000000000000}, "dividend below divisor"},
        {{0x0000000000000005, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0x0000000000000003},
            {0x0000000000000006, 0x0000000000000002}, {0x0000000000000005, 0xFFFFFFFFFFFFFFFC},
            {0x0000000000000011, 0xFFFFFFFFFFFFFFFD}, {0x0000000000000001, 0xFFFFFFFFFFFFFFFF},
            {0x0000000000000000, 0x0000000000000002}, "borrow across the words"},
        {{0x0000000000000000, 0x0000000000000001}, {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
            {0x0000000000000000, 0x0000000000000000}, {0x0000000000000000, 0x0000000000000002},
            {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0x0000000000000000},
            {0x0000000000000000, 0x0000000000000001}, "borrow out of the top"},
    };
    for (const auto& c : cases) {
        // Adds the row's description to any failure message, so a failing case can be told apart
        // from the others.
        SCOPED_TRACE(c.what);
        const PortableUint128 a = c.a.Value(), b = c.b.Value();
        EXPECT_EQ(a + b, c.sum.Value());
        EXPECT_EQ(a - b, c.difference.Value());
        EXPECT_EQ(a * b, c.product.Value());
        EXPECT_EQ(a / b, c.quotient.Value());
        EXPECT_EQ(a % b, c.remainder.Value());
        // Multiply takes two 64-bit words, so it is only checked where both operands fit in the
        // low word. Their full product always fits in 128 bits.
        if (c.a.high == 0 && c.b.high == 0) {
            EXPECT_EQ(PortableUint128::Multiply(c.a.low, c.b.low), c.product.Value());
        }
    }
}

// One fixed pattern is shifted by counts below, at and above the 64-bit word boundary, and by the
// largest count, 127. At 64 the words simply move. At 127 both results are zero, because the
// lowest bit of the low word and the top bit of the high word are both clear.
TEST(PortableUint128, ShiftsAcrossTheWords) {
    const PortableUint128 x = PortableUint128::FromWords(0x123456789ABCDEF0, 0xFEDCBA9876543210);
    const struct {
        int n;
        Words left, right;
    } cases[] = {
        {1, {0x2468ACF13579BDE1, 0xFDB97530ECA86420}, {0x091A2B3C4D5E6F78, 0x7F6E5D4C3B2A1908}},
        {31, {0x4D5E6F787F6E5D4C, 0x3B2A190800000000}, {0x000000002468ACF1, 0x3579BDE1FDB97530}},
        {32, {0x9ABCDEF0FEDCBA98, 0x7654321000000000}, {0x0000000012345678, 0x9ABCDEF0FEDCBA98}},
        {63, {0x7F6E5D4C3B2A1908, 0x0000000000000000}, {0x0000000000000000, 0x2468ACF13579BDE1}},
        {64, {0xFEDCBA9876543210, 0x0000000000000000}, {0x0000000000000000, 0x123456789ABCDEF0}},
        {65, {0xFDB97530ECA86420, 0x0000000000000000}, {0x0000000000000000, 0x091A2B3C4D5E6F78}},
        {100, {0x6543210000000000, 0x0000000000000000}, {0x0000000000000000, 0x0000000001234567}},
        {127, {0x0000000000000000, 0x0000000000000000}, {0x0000000000000000, 0x0000000000000000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(x << c.n, c.left.Value());
        EXPECT_EQ(x >> c.n, c.right.Value());
    }
    // A zero count is checked apart from the table: both shifts must give back x unchanged.
    EXPECT_EQ(x << 0, x);
    EXPECT_EQ(x >> 0, x);
}

TEST(PortableUint128, ConvertsAndComparesLikeABuiltInUnsignedType) {
    // Signed sources are sign-extended into both words, as happens when converting to a built-in
    // unsigned type. So -1 becomes all ones, and -2 becomes all ones over ~1.
    EXPECT_EQ(PortableUint128(-1), PortableUint128::FromWords(~0ull, ~0ull));
    EXPECT_EQ(PortableUint128(std::int64_t{-2}), PortableUint128::FromWords(~0ull, ~1ull));
    EXPECT_EQ(PortableUint128(true), PortableUint128(1));
    const PortableUint128 x = PortableUint128::FromWords(1, 0x8000000000000005);
    // Narrowing keeps only the low bits. Converting to 64 bits keeps the whole low word, and
    // converting to unsigned keeps its low 32 bits, which here are just 5.
    EXPECT_EQ(static_cast<std::uint64_t>(x), 0x8000000000000005u);
    EXPECT_EQ(static_cast<unsigned>(x), 5u);
    // The value counts as true when either word is non-zero; here only the high word is set.
    EXPECT_TRUE(static_cast<bool>(PortableUint128::FromWords(1, 0)));
    EXPECT_FALSE(static_cast<bool>(PortableUint128(0)));
    EXPECT_TRUE(!PortableUint128(0));
    // The high word decides first.
    EXPECT_LT(PortableUint128::FromWords(0, ~0ull), PortableUint128::FromWords(1, 0));
    EXPECT_GT(PortableUint128::FromWords(2, 0), PortableUint128::FromWords(1, ~0ull));
    EXPECT_LT(PortableUint128::FromWords(1, 2), PortableUint128::FromWords(1, 3));
}

#if defined(__SIZEOF_INT128__)
// __extension__ keeps pedantic builds from warning about the non-standard 128-bit type.
__extension__ typedef unsigned __int128 Native;

// Rebuilds the same value in the native type: the high word shifted up by 64, then ORed with the
// low word.
Native AsNative(PortableUint128 x) { return Native{x.High()} << 64 | x.Low(); }

// Operands of every size: random words cut to random lengths.
PortableUint128 Draw(std::mt19937_64& random) {
    // The two words are drawn in separate declarators, so the order of the draws is fixed and the
    // operand sequence repeats on every compiler.
    const std::uint64_t high = random(), low = random();
    // The cut lies in [0, 63]. Case 0 with a cut of 63 leaves only 0 or 1, so zero operands do
    // occur.
    const int cut = static_cast<int>(random() % 64);
    // There are four operand shapes: a shortened low word, a full low word, a shortened high word
    // over a full low word, and both words full. Together they cover every operand width.
    switch (random() % 4) {
        case 0: return PortableUint128::FromWords(0, low >> cut);
        case 1: return PortableUint128::FromWords(0, low);
        case 2: return PortableUint128::FromWords(high >> cut, low);
        default: return PortableUint128::FromWords(high, low);
    }
}

// A fixed seed makes every run draw the same 200000 operand pairs. Each ASSERT stops the test at
// the first mismatch.
TEST(PortableUint128, MatchesTheCompilersOwnOnRandomOperands) {
    std::mt19937_64 random(1936);
    for (int i = 0; i < 200000; ++i) {
        const PortableUint128 a = Draw(random), b = Draw(random);
        const Native na = AsNative(a), nb = AsNative(b);
        // The shift count lies in [0, 127], so counts from every part of the range are tried.
        const int n = static_cast<int>(random() % 128);
        ASSERT_TRUE(AsNative(a + b) == na + nb);
        ASSERT_TRUE(AsNative(a - b) == na - nb);
        ASSERT_TRUE(AsNative(a * b) == na * nb);
        ASSERT_TRUE(AsNative(a << n) == na << n) << n;
        ASSERT_TRUE(AsNative(a >> n) == na >> n) << n;
        ASSERT_EQ(a < b, na < nb);
        ASSERT_TRUE(
            AsNative(PortableUint128::Multiply(a.Low(), b.High())) == Native{a.Low()} * b.High());
        // Division is skipped when the divisor is zero, which Draw can produce.
        if (nb != 0) {
            ASSERT_TRUE(AsNative(a / b) == na / nb);
            ASSERT_TRUE(AsNative(a % b) == na % nb);
        }
    }
}
#endif

// The 128-by-64-bit division of the extended format's quotients, by 32-bit
// digits and as each target does it, against the two-word integer's own
// division (short division or one bit per step, another algorithm).
TEST(DivideWide, MatchesTheLongDivision) {
    // Checks both 128-by-64-bit divisions against the two-word integer's / and %. This needs high
    // < divisor, so the quotient fits in 64 bits.
    const auto check = [](std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
        const PortableUint128 n = PortableUint128::FromWords(high, low);
        const auto q = static_cast<std::uint64_t>(n / divisor);
        const auto r = static_cast<std::uint64_t>(n % divisor);
        // The remainder out-parameter is preset to ~r, which can never equal r. So a function that
        // leaves it unwritten fails the test.
        std::uint64_t remainder = ~r;
        ASSERT_EQ(DivideWideByDigits(high, low, divisor, remainder), q)
            << std::hex << high << ':' << low << " / " << divisor;
        ASSERT_EQ(remainder, r) << std::hex << high << ':' << low << " / " << divisor;
        remainder = ~r;
        ASSERT_EQ(DivideWide(high, low, divisor, remainder), q);
        ASSERT_EQ(remainder, r);
    };
    // Where the digit estimates need their corrections: divisors whose lower
    // digit is large beside the top one, quotients of all ones, numerators
    // just below divisor x 2^64, divisors of one digit and of one bit.
    const std::uint64_t divisors[] = {1, 2, 3, 0xFFFFFFFF, 0x100000000, 0x100000001,
        0x8000000000000000, 0x8000000000000001, 0x80000000FFFFFFFF, 0xFFFFFFFFFFFFFFFF,
        0xFFFFFFFF00000000, 0xC000000000000001, 0x00000001FFFFFFFF, 0x8AC7230489E80000,
        0xEE6B280000000000, 0xF7C9C1B6E79D8A01};
    for (const std::uint64_t d : divisors) {
        // The candidate high words are 0, the largest one allowed (d - 1), about half of d, d's
        // top 32 bits, and d - (d >> 1), which is d/2 rounded up.
        for (const std::uint64_t high : {std::uint64_t{0}, d - 1, d / 2, d >> 32, d - (d >> 1)}) {
            // Skips any candidate that would make the quotient overflow 64 bits. For example, with
            // d = 1 every candidate except 0 is dropped.
            if (high >= d) continue;
            // The low words include 0 - d, which is 2^64 - d. Paired with a high word of d - 1, it
            // gives a numerator that is exactly d below d x 2^64.
            for (const std::uint64_t low : {std::uint64_t{0}, ~std::uint64_t{0}, d, 0 - d,
                     std::uint64_t{0x8000000000000000}, std::uint64_t{0xFFFFFFFF}})
                check(high, low, d);
        }
    }
    std::mt19937_64 random(19362701);
    for (int i = 0; i < 200000; ++i) {
        // Shifting right by a random count in [0, 63] yields divisors of every width. A zero
        // divisor is replaced by 1 on the next line.
        std::uint64_t d = random() >> (random() % 64);
        if (d == 0) d = 1;
        // high % d keeps the precondition high < d.
        const std::uint64_t high = random() % d, low = random();
        check(high, low, d);
    }
}

}  // namespace
}  // namespace valutrix
