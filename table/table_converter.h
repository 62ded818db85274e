// The amount columns of a CSV or TSV text converted, every other byte kept:
// the quoting, the line ends, a byte-order mark, bytes of any encoding.
// Chunk-driven, with no I/O and no process state: feed the input in blocks of
// any size, take the output bytes and the messages after each call, and call
// Finish at the end of the input. Memory stays bounded: a record is held
// whole only up to kRecordLimit bytes, a longer one is passed through.
//
// Each converted cell is the text that the line mode writes for the same
// amount text (the cell's text without its quotes), quoted only when it must
// be; a cell that does not convert gets an empty result cell and a message in
// the line mode's words, with the record's first line and the column.
//
// Worked example, an Italian price list (mark ',', separator ';'):
//
//   TableOptions options;
//   options.request = ConversionRequest::LireEuro(Direction::ToEuro, Mode::Legacy);
//   options.delimiter = ';';
//   options.columns = {"Prezzo (lire)"};
//   options.mark = ',';
//   options.conventions = NumberConventionsOf("it_IT.UTF-8");
//   TableConverter table(options);
//   std::string out;
//   std::vector<TableMessage> messages;
//   table.Feed("Articolo;Prezzo (lire)\r\n\"Pane; 1 kg\";3500\r\nLatte;", out, messages);
//   //   out: "Articolo;Prezzo (lire);Prezzo (lire) in euro\r\n"
//   //        "\"Pane; 1 kg\";3500;1,81\r\n"       ("Latte;" waits for its record's end)
//   out.clear();
//   table.Finish(out, messages);
//   //   out: "Latte;;"   messages: {line 3, column 2 'Prezzo (lire)',
//   //                               "'' is not a valid floating point value."}
//   //   messages[0].Text(): "line 3, column 'Prezzo (lire)': '' is not a valid ..."
//
// The caller sets up the floating-point state once (valutrix::InitFloatingPoint).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/locale_number.h"
#include "core/request.h"
#include "table/record_scanner.h"

namespace valutrix::table {

// Before a --column value: the rest is a header text, even when it is digits.
inline constexpr std::string_view kNamePrefix = "name:";

// Where a result goes: in new columns right after its source column, or in
// place of the source cell (the header kept as it is).
enum class Placement { Beside, Replace };

struct TableOptions {
    // What each amount is converted by (Mode::Audit needs Placement::Beside).
    ConversionRequest request;
    // One byte, not '"', '\r' or '\n'.
    char delimiter = ';';
    bool header = true;  // false: the first record is data, columns only by number
    Placement placement = Placement::Beside;
    // The amount columns: header texts, or numbers counted from 1 (decimal
    // digits only, so a header text of digits is taken as a number unless
    // asked for as "name:TEXT", kNamePrefix). A text that heads several
    // columns is a column error.
    std::vector<std::string> columns;
    // The header of the new column of a single column; empty: "NAME in euro"
    // ("in lire", "in BGN": the target's Currency::unit), NAME being the
    // source column's header text.
    std::string name;
    char mark = '.';  // the decimal mark
    NumberConventions conventions;
    std::size_t recordLimit = kRecordLimit;
};

struct TableMessage {
    std::uint64_t line = 0;  // the record's first line (an unclosed quote: its line)
    std::size_t column = 0;  // counted from 1; 0 when it is about the whole record
    std::string columnName;  // the column's header text, when there is a header
    std::string text;        // with its full stop

    // "line 3, column 'Prezzo (lire)': TEXT", "line 3, column 2: TEXT", "line 3: TEXT"
    std::string Text() const;
};

enum class TableStatus {
    Converting,
    ColumnError,  // a column named is not there: ColumnError() says which; nothing more is read
};

class TableConverter final : private RecordSink {
public:
    explicit TableConverter(TableOptions options);

    // Converts the next bytes of the input: appends the output bytes of every
    // record that ends in them to `out` and their messages to `messages`.
    TableStatus Feed(std::string_view input, std::string& out, std::vector<TableMessage>& messages);

    // At the end of the input: the last record, if it had no line end.
    TableStatus Finish(std::string& out, std::vector<TableMessage>& messages);

    TableStatus status() const { return status_; }

    // "no column 'Prezzo' in the header; its columns are 'Articolo', 'Prezzo (lire)', 'Data'"
    const std::string& ColumnError() const { return columnError_; }

    // The line end that ends the output's last record when the input ended
    // without one, for an output that goes on (another file follows): the
    // input's own first line end, else that of its kind; empty when the
    // output ends with a line end or is empty.
    std::string_view LineEndToClose() const;

    // Whether any cell or record failed (the line mode's exit status 1).
    bool AnyFailed() const { return anyFailed_; }
    // The amount cells converted so far (each column of each record counts).
    std::uint64_t Converted() const { return converted_; }
    // Mode::Audit: the amounts both rules converted, and those that differ.
    std::uint64_t Compared() const { return compared_; }
    std::uint64_t Differing() const { return differing_; }

private:
    struct Column {
        std::size_t index = 0;  // from 0
        std::string name;       // header text, or empty
    };

    void OnRecord(const Record& record) override;
    void OnLongRecordBytes(std::string_view bytes) override;
    void OnLongRecordEnd(
        std::uint64_t firstLine, bool unclosedQuote, std::uint64_t quoteLine) override;

    void ResolveColumns(const Record& header);
    void WriteHeader(const Record& header);
    void ConvertRecord(const Record& record);
    void Fail(std::uint64_t line, std::size_t column, std::string_view text);
    // After a record's output: whether it ended with a line end.
    void Ended(std::string_view lineEnd);
    void FailColumns(std::string text);

    TableOptions options_;
    RecordScanner scanner_;
    AmountConverter amounts_;
    std::vector<Column> columns_;  // in the order of the record
    std::size_t required_ = 0;     // the fields a record needs to be converted
    bool headerDone_ = false;
    TableStatus status_ = TableStatus::Converting;
    std::string columnError_;
    bool anyFailed_ = false;
    std::uint64_t converted_ = 0;
    std::uint64_t compared_ = 0;
    std::uint64_t differing_ = 0;
    std::string scratch_;
    std::string lineEnd_;  // the first line end of the input
    bool open_ = false;    // the output's last record has no line end
    std::string* out_ = nullptr;
    std::vector<TableMessage>* messages_ = nullptr;
};

}  // namespace valutrix::table
