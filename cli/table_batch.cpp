/*
 * Runs the table mode: each operand, or standard input when there are none, is read in 64 KiB
 * blocks through its own fresh TableConverter. Converted text goes to `out`, and messages go to
 * `err` prefixed with the file name. A missing column ends the whole run with kExitUsage. A failed
 * open or read is reported, and the next file goes on. The line end that one file's last record
 * lacks is carried in `close` and written before the next file's first output.
 */
#include "cli/table_batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "cli/line_batch.h"
#include "cli/report.h"
#include "table/cell_text.h"
#include "table/table_converter.h"

namespace valutrix::cli {

namespace {

constexpr std::size_t kInputBlock = 64 * 1024;

// These sums run across every file because each file gets its own converter; the closing audit
// report reads compared and differing.
struct Totals {
    bool anyFailed = false;
    std::uint64_t compared = 0;
    std::uint64_t differing = 0;
};

// "valutrix-convert: [FILE: ]TEXT", a line of standard error.
void WriteMessage(std::string_view file, std::string_view text, Output& err) {
    err.Append(kProgram);
    err.Append(": ");
    if (!file.empty()) {
        err.Append(table::VisibleText(file));
        err.Append(": ");
    }
    err.Append(text);
    err.Append('\n');
}

void WriteMessages(std::string_view file, std::vector<table::TableMessage>& messages, Output& err) {
    for (const table::TableMessage& m : messages) WriteMessage(file, m.Text(), err);
    messages.clear();
}

// One file through its own converter. Returns kExitUsage for a column that
// is not there, else 0; sets `readError` to the errno of a failed read.
// `close` is the line end that the previous file's last record lacks: it
// goes out before this file's first bytes, and this file's own takes its
// place.
int ConvertFile(const table::TableOptions& tableOptions, int fd, std::string_view file, char* block,
    Output& out, Output& err, Totals& totals, int& readError, std::string& close) {
    table::TableConverter converter(tableOptions);
    std::string converted;
    std::vector<table::TableMessage> messages;
    const bool terminal = ::isatty(STDOUT_FILENO) == 1 || ::isatty(STDERR_FILENO) == 1;
    auto deliver = [&](table::TableStatus status) {
        // The pending line end goes out only before real output, so a file that converts to
        // nothing leaves it pending for the next file.
        if (!converted.empty() && !close.empty()) {
            out.Append(close);
            close.clear();
        }
        out.Append(converted);
        converted.clear();
        WriteMessages(file, messages, err);
        if (terminal) {
            out.Flush();
            err.Flush();
        }
        // True stops the read loop because the converter reported a missing column.
        return status == table::TableStatus::ColumnError;
    };
    bool columnError = converter.status() == table::TableStatus::ColumnError;
    while (!columnError) {
        // Before waiting for input, what is converted goes out.
        out.Flush();
        err.Flush();
        // Once writing has failed, reading further is pointless; the caller sees out.Error() too
        // and stops the batch.
        if (out.Error()) return 0;
        const ssize_t n = ::read(fd, block, kInputBlock);
        if (n < 0) {
            // A read interrupted by a signal is retried, not reported.
            if (errno == EINTR) continue;
            readError = errno;
            break;
        }
        if (n == 0) {
            columnError = deliver(converter.Finish(converted, messages));
            break;
        }
        columnError = deliver(converter.Feed(
            std::string_view(block, static_cast<std::size_t>(n)), converted, messages));
    }
    if (columnError) {
        WriteMessage(file, converter.ColumnError(), err);
        return kExitUsage;
    }
    // Only a nonempty end replaces close, so an end still pending from an earlier file survives a
    // file that produced nothing.
    if (const std::string_view end = converter.LineEndToClose(); !end.empty()) close = end;
    totals.anyFailed = totals.anyFailed || converter.AnyFailed();
    totals.compared += converter.Compared();
    totals.differing += converter.Differing();
    return 0;
}

}  // namespace

int ConvertTables(const Options& options, char mark, const NumberConventions& conventions,
    Output& out, Output& err, bool& inputFailed) {
    table::TableOptions tableOptions;
    tableOptions.request = options.request;
    // What spreadsheets write for the locale: ';' where the comma is the
    // decimal mark.
    tableOptions.delimiter =
        options.delimiter >= 0 ? static_cast<char>(options.delimiter) : (mark == ',' ? ';' : ',');
    tableOptions.header = !options.noHeader;
    tableOptions.placement = options.replace ? table::Placement::Replace : table::Placement::Beside;
    tableOptions.columns = options.columns;
    tableOptions.name = options.name;
    tableOptions.mark = mark;
    tableOptions.conventions = conventions;

    std::vector<std::string> files = options.operands;
    // With no operands, standard input is read, named "-" like an explicit operand.
    if (files.empty()) files.emplace_back("-");
    std::unique_ptr<char[]> block(new char[kInputBlock]);
    Totals totals;
    std::string close;
    for (const std::string& file : files) {
        const bool standardInput = file == "-";
        const int fd = standardInput ? STDIN_FILENO : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // A file that cannot be opened is reported and skipped, and the remaining files still
            // convert, but the run ends with kExitFailed.
            IoError(file, errno, err);
            inputFailed = true;
            continue;
        }
        int readError = 0;
        // Standard input passes an empty name, so its messages carry no file prefix.
        const int status = ConvertFile(tableOptions, fd, standardInput ? std::string_view() : file,
            block.get(), out, err, totals, readError, close);
        if (!standardInput) ::close(fd);
        // A missing column ends the run at once, and the later files are not read.
        if (status == kExitUsage) {
            out.Flush();
            err.Flush();
            return kExitUsage;
        }
        if (readError) {
            IoError(standardInput ? "standard input" : file, readError, err);
            inputFailed = true;
        }
        // After a write failure, no further file is read.
        if (out.Error()) break;
    }
    // The audit summary appears only when every input was read and every write succeeded, so
    // partial counts are never reported.
    if (!inputFailed && !out.Error() && options.request.mode == Mode::Audit)
        ReportDifferences(err, totals.differing, totals.compared);
    out.Flush();
    err.Flush();
    // Cell or record failures from any converter, and failed opens or reads, both give
    // kExitFailed.
    return totals.anyFailed || inputFailed ? kExitFailed : kExitConverted;
}

}  // namespace valutrix::cli
