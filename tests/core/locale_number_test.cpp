// The locale number reader that euro texts go through first.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/library_decimal.h"
#include "core/locale_number.h"
#include "core/locale_state.h"
#include "core/variant.h"
#include "decimal_texts.h"

namespace valutrix {
namespace {

using testing_support::RandomDecimalDigits;
using testing_support::ScannedText;

NumberConventions Italian() { return {",", ".", true}; }
NumberConventions English() { return {".", ",", true}; }
NumberConventions French() { return {",", "\xE2\x80\xAF", true}; }  // narrow no-break space
NumberConventions Plain() { return {".", "", false}; }              // the C locale

struct Case {
    const char* text;
    std::uint32_t status;
    double value;  // when the status is kStatusOk
};

void Check(const NumberConventions& conventions, std::initializer_list<Case> cases) {
    for (const auto& c : cases) {
        double value = -12345;
        const std::uint32_t status = ReadLocaleNumber(c.text, conventions, value);
        EXPECT_EQ(status, c.status) << "'" << c.text << "'";
        if (c.status == kStatusOk && status == kStatusOk) {
            EXPECT_EQ(value, c.value) << "'" << c.text << "'";
            EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << "'" << c.text << "'";
        }
    }
}

// Short aliases keep the tables aligned. "nan" is the type-mismatch status for an unreadable text,
// not a NaN value, and "big" is the overflow status.
constexpr auto ok = kStatusOk;
constexpr auto nan = kStatusTypeMismatch;
constexpr auto big = kStatusOverflow;

// Groups after the first must be exactly three digits ("1.5000" and "12.34.567" fail), and a
// separator may not lead, trail, double or follow the decimal comma. Blanks, tabs and no-break
// spaces are trimmed at the ends, but a newline, or a space inside the number, is refused. A value
// below the least subnormal reads as zero with an ok status, while a value beyond the double range
// is an overflow.
TEST(LocaleNumber, ItalianConventions) {
    Check(Italian(), {
                         {"1,5", ok, 1.5},
                         {"1.500", ok, 1500},
                         {"1.234.567,25", ok, 1234567.25},
                         {" 10 ", ok, 10},
                         {"\t10\xC2\xA0", ok, 10},
                         {"-10", ok, -10},
                         {"+0,5", ok, 0.5},
                         {"\xE2\x88\x92"
                          "3",
                             ok, -3},
                         {",5", ok, 0.5},
                         {"5,", ok, 5},
                         {"1e3", ok, 1000},
                         {"1,5E-2", ok, 0.015},
                         {"-0", ok, -0.0},
                         {"1e-400", ok, 0},
                         {"1e306", ok, 1e306},
                         {"1e400", big, 0},
                         {"-1e400", big, 0},
                         {"1e5000", big, 0},
                         {"", nan, 0},
                         {"   ", nan, 0},
                         {",", nan, 0},
                         {"abc", nan, 0},
                         {"1.5", nan, 0},
                         {"1.5000", nan, 0},
                         {"12.34.567", nan, 0},
                         {"1..000", nan, 0},
                         {".500", nan, 0},
                         {"1.000.", nan, 0},
                         {"1,5.000", nan, 0},
                         {"1,5,0", nan, 0},
                         {"1e", nan, 0},
                         {"1e+", nan, 0},
                         {"- 5", nan, 0},
                         {"--5", nan, 0},
                         {"5-", nan, 0},
                         {"(5)", nan, 0},
                         {"inf", nan, 0},
                         {"nan", nan, 0},
                         {"0x1p3", nan, 0},
                         {"5 \xE2\x82\xAC", nan, 0},
                         {"1 000", nan, 0},
                         {"1\n", nan, 0},
                     });
}

// With a point for decimals, "1.000" is one, not a thousand. "3e-324" rounds up to the least
// subnormal 5e-324. "1.7976931348623159e308" lies past the midpoint above DBL_MAX, so it overflows
// instead of clamping.
TEST(LocaleNumber, EnglishConventions) {
    Check(English(), {
                         {"1.5", ok, 1.5},
                         {"1,500", ok, 1500},
                         {"1,234,567.25", ok, 1234567.25},
                         {"1,5", nan, 0},
                         {"1.000", ok, 1},
                         {"0.1", ok, 0.1},
                         {"3e-324", ok, 5e-324},
                         {"2.2250738585072011e-308", ok, 2.2250738585072011e-308},
                         {"1.7976931348623157e308", ok, 1.7976931348623157e308},
                         {"1.7976931348623159e308", big, 0},
                     });
}

// Where the grouping separator is a narrow no-break space, a typed space or a no-break space is
// taken in its place. "1 00" still fails because its group is only two digits.
TEST(LocaleNumber, NoBreakSpaceGroupingAcceptsATypedSpace) {
    Check(French(), {
                        {"1\xE2\x80\xAF"
                         "000,5",
                            ok, 1000.5},
                        {"1 000,5", ok, 1000.5},
                        {"1\xC2\xA0"
                         "000",
                            ok, 1000},
                        {"1 00", nan, 0},
                        {"1,5", ok, 1.5},
                        {"1.5", nan, 0},
                    });
}

// The chain's own outcomes, as its header shows them, and the statuses the
// variant layer makes of them.
TEST(LocaleNumber, OutcomesOfTheChainAndTheirStatuses) {
    // Each row holds the text, its conventions, what ReadLocaleDecimal returns, the status
    // ReadLocaleNumber makes of it, and the value wanted when it reads.
    const std::tuple<const char*, NumberConventions, DecimalRead, std::uint32_t, double> rows[] = {
        {"1.234,5", Italian(), DecimalRead::kValue, ok, 1234.5},
        {"1e400", Plain(), DecimalRead::kOverflow, big, 0},
        {"1,5", Plain(), DecimalRead::kNotANumber, nan, 0},
        {"", Plain(), DecimalRead::kNotANumber, nan, 0},
    };
    for (const auto& [text, conventions, read, status, want] : rows) {
        // Both outputs start at the same sentinel so an untouched output can be told from a
        // written one.
        double value = -12345, again = -12345;
        EXPECT_EQ(ReadLocaleDecimal(text, conventions, value), read) << "'" << text << "'";
        EXPECT_EQ(ReadLocaleNumber(text, conventions, again), status) << "'" << text << "'";
        // On anything but kValue the reader must leave its output alone, so the sentinel -12345
        // survives.
        EXPECT_EQ(value, read == DecimalRead::kValue ? want : -12345) << "'" << text << "'";
        // A bitwise comparison makes both entry points agree exactly, including on the sign of
        // zero and on leaving the sentinel in place.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(again), std::bit_cast<std::uint64_t>(value));
    }
}

TEST(LocaleNumber, CLocaleHasNoGrouping) {
    // Without a grouping separator a comma is simply an unknown character.
    Check(Plain(), {{"1.5", ok, 1.5}, {"1,500", nan, 0}, {"1e2", ok, 100}});
}

TEST(LocaleNumber, ResultIsCorrectlyRounded) {
    // Halfway between two doubles and just beyond: only a correctly rounding
    // reader gets both.
    Check(English(), {
                         {"9007199254740993", ok, 9007199254740992.0},
                         {"9007199254740993.0000000000000000001", ok, 9007199254740994.0},
                         {"0.1000000000000000055511151231257827", ok, 0.1},
                     });
    // 32760 threes after the point must still round to the double nearest one third, so a long
    // text gets no shortcut that truncates its digits.
    const std::string longText = "0." + std::string(32760, '3');
    double value = 0;
    EXPECT_EQ(ReadLocaleNumber(longText, English(), value), ok);
    EXPECT_EQ(value, 1.0 / 3.0);
}

// The short-decimal path gives exactly what a correct reader gives, and only
// takes the texts it can read with one exact rounding: here C-locale texts,
// scanned, in the rounding mode in force.
std::optional<double> Short(const std::string& text) {
    // A text the C-locale scan refuses gives no value, just as one the short reader declines
    // (kUndecided) does.
    const ScannedText scanned(text);
    if (!scanned.scanned) return std::nullopt;
    // The short reader is told whether rounding is to nearest, since its one multiplication or
    // division rounds in the current mode.
    const bool toNearest = std::fegetround() == FE_TONEAREST;
    double value = -12345;
    if (ReadShortAmount(scanned.number, toNearest, value) != DecimalRead::kValue)
        return std::nullopt;
    return value;
}

// What a correctly rounding reader gives; from_chars leaves the values that
// round to zero to strtod (the C locale here).
double Correct(const std::string& text) {
    double value = 0;
    // from_chars reads the whole text in the general format; out of range covers the underflow
    // that strtod is left to settle.
    const auto [ptr, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) return std::strtod(text.c_str(), nullptr);
    // Any other error, or characters left unread, means the reference itself failed on the text.
    EXPECT_TRUE(ec == std::errc{} && ptr == text.data() + text.size()) << text;
    return value;
}

// Where double arithmetic is carried out in a wider format (FLT_EVAL_METHOD
// 2: the x87 registers of i386) the one multiplication or division of the
// short reader would round twice, so it takes no text there and the full
// reader reads them all.
constexpr bool kShortReaderTakes = FLT_EVAL_METHOD == 0;

// Accepted texts have at most 15 digits and a power of ten of magnitude at most 22, which allows
// one exact operation; leading zeros do not count towards the 15. Values surely below 10^-324 are
// taken as zero whatever their length. 1e-324 and 2.5e-324 sit too near the least subnormal and
// are left to the full reader, as are longer digit strings, including "1.500000000000000000".
TEST(ShortDecimal, TakesFifteenDigitsAndPowersUpToTwentyTwo) {
    const std::string accepted[] = {"0", "-0", "0.000", "0e99999", "1234.56", "0.1", "-0.000001",
        "999999999999999", "-99999999999999.9", "1e22", "1e-22", "9.99999999999999e-8",
        "123456789012345e7", "0.000123e-10", "000000000000000000001.5", "1.000", "5e0", "7.", ".5",
        "0.3e-21",
        // Surely below 10^-324: zero, whatever the number of digits.
        "1e-325", "-9.99e-325", "123456789012345678901234567890e-400", "1e-99999999999999999999",
        "0." + std::string(5000, '0') + "1"};
    for (const std::string& text : accepted) {
        const auto got = Short(text);
        // Where kShortReaderTakes is false, every one of these must be declined.
        ASSERT_EQ(got.has_value(), kShortReaderTakes) << text.substr(0, 40);
        if (got) {
            EXPECT_EQ(
                std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(Correct(text)))
                << text.substr(0, 40);
        }
    }
    const std::string refused[] = {"1234567890123456", "0.1234567890123456", "1e23", "1e-23",
        "123456789012345e23", "0.5e-22", "1.500000000000000000", "1e-324", "2.5e-324",
        "1e99999999999999999999", "", "-", ".", "1e", "1e-", "abc", "1.2.3", "1e5x", "--1", "1,5",
        // A long fraction against a long exponent: 10^(100000000 - 100000), far
        // beyond double, however many of the exponent's digits are held.
        "0." + std::string(99999, '0') + "1e100000000"};
    for (const std::string& text : refused)
        EXPECT_FALSE(Short(text).has_value()) << "'" << text.substr(0, 40) << "'";
    double value = 0;
    // The last refused text, read by the full chain, overflows even though its exponent is capped
    // during the scan.
    EXPECT_EQ(ReadLocaleNumber(refused[std::size(refused) - 1], English(), value), big);
}

TEST(ShortDecimal, MatchesACorrectReaderOnRandomTexts) {
    std::mt19937_64 draw(1999);
    for (int i = 0; i < 200000; ++i) {
        // Up to 30 random digits are drawn, then either no exponent, one in -30..30, or one in
        // -300..-359 so that texts land around the underflow edge.
        std::string text = RandomDecimalDigits(draw, 30);
        switch (draw() % 3) {
            case 0: break;
            case 1: text += 'e' + std::to_string(static_cast<int>(draw() % 61) - 30); break;
            default: text += "e-" + std::to_string(300 + draw() % 60);  // around zero's edge
        }
        // Only texts the short reader takes are compared, so this checks correctness, not
        // coverage.
        if (const auto got = Short(text)) {
            ASSERT_EQ(
                std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(Correct(text)))
                << text;
        }
    }
    // Every amount of up to 15 digits with up to 22 decimals goes this way.
    for (int i = 0; i < 20000; ++i) {
        // draw() % 10^15 gives at most 15 digits, and decimals run 0..22, so each text is within
        // the short reader's limits and must be taken where it takes any.
        const std::string digits = std::to_string(draw() % 1000000000000000u);
        const int decimals = static_cast<int>(draw() % 23);
        const std::string text = digits + "e-" + std::to_string(decimals);
        const auto got = Short(text);
        ASSERT_EQ(got.has_value(), kShortReaderTakes) << text;
        if (got) {
            ASSERT_EQ(
                std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(Correct(text)))
                << text;
        }
    }
}

// The upward mode is restored right after the calls and before any check, so later tests run with
// rounding to nearest.
TEST(ShortDecimal, LeavesOtherRoundingModesToTheFullReader) {
    // 0.1 rounds down to nearest; upwards the quotient 1/10 would round up.
    // Upwards 1e-400 would be the least subnormal, not zero.
    std::fesetround(FE_UPWARD);
    double value = 0;
    const bool taken = Short("0.1").has_value() || Short("1e-400").has_value();
    const std::uint32_t status = ReadLocaleNumber("0.1", English(), value);
    std::fesetround(FE_TONEAREST);
    EXPECT_FALSE(taken);
    EXPECT_EQ(status, ok);
    EXPECT_EQ(value, 0.1);
}

// The stages' worked examples, as their headers give them.
TEST(LocaleNumberStages, ScanTakesTheNumberApart) {
    struct Row {
        std::string text;
        NumberConventions conventions;
        bool negative;
        std::string integerDigits, fractionDigits;
        long long exponent;
    };
    // The text is "1" followed by 40 ".000" groups and ",5", which joins to 121 integer digits.
    const std::string manyGroups = [] {
        std::string t = "1";
        for (int i = 0; i < 40; ++i) t += ".000";
        return t + ",5";
    }();
    // In these rows, exponents beyond kScanExponentCap are clamped to it in either direction.
    // Leading zeros in an exponent are skipped ("1e00000000000000000007" gives 7), grouping
    // separators are dropped from integerDigits, and leading zeros of the integer part are kept
    // ("0012.").
    const Row rows[] = {
        {" 1.234,5 ", Italian(), false, "1234", "5", 0},
        {"\xE2\x88\x92"
         "2e3",
            Italian(), true, "2", "", 3},
        {",5e-1", Italian(), false, "", "5", -1},
        {"1e99999999999999999999", Italian(), false, "1", "", kScanExponentCap},
        {"-1e-000099999999999999999999", Italian(), true, "1", "", -kScanExponentCap},
        {"1e00000000000000000007", Italian(), false, "1", "", 7},
        {"1\xE2\x80\xAF"
         "234 567,25E+2",
            French(), false, "1234567", "25", 2},
        // 121 integer digits joined: beyond the buffer's own room.
        {manyGroups, Italian(), false, "1" + std::string(120, '0'), "5", 0},
        {"0012.", English(), false, "0012", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 40));
        ScanBuffer buffer;
        ExactAmount number;
        ASSERT_TRUE(ScanLocaleNumber(row.text, row.conventions, buffer, number));
        EXPECT_EQ(number.negative, row.negative);
        EXPECT_EQ(number.integerDigits, row.integerDigits);
        EXPECT_EQ(number.fractionDigits, row.fractionDigits);
        EXPECT_EQ(number.exponent, row.exponent);
        // Running FindSignificantDigits again on a copy must not move firstSignificant, so the
        // scan already leaves it set.
        ExactAmount again = number;
        FindSignificantDigits(again);
        EXPECT_EQ(number.firstSignificant, again.firstSignificant);
    }
    ScanBuffer buffer;
    ExactAmount number;
    // A text whose only separator is the grouping mark of the other convention is refused by the
    // scan.
    EXPECT_FALSE(ScanLocaleNumber("1.5", Italian(), buffer, number));
    EXPECT_FALSE(ScanLocaleNumber("1,5", English(), buffer, number));
}

TEST(LocaleNumberStages, ExamplesOfTheRoundingStages) {
    // The ScannedText temporary lives to the end of the full expression, so its number can be
    // passed to the reader within the same call.
    const auto scan = [](const char* text) { return ScannedText(text); };
    double value = -12345;
    if (kShortReaderTakes) {
        const ScannedText amount("1234.56");
        ASSERT_EQ(ReadShortAmount(amount.number, true, value), DecimalRead::kValue);
        EXPECT_EQ(value, 1234.56);
        ASSERT_EQ(ReadShortAmount(scan("-2e-3").number, true, value), DecimalRead::kValue);
        EXPECT_EQ(value, -0.002);
        ASSERT_EQ(ReadShortAmount(scan("1e-400").number, true, value), DecimalRead::kValue);
        EXPECT_TRUE(value == 0 && !std::signbit(value));
    }
    value = -12345;
    // Both texts exceed the short reader's limits: a power of 23, and 16 digits. kUndecided must
    // leave the output at the sentinel.
    EXPECT_EQ(ReadShortAmount(scan("1e23").number, true, value), DecimalRead::kUndecided);
    EXPECT_EQ(
        ReadShortAmount(scan("1234567890123456").number, true, value), DecimalRead::kUndecided);
    EXPECT_EQ(value, -12345);

    // 9007199254740995 is 2^53 + 3, halfway between 2^53 + 2 and 2^53 + 4, where doubles are 2
    // apart. The tie goes to the even 2^53 + 4.
    ASSERT_EQ(ReadBoundedAmount(scan("9007199254740995").number, true, value), DecimalRead::kValue);
    EXPECT_EQ(value, 9007199254740996.0);
    // This rounds down to DBL_MAX, while 1e309 is past the midpoint and overflows.
    ASSERT_EQ(
        ReadBoundedAmount(scan("1.7976931348623158e308").number, true, value), DecimalRead::kValue);
    EXPECT_EQ(value, DBL_MAX);
    EXPECT_EQ(ReadBoundedAmount(scan("1e309").number, true, value), DecimalRead::kOverflow);

    // The ties: the bounded reader's candidate, then the tie-break from it.
    constexpr std::uint64_t k2To52 = std::uint64_t{1} << 52;
    // At 2^52 doubles are 1 apart, so x.5 is a tie. 2^52 + 0.5 goes to the even 2^52, 2^52 + 1.5
    // goes to 2^52 + 2, and one digit beyond the half lifts 2^52 + 0.5 to 2^52 + 1.
    const struct {
        const char* text;
        std::uint64_t kept;
        double rounded;
    } ties[] = {
        {"4503599627370496.5", k2To52, 4503599627370496.0},
        {"4503599627370497.5", k2To52 + 1, 4503599627370498.0},
        {"4503599627370496.5000000000000000000000001", k2To52, 4503599627370497.0},
    };
    for (const auto& tie : ties) {
        SCOPED_TRACE(tie.text);
        const ScannedText t(tie.text);
        RoundingCandidate candidate{};
        value = -12345;
        // The bounded reader cannot settle these ties. It leaves the value alone and reports its
        // lower candidate in kept, which BreakTie then settles from the full digits. ReadDecimal
        // must reach the same result on its own.
        ASSERT_EQ(ReadBoundedAmount(t.number, true, value, &candidate), DecimalRead::kUndecided);
        EXPECT_EQ(value, -12345);
        EXPECT_EQ(candidate.kept, tie.kept);
        EXPECT_EQ(candidate.unit, 0);
        ASSERT_EQ(BreakTie(t.number, candidate, value), DecimalRead::kValue);
        EXPECT_EQ(value, tie.rounded);
        double chained = -12345;
        ASSERT_EQ(ReadDecimal(t.number, chained), DecimalRead::kValue);
        EXPECT_EQ(chained, tie.rounded);
    }
    EXPECT_EQ(ReadDecimal(scan("1e400").number, value), DecimalRead::kOverflow);

    // The C library, which rounds in the mode in force.
    const ScannedText tenth("0.1");
    double chained = -12345;
    // Rounding downward, the library gives the double just below 0.1, since the nearest double
    // lies above one tenth. The chain's ReadScannedNumber follows the mode too.
    std::fesetround(FE_DOWNWARD);
    const DecimalRead downwards = ReadDecimalByLibrary(tenth.number, value);
    const DecimalRead chainedDownwards = ReadScannedNumber(tenth.number, chained);
    std::fesetround(FE_TONEAREST);
    ASSERT_EQ(downwards, DecimalRead::kValue);
    EXPECT_EQ(value, std::nextafter(0.1, 0.0));
    ASSERT_EQ(chainedDownwards, DecimalRead::kValue);
    EXPECT_EQ(chained, std::nextafter(0.1, 0.0));
    // Once the mode is back to nearest, the same scanned number reads as 0.1 again.
    ASSERT_EQ(ReadScannedNumber(tenth.number, chained), DecimalRead::kValue);
    EXPECT_EQ(chained, 0.1);
    EXPECT_EQ(ReadDecimalByLibrary(scan("1e400").number, value), DecimalRead::kOverflow);
    const ScannedText negative("-12.5e-1");
    ASSERT_EQ(ReadDecimalByLibrary(negative.number, value), DecimalRead::kValue);
    EXPECT_EQ(value, -1.25);
    ASSERT_EQ(ReadDecimalByLibrary(scan(".5").number, value), DecimalRead::kValue);
    EXPECT_EQ(value, 0.5);
    // An exponent far beyond the cap still reads as zero with kValue, not as an error.
    ASSERT_EQ(
        ReadDecimalByLibrary(scan("1e-99999999999999999999").number, value), DecimalRead::kValue);
    EXPECT_EQ(value, 0);
}

TEST(LocaleNumber, ConventionsOfRealLocales) {
    // The set-up script generates these two.
    const NumberConventions it = NumberConventionsOf("it_IT.UTF-8");
    EXPECT_EQ(it.decimalPoint, ",");
    EXPECT_EQ(it.thousandsSeparator, ".");
    EXPECT_TRUE(it.groupsOfThree);
    const NumberConventions en = NumberConventionsOf("en_US.UTF-8");
    EXPECT_EQ(en.decimalPoint, ".");
    EXPECT_EQ(en.thousandsSeparator, ",");
    // The C locale, POSIX, an unknown name and an empty name all give a point and no grouping
    // separator.
    for (const char* name : {"C", "POSIX", "xx_YY.UTF-8", ""}) {
        const NumberConventions c = NumberConventionsOf(name);
        EXPECT_EQ(c.decimalPoint, ".") << name;
        EXPECT_EQ(c.thousandsSeparator, "") << name;
    }
}

// Each test starts with the three locale variables unset and gets back whatever values they had
// before, so the environment of other tests is unchanged.
class Environment : public testing::Test {
protected:
    void SetUp() override {
        for (const char* var : kVars) {
            const char* value = std::getenv(var);
            saved_.emplace_back(var, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(var);
        }
    }
    void TearDown() override {
        for (const auto& [var, value] : saved_) {
            if (value) setenv(var, value->c_str(), 1);
            else unsetenv(var);
        }
    }
    static constexpr const char* kVars[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The order of precedence is LC_ALL, then LC_NUMERIC, then LANG; with none set the name is "C". An
// empty LC_ALL is skipped in favour of LC_NUMERIC.
TEST_F(Environment, LocaleNameFollowsLcAllThenLcNumericThenLang) {
    EXPECT_EQ(UserNumericLocaleName(), "C");
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(UserNumericLocaleName(), "en_US.UTF-8");
    setenv("LC_NUMERIC", "it_IT.UTF-8", 1);
    EXPECT_EQ(UserNumericLocaleName(), "it_IT.UTF-8");
    setenv("LC_ALL", "", 1);
    EXPECT_EQ(UserNumericLocaleName(), "it_IT.UTF-8") << "an empty variable counts as unset";
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(UserNumericLocaleName(), "C");
}

// The conventions are looked up again after each change of LC_ALL. A name that matches no locale
// yields the point of the C conventions.
TEST_F(Environment, UserConventionsNoticeAChangeOfLocale) {
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    EXPECT_EQ(UserNumberConventions().decimalPoint, ",");
    setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_EQ(UserNumberConventions().decimalPoint, ".");
    setenv("LC_ALL", "no_SUCH.locale", 1);
    EXPECT_EQ(UserNumberConventions().decimalPoint, ".");
}

}  // namespace
}  // namespace valutrix
