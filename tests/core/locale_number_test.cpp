// The locale number reader that euro texts go through first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/locale_number.h"
#include "core/locale_state.h"

namespace valutrix {
namespace {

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

constexpr auto ok = kStatusOk;
constexpr auto nan = kStatusTypeMismatch;
constexpr auto big = kStatusOverflow;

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

TEST(LocaleNumber, CLocaleHasNoGrouping) {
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
    const std::string longText = "0." + std::string(32760, '3');
    double value = 0;
    EXPECT_EQ(ReadLocaleNumber(longText, English(), value), ok);
    EXPECT_EQ(value, 1.0 / 3.0);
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
    for (const char* name : {"C", "POSIX", "xx_YY.UTF-8", ""}) {
        const NumberConventions c = NumberConventionsOf(name);
        EXPECT_EQ(c.decimalPoint, ".") << name;
        EXPECT_EQ(c.thousandsSeparator, "") << name;
    }
}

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
