// The strict amount reader: which texts it takes, the value of each, and the
// message for the others.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/amount_text.h"
#include "core/exceptions.h"
#include "mark_texts.h"
#include "show_extended.h"

namespace valutrix {
namespace {

// Values that no double holds, by their bits: the extended values nearest
// to these decimals.
constexpr Extended k1936_27 = MakeExtended(0x4009, 0xF208A3D70A3D70A4);
constexpr Extended k1e_3 = MakeExtended(0x3FF5, 0x83126E978D4FDF3B);
constexpr Extended k0_29 = MakeExtended(0x3FFD, 0x947AE147AE147AE1);
constexpr Extended k123456789012345678_9 = MakeExtended(0x4037, 0xDB4DA5D31879A773);
constexpr Extended k1e499 = MakeExtended(0x4678, 0xC7C265EA160544AC);
constexpr Extended k1e500 = MakeExtended(0x467B, 0xF9B2FF649B8695D7);
constexpr Extended k1e4932 = MakeExtended(0x7FFE, 0xD72CB2A95C7EF6CD);

// Every ',' of a comma-mark case replaced by `mark`, so one table serves both.
using testing_support::WithMark;

struct Accepted {
    const char* text;  // written with ',' as the decimal mark
    Extended value;
};

class ReaderWithMark : public testing::TestWithParam<char> {};

TEST_P(ReaderWithMark, AcceptedTextsAndTheirValues) {
    const char mark = GetParam();
    const Accepted cases[] = {
        {"10000", 10000},
        {"  10000  ", 10000},
        {"+10000", 10000},
        {"-10000", -10000},
        {"1936,27", k1936_27},
        {"10000,", 10000},
        {",5", 0.5},
        {",", 0},
        {"1E3", 1000},
        {"1e3", 1000},
        {"1E+3", 1000},
        {"1E0000000003", 1000},
        {"1e-3", k1e_3},
        {"1E", 1},
        {"1E+", 1},
        {"1e-", 1},
        {",E3", 0},
        {"1,5E2", 150},
        {"1E4932", k1e4932},
        {"1E500", k1e500},
        {"1E-4999", 0},
        {"0E4999", 0},
        {"0,29", k0_29},
        {"123456789012345678,9", k123456789012345678_9},
        {"   ,1e1   ", 1},
        {"007", 7},
        {"5,", 5},
        {"1e0499", k1e499},
    };
    for (const auto& c : cases) {
        const std::string text = WithMark(c.text, mark);
        Extended value = -1;
        ASSERT_TRUE(TryAmountFromText(text, mark, value)) << "'" << text << "'";
        EXPECT_EQ(BitsOf(value), BitsOf(c.value)) << "'" << text << "' gave " << Show(value);
        EXPECT_EQ(BitsOf(AmountFromText(text, mark)), BitsOf(value)) << "both forms agree";
    }
}

TEST_P(ReaderWithMark, NegativeZeroIsKept) {
    const char mark = GetParam();
    for (std::string text : {"-,", "-0", "-0,0E5"}) {
        const Extended value = AmountFromText(WithMark(text, mark), mark);
        EXPECT_EQ(value, Extended(0));
        EXPECT_TRUE(SignBit(value)) << text;
    }
}

TEST_P(ReaderWithMark, RejectedTexts) {
    const char mark = GetParam();
    const char other = mark == ',' ? '.' : ',';
    const std::string cases[] = {
        "",
        "   ",
        "+",
        "-",
        "1 000",
        "1,2,3",
        "- 5",
        "--5",
        "+-5",
        "1 E3",
        "1E 3",
        "E3",
        "e",
        "10000 lire",
        "\t5",
        "5\t",
        "5\n",
        "\xC2\xA0"
        "5",
        "2E4932",
        "1E5000",
        "1E5001",
        "1e+5000",
        "0x10",
        "inf",
        "nan",
        "1e3e3",
        "1,5,",
        "12 lire",
    };
    std::vector<std::string> texts;
    for (const std::string& raw : cases) texts.push_back(WithMark(raw, mark));
    // The other separator is no decimal mark, nor a thousands separator.
    for (const char* tail : {"5", "000", ""}) texts.push_back(std::string("1") + other + tail);
    for (const std::string& text : texts) {
        Extended value = 42;
        EXPECT_FALSE(TryAmountFromText(text, mark, value)) << "'" << text << "'";
        EXPECT_EQ(value, Extended(42)) << "a rejected text leaves the value alone";
        try {
            AmountFromText(text, mark);
            ADD_FAILURE() << "'" << text << "' was accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + text + "' is not a valid floating point value");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CommaAndPoint, ReaderWithMark, testing::Values(',', '.'),
    [](const testing::TestParamInfo<char>& param) {
        return param.param == ',' ? "Comma" : "Point";
    });

TEST(AmountFromText, PointMarkReadsThousandsAsDecimals) {
    EXPECT_EQ(AmountFromText("1.000", '.'), Extended(1));
    EXPECT_EQ(AmountFromText("1.5", '.'), Extended(1.5));
    EXPECT_THROW(AmountFromText(",", '.'), EConvertError);
    EXPECT_THROW(AmountFromText("1,5", '.'), EConvertError);
}

TEST(AmountFromText, MessageQuotesTheTextAsRead) {
    using namespace std::string_literals;
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"  1 000 ", "'  1 000 ' is not a valid floating point value"},
        {"12 lire", "'12 lire' is not a valid floating point value"},
        {"", "'' is not a valid floating point value"},
        {std::string(5000, 'x'),
            "'" + std::string(5000, 'x') + "' is not a valid floating point value"},
        // A NUL ends the text: the quote stops there too.
        {"12 lire\0 and more"s, "'12 lire' is not a valid floating point value"},
        {"\0"
         "5"s,
            "'' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        try {
            AmountFromText(c.text, ',');
            ADD_FAILURE() << c.text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // The same failure raised for a text that another reader rejected.
        try {
            RaiseNotAnAmount(c.text);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(AmountFromText, NulEndsTheText) {
    EXPECT_EQ(AmountFromText(std::string("12\0abc", 6), ','), Extended(12));
    try {
        AmountFromText(std::string("1x\0"
                                   "12",
                           5),
            ',');
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'1x' is not a valid floating point value");
    }
}

// The digits beyond 19 are accumulated step by step, each step rounded.
Extended StepByStep(const std::string& digits) {
    Extended m = 0;
    for (char c : digits) {
        m = m * 10;
        m = m + (c - '0');
    }
    return m;
}

TEST(AmountFromText, LongDigitRunsRoundStepByStep) {
    const std::string cases[] = {
        "123456789012345678901234567890",
        "18446744073709551615",  // 2^64 - 1: needs 64 bits exactly
        "18446744073709551616",  // 2^64
        "99999999999999999999999",
        "18446744073709551609"
        "5",
        std::string(60, '9'),
        std::string(4932, '9'),  // the longest runs that stay finite, near the top
        std::string(4933, '1'),
    };
    for (const auto& digits : cases) {
        EXPECT_EQ(BitsOf(AmountFromText(digits, ',')), BitsOf(StepByStep(digits))) << digits;
    }
    // With a fraction the same digits are scaled down afterwards.
    const std::string fraction = "1234567890123456789012345,6789";
    EXPECT_EQ(BitsOf(AmountFromText(fraction, ',')),
        BitsOf(ScaleByPowerOfTen(StepByStep("12345678901234567890123456789"), -4)));
}

// An amount read, narrowed to double, written to 15 digits and read again:
// the text written is the same both times, and the second double is the one
// nearest that text.
TEST(AmountFromText, WrittenAndReadAgain) {
    struct RoundTrip {
        const char* text;
        double value;         // the text's amount as a double
        const char* written;  // that double to 15 digits (rounded from 18)
        double readBack;      // the written text's amount as a double
    };
    const RoundTrip cases[] = {
        // The text rounds up by almost half its last digit, and the double of
        // the text lies a little further still: 32 units in the last place,
        // more than 5e-15 of the magnitude.
        {",0000000000000100000000001731502397", 0x1.6849b86a2d84ep-47, "1,00000000001732E-14",
            0x1.6849b86a2d86ep-47},
        // 1,4608673182026149961...E184 is ...261500 to 18 digits, written
        // ...262: past half a unit of the 15th digit by a little.
        {"1,4608673182026149961E184", 0x1.b81257697c002p+611, "1,46086731820262E184",
            0x1.b81257697c01dp+611},
        {"9,999999999999996", 0x1.3fffffffffffep+3, "10", 10},  // carried into a new digit
        {"123456789012345,67", 0x1.c12218377de6bp+46, "123456789012346", 123456789012346},
        // The smallest normal double reads back as a subnormal.
        {"2,2250738585072014E-308", 0x1p-1022, "2,2250738585072E-308", 0x0.ffffffffffffdp-1022},
        {"4,9406564584124654E-324", 0x1p-1074, "4,94065645841247E-324", 0x1p-1074},
    };
    for (const auto& c : cases) {
        const double value = NarrowToDouble(AmountFromText(c.text, ','));
        EXPECT_EQ(BitsOf(value), BitsOf(c.value)) << c.text;
        const std::string written = AmountToText(value, ',');
        EXPECT_EQ(written, c.written) << c.text;
        const double readBack = NarrowToDouble(AmountFromText(written, ','));
        EXPECT_EQ(BitsOf(readBack), BitsOf(c.readBack)) << c.text;
        EXPECT_EQ(AmountToText(readBack, ','), written) << c.text;
    }
}

TEST(AmountFromText, LongTextsAreReadWhole) {
    std::string longZeros = "0," + std::string(32764, '0') + "1";
    EXPECT_EQ(AmountFromText(longZeros, ','), Extended(0)) << "n far below -5120";
    std::string longNumber = std::string(32767, '1');
    EXPECT_TRUE(IsInfinite(StepByStep(longNumber)));
    EXPECT_THROW(AmountFromText(longNumber, ','), EConvertError) << "overflow makes it invalid";
    std::string blanks = std::string(16000, ' ') + "5" + std::string(16000, ' ');
    EXPECT_EQ(AmountFromText(blanks, ','), Extended(5));
}

TEST(AmountFromText, ReadingLeavesTheCallersFloatingPointState) {
    InitFloatingPoint();
#if !VALUTRIX_EXTENDED_SOFT
    const std::uint16_t before = X87ControlWord();
#endif
    std::feraiseexcept(FE_INEXACT);
    Extended value;
    EXPECT_FALSE(TryAmountFromText("2E4932", ',', value)) << "overflow";
    EXPECT_TRUE(TryAmountFromText("1936,27", ',', value)) << "inexact";
#if !VALUTRIX_EXTENDED_SOFT
    EXPECT_EQ(X87ControlWord(), before);
#endif
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_INVALID), 0);

    // Each of these raises a fault flag on the way, and none is left: the
    // largest exact mantissa scaled just past the top of the range, scaled
    // into the subnormals, and a long mantissa that overflows digit by digit.
    const std::string fault[] = {
        "18446744073709551615e4913", "1e-4940", "1,5e-4935", std::string(5000, '7')};
    for (const std::string& text : fault) {
        InitFloatingPoint();
        TryAmountFromText(text, ',', value);
        EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID | FE_DIVBYZERO), 0)
            << text.substr(0, 30);
    }
    InitFloatingPoint();

    // A caller rounding upwards still gets the reading to nearest, and its own
    // rounding back afterwards.
    const Extended nearest = AmountFromText("0,333333333333333333333", ',');
    std::fesetround(FE_UPWARD);
    const Extended third = AmountFromText("0,333333333333333333333", ',');
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
#if !VALUTRIX_EXTENDED_SOFT
    EXPECT_EQ(X87ControlWord() & 0x0C00, 0x0800);
#endif
    InitFloatingPoint();
    EXPECT_EQ(BitsOf(third), BitsOf(nearest));
}

}  // namespace
}  // namespace valutrix
