// The table converter fed in blocks of every size: the same bytes and
// messages whatever the blocks, a column that is not there, a header over
// the record limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/locale_number.h"
#include "table/record_limit.h"
#include "table/table_converter.h"

namespace {

using namespace valutrix::table;

// Options for converting the column 'Prezzo (lire)' of a semicolon-separated table from lire to
// euro in legacy mode, with a comma as the decimal mark and the number conventions of it_IT.UTF-8.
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
    std::string columnError;      // with TableStatus::ColumnError
};

// Feeds slices only while Feed returns Converting, so a column error stops the feeding early.
// Finish is called only if still converting, and the column error is read only with that status.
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
    if (c.status == TableStatus::ColumnError) c.columnError = table.ColumnError();
    return c;
}

// The header's worked example, and a table with every kind of record, give
// the same bytes and messages whatever the blocks.
TEST(TableConverter, GivesTheSameResultInBlocksOfAnySize) {
    valutrix::InitFloatingPoint();
    // A block of 1000 is larger than the input, so this runs as a single Feed.
    const Converted example =
        ConvertInBlocks(Italian(), "Articolo;Prezzo (lire)\r\n\"Pane; 1 kg\";3500\r\nLatte;", 1000);
    // The result column is inserted right after its source, named after it with ' in euro'. The
    // last record, 'Latte;' with no line end, gets an empty result cell and still no line end.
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
    // Every record keeps its own bytes and line end, and only the result cell is added. The
    // unconvertible 'abc' gets an empty cell, while the short record and the unclosed one pass
    // through unchanged.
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
        // The unclosed quote is reported as a message, not as a status: after Finish the converter
        // is still Converting.
        EXPECT_EQ(c.status, TableStatus::Converting);
        // 3500 and 10000; not 'abc', nor the short record, nor the unclosed one.
        EXPECT_EQ(c.converted, 2u);
    }
}

// The header's quoted 'Prezzo; lire' is one cell, and the wanted name 'Prezzo' does not match it.
TEST(TableConverter, StopsAtAColumnThatIsNotThere) {
    TableOptions options = Italian();
    options.columns = {"Prezzo"};
    for (const std::size_t block : {1u, 5u, 100u}) {
        TableConverter table(options);
        std::string out;
        std::vector<TableMessage> messages;
        TableStatus status = TableStatus::Converting;
        const std::string input = "A;\"Prezzo; lire\"\nx;1000\n";
        // Unlike ConvertInBlocks, this loop feeds on after the error, and the last Feed must still
        // return ColumnError without writing anything, not even the header.
        for (std::size_t at = 0; at < input.size(); at += block)
            status = table.Feed(std::string_view(input).substr(at, block), out, messages);
        EXPECT_EQ(status, TableStatus::ColumnError);
        EXPECT_EQ(table.ColumnError(),
            "no column 'Prezzo' in the header; its columns are 'A', 'Prezzo; lire'");
        EXPECT_EQ(out, "");
        EXPECT_TRUE(messages.empty());
    }
}

// A header longer than the limit is refused as a column error: no column
// can be found in it.
TEST(TableConverter, RefusesAHeaderOverTheLimit) {
    // The header is 'A;' plus kRecordLimit bytes, two bytes over the limit before its line end.
    const std::string input = "A;" + std::string(kRecordLimit, 'P') + "\nx;1000\n";
    // A block of kRecordLimit + 8 puts the whole header, its line end and five bytes of the next
    // record into the first Feed.
    for (const std::size_t block : {std::size_t{4096}, kRecordLimit + 8}) {
        const Converted c = ConvertInBlocks(Italian(), input, block);
        EXPECT_EQ(c.status, TableStatus::ColumnError) << "block " << block;
        EXPECT_EQ(c.out, "");
        EXPECT_TRUE(c.messages.empty());
        EXPECT_EQ(
            c.columnError, "the header is longer than " + std::string(kRecordLimitText) + " bytes");
    }
}

}  // namespace
