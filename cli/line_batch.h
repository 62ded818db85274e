// The line mode: one amount per line of standard input (or per argument),
// one line of output per amount, and each failure's message with its line.
#pragma once

#include <cstdint>
#include <string_view>

#include "cli/output.h"
#include "core/request.h"

namespace valutrix::cli {

class LineBatch {
public:
    LineBatch(AmountConverter& amounts, Output& out, Output& err);

    // Converts the amount text of the next line.
    void Convert(std::string_view text);
    // Counts a line that was too long to be kept as a failed amount.
    void SkipLongLine();
    // After the last amount: the count of differences of --audit.
    void Finish();
    // Writes out what is gathered; called before waiting for input and at the end.
    void Flush();

    bool AnyFailed() const { return anyFailed_; }

private:
    void Fail(std::string_view message);
    void ShowAtOnce();

    AmountConverter& amounts_;
    Output& out_;
    Output& err_;
    bool outIsTerminal_;
    bool errIsTerminal_;
    std::uint64_t line_ = 0;
    bool anyFailed_ = false;
    std::uint64_t compared_ = 0;  // --audit: amounts both rules converted
    std::uint64_t differing_ = 0;
};

// Converts the lines of `fd` to its end. Output is written out whenever the
// converter is about to wait for more input, so a person typing at it, or a
// program feeding it one line at a time, gets each answer at once. Returns
// the errno of a failed read, or 0.
int ConvertLines(LineBatch& batch, int fd, Output& out);

// The count of differences that --audit writes at the end.
void ReportDifferences(Output& err, std::uint64_t differing, std::uint64_t compared);

}  // namespace valutrix::cli
