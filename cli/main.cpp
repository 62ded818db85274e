// valutrix-convert: the batch converter. Converts amount texts one per line,
// lire to euro or euro to lire, through the same core calls as the window, so
// every result and every message is the one the window would give.
//
// With --legal it gives the results of the euro regulation's rules instead
// (exact decimal arithmetic, an exact half away from zero), and with --audit
// both, side by side, with whether they differ.
//
// It streams: input is read in fixed blocks and output gathered in fixed
// buffers, so memory grows neither with the number of lines nor with their
// length: a line is kept whole only up to kLineLimit bytes, and a longer one
// is passed over. Output is written out whenever the converter is about to
// wait for more input, so a person typing at it, or a program feeding it one
// line at a time through a pipe, gets each answer at once, while a file goes
// through in a few large writes.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "core/amount_text.h"
#include "core/convert.h"
#include "core/exceptions.h"
#include "core/extended.h"
#include "core/legal.h"
#include "core/locale_number.h"
#include "core/message.h"

#ifndef VALUTRIX_VERSION
#error "VALUTRIX_VERSION is set by cli/CMakeLists.txt from the project version"
#endif

namespace {

constexpr std::string_view kProgram = "valutrix-convert";

constexpr int kExitConverted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr std::size_t kInputBlock = 64 * 1024;
constexpr std::size_t kOutputBuffer = 64 * 1024;

// The longest line that is converted, without its line end: far above the
// 32767 characters that the window's field holds. A longer line is not kept.
constexpr std::size_t kLineLimit = 1024 * 1024;
constexpr std::string_view kLineTooLong = "the line is longer than 1048576 bytes; it was skipped";
static_assert(kLineLimit == 1048576, "the message and the help name the limit");

constexpr std::string_view kUsage =
    "Usage: valutrix-convert --to-euro [AMOUNT...]\n"
    "       valutrix-convert --to-lire [AMOUNT...]\n"
    "       valutrix-convert --legal|--audit --to-euro|--to-lire [AMOUNT...]\n"
    "Try 'valutrix-convert --help' for more information.\n";

constexpr std::string_view kHelp =
    "Usage: valutrix-convert --to-euro [AMOUNT...]\n"
    "       valutrix-convert --to-lire [AMOUNT...]\n"
    "       valutrix-convert --legal|--audit --to-euro|--to-lire [AMOUNT...]\n"
    "Converts amounts between Italian lire and euro at the fixed rate of\n"
    "1936.27 lire to the euro, with the same results as the Valutrix window.\n"
    "\n"
    "  --to-euro   read lire amounts, write euro amounts (whole cents)\n"
    "  --to-lire   read euro amounts, write lire amounts (whole lire)\n"
    "  --legal     the results of Council Regulation (EC) No 1103/97 instead:\n"
    "              exact decimal arithmetic with the rate 1936.27, halves\n"
    "              rounded away from zero, euro always with two decimals\n"
    "  --audit     both results on each line, 'LEGACY<tab>LEGAL<tab>same' or\n"
    "              '...<tab>differs', and a count of the differences at the end\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --          end of options; every argument after it is an amount\n"
    "\n"
    "Options come first: from the first argument that does not begin with\n"
    "'--' on, every argument is an AMOUNT ('-1000' too). With no AMOUNT, reads\n"
    "standard input, one amount per line.\n"
    "Writes one line per amount: its conversion, or an empty line when it\n"
    "fails, with 'valutrix-convert: line N: MESSAGE' on standard error, where N\n"
    "is the input line (or the amount's place among the AMOUNT arguments).\n"
    "Numbers follow the locale's decimal separator (LC_ALL, LC_NUMERIC, LANG).\n"
    "A line longer than 1048576 bytes is skipped and reported as a failure.\n"
    "\n"
    "Exit status: 0 when every amount converted, 1 when any failed (or input\n"
    "or output failed), 2 for a usage error.\n";

enum class Direction { None, ToEuro, ToLire };

// Which results a line gets: the window's, the regulation's, or both.
enum class Mode { Legacy, Legal, Audit };

// Bytes for one file descriptor, gathered in a buffer of fixed size. A write
// error is kept and ends the run; later writes do nothing.
class Output {
public:
    explicit Output(int fd) : fd_(fd), buffer_(new char[kOutputBuffer]) {}

    void Append(std::string_view bytes) {
        if (bytes.size() > kOutputBuffer - size_) {
            Flush();
            if (bytes.size() > kOutputBuffer) {
                WriteAll(bytes.data(), bytes.size());
                return;
            }
        }
        std::memcpy(buffer_.get() + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }

    void Append(char c) {
        if (size_ == kOutputBuffer) Flush();
        buffer_[size_++] = c;
    }

    void Flush() {
        if (size_ == 0) return;
        WriteAll(buffer_.get(), size_);
        size_ = 0;
    }

    // 0, or the errno of the first failed write.
    int Error() const { return error_; }

private:
    void WriteAll(const char* data, std::size_t size) {
        while (size > 0 && error_ == 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0) {
                if (errno != EINTR) error_ = errno;
                continue;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    }

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    int error_ = 0;
};

// Converts amounts one at a time and writes each result and each failure.
class Batch {
public:
    Batch(Direction direction, Mode mode, Output& out, Output& err)
        : direction_(direction),
          mode_(mode),
          mark_(valutrix::decimalMark()),
          conventions_(valutrix::UserNumberConventions()),
          out_(out),
          err_(err),
          outIsTerminal_(::isatty(STDOUT_FILENO) == 1),
          errIsTerminal_(::isatty(STDERR_FILENO) == 1) {}

    // Converts the amount text of the next line.
    void Convert(std::string_view text) {
        ++line_;
        try {
            // The conventions were read once: the environment does not change
            // while the converter runs.
            switch (mode_) {
                case Mode::Legacy: out_.Append(Legacy(text)); break;
                case Mode::Legal: out_.Append(Legal(text)); break;
                case Mode::Audit: {
                    // Both must convert before anything of the line is written.
                    legacy_ = Legacy(text);
                    const std::string& legal = Legal(text);
                    const bool same = valutrix::SameAmount(legacy_, legal, mark_);
                    ++compared_;
                    if (!same) ++differing_;
                    out_.Append(legacy_);
                    out_.Append('\t');
                    out_.Append(legal);
                    out_.Append(same ? "\tsame" : "\tdiffers");
                    break;
                }
            }
            out_.Append('\n');
        } catch (const valutrix::Exception& e) {
            Fail(e.Message());
        }
        ShowAtOnce();
    }

    // Counts a line that was too long to be kept as a failed amount.
    void SkipLongLine() {
        ++line_;
        Fail(kLineTooLong);
        ShowAtOnce();
    }

    // After the last amount: the count of differences of --audit.
    void Finish() {
        if (mode_ != Mode::Audit) return;
        err_.Append(kProgram);
        err_.Append(": ");
        AppendNumber(err_, differing_);
        err_.Append(" of ");
        AppendNumber(err_, compared_);
        err_.Append(" amounts differ between the legacy and the legal result\n");
    }

    // Writes out what is gathered; called before waiting for input and at the end.
    void Flush() {
        out_.Flush();
        err_.Flush();
    }

    bool AnyFailed() const { return anyFailed_; }

private:
    const std::string& Legacy(std::string_view text) {
        result_ = direction_ == Direction::ToEuro
                      ? valutrix::LireTextToEuroText(text, mark_)
                      : valutrix::EuroTextToLireText(text, mark_, conventions_);
        return result_;
    }

    const std::string& Legal(std::string_view text) {
        result_ = direction_ == Direction::ToEuro
                      ? valutrix::LegalLireTextToEuroText(text, mark_)
                      : valutrix::LegalEuroTextToLireText(text, mark_, conventions_);
        return result_;
    }

    // A failed amount: its empty line, and the message on standard error.
    void Fail(std::string_view message) {
        anyFailed_ = true;
        out_.Append('\n');
        Report(message);
    }

    // On a screen each line shows at once, the empty line before its message.
    void ShowAtOnce() {
        if (outIsTerminal_) out_.Flush();
        if (errIsTerminal_) err_.Flush();
    }

    static void AppendNumber(Output& output, std::uint64_t n) {
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
        (void)ec;  // 24 characters hold any 64-bit number
        output.Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }

    void Report(std::string_view message) {
        err_.Append(kProgram);
        err_.Append(": line ");
        AppendNumber(err_, line_);
        err_.Append(": ");
        err_.Append(valutrix::MessageWithFullStop(message));
        err_.Append('\n');
    }

    Direction direction_;
    Mode mode_;
    char mark_;
    valutrix::NumberConventions conventions_;
    Output& out_;
    Output& err_;
    bool outIsTerminal_;
    bool errIsTerminal_;
    std::uint64_t line_ = 0;
    bool anyFailed_ = false;
    std::string result_;
    std::string legacy_;          // --audit: the window's result while the legal one is made
    std::uint64_t compared_ = 0;  // --audit: amounts both rules converted
    std::uint64_t differing_ = 0;
};

// Returns 0, or the errno of a failed write.
int WriteNow(int fd, std::string_view text) {
    Output output(fd);
    output.Append(text);
    output.Flush();
    return output.Error();
}

int UsageError(std::string_view problem) {
    std::string text(kProgram);
    text += ": ";
    text += problem;
    text += '\n';
    text += kUsage;
    WriteNow(STDERR_FILENO, text);
    return kExitUsage;
}

// Reports a failed read or write; 0 when neither failed.
int IoError(std::string_view what, int error, Output& err) {
    if (error == 0) return 0;
    err.Append(kProgram);
    err.Append(": ");
    err.Append(what);
    err.Append(": ");
    err.Append(std::strerror(error));
    err.Append('\n');
    err.Flush();
    return kExitFailed;
}

// Lines of standard input, split at '\n' with a '\r' before it dropped; a
// last line without '\n' counts. A line of more than kLineLimit bytes (its
// '\r' not counted) is not kept: its bytes are passed over up to its '\n' and
// it counts as a failed amount. Returns the errno of a failed read, or 0.
int ConvertInput(Batch& batch, Output& out) {
    std::unique_ptr<char[]> block(new char[kInputBlock]);
    // The start of a line that continues in the next block: at most the limit
    // and a '\r'.
    std::string pending;
    bool tooLong = false;  // the line being read has passed the limit
    auto lineEnds = [&](std::string_view rest) {
        // `rest` is the part of the line in the current block, before its '\n'.
        if (!tooLong && pending.size() + rest.size() <= kLineLimit + 1) {
            std::string_view line = rest;
            if (!pending.empty()) {
                pending.append(rest);
                line = pending;
            }
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.size() <= kLineLimit) {
                batch.Convert(line);
            } else {
                batch.SkipLongLine();
            }
        } else {
            batch.SkipLongLine();
        }
        pending.clear();
        tooLong = false;
    };
    for (;;) {
        batch.Flush();
        if (out.Error()) return 0;
        const ssize_t n = ::read(STDIN_FILENO, block.get(), kInputBlock);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        const char* p = block.get();
        const char* const end = p + n;
        while (const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            const char* const newline = static_cast<const char*>(found);
            lineEnds(std::string_view(p, static_cast<std::size_t>(newline - p)));
            p = newline + 1;
        }
        const std::size_t tail = static_cast<std::size_t>(end - p);
        if (!tooLong && pending.size() + tail > kLineLimit + 1) {
            tooLong = true;
            pending.clear();
        }
        if (!tooLong) pending.append(p, tail);
    }
    // A last line without '\n' is taken as it is, a '\r' at its end included.
    if (tooLong || pending.size() > kLineLimit) {
        batch.SkipLongLine();
    } else if (!pending.empty()) {
        batch.Convert(pending);
    }
    return 0;
}

int Run(int argc, char** argv) {
    Direction direction = Direction::None;
    Mode mode = Mode::Legacy;
    int first = 1;  // the first amount argument
    for (; first < argc; ++first) {
        const std::string_view arg = argv[first];
        if (arg.size() < 2 || arg.substr(0, 2) != "--") break;  // an amount, "-1000" too
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg == "--legal" || arg == "--audit") {
            const Mode askedMode = arg == "--legal" ? Mode::Legal : Mode::Audit;
            if (mode != Mode::Legacy && mode != askedMode)
                return UsageError("--legal and --audit exclude each other");
            mode = askedMode;
            continue;
        }
        Direction asked = Direction::None;
        if (arg == "--to-euro") {
            asked = Direction::ToEuro;
        } else if (arg == "--to-lire") {
            asked = Direction::ToLire;
        } else if (arg == "--help" || arg == "--version") {
            const std::string_view text =
                arg == "--help" ? kHelp : "valutrix-convert (Valutrix) " VALUTRIX_VERSION "\n";
            Output err(STDERR_FILENO);
            const int error = WriteNow(STDOUT_FILENO, text);
            return error ? IoError("standard output", error, err) : kExitConverted;
        } else {
            return UsageError("unknown option '" + std::string(arg) + "'");
        }
        if (direction != Direction::None && direction != asked)
            return UsageError("--to-euro and --to-lire exclude each other");
        direction = asked;
    }
    if (direction == Direction::None) return UsageError("say which way: --to-euro or --to-lire");

    valutrix::InitFloatingPoint();
    valutrix::RefreshDecimalMark();

    Output out(STDOUT_FILENO);
    Output err(STDERR_FILENO);
    Batch batch(direction, mode, out, err);
    int readError = 0;
    if (first < argc) {
        for (int i = first; i < argc; ++i) batch.Convert(argv[i]);
    } else {
        readError = ConvertInput(batch, out);
    }
    // The count of differences comes after every line's message.
    if (!readError && !out.Error()) batch.Finish();
    batch.Flush();
    if (IoError("standard input", readError, err) || IoError("standard output", out.Error(), err))
        return kExitFailed;
    return batch.AnyFailed() ? kExitFailed : kExitConverted;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        // Only running out of memory gets here: every conversion failure is
        // reported by its line.
        std::fprintf(
            stderr, "%.*s: %s\n", static_cast<int>(kProgram.size()), kProgram.data(), e.what());
        return kExitFailed;
    }
}
