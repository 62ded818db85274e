/*
 * Reads input in 64 KiB blocks, splits it into lines and converts each line through the
 * AmountConverter. Each line gets one output line: the result, or an empty line with a numbered
 * message on standard error. In Audit mode the legal result and a same/differs mark follow the
 * result, and Finish reports the counts. Output is flushed before each read, and at once per line
 * on a terminal.
 */
#include "cli/line_batch.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "cli/line_splitter.h"
#include "cli/report.h"

namespace valutrix::cli {

namespace {

constexpr std::size_t kInputBlock = 64 * 1024;
constexpr std::string_view kLineTooLongBefore = "the line is longer than ";
constexpr std::string_view kLineTooLongAfter = " bytes; it was skipped.";
constexpr std::string_view kLineTooLong =
    table::kJoinedText<kLineTooLongBefore, table::kRecordLimitText, kLineTooLongAfter>;

}  // namespace

LineBatch::LineBatch(AmountConverter& amounts, Output& out, Output& err)
    : amounts_(amounts),
      out_(out),
      err_(err),
      outIsTerminal_(::isatty(STDOUT_FILENO) == 1),
      errIsTerminal_(::isatty(STDERR_FILENO) == 1) {}

void LineBatch::Convert(std::string_view text) {
    // line_ counts from 1 and covers failed and skipped lines too, so messages name the input
    // line.
    ++line_;
    if (!amounts_.Convert(text)) {
        Fail(amounts_.Message());
    } else {
        out_.Append(amounts_.Result());
        // Audit row: result, tab, legal result, tab, same or differs; compared_ and differing_
        // feed the summary that Finish writes.
        if (amounts_.mode() == Mode::Audit) {
            ++compared_;
            if (!amounts_.Same()) ++differing_;
            out_.Append('\t');
            out_.Append(amounts_.Legal());
            out_.Append(amounts_.Same() ? "\tsame" : "\tdiffers");
        }
        out_.Append('\n');
    }
    ShowAtOnce();
}

void LineBatch::SkipLongLine() {
    // A skipped line still takes a line number and an empty output line, keeping output aligned
    // with input.
    ++line_;
    Fail(kLineTooLong);
    ShowAtOnce();
}

void LineBatch::Finish() {
    // Writes the summary only in Audit mode, so call it once after the last line.
    if (amounts_.mode() == Mode::Audit) ReportDifferences(err_, differing_, compared_);
}

void LineBatch::Flush() {
    out_.Flush();
    err_.Flush();
}

// A failed amount: its empty line, and the message on standard error.
void LineBatch::Fail(std::string_view message) {
    anyFailed_ = true;
    out_.Append('\n');
    err_.Append(kProgram);
    err_.Append(": line ");
    err_.AppendNumber(line_);
    err_.Append(": ");
    err_.Append(message);
    err_.Append('\n');
}

// On a screen each line shows at once, the empty line before its message.
void LineBatch::ShowAtOnce() {
    if (outIsTerminal_) out_.Flush();
    if (errIsTerminal_) err_.Flush();
}

int ConvertLines(LineBatch& batch, int fd, Output& out) {
    std::unique_ptr<char[]> block(new char[kInputBlock]);
    LineSplitter lines;
    auto onLine = [&](std::string_view line, bool tooLong) {
        if (tooLong) {
            batch.SkipLongLine();
        } else {
            batch.Convert(line);
        }
    };
    for (;;) {
        // Flushing before each read sends the previous block's output before read may block; on an
        // output error it stops and returns 0.
        batch.Flush();
        if (out.Error()) return 0;
        const ssize_t n = ::read(fd, block.get(), kInputBlock);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Returns read's errno; EINTR is retried, end of input (0) ends the loop.
            return errno;
        }
        if (n == 0) break;
        lines.Feed(std::string_view(block.get(), static_cast<std::size_t>(n)), onLine);
    }
    // After end of input, the splitter may still deliver a line to onLine here.
    lines.Finish(onLine);
    return 0;
}

void ReportDifferences(Output& err, std::uint64_t differing, std::uint64_t compared) {
    err.Append(kProgram);
    err.Append(": ");
    err.AppendNumber(differing);
    err.Append(" of ");
    err.AppendNumber(compared);
    err.Append(" amounts differ between the legacy and the legal result\n");
}

}  // namespace valutrix::cli
