// Both conversions end to end, text to text, as the window runs them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/amount_text.h"
#include "core/convert.h"
#include "core/exceptions.h"
#include "core/variant.h"

namespace valutrix {
namespace {

// The decimal point comes first. In the Italian conventions "." is skipped as grouping, so "1.000"
// euro reads as 1000.
const NumberConventions kItalian{",", ".", true};
const NumberConventions kEnglish{".", ",", true};

// The result text, or "!" followed by the message of the failure.
std::string LireToEuro(const std::string& text, char mark) {
    try {
        return LireTextToEuroText(text, mark);
    } catch (const Exception& e) {
        return "!" + e.Message();
    }
}

std::string EuroToLire(const std::string& text, char mark, const NumberConventions& c) {
    try {
        return EuroTextToLireText(text, mark, c);
    } catch (const Exception& e) {
        return "!" + e.Message();
    }
}

// Euro texts that do not read as a number, such as "" and "abc", fail with this message.
const char* const kCastError = "!Could not convert variant of type (String) into type (Double)";

// Each result is lire divided by 1936.27, shown to two decimals: 10000 gives 5.1645 and so "5,16",
// and 1000 gives 0.516 and so "0,52". -1 gives -0.0005, shown as "0" with no sign. A null entry
// skips that mark.
TEST(Convert, LireToEuro) {
    const struct {
        const char* text;
        const char* comma;
        const char* point;
    } cases[] = {
        {"10000", "5,16", "5.16"},
        {"1000", "0,52", "0.52"},
        {"-1000", "-0,52", "-0.52"},
        {"-1", "0", "0"},
        {"1936,27", "1", nullptr},
        {"1936.27", nullptr, "1"},
        {"1E6", "516,46", "516.46"},
        {"100000000", "51645,69", "51645.69"},
        {"1,78e20", "9,19293280379286E16", nullptr},
        {"abc", "!'abc' is not a valid floating point value",
            "!'abc' is not a valid floating point value"},
        {"", "!'' is not a valid floating point value", "!'' is not a valid floating point value"},
        {"2e20", "!Invalid floating point operation", "!Invalid floating point operation"},
        {"1e400", "!Floating point overflow", "!Floating point overflow"},
        {"3,49e311", "!Floating point overflow", nullptr},
        {"1.000", "!'1.000' is not a valid floating point value", "0"},
    };
    for (const auto& c : cases) {
        if (c.comma) {
            EXPECT_EQ(LireToEuro(c.text, ','), c.comma) << c.text;
        }
        if (c.point) {
            EXPECT_EQ(LireToEuro(c.text, '.'), c.point) << c.text;
        }
    }
}

// Each result is euro times 1936.27, rounded to whole lire: 1.5 gives 2904.405 and so 2904, and 10
// gives 19362.7 and so 19363. Spaces around the text are accepted. The products of 4,76e15 and
// 4,77e15, about 9.2166e18 and 9.236e18, lie either side of 2^63, about 9.223e18.
TEST(Convert, EuroToLire) {
    const struct {
        const char* text;
        const char* italian;  // mark ',' and Italian conventions
        const char* english;  // mark '.' and English conventions
    } cases[] = {
        {"", kCastError, kCastError},
        {"abc", kCastError, kCastError},
        {"1,5", "2904", nullptr},
        {"1.5", nullptr, "2904"},
        {" 10 ", "19363", "19363"},
        {"-10", "-19363", "-19363"},
        {"50", "96814", "96814"},
        {"150", "290440", "290440"},
        {"0,52", "1007", nullptr},
        {"1e306", "!Floating point overflow", "!Floating point overflow"},
        {"1e400", "!Floating point overflow", "!Floating point overflow"},
        {"1e5000", "!Overflow while converting variant of type (String) into type (Double)",
            "!Overflow while converting variant of type (String) into type (Double)"},
        {"1e-400", "0", "0"},
        {"4,76e15", "9,2166452E18", nullptr},
        {"4,77e15", "!Invalid floating point operation", nullptr},
        {"1.000", "1936270", "1936"},
    };
    for (const auto& c : cases) {
        if (c.italian) {
            EXPECT_EQ(EuroToLire(c.text, ',', kItalian), c.italian) << c.text;
        }
        if (c.english) {
            EXPECT_EQ(EuroToLire(c.text, '.', kEnglish), c.english) << c.text;
        }
    }
}

// The conversions are not inverses: 0.52 x 1936.27 is 1006.86, so 1007 lire. Reading 1007 lire
// back still gives "0,52".
TEST(Convert, RoundTripFromTheWindowsExample) {
    const std::string euro = LireTextToEuroText("1000", ',');
    EXPECT_EQ(euro, "0,52");
    const std::string lire = EuroTextToLireText(euro, ',', kItalian);
    EXPECT_EQ(lire, "1007");
    EXPECT_EQ(LireTextToEuroText(lire, ','), euro);
}

// A failed conversion leaves nothing behind. The next ordinary texts still give their usual
// results.
TEST(Convert, AFailureDoesNotChangeTheNextConversion) {
    EXPECT_EQ(LireToEuro("2e20", ','), "!Invalid floating point operation");
    EXPECT_EQ(LireToEuro("1e400", ','), "!Floating point overflow");
    EXPECT_EQ(LireToEuro("10000", ','), "5,16");
    EXPECT_EQ(EuroToLire("1e306", ',', kItalian), "!Floating point overflow");
    EXPECT_EQ(EuroToLire("50", ',', kItalian), "96814");
}

// RefreshDecimalMark reads LC_ALL again and sets the mark that decimalMark returns. An unknown
// locale and ps_AF, whose separator is two bytes, both give '.'.
TEST(DecimalMark, FollowsTheEnvironment) {
    const char* saved = std::getenv("LC_ALL");
    const std::string keep = saved ? saved : "";
    const struct {
        const char* lcAll;
        char mark;
    } cases[] = {{"it_IT.UTF-8", ','}, {"en_US.UTF-8", '.'}, {"C", '.'}, {"xx_NOWHERE.UTF-8", '.'},
        {"ps_AF.UTF-8", '.'}, {"it_IT.UTF-8", ','}};
    for (const auto& c : cases) {
        setenv("LC_ALL", c.lcAll, 1);
        EXPECT_EQ(RefreshDecimalMark(), c.mark) << c.lcAll;
        EXPECT_EQ(decimalMark(), c.mark) << c.lcAll;
    }
    // A mark set by hand lasts only until the next refresh, which reads the
    // environment again.
    SetDecimalMark(',');
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(RefreshDecimalMark(), '.');
    EXPECT_EQ(decimalMark(), '.');
    // LC_ALL is put back, or removed if it was unset, so later tests see the environment they
    // started with.
    if (saved) setenv("LC_ALL", keep.c_str(), 1);
    else unsetenv("LC_ALL");
    SetDecimalMark(',');  // the mark the other tests expect
}

// The euro reader still uses the Pashto conventions themselves, so "1" followed by U+066B and "5"
// reads as 1.5.
TEST(DecimalMark, RealLocaleWithATwoByteSeparator) {
    // Pashto writes U+066B as its decimal separator: the decimal mark falls
    // back to '.', while the locale number reader still reads the locale's own.
    const NumberConventions pashto = NumberConventionsOf("ps_AF.UTF-8");
    ASSERT_EQ(pashto.decimalPoint, "\xD9\xAB") << "scripts/install-deps.sh generates ps_AF.UTF-8";
    EXPECT_EQ(DecimalMarkOf(pashto), '.');
    EXPECT_EQ(EuroTextToLireText("1\xD9\xAB"
                                 "5",
                  '.', pashto),
        "2904");
    EXPECT_EQ(EuroTextToLireText("1.5", '.', pashto), "2904") << "through the strict fallback";
    EXPECT_EQ(LireTextToEuroText("1936.27", '.'), "1");
}

// DecimalMarkOf gives the decimal point when it is one byte. An empty or multi-byte decimal point
// gives '.'.
TEST(DecimalMark, MoreThanOneByteGivesThePoint) {
    EXPECT_EQ(DecimalMarkOf({"\xD9\xAB", "", false}), '.');  // Arabic decimal separator
    EXPECT_EQ(DecimalMarkOf({",", ".", true}), ',');
    EXPECT_EQ(DecimalMarkOf({"", "", false}), '.');
}

}  // namespace
}  // namespace valutrix
