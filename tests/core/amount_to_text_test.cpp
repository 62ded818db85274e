// The amount writer: 15 significant digits, the locale's mark, exponent form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

#include "core/amount_text.h"

namespace valutrix {
namespace {

TEST(WriteUnsignedDigits, AllTheDigitsAndNoMore) {
    const std::pair<std::uint64_t, std::string> cases[] = {{0, "0"}, {7, "7"}, {290441, "290441"},
        {10000000000000000000u, "10000000000000000000"},
        {18446744073709551615u, "18446744073709551615"}};
    for (const auto& [n, text] : cases) {
        char out[21];
        out[20] = 'x';
        const char* end = WriteUnsignedDigits(out, n);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(end - out)), text);
        EXPECT_EQ(out[20], 'x');
    }
}

struct Written {
    double value;
    const char* comma;  // the text with ',' as the mark; with '.' it differs only there
};

TEST(AmountToText, TableWithBothMarks) {
    const Written cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {0.01, "0,01"},
        {0.1, "0,1"},
        {0.29, "0,29"},
        {0.52, "0,52"},
        {5.16, "5,16"},
        {-5.16, "-5,16"},
        {10, "10"},
        {516.46, "516,46"},
        {968, "968"},
        {1936, "1936"},
        {-1936, "-1936"},
        {1936270, "1936270"},
        {12345678901234.56, "12345678901234,6"},
        {1e14 - 0.01, "100000000000000"},
        {1e15 - 1, "999999999999999"},
        {1e15, "1E15"},
        {1936.27e12, "1,93627E15"},
        {1e16 - 2, "1E16"},
        {9223372036854775808.0, "9,22337203685478E18"},
        {-9223372036854775808.0, "-9,22337203685478E18"},
        {0.001, "0,001"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1,5E-7"},
        {123456, "123456"},
        {100, "100"},
        {1e300, "1E300"},
        {5e-324, "4,94065645841247E-324"},
        {1.7976931348623157e308, "1,79769313486232E308"},
        {-1.2345678901234567e-300, "-1,23456789012346E-300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AmountToText(c.value, ','), c.comma) << c.value;
        std::string point = c.comma;
        for (char& ch : point)
            if (ch == ',') ch = '.';
        EXPECT_EQ(AmountToText(c.value, '.'), point) << c.value;
    }
}

TEST(AmountToText, RoundsAtTheSixteenthDigitOnly) {
    // 0.1 + 0.2 is 0.30000000000000004: the 17th digit is never looked at.
    EXPECT_EQ(AmountToText(0.1 + 0.2, '.'), "0.3");
    // 2/3: the 16th raw digit is 6, so the 15th goes up.
    EXPECT_EQ(AmountToText(2.0 / 3.0, '.'), "0.666666666666667");
    EXPECT_EQ(AmountToText(1.0 / 3.0, '.'), "0.333333333333333");
    EXPECT_EQ(AmountToText(999999999999999.4, '.'), "999999999999999");
    EXPECT_EQ(AmountToText(999999999999999.5, '.'), "1E15");
}

// Every whole-cent amount below 10^13 and every whole-lire amount below 10^15
// is written with its own digits, so reading the text back gives the double.
TEST(AmountToText, WholeCentsAndLireRoundTrip) {
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<long long> cents(-999999999999999, 999999999999999);
    std::uniform_int_distribution<long long> lire(-999999999999999, 999999999999999);
    for (int i = 0; i < 20000; ++i) {
        const double euro = static_cast<double>(cents(random)) / 100;
        const std::string text = AmountToText(euro, ',');
        EXPECT_EQ(static_cast<double>(AmountFromText(text, ',')), euro) << text;
        const double whole = static_cast<double>(lire(random));
        char expected[32];
        std::snprintf(expected, sizeof expected, "%.0f", whole);
        EXPECT_EQ(AmountToText(whole, '.'), expected);
    }
}

TEST(AmountToText, NeverLongerThanTheBuffer) {
    // Sign, 15 digits, mark, "E-" and three exponent digits: 22 at most.
    char buf[kAmountTextCapacity];
    for (double v :
        {-1.2345678901234567e-300, -2.2250738585072014e-308, -4.9e-324, -1.7976931348623157e308}) {
        EXPECT_LE(AmountToChars(v, ',', buf), 22u) << v;
    }
}

}  // namespace
}  // namespace valutrix

namespace valutrix {
namespace {

// Whole lire and whole cents are written straight from their integer; the
// general digit extraction must give the same text for every one of them,
// and for the doubles right beside them, which must not take the short way.
TEST(AmountToText, ShortWayAgreesWithTheGeneralWay) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<long long> cents(-999999999999999, 999999999999999);
    std::uniform_int_distribution<long long> lire(-999999999999999, 999999999999999);
    std::uniform_int_distribution<int> digits(0, 15);
    char fast[kAmountTextCapacity], general[kAmountTextCapacity];
    auto same = [&](double v) {
        const std::size_t n = AmountToChars(v, ',', fast);
        const std::size_t m = AmountToCharsGeneral(v, ',', general);
        return std::string(fast, n) == std::string(general, m);
    };
    for (int i = 0; i < 200000; ++i) {
        // Magnitudes spread over every number of digits, not just the large.
        long long scale = 1;
        for (int d = digits(random); d > 0; --d) scale *= 10;
        const double euro = static_cast<double>(cents(random) % scale) / 100;
        const double whole = static_cast<double>(lire(random) % scale);
        for (double v : {euro, whole, std::nextafter(euro, 0.0), std::nextafter(euro, 1e300),
                 std::nextafter(whole, 1e300)}) {
            ASSERT_TRUE(same(v)) << v << ": "
                                 << std::string(general, AmountToCharsGeneral(v, ',', general));
        }
    }
    for (double v : {0.005, 0.015, 1e13, 1e13 - 0.01, 1e15 - 1, 1e15, 0.1, 5e-324})
        EXPECT_TRUE(same(v)) << v;
}

}  // namespace
}  // namespace valutrix
