// The regulation's conversions against the window's: the rows where the two
// rules part, an exact rational computation on random amounts, the same
// acceptance and messages for unreadable texts, and the range.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "core/amount_text.h"
#include "core/convert.h"
#include "core/exact_amount.h"
#include "core/exceptions.h"
#include "core/legal.h"
#include "core/uint128.h"
#include "core/variant.h"
#include "mark_texts.h"

namespace valutrix {
namespace {

using testing_support::ConventionsOf;
using testing_support::kEnglish;
using testing_support::kItalian;
using testing_support::WithMark;

// The result text, or "!" and the message of the failure.
template <class Convert>
std::string Outcome(Convert convert) {
    try {
        return convert();
    } catch (const Exception& e) {
        return "!" + e.Message();
    }
}

std::string LegacyToEuro(const std::string& t, char mark) {
    return Outcome([&] { return LireTextToEuroText(t, mark); });
}
std::string LegalToEuro(const std::string& t, char mark) {
    return Outcome([&] { return LegalLireTextToEuroText(t, mark); });
}
std::string LegacyToLire(const std::string& t, char mark) {
    return Outcome([&] { return EuroTextToLireText(t, mark, ConventionsOf(mark)); });
}
std::string LegalToLire(const std::string& t, char mark) {
    return Outcome([&] { return LegalEuroTextToLireText(t, mark, ConventionsOf(mark)); });
}

class Legal : public testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

// Rows where the two rules agree and where they part. Texts and results are
// written with the decimal comma and checked with both marks.
TEST_F(Legal, SeparatesTheTwoRules) {
    const struct {
        bool toEuro;
        const char* text;
        const char* legacy;
        const char* legal;
    } rows[] = {
        // Euro to lire: the legacy rule rounds a half to even, the law up.
        {false, "50", "96814", "96814"},     // 96813,5: the even neighbour is the upper one
        {false, "150", "290440", "290441"},  // 290440,5
        {false, "-150", "-290440", "-290441"},
        {false, "350", "677694", "677695"},  // 677694,5
        {false, "250", "484068", "484068"},  // 484067,5
        {false, "100", "193627", "193627"},
        {false, "1", "1936", "1936"},
        {false, "0,52", "1007", "1007"},
        {false, "0,005", "10", "10"},  // 9,68135 lire
        {false, "0,004", "8", "8"},
        {false, "0,006", "12", "12"},
        {false, "-0,0001", "0", "0"},
        // Lire to euro: a half cent is 9,68135 lire exactly.
        {true, "9,68135", "0", "0,01"},
        {true, "9,681349", "0", "0,00"},
        {true, "9,68136", "0,01", "0,01"},
        {true, "-9,68135", "0", "-0,01"},
        {true, "29,04405", "0,01", "0,02"},  // 0,015 euro exactly
        {true, "10000", "5,16", "5,16"},
        {true, "1000", "0,52", "0,52"},
        {true, "1936,27", "1", "1,00"},
        {true, "968,135", "0,5", "0,50"},
        {true, "-1", "0", "0,00"},
        {true, "0", "0", "0,00"},
        // Beyond 10^15 lire the double cannot hold the cents.
        {true, "540495929930811", "279142851942,55", "279142851942,56"},
    };
    for (const auto& row : rows) {
        for (const char mark : {',', '.'}) {
            const std::string text = WithMark(row.text, mark);
            SCOPED_TRACE(text);
            if (row.toEuro) {
                EXPECT_EQ(LegacyToEuro(text, mark), WithMark(row.legacy, mark));
                EXPECT_EQ(LegalToEuro(text, mark), WithMark(row.legal, mark));
            } else {
                EXPECT_EQ(LegacyToLire(text, mark), WithMark(row.legacy, mark));
                EXPECT_EQ(LegalToLire(text, mark), WithMark(row.legal, mark));
            }
        }
    }
}

// Every digit counts, however far from the mark: an amount one unit in the
// 40th decimal away from a half goes the way of its side.
TEST_F(Legal, UsesEveryDigit) {
    const std::string zeros(36, '0');
    const struct {
        bool toEuro;
        std::string text;
        const char* legal;
    } rows[] = {
        {false, "49," + std::string(39, '9') + "9", "96813"},  // just below 96813,5 lire
        {false, "50," + zeros + "0001", "96814"},
        {false, "0,0002582284" + zeros, "0"},  // 0,4999999... lire: below a half
        {false, "0,0002582285" + zeros, "1"},  // 0,5000001... lire
        {false, "2582284" + zeros + "E-46", "0"},
        {false, std::string(5000, '0') + "150", "290441"},
        {false, "150" + std::string(5000, '0') + "E-5000", "290441"},
        {true, "9,68134" + std::string(40, '9'), "0,00"},  // digits below 10^-5 never matter
        {true, "9,68135" + std::string(40, '0'), "0,01"},
        {true, std::string(30000, '0') + "10000", "5,16"},
        {true, "0," + std::string(30000, '0') + "1", "0,00"},
        {true, "1E-4999", "0,00"},
        {true, "0E4999", "0,00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 60));
        EXPECT_EQ(row.toEuro ? LegalToEuro(row.text, ',') : LegalToLire(row.text, ','), row.legal);
    }
}

// ---- an exact rational computation ------------------------------------------

// num / den rounded to the nearest integer, a half up.
std::uint64_t RoundHalfUp(Uint128 num, Uint128 den) {
    Uint128 q = num / den;
    if (2 * (num % den) >= den) ++q;
    return static_cast<std::uint64_t>(q);
}

Uint128 Pow10(int n) {
    Uint128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// n / 10^scale written in one of several equivalent ways: with the mark, in
// exponent form, with the mark moved and the exponent making up for it, with
// leading and trailing zeros, a sign and blanks.
std::string Write(std::uint64_t n, int scale, bool negative, char mark, std::mt19937_64& random) {
    std::string digits = std::to_string(n);
    std::string text;
    if (negative) text += '-';
    else if (random() % 4 == 0) text += '+';
    switch (random() % 3) {
        case 0: {  // 123,45
            if (digits.size() <= static_cast<std::size_t>(scale))
                digits.insert(0, static_cast<std::size_t>(scale) - digits.size() + 1, '0');
            text += digits.substr(0, digits.size() - static_cast<std::size_t>(scale));
            if (scale > 0 || random() % 2) {
                text += mark;
                text += digits.substr(digits.size() - static_cast<std::size_t>(scale));
                text += std::string(static_cast<std::size_t>(random() % 3), '0');
            }
            break;
        }
        case 1:  // 12345E-2
            text += std::string(static_cast<std::size_t>(random() % 3), '0') + digits + 'E' +
                    (scale ? "-" : "") + std::to_string(scale);
            break;
        default: {  // 1,2345E2 and the like: mark after the first digit
            const int shift = static_cast<int>(digits.size()) - 1 - scale;
            text += digits.substr(0, 1) + mark + digits.substr(1) + 'e' + std::to_string(shift);
            break;
        }
    }
    if (random() % 4 == 0) text = "  " + text + " ";
    return text;
}

TEST_F(Legal, AgreesWithAnExactRationalComputation) {
    std::mt19937_64 random(19981231);  // the day the rate was fixed
    for (int i = 0; i < 40000; ++i) {
        const char mark = i % 2 ? ',' : '.';
        const bool negative = random() % 3 == 0;
        // Up to 19 digits and 8 decimals: within the range of both directions
        // once the euro amounts keep at least four decimals.
        const int length = 1 + static_cast<int>(random() % 19);
        std::uint64_t n = random() % static_cast<std::uint64_t>(Pow10(length));
        const bool toEuro = random() % 2;
        int scale = toEuro ? static_cast<int>(random() % 9) : 4 + static_cast<int>(random() % 5);
        if (i % 8 == 0) {
            // An exact half: an odd number of half cents (9,68135 lire each),
            // or of half lire (50 euro each).
            const std::uint64_t odd = 2 * (random() % 1000000) + 1;
            if (toEuro) {
                n = odd * 968135;
                scale = 5;
            } else {
                n = odd * 50 * static_cast<std::uint64_t>(Pow10(scale));
            }
        }
        const std::string text = Write(n, scale, negative, mark, random);
        SCOPED_TRACE(text);

        // lire / 1936.27 in cents = n x 10^4 / (193627 x 10^scale);
        // euro x 1936.27 in lire = n x 193627 / (100 x 10^scale).
        const std::uint64_t magnitude =
            toEuro ? RoundHalfUp(Uint128{n} * 10000, Uint128{193627} * Pow10(scale))
                   : RoundHalfUp(Uint128{n} * 193627, Pow10(scale + 2));
        const auto expected = static_cast<std::int64_t>(magnitude);
        const std::int64_t signedExpected = negative ? -expected : expected;
        if (toEuro) {
            ASSERT_EQ(LegalToEuro(text, mark), CentsToText(signedExpected, mark));
        } else {
            ASSERT_EQ(LegalToLire(text, mark), std::to_string(signedExpected));
        }
    }
}

TEST_F(Legal, WritesCentsAndLire) {
    const struct {
        std::int64_t cents;
        const char* text;
    } cents[] = {{516, "5,16"}, {50, "0,50"}, {100, "1,00"}, {0, "0,00"}, {-52, "-0,52"},
        {-5, "-0,05"}, {INT64_MAX, "92233720368547758,07"}, {INT64_MIN, "-92233720368547758,08"}};
    for (const auto& c : cents) EXPECT_EQ(CentsToText(c.cents, ','), c.text);
    EXPECT_EQ(CentsToText(516, '.'), "5.16");
    EXPECT_EQ(LireToText(-290441), "-290441");
    EXPECT_EQ(LireToText(0), "0");
}

// ---- acceptance, messages and the range ------------------------------------

// The window's conversion and the legal one take the same texts and reject
// the others with the same message.
TEST_F(Legal, RejectsWhatTheWindowRejects) {
    const std::string lire[] = {"", "   ", "+", "-", "abc", "1.5", "1 000", "1,2,3", "- 5", "--5",
        "1 E3", "1E 3", "E3", "10000 lire", "\t5", "5\t", "1E5000", "2E4932",
        "1," + std::string(4940, '0')};
    for (const std::string& text : lire) {
        SCOPED_TRACE(text.substr(0, 40));
        const std::string legacy = LegacyToEuro(text, ',');
        ASSERT_EQ(legacy, "!'" + text + "' is not a valid floating point value");
        EXPECT_EQ(LegalToEuro(text, ','), legacy);
    }
    // A NUL ends the text, for the message too.
    const std::string nul("x\0y", 3);
    EXPECT_EQ(LegalToEuro(nul, ','), "!'x' is not a valid floating point value");

    const std::string cast = "!Could not convert variant of type (String) into type (Double)";
    const std::string overflow =
        "!Overflow while converting variant of type (String) into type (Double)";
    const struct {
        const char* text;
        char mark;
        const std::string& message;
    } euro[] = {
        {"", ',', cast},
        {"abc", ',', cast},
        {"1,5", '.', cast},
        {"1.5", ',', cast},
        {"1E5000", ',', overflow},
        {"1.000e306", ',', overflow},
        {"1,000e306", '.', overflow},
    };
    for (const auto& e : euro) {
        SCOPED_TRACE(e.text);
        ASSERT_EQ(LegacyToLire(e.text, e.mark), e.message);
        EXPECT_EQ(LegalToLire(e.text, e.mark), e.message);
    }
}

// Texts that only the fallback reads, or that the two readers read apart:
// the reader the window's conversion uses decides.
TEST_F(Legal, ReadsEuroTextsAsTheWindowDoes) {
    const struct {
        const char* text;
        char mark;
        const char* lire;
    } rows[] = {
        {"1.000", ',', "1936270"},  // grouped: one thousand
        {"1,000", '.', "1936270"},
        {"1.000,50", ',', "1937238"},  // 1937238,135
        {" 10 ", ',', "19363"},
        {"\xC2\xA0"
         "10",
            ',', "19363"},
        {"\xE2\x88\x92"
         "150",
            ',', "-290441"},
        {"1E", ',', "1936"},  // the fallback's exponent without digits
        {"10,", ',', "19363"},
        {",5", ',', "968"},
        {"1e-400", ',', "0"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(LegalToLire(r.text, r.mark), r.lire);
        // The window's result is close by (it may be the other neighbour).
        const std::string legacy = LegacyToLire(r.text, r.mark);
        ASSERT_NE(legacy[0], '!') << legacy;
        EXPECT_LE(std::abs(std::stoll(legacy) - std::stoll(r.lire)), 1);
    }
}

TEST_F(Legal, RefusesAmountsBeyondItsRange) {
    const std::string lireLimit = "(at most 1,78E20 lire)";
    const std::string euroLimit = "(at most 4,76E15 euro)";
    const struct {
        bool toEuro;
        std::string text;
        const char* legal;  // nullptr: outside the range
    } rows[] = {
        {true, "178000000000000000000", "91929328037928594,67"},
        {true, "-1,78E20", "-91929328037928594,67"},
        {true, "178000000000000000000,00001", nullptr},
        {true, "1,79E20", nullptr},
        {true, "1E400", nullptr},
        {true, "1E4932", nullptr},
        {false, "4760000000000000", "9216645200000000000"},
        {false, "-4,76E15", "-9216645200000000000"},
        {false, "4760000000000000," + std::string(60, '0') + "1", nullptr},
        {false, "4,77E15", nullptr},
        {false, "1E306", nullptr},
        {false, "1E400", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string legal =
            row.toEuro ? LegalToEuro(row.text, ',') : LegalToLire(row.text, ',');
        if (row.legal) {
            EXPECT_EQ(legal, row.legal);
        } else {
            EXPECT_EQ(legal, "!'" + row.text + "' is outside the range of the legal conversion " +
                                 (row.toEuro ? lireLimit : euroLimit));
        }
    }
    // The limits are written with the decimal mark in use.
    EXPECT_EQ(LegalToEuro("2e20", '.'),
        "!'2e20' is outside the range of the legal conversion (at most 1.78E20 lire)");
    EXPECT_THROW(LegalLireTextToEuroText("2e20", ','), ELegalRangeError);
}

// Within the range the window's conversion converts as well: the legal range
// refuses where the window's conversion would.
TEST_F(Legal, RangeLiesWithinTheWindowsRange) {
    for (const char* lire : {"1,78E20", "-1,78E20"})
        EXPECT_NE(LegacyToEuro(lire, ',')[0], '!') << lire;
    for (const char* euro : {"4,76E15", "-4,76E15"})
        EXPECT_NE(LegacyToLire(euro, ',')[0], '!') << euro;
    for (const char* lire : {"1,79E20", "1E400"})
        EXPECT_EQ(LegacyToEuro(lire, ',')[0], '!') << lire;
    for (const char* euro : {"4,77E15", "1E306"})
        EXPECT_EQ(LegacyToLire(euro, ',')[0], '!') << euro;
}

TEST_F(Legal, ComparesAmountTexts) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } rows[] = {
        {"96814", "96814", true},
        {"290440", "290441", false},
        {"1", "1,00", true},
        {"0,5", "0,50", true},
        {"0", "0,00", true},
        {"0", "-0,00", true},
        {"-0,52", "-0,52", true},
        {"-0,52", "0,52", false},
        {"1,93627E15", "1936270000000000", true},
        {"1,93627E15", "1936270000000001", false},
        {"12345678901234,6", "12345678901234,56", false},
        {"abc", "abc", false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(SameAmount(r.a, r.b, ','), r.same) << r.a << " " << r.b;
        EXPECT_EQ(SameAmount(r.b, r.a, ','), r.same) << r.b << " " << r.a;
    }
}

}  // namespace
}  // namespace valutrix
