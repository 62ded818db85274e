// valutrix-convert with --from and --to: every currency in the line mode and
// the table mode, the usage errors of the options for them, the list of
// currencies, and the options named alike by the parser, the help and the
// manual page.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/options.h"
#include "core/currency.h"
#include "table/record_limit.h"
#include "tests/cli/converter_process.h"

namespace {

using namespace converter_process;

// Under this locale the converter reads and writes amounts with a decimal comma: "1,70" lev gives
// "0,87", and the lists write rates as "1,95583".
const std::vector<std::string> kItalian = {"LC_ALL=it_IT.UTF-8"};
// The C locale, where amounts use the full stop, as in "1.23456" giving "2.41" marks.
const std::vector<std::string> kC = {"LC_ALL=C"};

std::string Line(int n, const std::string& message) {
    return "valutrix-convert: line " + std::to_string(n) + ": " + message + "\n";
}
// Has no prefix and no newline because it is always wrapped by Line. The limit carries its unit,
// as in "1,80E17 BGN" or "4,76E15 euro".
std::string OutOfRange(const std::string& text, const std::string& limit) {
    return "'" + text + "' is outside the range of the legal conversion (at most " + limit + ")";
}

// A line that fails leaves an empty output line, so output line n still matches input line n. Any
// failure makes the exit status 1, while the other lines are still converted. With the rate
// 1,95583, 2000 lev is 1022,584…: the default rule gives 1022,58 and "up" gives 1022,59.
TEST(CurrencyCommand, ConvertsEveryCurrencyLineByLine) {
    // Each case is a separate run of the real executable, so no state carries from one case to the
    // next.
    CheckConverter({
        {"a lev price list", kItalian, {"--from", "BGN"}, "100\n1,70\n2000\n-2000\n0\n",
            "51,13\n0,87\n1022,58\n-1022,58\n0,00\n", "", 0},
        {"a payslip, never lower", kItalian, {"--from", "bgn", "--rounding", "up"},
            "2000\n1,95583\n-2000\n", "1022,59\n1,00\n-1022,59\n", "", 0},
        {"the rule named as it is by default", kItalian, {"--from=BGN", "--rounding=half-up"},
            "2000\n", "1022,58\n", "", 0},
        {"--legal changes nothing for another pair", kItalian, {"--legal", "--from", "BGN"},
            "100\n", "51,13\n", "", 0},
        {"euro to marks, with the full stop", kC, {"--to", "DEM", "1", "1.23456", "-0.002"}, "",
            "1.96\n2.41\n0.00\n", "", 0},
        {"more decimals than the unit's", kC, {"--to", "DEM", "--decimals", "4", "1"}, "",
            "1.9558\n", "", 0},
        {"fewer", kItalian, {"--from", "BGN", "--decimals", "0", "2000"}, "", "1023\n", "", 0},
        {"euro to escudos", kItalian, {"--to", "PTE", "1,23456"}, "", "247,51\n", "", 0},
        {"marks to lire through the exact euro", kItalian, {"--from", "DEM", "--to", "ITL"},
            "1000\n", "989999\n", "", 0},
        {"francs to lire, the euro exact or to 3 decimals", kItalian,
            {"--from", "BEF", "--to", "ITL", "1000"}, "", "47999\n", "", 0},
        {"", kItalian, {"--from", "BEF", "--to", "ITL", "--euro-decimals", "3", "1000"}, "",
            "47998\n", "", 0},
        {"lire and euro by code are --to-euro, legacy by default", kItalian,
            {"--from", "ITL", "--to", "EUR"}, "9,68135\n10000\n", "0\n5,16\n", "", 0},
        {"", kItalian, {"--from", "ITL", "--legal"}, "9,68135\n", "0,01\n", "", 0},
        {"and --to-lire, with --audit", kC, {"--to", "itl", "--audit"}, "150\n",
            "290440\t290441\tdiffers\n",
            "valutrix-convert: 1 of 1 amounts differ between the legacy and the legal result\n", 0},
        {"the legal lire result with the other rule", kC,
            {"--to", "ITL", "--legal", "--rounding", "up", "0.0001"}, "", "1\n", "", 0},
        {"failures, each with its message", kItalian, {"--from", "BGN"},
            "abc\n1,81E17\n1,80E17\n1.000\n", "\n\n92032538615319327,34\n\n",
            Line(1, NotValid("abc")) + Line(2, OutOfRange("1,81E17", "1,80E17 BGN")) +
                Line(4, NotValid("1.000")),
            1},
        {"euro texts read as euro texts", kItalian, {"--to", "BGN"}, "1.000,50\nabc\n4,77E15\n",
            "1956,81\n\n\n",
            Line(2, "Could not convert variant of type (String) into type (Double)") +
                Line(3, OutOfRange("4,77E15", "4,76E15 euro")),
            1},
    });
}

// The added column is named after the source header plus "in euro" or "in" and the target code.
// With --replace the cell is overwritten, and a cell that fails is left empty. Its message names
// the line and the column header instead of the line alone. The first case shows that CRLF line
// ends and quoted fields come through as they were.
TEST(CurrencyCommand, ConvertsTables) {
    CheckConverter({
        {"a lev price list", kC, {"--csv", "--column", "Price", "--from", "BGN"},
            "Item,Price\r\nBread,1.70\r\n\"Wine, red\",12\r\n",
            "Item,Price,Price in euro\r\nBread,1.70,0.87\r\n\"Wine, red\",12,6.14\r\n", "", 0},
        {"the new column names the target", kItalian, {"--csv", "--column", "2", "--to", "DEM"},
            "Articolo;Prezzo\nPane;1,81\n", "Articolo;Prezzo;Prezzo in DEM\nPane;1,81;3,54\n", "",
            0},
        {"in place, marks to lire", kItalian,
            {"--csv", "--column", "2", "--replace", "--from", "DEM", "--to", "ITL"},
            "A;DM\nx;1000\ny;abc\n", "A;DM\nx;989999\ny;\n",
            "valutrix-convert: line 3, column 'DM': " + NotValid("abc") + "\n", 1},
        {"lire to euro by code, legacy by default", kItalian,
            {"--csv", "--column", "2", "--from", "ITL"}, "A;P\nx;9,68135\n",
            "A;P;P in euro\nx;9,68135;0\n", "", 0},
    });
}

// With --output the converted table goes only to the file and stdout stays empty.
TEST(CurrencyCommand, WritesToAnOutputFile) {
    const std::string dir = ScratchDir();
    const std::string file = dir + "/list.csv";
    // The file lives in this test's own scratch folder, not in the one RunConverter makes and
    // removes, so it is still there to read afterwards.
    const Result r = RunConverter(
        {"--csv", "--column", "2", "--from", "BGN", "--output", file}, kC, "A,P\nx,100\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(file), "A,P,P in euro\nx,100,51.13\n");
    unlink(file.c_str());
    rmdir(dir.c_str());
}

// Each currency is one tab-separated line: code, rate text, decimals, first day, name, in the
// order NationalCurrencies gives them.
TEST(CurrencyCommand, ListsTheCurrencies) {
    const Result c = RunConverter({"--list-currencies"}, kC, "");
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.err, "");
    std::string expected;
    for (const valutrix::Currency& cur : valutrix::NationalCurrencies())
        expected += std::string(cur.code) + "\t" + std::string(cur.rateText) + "\t" +
                    std::to_string(cur.decimals) + "\t" + std::string(cur.firstDay) + "\t" +
                    std::string(cur.name) + "\n";
    // If NationalCurrencies were empty this check would pass on empty output. The next check pins
    // the first line so that case fails.
    EXPECT_EQ(c.out, expected);
    EXPECT_EQ(
        c.out.substr(0, c.out.find('\n') + 1), "ATS\t13.7603\t2\t1999-01-01\tAustrian schilling\n");
    // In the Italian locale only the rate's separator changes: "1936,27" rather than a full stop.
    const Result it = RunConverter({"--list-currencies"}, kItalian, "");
    EXPECT_EQ(it.status, 0);
    EXPECT_NE(it.out.find("BGN\t1,95583\t2\t2026-01-01\tBulgarian lev\n"), std::string::npos)
        << it.out;
    EXPECT_NE(it.out.find("ITL\t1936,27\t0\t1999-01-01\tItalian lira\n"), std::string::npos);
}

TEST(CurrencyCommand, RejectsOptionsWhereTheyDoNotApply) {
    // The order of the codes here is the order the unknown-currency message must list them in.
    const std::string codes =
        "ATS, BEF, DEM, ESP, FIM, FRF, IEP, ITL, LUF, NLG, PTE, GRD, SIT, CYP, MTL, SKK, EEK, "
        "LVL, LTL, HRK, BGN, EUR";
    const std::string audit =
        "--audit compares with the legacy result, which exists only between lire (ITL) and euro "
        "(EUR)";
    const struct {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{"--from", "XYZ"}, "unknown currency 'XYZ' for --from; the currencies are " + codes},
        {{"--to=usd", "1"}, "unknown currency 'usd' for --to; the currencies are " + codes},
        {{"--from", ""}, "unknown currency '' for --from; the currencies are " + codes},
        {{"--from", "EUR"},
            "--from and --to are the same currency, EUR (either one left out is EUR)"},
        {{"--from", "BGN", "--to", "bgn"},
            "--from and --to are the same currency, BGN (either one left out is EUR)"},
        {{"--from", "BGN", "--audit"}, audit},
        {{"--audit", "--from", "DEM", "--to", "ITL"}, audit},
        {{"--to-euro", "--rounding", "up"}, "--rounding is for the legal result: add --legal"},
        {{"--to-lire", "--decimals", "3"}, "--decimals is for the legal result: add --legal"},
        {{"--from", "ITL", "--decimals", "3", "--rounding", "up"},
            "--decimals is for the legal result: add --legal"},
        {{"--from", "BGN", "--euro-decimals", "3"},
            "--euro-decimals is for a conversion between two national currencies, through the "
            "euro"},
        {{"--to", "BGN", "--euro-decimals", "3"},
            "--euro-decimals is for a conversion between two national currencies, through the "
            "euro"},
        {{"--from", "DEM", "--to", "BGN", "--euro-decimals", "2"},
            "--euro-decimals takes a number from 3 to 9, not '2'"},
        {{"--from", "DEM", "--to", "BGN", "--euro-decimals", "10"},
            "--euro-decimals takes a number from 3 to 9, not '10'"},
        {{"--from", "BGN", "--decimals", "10"}, "--decimals takes a number from 0 to 9, not '10'"},
        {{"--from", "BGN", "--decimals=-1"}, "--decimals takes a number from 0 to 9, not '-1'"},
        {{"--from", "BGN", "--decimals="}, "--decimals takes a number from 0 to 9, not ''"},
        {{"--from", "BGN", "--rounding", "down"}, "--rounding takes 'half-up' or 'up', not 'down'"},
        {{"--to-euro", "--from", "BGN"},
            "--to-euro excludes --from and --to (it is --from ITL --to EUR)"},
        {{"--to", "DEM", "--to-lire"},
            "--to-lire excludes --from and --to (it is --from EUR --to ITL)"},
        {{"--from"}, "option '--from' needs a value"},
        {{"--list-currencies=1"}, "unknown option '--list-currencies=1'"},
        {{"--csv", "--column", "1", "--from", "BGN", "--audit"}, audit},
    };
    // Every usage error exits with 2 and writes nothing to stdout. The first stderr line is the
    // problem, and the usage text follows it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        // Input "1\n" is given so that a run which wrongly took the options would write a result,
        // and the empty-stdout check would catch it.
        const Result r = RunConverter(c.args, kItalian, "1\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // Only the first line is compared exactly. The usage text is looked for by a single line
        // it contains, so wording elsewhere in the help can change without breaking these cases.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "valutrix-convert: " + c.problem + "\n");
        EXPECT_NE(
            r.err.find("\nUsage: valutrix-convert --to-euro [AMOUNT...]\n"), std::string::npos)
            << r.err;
    }
}

// ---- one set of option names ------------------------------------------------------

std::set<std::string> OptionsIn(const std::string& text) {
    // Matches "--" followed by a lower-case letter and then letters or hyphens, so a bare "--" or
    // a dash rule is not taken for an option. The pattern is static, so it is compiled once.
    static const std::regex option("--[a-z][a-z-]*");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        names.insert(it->str());
    return names;
}

// The manual page's text with its escapes of the minus sign undone.
std::string ManualPage() {
    std::string page = ReadFile(VALUTRIX_MANUAL_PAGE);
    std::string plain;
    for (std::size_t i = 0; i < page.size(); ++i) {
        // Roff writes a minus as "\-". Each pair becomes one '-', and ++i skips the second
        // character, so "\-\-from" reads "--from". Near the end, compare sees fewer than 2
        // characters and does not match.
        if (page.compare(i, 2, "\\-") == 0) {
            plain += '-';
            ++i;
        } else {
            plain += page[i];
        }
    }
    return plain;
}

// The parser, the help and the manual page name the same options; each one
// the table defines is one the parser takes.
TEST(CurrencyCommand, HelpManualPageAndParserNameTheSameOptions) {
    std::set<std::string> parser;
    // Each defined option is parsed alone. Only an "unknown option" answer fails here; other
    // problems, such as a missing --from, are allowed.
    for (const auto& d : valutrix::cli::OptionDefinitions()) {
        parser.insert(std::string(d.name));
        std::vector<std::string> args = {"valutrix-convert", std::string(d.name)};
        // An option with an argument gets "1" so that it is not refused as needing a value.
        if (!d.argument.empty()) args.push_back("1");
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        valutrix::cli::Options options;
        const std::string problem =
            valutrix::cli::ParseOptions(static_cast<int>(argv.size()), argv.data(), options);
        EXPECT_EQ(problem.find("unknown option"), std::string::npos) << d.name << ": " << problem;
    }
    const Result help = RunConverter({"--help"}, kC, "");
    // This is an ASSERT so that the output of a failed run is never compared.
    ASSERT_EQ(help.status, 0);
    // Set equality fails both on an option the help leaves out and on one it names that the parser
    // does not know.
    EXPECT_EQ(OptionsIn(help.out), parser);
    const std::string page = ManualPage();
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(OptionsIn(page), parser);
    // And an option that is not there is refused.
    const char* unknown[] = {"valutrix-convert", "--currency", "BGN"};
    valutrix::cli::Options options;
    EXPECT_EQ(valutrix::cli::ParseOptions(3, unknown, options), "unknown option '--currency'");
}

// The manual page's list of currencies is the one --list-currencies writes.
TEST(CurrencyCommand, ManualPageListsTheCurrencies) {
    const std::string page = ManualPage();
    // The list is taken from the CURRENCIES section, between its first .EX and .EE lines. An .EX
    // or .EE earlier in the page is not picked up.
    const std::size_t section = page.find("\n.SH CURRENCIES\n");
    ASSERT_NE(section, std::string::npos);
    const std::size_t begin = page.find(".EX\n", section);
    const std::size_t end = page.find(".EE\n", section);
    // This also fails when either marker is missing: npos for begin alone is greater than end, and
    // npos for both is equal.
    ASSERT_LT(begin, end);
    const Result list = RunConverter({"--list-currencies"}, kC, "");
    // The + 4 skips ".EX\n", leaving only the example body.
    EXPECT_EQ(page.substr(begin + 4, end - begin - 4), list.out);
}

// The manual page, made at build time, names the line and record limit the
// converter keeps: its example of the message is the one an over-long line
// gives, and every size it states is that limit.
TEST(CurrencyCommand, ManualPageNamesTheLimit) {
    const std::string page = ManualPage();
    // One byte past the limit, plus a newline, is the shortest line that must fail.
    const Result r =
        RunConverter({"--to-euro"}, kC, std::string(valutrix::table::kRecordLimit + 1, '1') + "\n");
    EXPECT_EQ(r.status, 1);
    std::string shown = r.err;
    shown.replace(shown.find("line 1:"), 7, "line \\fIN\\fP:");
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
    // Every stated size must equal kRecordLimitText, so a page built with another limit fails.
    static const std::regex size("than ([0-9]+) bytes");
    int sizes = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), size);
         it != std::sregex_iterator(); ++it, ++sizes)
        EXPECT_EQ((*it)[1].str(), valutrix::table::kRecordLimitText);
    // At least two sizes are required, so a page that states none cannot pass with no checks run.
    EXPECT_GE(sizes, 2);
}

}  // namespace
