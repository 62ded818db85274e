// The cell texts: a field's text with its quotes undone, the quoting of
// result cells, and the header's splitter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/cell_text.h"

namespace {

using namespace valutrix::table;

TEST(CellText, UnquotesAndQuotes) {
    const struct {
        std::string bytes;
        bool quoted;
        std::string text;
    } texts[] = {
        {"3500", false, "3500"},
        {"\"Pane; 1 kg\"", true, "Pane; 1 kg"},
        {"\"a \"\"b\"\"\"", true, "a \"b\""},
        {"\"\"", true, ""},
        {"\"a\"b\"c", true, "ab\"c"},
        {"\" 1000 \"", true, " 1000 "},
    };
    for (const auto& t : texts) {
        std::string scratch;
        EXPECT_EQ(FieldText(t.bytes, t.quoted, scratch), t.text) << t.bytes;
    }
    const struct {
        std::string text;
        char delimiter;
        std::string cell;
    } cells[] = {
        {"5,16", ';', "5,16"},
        {"5,16", ',', "\"5,16\""},
        {"a\"b", ';', "\"a\"\"b\""},
        {"a\nb", ';', "\"a\nb\""},
        {"a\rb", '\t', "\"a\rb\""},
        {"", ';', ""},
    };
    for (const auto& c : cells) {
        std::string out = "x";
        AppendCell(out, c.text, c.delimiter);
        EXPECT_EQ(out, "x" + c.cell) << c.text;
    }
}

// The header's splitter skips a byte-order mark only where the scanner saw
// the input's own, at the start of the first record.
TEST(CellText, SplitsAWholeRecord) {
    for (const bool bom : {true, false}) {
        std::vector<std::string> texts;
        std::vector<std::size_t> ends;
        ForEachField("\xEF\xBB\xBF\"a;b\";\"c\"\"\"x;", ';', bom,
            [&](std::size_t, std::string_view text, std::size_t end) {
                texts.emplace_back(text);
                ends.push_back(end);
            });
        EXPECT_EQ(texts, (bom ? std::vector<std::string>{"a;b", "c\"x", ""}
                              : std::vector<std::string>{"\xEF\xBB\xBF\"a", "b\"", "c\"x", ""}));
        EXPECT_EQ(ends,
            (bom ? std::vector<std::size_t>{8, 15, 16} : std::vector<std::size_t>{5, 8, 15, 16}));
    }
}

}  // namespace
