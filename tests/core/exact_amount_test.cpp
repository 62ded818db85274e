// The exact reader against the strict one: the same texts accepted, and the
// digits and exponent kept so that they stand for the value the strict reader
// rounds. The locale reader's scan on its own against the whole reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "core/amount_text.h"
#include "core/exact_amount.h"
#include "core/extended.h"
#include "core/locale_number.h"
#include "core/uint128.h"
#include "core/variant.h"
#include "show_extended.h"

namespace valutrix {
namespace {

// "d1d2...e<n>": the amount in the strict reader's plainest form.
std::string Canonical(const ExactAmount& a) {
    std::string s = a.negative ? "-0" : "0";
    s += a.integerDigits;
    s += a.fractionDigits;
    s += 'e';
    s += std::to_string(a.exponent - static_cast<long long>(a.fractionDigits.size()));
    return s;
}

// How far apart, in units of the last place, two readings of one decimal
// value by the strict reader may lie: each is within about 2 x 10^-18 of it
// (64 ulps are 3.5 to 7 x 10^-18).
constexpr std::uint64_t kReadingUlps = 64;

// Texts of the strict reader's edge cases and random texts over its alphabet.
std::vector<std::string> Texts() {
    std::vector<std::string> texts = {"10000", "  10000  ", "+10000", "-10000", "1936,27",
        "1936.27", "10000,", ",5", ",", "-,", "-0", "1E3", "1e3", "1E+3", "1E0000000003", "1e-3",
        "1E", "1E+", "1e-", ",E3", "1,5E2", "1E500", "1E4932", "2E4932", "1E-4999", "0E4999",
        "1E5000", "", "   ", "+", "-", "1.5", "1.000", "1 000", "1,2,3", "- 5", "--5", "+-5",
        "1 E3", "1E 3", "E3", "10000 lire", "\t5", "5\t", std::string("5\0x", 3),
        std::string("\0", 1), "123456789012345678901234567890", "1," + std::string(4940, '0'),
        "1" + std::string(4931, '0'), "1" + std::string(4933, '0'), std::string(6000, '0') + "1",
        "0," + std::string(6000, '0') + "1E4999", "1189731495357231765e4914",
        "1189731495357231766e4914", "11897314953572317650e4913"};
    std::mt19937 random(5);
    const char alphabet[] = "0123456789012345678901234567890123456789,.,.eE+- ";
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        for (std::size_t n = random() % 14; n > 0; --n)
            t += alphabet[random() % (sizeof alphabet - 1)];
        texts.push_back(t);
    }
    return texts;
}

TEST(ExactAmount, AcceptsWhatTheStrictReaderAccepts) {
    InitFloatingPoint();
    int accepted = 0;
    for (const std::string& text : Texts()) {
        for (const char mark : {',', '.'}) {
            SCOPED_TRACE(text.substr(0, 40) + " mark " + mark);
            Extended value = 0;
            ExactAmount exact;
            const bool strict = TryAmountFromText(text, mark, value);
            ASSERT_EQ(TryExactAmountFromText(text, mark, exact), strict);
            if (!strict) continue;
            ++accepted;
            EXPECT_EQ(exact.negative, SignBit(value));
            // The digits kept, read again by the strict reader, give the
            // value within its rounding: it rounds at every step, a few parts
            // in 10^18 (the distance is in units of the last of 64 bits).
            const std::string canonical = Canonical(exact);
            Extended again = 0;
            ASSERT_TRUE(TryAmountFromText(canonical, '.', again)) << canonical;
            ASSERT_EQ(SignBit(again), SignBit(value)) << canonical;
            const Uint128 a = Position(value), b = Position(again);
            EXPECT_TRUE((a > b ? a - b : b - a) <= kReadingUlps)
                << canonical << ": " << Show(value) << " against " << Show(again);
        }
    }
    // The generated texts must exercise both outcomes.
    EXPECT_GT(accepted, 2000);
}

TEST(ExactAmount, ComparesMagnitudesAndAmounts) {
    auto read = [](const char* text) {
        ExactAmount a;
        EXPECT_TRUE(TryExactAmountFromText(text, ',', a)) << text;
        return a;
    };
    const struct {
        const char* text;
        int vs178E18;  // against 1,78E20
    } magnitudes[] = {
        {"178000000000000000000", 0},
        {"1,78E20", 0},
        {"-0,178E21", 0},
        {"178000000000000000000,0001", 1},
        {"177999999999999999999,9999", -1},
        {"1,781E20", 1},
        {"1E21", 1},
        {"9E19", -1},
        {"0", -1},
        {"-,", -1},
        {"000178E18", 0},
        {"1780E17", 0},
    };
    for (const auto& m : magnitudes) {
        const ExactAmount a = read(m.text);
        const int c = CompareMagnitude(a, "178", 20);
        EXPECT_EQ((c > 0) - (c < 0), m.vs178E18) << m.text;
    }
    const struct {
        const char* a;
        const char* b;
        int order;
    } pairs[] = {{"1", "1,00", 0}, {"0", "-0", 0}, {"-1", "1", -1}, {"-2", "-1", -1},
        {"10", "9,99", 1}, {"1E3", "999,9999", 1}, {"0,001", "1E-3", 0}, {"-0,5", "0", -1},
        {"12,5", "12,50001", -1}};
    for (const auto& p : pairs) {
        const int c = CompareExact(read(p.a), read(p.b));
        EXPECT_EQ((c > 0) - (c < 0), p.order) << p.a << " " << p.b;
        const int r = CompareExact(read(p.b), read(p.a));
        EXPECT_EQ((r > 0) - (r < 0), -p.order) << p.b << " " << p.a;
    }
}

// The scan alone, read exactly, gives the whole reader's number; both say
// "not a number" for the same texts.
TEST(ExactAmount, ReadsTheLocaleReadersScan) {
    InitFloatingPoint();
    const NumberConventions conventions[] = {
        {",", ".", true}, {".", ",", true}, {",", "\xE2\x80\xAF", true}};
    std::vector<std::string> texts = Texts();
    for (const char* t : {"1.234.567,5", "1,234,567.5",
             "\xE2\x88\x92"
             "5",
             "\xC2\xA0"
             "5\t",
             "1\xE2\x80\xAF"
             "234,5",
             "1e99999999999999999999", "1e-99999999999999999999", "1.", ".5"}) {
        texts.push_back(t);
    }
    for (const auto& c : conventions) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(text.substr(0, 40));
            ScanBuffer buffer;
            ExactAmount exact;
            const bool scanned = ScanLocaleNumber(text, c, buffer, exact);
            double value = 0;
            const std::uint32_t status = ReadLocaleNumber(text, c, value);
            ASSERT_EQ(!scanned, status == kStatusTypeMismatch);
            if (!scanned) continue;
            const std::string canonical = Canonical(exact);
            const double read = std::strtod(canonical.c_str(), nullptr);
            if (status == kStatusOk) {
                EXPECT_EQ(value, read) << canonical;
            } else {
                EXPECT_TRUE(std::isinf(read)) << canonical;
            }
        }
    }
}

}  // namespace
}  // namespace valutrix
