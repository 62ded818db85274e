// The record scanner and the table converter fed in blocks of every size, so
// that a quote, a separator, a '\r', a '\n' or a byte-order mark falls on
// every block edge; the cell texts and the quoting of result cells.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/locale_number.h"
#include "table/cell_text.h"
#include "table/record_scanner.h"
#include "table/table_converter.h"

namespace {

using namespace valutrix::table;

std::string Visible(std::string_view bytes) {
    std::string s;
    for (const char c : bytes) {
        if (c == '\n') {
            s += "\\n";
        } else if (c == '\r') {
            s += "\\r";
        } else {
            s += c;
        }
    }
    return s;
}

// Every event of the scanner as a line of text: "3: [a][\"b\"q] \\r\\n" for
// a record of line 3, "long 3 ..." for the bytes of a long record.
class Recorder : public RecordSink {
public:
    void OnRecord(const Record& r) override {
        std::string s = std::to_string(r.firstLine) + ":";
        EXPECT_LE(r.storedFields, r.fieldCount);
        for (std::size_t i = 0; i < r.storedFields; ++i) {
            const Field& f = r.fields[i];
            s += "[" + Visible(r.bytes.substr(f.begin, f.end - f.begin)) + (f.quoted ? "]q" : "]");
        }
        if (r.storedFields < r.fieldCount) s += " of " + std::to_string(r.fieldCount);
        s += " " + Visible(r.lineEnd);
        if (r.unclosedQuote) s += " unclosed at " + std::to_string(r.quoteLine);
        events.push_back(s);
    }
    void OnLongRecordBytes(std::string_view bytes) override { longBytes += bytes; }
    void OnLongRecordEnd(std::uint64_t firstLine, bool unclosed, std::uint64_t quoteLine) override {
        events.push_back("long " + std::to_string(firstLine) + " " + Visible(longBytes) +
                         (unclosed ? " unclosed at " + std::to_string(quoteLine) : ""));
        longBytes.clear();
    }
    std::vector<std::string> events;
    std::string longBytes;
};

std::vector<std::string> Scan(const std::string& input, std::size_t block, char delimiter,
    std::size_t limit, std::size_t fieldLimit = static_cast<std::size_t>(-1)) {
    RecordScanner scanner(delimiter, limit);
    scanner.SetFieldLimit(fieldLimit);
    Recorder sink;
    for (std::size_t at = 0; at < input.size(); at += block) {
        scanner.Feed(std::string_view(input).substr(at, block), sink);
    }
    scanner.Finish(sink);
    EXPECT_EQ(sink.longBytes, "");
    return sink.events;
}

struct ScanCase {
    const char* name;
    std::string input;
    std::vector<std::string> events;
    std::size_t limit = 64;
    char delimiter = ';';
};

TEST(RecordScanner, SplitsRecordsAtEveryBlockSize) {
    const ScanCase cases[] = {
        {"plain, LF", "a;b\nc;d\n", {"1:[a][b] \\n", "2:[c][d] \\n"}},
        {"CRLF and LF mixed, the last record without a line end", "a;b\r\nc\nd;",
            {"1:[a][b] \\r\\n", "2:[c] \\n", "3:[d][] "}},
        {"a quoted separator and doubled quotes", "\"a;b\";\"c\"\"d\";\"\"\n",
            {"1:[\"a;b\"]q[\"c\"\"d\"]q[\"\"]q \\n"}},
        {"line breaks inside quotes count as lines", "\"a\nb\r\nc\";x\ny\n",
            {"1:[\"a\\nb\\r\\nc\"]q[x] \\n", "4:[y] \\n"}},
        {"a CR inside quotes before the line end is data", "\"a\r\";b\r\n",
            {"1:[\"a\\r\"]q[b] \\r\\n"}},
        {"a CR after a closing quote is the line end's", "\"a\"\r\nb\n",
            {"1:[\"a\"]q \\r\\n", "2:[b] \\n"}},
        {"a bare CR is data", "a\rb;c\r\rd\n", {"1:[a\\rb][c\\r\\rd] \\n"}},
        {"two CRs: one is the line end's", "a\r\r\n", {"1:[a\\r] \\r\\n"}},
        {"a last CR without LF stays", "a\r", {"1:[a\\r] "}},
        {"a quote inside an unquoted field is data", "a\"b;c\n", {"1:[a\"b][c] \\n"}},
        {"bytes after the closing quote are the field's", "\"a\"b\"c;d\n",
            {"1:[\"a\"b\"c]q[d] \\n"}},
        {"empty lines are records of one empty field", "\n\na\n",
            {"1:[] \\n", "2:[] \\n", "3:[a] \\n"}},
        {"empty input", "", {}},
        {"a byte-order mark is not the first field's", "\xEF\xBB\xBF\"a\";b\n\xEF\xBB\xBF\n",
            {"1:[\"a\"]q[b] \\n", "2:[\xEF\xBB\xBF] \\n"}},
        {"a cut-off byte-order mark is data", "\xEF\xBBx;y\n", {"1:[\xEF\xBBx][y] \\n"}},
        {"only a cut-off byte-order mark", "\xEF\xBB", {"1:[\xEF\xBB] "}},
        {"only a byte-order mark", "\xEF\xBB\xBF", {"1:[] "}},
        {"an unclosed quote runs to the end", "a\nb;\"c\nd;e\n",
            {"1:[a] \\n", "2:[b][\"c\\nd;e\\n]q  unclosed at 2"}},
        {"a record at the limit is kept, its CRLF not counted", "12345678\r\nx\n",
            {"1:[12345678] \\r\\n", "2:[x] \\n"}, 8},
        {"one byte over the limit is passed through", "123456789\r\nx\n",
            {"long 1 123456789\\r\\n", "2:[x] \\n"}, 8},
        {"a long record with quotes and line breaks", "a\n\"1\n2;3\n4;5\";6\nx\n",
            {"1:[a] \\n", "long 2 \"1\\n2;3\\n4;5\";6\\n", "5:[x] \\n"}, 8},
        {"a long last record", "a\n123456789", {"1:[a] \\n", "long 2 123456789"}, 8},
        {"a long unclosed quote", "a\n\"123456789\n",
            {"1:[a] \\n", "long 2 \"123456789\\n unclosed at 2"}, 8},
        {"tab", "a\tb;c\n", {"1:[a][b;c] \\n"}, 64, '\t'},
        {"comma", "\"1,5\",2\n", {"1:[\"1,5\"]q[2] \\n"}, 64, ','},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t block = 1; block <= c.input.size() + 1; ++block) {
            SCOPED_TRACE("block " + std::to_string(block));
            EXPECT_EQ(Scan(c.input, block, c.delimiter, c.limit), c.events);
        }
    }
}

TEST(RecordScanner, LocatesOnlyTheFieldsAsked) {
    EXPECT_EQ(
        Scan("a;b;\"c;d\";e\n", 3, ';', 64, 2), std::vector<std::string>{"1:[a][b] of 4 \\n"});
    EXPECT_EQ(Scan("a;b\n", 1, ';', 64, 0), std::vector<std::string>{"1: of 2 \\n"});
    // Past the located fields the scanner skips ahead: a quote that opens a
    // field there still hides separators and line ends, on any block edge.
    const std::string input = "a;b;\"c;d\";\"e\nf\"\"\";x\"y\ng;\"h\"\n;\n";
    for (std::size_t block = 1; block <= input.size(); ++block) {
        EXPECT_EQ(Scan(input, block, ';', 64, 1),
            (std::vector<std::string>{"1:[a] of 5 \\n", "3:[g] of 2 \\n", "4:[] of 2 \\n"}))
            << "block " << block;
    }
}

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

TableOptions Italian() {
    TableOptions options;
    options.request =
        valutrix::ConversionRequest::LireEuro(valutrix::Direction::ToEuro, valutrix::Mode::Legacy);
    options.delimiter = ';';
    options.columns = {"Prezzo (lire)"};
    options.mark = ',';
    options.conventions = valutrix::NumberConventionsOf("it_IT.UTF-8");
    return options;
}

struct Converted {
    std::string out;
    std::vector<std::string> messages;
    TableStatus status;
    std::uint64_t converted = 0;  // amount cells converted
};

Converted ConvertInBlocks(
    const TableOptions& options, const std::string& input, std::size_t block) {
    TableConverter table(options);
    Converted c;
    std::vector<TableMessage> messages;
    c.status = TableStatus::Converting;
    for (std::size_t at = 0; at < input.size() && c.status == TableStatus::Converting;
         at += block) {
        c.status = table.Feed(std::string_view(input).substr(at, block), c.out, messages);
    }
    if (c.status == TableStatus::Converting) c.status = table.Finish(c.out, messages);
    for (const TableMessage& m : messages) c.messages.push_back(m.Text());
    c.converted = table.Converted();
    return c;
}

// The header's worked example, and a table with every kind of record, give
// the same bytes and messages whatever the blocks.
TEST(TableConverter, GivesTheSameResultInBlocksOfAnySize) {
    valutrix::InitFloatingPoint();
    const Converted example =
        ConvertInBlocks(Italian(), "Articolo;Prezzo (lire)\r\n\"Pane; 1 kg\";3500\r\nLatte;", 1000);
    EXPECT_EQ(example.out,
        "Articolo;Prezzo (lire);Prezzo (lire) in euro\r\n\"Pane; 1 kg\";3500;1,81\r\nLatte;;");
    EXPECT_EQ(example.messages,
        std::vector<std::string>{"line 3, column 'Prezzo (lire)': '' is not a valid floating "
                                 "point value."});
    EXPECT_EQ(example.converted, 1u);

    const std::string input =
        "\xEF\xBB\xBF\"Articolo\";\"Prezzo (lire)\";Data\r\n"
        "\"Pane; 1 kg\";\"3500\";\"1998\r\n03\"\n"
        "\"Vino \"\"rosso\"\"\";abc;x\r\n"
        "corto\n"
        "Caff\xE8;10000;\"\"\"\"\n"
        "\"aperto;1000\nz;2\n";
    const std::string out =
        "\xEF\xBB\xBF\"Articolo\";\"Prezzo (lire)\";Prezzo (lire) in euro;Data\r\n"
        "\"Pane; 1 kg\";\"3500\";1,81;\"1998\r\n03\"\n"
        "\"Vino \"\"rosso\"\"\";abc;;x\r\n"
        "corto\n"
        "Caff\xE8;10000;5,16;\"\"\"\"\n"
        "\"aperto;1000\nz;2\n";
    const std::vector<std::string> messages = {
        "line 4, column 'Prezzo (lire)': 'abc' is not a valid floating point value.",
        "line 5: the record has 1 field where the header has 3; it was kept as it is.",
        "line 7, column 1: the quote that opens on this line does not close; the rest of the "
        "input was passed through unchanged.",
    };
    for (std::size_t block = 1; block <= input.size(); ++block) {
        SCOPED_TRACE("block " + std::to_string(block));
        const Converted c = ConvertInBlocks(Italian(), input, block);
        EXPECT_EQ(c.out, out);
        EXPECT_EQ(c.messages, messages);
        EXPECT_EQ(c.status, TableStatus::Converting);
        // 3500 and 10000; not 'abc', nor the short record, nor the unclosed one.
        EXPECT_EQ(c.converted, 2u);
    }
}

TEST(TableConverter, StopsAtAColumnThatIsNotThere) {
    TableOptions options = Italian();
    options.columns = {"Prezzo"};
    for (const std::size_t block : {1u, 5u, 100u}) {
        TableConverter table(options);
        std::string out;
        std::vector<TableMessage> messages;
        TableStatus status = TableStatus::Converting;
        const std::string input = "A;\"Prezzo; lire\"\nx;1000\n";
        for (std::size_t at = 0; at < input.size(); at += block)
            status = table.Feed(std::string_view(input).substr(at, block), out, messages);
        EXPECT_EQ(status, TableStatus::ColumnError);
        EXPECT_EQ(table.ColumnError(),
            "no column 'Prezzo' in the header; its columns are 'A', 'Prezzo; lire'");
        EXPECT_EQ(out, "");
        EXPECT_TRUE(messages.empty());
    }
}

}  // namespace
