// The record scanner fed in blocks of every size, so that a quote, a
// separator, a '\r', a '\n' or a byte-order mark falls on every block edge.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "table/record_scanner.h"

namespace {

using namespace valutrix::table;

// Spells each '\n' and '\r' as a two-character escape so the expected event strings can show line
// ends. Every other byte, quotes and byte-order-mark bytes included, is copied as it is.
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
    // Builds one event from the record's first line and each located field. Each field's bytes are
    // sliced out of r.bytes by its begin and end offsets, so a quoted field keeps its quotes and
    // doubled quotes; a 'q' after the bracket marks it as quoted.
    void OnRecord(const Record& r) override {
        std::string s = std::to_string(r.firstLine) + ":";
        // The field limit can leave fewer fields located than counted, never more.
        EXPECT_LE(r.storedFields, r.fieldCount);
        for (std::size_t i = 0; i < r.storedFields; ++i) {
            const Field& f = r.fields[i];
            s += "[" + Visible(r.bytes.substr(f.begin, f.end - f.begin)) + (f.quoted ? "]q" : "]");
        }
        // The ' of N' suffix appears only when the field limit stopped the locating, as in
        // '1:[a][b] of 4'.
        if (r.storedFields < r.fieldCount) s += " of " + std::to_string(r.fieldCount);
        // A record ended by the end of input has an empty lineEnd, so its event ends in a bare
        // blank, as in '3:[d][] '.
        s += " " + Visible(r.lineEnd);
        if (r.unclosedQuote) s += " unclosed at " + std::to_string(r.quoteLine);
        events.push_back(s);
    }
    // The bytes of one long record may come in several calls, so they are gathered here until
    // OnLongRecordEnd.
    void OnLongRecordBytes(std::string_view bytes) override { longBytes += bytes; }
    // Turns the gathered bytes into a single 'long' event and then clears them, so the next long
    // record starts empty and Scan can check that nothing is left over.
    void OnLongRecordEnd(std::uint64_t firstLine, bool unclosed, std::uint64_t quoteLine) override {
        events.push_back("long " + std::to_string(firstLine) + " " + Visible(longBytes) +
                         (unclosed ? " unclosed at " + std::to_string(quoteLine) : ""));
        longBytes.clear();
    }
    std::vector<std::string> events;
    std::string longBytes;
};

// Feeds the input in slices of block bytes, the last possibly shorter, then calls Finish so that a
// record without a line end is still reported. The default fieldLimit, the largest size_t, locates
// every field.
std::vector<std::string> Scan(const std::string& input, std::size_t block, char delimiter,
    std::size_t limit, std::size_t fieldLimit = static_cast<std::size_t>(-1)) {
    RecordScanner scanner(delimiter, limit);
    scanner.SetFieldLimit(fieldLimit);
    Recorder sink;
    for (std::size_t at = 0; at < input.size(); at += block) {
        scanner.Feed(std::string_view(input).substr(at, block), sink);
    }
    scanner.Finish(sink);
    // Every long record must be closed by OnLongRecordEnd before Finish returns.
    EXPECT_EQ(sink.longBytes, "");
    return sink.events;
}

// limit is the record limit in bytes and delimiter the field separator; most cases keep the
// defaults 64 and ';'.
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
        // Sizes run from 1 to one past the input size, so every byte boundary is a block edge at
        // least once and the last size feeds everything at once. For empty input only block 1
        // runs, and it feeds nothing.
        for (std::size_t block = 1; block <= c.input.size() + 1; ++block) {
            SCOPED_TRACE("block " + std::to_string(block));
            EXPECT_EQ(Scan(c.input, block, c.delimiter, c.limit), c.events);
        }
    }
}

TEST(RecordScanner, LocatesOnlyTheFieldsAsked) {
    EXPECT_EQ(
        Scan("a;b;\"c;d\";e\n", 3, ';', 64, 2), std::vector<std::string>{"1:[a][b] of 4 \\n"});
    // A limit of 0 locates no field, leaving only the line number and the count.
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

}  // namespace
