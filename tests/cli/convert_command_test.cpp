// valutrix-convert as a user runs it: the real executable, spawned with a
// chosen environment, its standard input from bytes given here and its two
// outputs and exit status compared whole.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert.h"
#include "core/exceptions.h"
#include "core/extended.h"
#include "core/locale_number.h"
#include "core/message.h"
#include "table/record_limit.h"
#include "tests/cli/converter_process.h"

namespace {

using namespace converter_process;

// Environments: nothing is inherited from the test runner, so a LANG of the
// machine cannot change a result.
const std::vector<std::string> kItalian = {"LC_ALL=it_IT.UTF-8"};
// Each environment is the whole environment of the spawned converter, so only these variables can
// affect the results.
const std::vector<std::string> kEnglish = {"LC_ALL=en_US.UTF-8"};
// LC_NUMERIC decides over LANG.
const std::vector<std::string> kNumericC = {"LANG=it_IT.UTF-8", "LC_NUMERIC=C"};
// LC_ALL decides over LC_NUMERIC.
const std::vector<std::string> kAllOverNumeric = {"LC_NUMERIC=C", "LC_ALL=it_IT.UTF-8"};

// The cast message is compared as it is, with no full stop added.
const std::string kCast = "Could not convert variant of type (String) into type (Double)";

// Every error line has this form: the program's name, the number of the amount (its input line or
// its place among the arguments) and the message.
std::string Line(int n, const std::string& message) {
    return "valutrix-convert: line " + std::to_string(n) + ": " + message + "\n";
}

// As the cases show, a Case lists a name, an environment, the arguments, standard input, the
// expected standard output and standard error, and the exit status.
void Check(const std::vector<Case>& cases) { CheckConverter(cases); }

// The message of an amount with a NUL byte, `shown` as the message writes it.
std::string HoldsNul(const std::string& shown) {
    return "'" + shown + "' is not a valid amount: it holds a NUL byte.";
}

// A failed line gives an empty output line, so output lines stay paired with input lines, and any
// failure makes the status 1; 10000 lire divided by 1936,27 is 5,1646, shown as 5,16.
TEST(ConvertCommand, ReadsOneAmountPerLine) {
    Check({
        {"the Italian example", kItalian, {"--to-euro"}, "10000\n1000\nabc\n", "5,16\n0,52\n\n",
            Line(3, NotValid("abc")), 1},
        {"euro to lire", kItalian, {"--to-lire"}, "50\n150\n0,52\n\n", "96814\n290440\n1007\n\n",
            Line(4, kCast), 1},
        {"all converted", kItalian, {"--to-lire"}, "50\n150\n", "96814\n290440\n", "", 0},
        {"LC_NUMERIC=C gives the full stop", kNumericC, {"--to-euro"}, "10000\n1936.27\n1936,27\n",
            "5.16\n1\n\n", Line(3, NotValid("1936,27")), 1},
        {"LC_NUMERIC=C, euro", kNumericC, {"--to-lire"}, "0.52\n1,5\n", "1007\n\n", Line(2, kCast),
            1},
        {"LC_ALL decides over LC_NUMERIC", kAllOverNumeric, {"--to-euro"}, "10000\n", "5,16\n", "",
            0},
        {"no locale at all is C", {}, {"--to-euro"}, "10000\n", "5.16\n", "", 0},
        {"English", kEnglish, {"--to-euro"}, "10000\n1,000\n", "5.16\n\n",
            Line(2, NotValid("1,000")), 1},
        {"English groups euro thousands", kEnglish, {"--to-lire"}, "1,000\n", "1936270\n", "", 0},
        {"Italian groups euro thousands", kItalian, {"--to-lire"}, "1.000\n", "1936270\n", "", 0},
    });
}

// Only one CR directly before LF is removed; any other CR stays in the amount and appears as \r in
// the message.
TEST(ConvertCommand, SplitsLines) {
    Check({
        {"CRLF", kItalian, {"--to-euro"}, "10000\r\n1000\r\n", "5,16\n0,52\n", "", 0},
        {"mixed endings", kItalian, {"--to-euro"}, "10000\r\n1000\n-1\r\n", "5,16\n0,52\n0\n", "",
            0},
        {"one CR is dropped, not two", kItalian, {"--to-euro"}, "1000\r\r\n", "\n",
            Line(1, NotValid("1000\\r")), 1},
        {"a CR inside a line stays", kItalian, {"--to-euro"}, "10\r00\n", "\n",
            Line(1, NotValid("10\\r00")), 1},
        {"last line without newline", kItalian, {"--to-euro"}, "10000\n1000", "5,16\n0,52\n", "",
            0},
        {"only a last line", kItalian, {"--to-lire"}, "50", "96814\n", "", 0},
        {"empty input", kItalian, {"--to-euro"}, "", "", "", 0},
        {"one empty line", kItalian, {"--to-euro"}, "\n", "\n", Line(1, NotValid("")), 1},
        {"empty lines count", kItalian, {"--to-euro"}, "\n\n1000\n", "\n\n0,52\n",
            Line(1, NotValid("")) + Line(2, NotValid("")), 1},
        {"blanks are the amount's own", kItalian, {"--to-euro"}, "  10000  \n\t10000\n", "5,16\n\n",
            Line(2, NotValid("\\t10000")), 1},
        {"a NUL is no part of an amount", kItalian, {"--to-euro"},
            std::string("1000\0"
                        "0\n1000\n",
                11),
            "\n0,52\n", Line(1, HoldsNul("1000\\0000")), 1},
    });
}

// Given amounts as arguments, the converter does not read standard input, and it numbers amounts
// by their place among the arguments.
TEST(ConvertCommand, TakesAmountsAsArguments) {
    Check({
        {"lire", kItalian, {"--to-euro", "10000", "-1000", "abc", "-1"}, "", "5,16\n-0,52\n\n0\n",
            Line(3, NotValid("abc")), 1},
        {"euro, point", kNumericC, {"--to-lire", "50", "150", "0.52"}, "", "96814\n290440\n1007\n",
            "", 0},
        {"standard input is not read", kItalian, {"--to-euro", "1000"}, "10000\n", "0,52\n", "", 0},
        {"arguments are taken whole", kItalian, {"--to-euro", "1000\r", " 1000 ", ""}, "",
            "\n0,52\n\n", Line(1, NotValid("1000\\r")) + Line(3, NotValid("")), 1},
        {"after -- everything is an amount", kItalian, {"--to-lire", "--", "--to-euro", "50"}, "",
            "\n96814\n", Line(1, kCast), 1},
        {"after the first amount too", kItalian, {"--to-euro", "1000", "--to-lire"}, "", "0,52\n\n",
            Line(2, NotValid("--to-lire")), 1},
        {"the direction may be repeated", kItalian, {"--to-euro", "--to-euro", "1000"}, "",
            "0,52\n", "", 0},
    });
}

// The sequences the window is checked with, through the converter.
TEST(ConvertCommand, GivesTheWindowsResults) {
    // These are the same inputs the window tests use: -1 lire rounds to 0 euro, 2e20 is an invalid
    // operation and 1e400 overflows.
    Check({
        {"lire, Italian", kItalian, {"--to-euro"}, "1000\n-1000\n-1\nabc\n2e20\n1e400\n10000\n",
            "0,52\n-0,52\n0\n\n\n\n5,16\n",
            Line(4, NotValid("abc")) + Line(5, "Invalid floating point operation.") +
                Line(6, "Floating point overflow."),
            1},
        {"euro, Italian", kItalian, {"--to-lire"}, "\n0,52\n50\nabc\n2e20\n1e400\n",
            "\n1007\n96814\n\n\n\n",
            Line(1, kCast) + Line(4, kCast) + Line(5, "Invalid floating point operation.") +
                Line(6, "Floating point overflow."),
            1},
        {"English", kEnglish, {"--to-euro"}, "10000\n", "5.16\n", "", 0},
        {"English, euro", kEnglish, {"--to-lire"}, "50\n", "96814\n", "", 0},
    });
}

TEST(ConvertCommand, RejectsAWrongCommandLine) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* problem;
    } cases[] = {
        {"nothing", {}, "say which way"},
        {"no direction", {"1000"}, "say which way"},
        {"direction after the amount", {"1000", "--to-euro"}, "say which way"},
        {"both directions", {"--to-euro", "--to-lire", "1000"}, "exclude each other"},
        {"unknown option", {"--to-dollars", "1000"}, "unknown option '--to-dollars'"},
        {"only --", {"--", "1000"}, "say which way"},
    };
    // A wrong command line gives status 2, nothing on standard output, and a prefixed message with
    // the problem and the usage line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = RunConverter(c.args, kItalian, "1000\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("valutrix-convert: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Usage: valutrix-convert --to-euro [AMOUNT...]\n"), std::string::npos)
            << r.err;
    }
}

TEST(ConvertCommand, HelpAndVersion) {
    using Args = std::vector<std::string>;
    // --help wins even after a direction, and its text must mention every option and the "line N"
    // error form.
    for (const Args& args : {Args{"--help"}, Args{"--to-euro", "--help"}}) {
        const Result r = RunConverter(args, kItalian, "1000\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("Usage: valutrix-convert --to-euro [AMOUNT...]\n", 0), 0u) << r.out;
        for (const char* option : {"--to-euro", "--to-lire", "--version", "line N"}) {
            EXPECT_NE(r.out.find(option), std::string::npos) << option;
        }
    }
    const Result v = RunConverter({"--version"}, kItalian, "");
    EXPECT_EQ(v.status, 0);
    // The version line is built from the project version macro, so it needs no change with each
    // release.
    EXPECT_EQ(v.out, "valutrix-convert (Valutrix) " VALUTRIX_PROJECT_VERSION "\n");
    EXPECT_EQ(v.err, "");
}

TEST(ConvertCommand, ReportsFailedInputAndOutput) {
    const std::string noSpace =
        "valutrix-convert: standard output: " + std::string(std::strerror(ENOSPC)) + "\n";
    for (const auto& args :
        std::vector<std::vector<std::string>>{{"--to-euro", "1000"}, {"--help"}, {"--version"}}) {
        // /dev/full fails every write with ENOSPC, so each command, --help and --version included,
        // must report the failed output and give status 1.
        const Result full = RunConverter(args, kItalian, "", nullptr, "/dev/full");
        EXPECT_EQ(full.status, 1) << args[0];
        EXPECT_EQ(full.err, noSpace) << args[0];
    }

    const std::string dir = ScratchDir();
    // A directory as standard input makes the read fail with EISDIR; it is removed right after the
    // run, before the checks.
    const Result unreadable = RunConverter({"--to-euro"}, kItalian, "", dir.c_str());
    rmdir(dir.c_str());
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_EQ(unreadable.out, "");
    EXPECT_EQ(unreadable.err,
        "valutrix-convert: standard input: " + std::string(std::strerror(EISDIR)) + "\n");
}

// Many lines of varying length put line ends at every place of the reading
// blocks; two very long lines span several blocks.
TEST(ConvertCommand, StreamsLongInputs) {
    const struct {
        const char* lire;
        const char* euro;  // nullptr: the amount fails
    } table[] = {
        {"10000", "5,16"},
        {"1000", "0,52"},
        {"-1000", "-0,52"},
        {"-1", "0"},
        {"1936,27", "1"},
        {"1E6", "516,46"},
        {"100000000", "51645,69"},
        {"abc", nullptr},
        {"1.000", nullptr},
    };
    // A fixed seed makes the 150000 lines the same on every run.
    std::mt19937 random(20020228);
    std::string input, out, err;
    int line = 0;
    auto add = [&](const std::string& text, const char* euro, const char* end) {
        ++line;
        input += text + end;
        out += std::string(euro ? euro : "") + "\n";
        if (!euro) err += Line(line, NotValid(text));
    };
    for (int i = 0; i < 150000; ++i) {
        // Rows with nullptr fail, so the run must give status 1; "1.000" fails because the lire
        // reader accepts no thousands separators.
        const auto& row = table[random() % std::size(table)];
        const std::string pad(random() % 4, ' ');
        add(pad + row.lire + pad, row.euro, random() % 3 == 0 ? "\r\n" : "\n");
        if (i == 70000) {
            // This line of 300005 bytes is mostly blanks and still converts, so the limit lies
            // above its length.
            add(std::string(200000, ' ') + "10000" + std::string(100000, ' '), "5,16", "\n");
        }
        if (i == 90000) add(std::string(150000, 'x'), nullptr, "\r\n");
    }
    // The input ends without a newline, which puts the last line end in the final reading block.
    add("1000", "0,52", "");
    const Result r = RunConverter({"--to-euro"}, kItalian, input);
    EXPECT_EQ(r.status, 1);
    // Only the sizes are printed on a mismatch; printing the texts would dump megabytes.
    EXPECT_TRUE(r.out == out) << "stdout differs; " << r.out.size() << " bytes, " << out.size()
                              << " expected";
    EXPECT_TRUE(r.err == err) << "stderr differs; " << r.err.size() << " bytes, " << err.size()
                              << " expected";
}

// Texts of every shape, converted by the command and by the core's own
// conversions in this process, must give the same lines and messages: the
// command adds nothing of its own between the environment and the core.
TEST(ConvertCommand, AgreesWithTheCoreOnGeneratedTexts) {
    // This process needs the same floating-point set-up as the program, so that the core's
    // conversions raise the same errors here.
    valutrix::InitFloatingPoint();
    // Digits are repeated so that they come up more often than separators, exponents and signs;
    // sizeof minus one leaves out the terminating NUL.
    const char alphabet[] = "0123456789012345678901234567890123456789,.,.eE+- ";
    std::mt19937 random(1936);
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        std::string t;
        // Lengths run from 0 to 13, so empty texts are among them.
        for (std::size_t n = random() % 14; n > 0; --n) {
            t += alphabet[random() % (sizeof alphabet - 1)];
        }
        texts.push_back(t);
    }
    std::string input;
    for (const auto& t : texts) input += t + "\n";

    for (const char* locale : {"it_IT.UTF-8", "en_US.UTF-8", "C"}) {
        // The mark and conventions are derived from the locale name the same way for the core
        // calls, so the expected results match what the command gets from LC_ALL.
        const valutrix::NumberConventions conventions = valutrix::NumberConventionsOf(locale);
        const char mark = valutrix::DecimalMarkOf(conventions);
        for (const bool toEuro : {true, false}) {
            SCOPED_TRACE(std::string(locale) + (toEuro ? " --to-euro" : " --to-lire"));
            std::string out, err;
            int failures = 0;
            for (std::size_t i = 0; i < texts.size(); ++i) {
                try {
                    out += toEuro ? valutrix::LireTextToEuroText(texts[i], mark)
                                  : valutrix::EuroTextToLireText(texts[i], mark, conventions);
                } catch (const valutrix::Exception& e) {
                    err +=
                        Line(static_cast<int>(i + 1), valutrix::MessageWithFullStop(e.Message()));
                    ++failures;
                }
                out += '\n';
            }
            // The generated texts must exercise both outcomes.
            EXPECT_GT(failures, 100);
            EXPECT_LT(failures, static_cast<int>(texts.size()) - 100);
            const Result r = RunConverter(
                {toEuro ? "--to-euro" : "--to-lire"}, {std::string("LC_ALL=") + locale}, input);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, out);
            EXPECT_EQ(r.err, err);
        }
    }
}

// A program that feeds the converter one line at a time through a pipe gets
// each answer before it sends the next line (the converter writes out what it
// has before it waits for input).
TEST(ConvertCommand, AnswersEachLineBeforeWaitingForTheNext) {
    int in[2], out[2], err[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's three standard streams are the pipe ends; all six originals are closed in the
    // child, so no extra write end can keep its input from reaching end of file.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    const Spawned child = Start({"--to-euro"}, kItalian, &actions);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends; otherwise reading the output pipes would never see end
    // of file.
    for (int fd : {in[0], out[1], err[1]}) close(fd);

    // Reads from `fd` until `want` bytes came; gives up after a long wait so
    // a converter that holds its output back fails the test instead of
    // hanging it.
    auto receive = [](int fd, std::size_t want) {
        std::string got;
        while (got.size() < want) {
            pollfd p{fd, POLLIN, 0};
            // The poll waits up to 30 seconds; a timeout or end of file stops the loop, and a want
            // of 0 returns at once without reading.
            if (poll(&p, 1, 30000) <= 0) break;
            char buf[256];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    };
    const struct {
        std::string send, out, err;
    } steps[] = {
        {"10000\n", "5,16\n", ""},
        {"abc\n", "\n", Line(2, NotValid("abc"))},
        {"1000\r\n", "0,52\n", ""},
    };
    for (const auto& s : steps) {
        ASSERT_EQ(write(in[1], s.send.data(), s.send.size()), static_cast<ssize_t>(s.send.size()));
        EXPECT_EQ(receive(out[0], s.out.size()), s.out) << s.send;
        EXPECT_EQ(receive(err[0], s.err.size()), s.err) << s.send;
    }
    close(in[1]);
    EXPECT_EQ(receive(out[0], 1), "");  // nothing more, then end of file
    EXPECT_EQ(Wait(child), 1);
    close(out[0]);
    close(err[0]);
}

// ---- the regulation's results: --legal and --audit ----------------------------

std::string OutOfRange(const std::string& text, const std::string& limit) {
    return "'" + text + "' is outside the range of the legal conversion (at most " + limit + ")";
}

// The audit summary counts only amounts that converted, so failed lines add to neither number.
std::string Differ(int n, int of) {
    return "valutrix-convert: " + std::to_string(n) + " of " + std::to_string(of) +
           " amounts differ between the legacy and the legal result\n";
}

// Audit prints the legacy and the legal result and "same" or "differs", separated by tabs; 150
// euro times 1936,27 is 290440,5, giving 290440 legacy and 290441 legal, and a difference alone
// leaves the status at 0.
TEST(ConvertCommand, GivesTheLegalResults) {
    Check({
        {"the audit example", {"LC_ALL=C"}, {"--audit", "--to-lire"}, "50\n150\n",
            "96814\t96814\tsame\n290440\t290441\tdiffers\n", Differ(1, 2), 0},
        {"legal euro to lire", kItalian, {"--legal", "--to-lire"},
            "50\n150\n-150\n1.000\nabc\n4,77e15\n0,52\n",
            "96814\n290441\n-290441\n1936270\n\n\n1007\n",
            Line(5, kCast) + Line(6, OutOfRange("4,77e15", "4,76E15 euro")), 1},
        {"legal lire to euro", kItalian, {"--legal", "--to-euro"},
            "10000\n1000\n9,68135\n-1\n540495929930811\n1.5\n2e20\n",
            "5,16\n0,52\n0,01\n0,00\n279142851942,56\n\n\n",
            Line(6, NotValid("1.5")) + Line(7, OutOfRange("2e20", "1,78E20 lire")), 1},
        {"legal, English", kEnglish, {"--legal", "--to-euro"}, "10000\n968.135\n", "5.16\n0.50\n",
            "", 0},
        {"legal, arguments", kNumericC, {"--to-lire", "--legal", "150", "0.005"}, "",
            "290441\n10\n", "", 0},
        {"audit with failures", kItalian, {"--audit", "--to-euro"},
            "10000\n9,68135\nabc\n2e20\n1,785e20\n1936,27\n",
            "5,16\t5,16\tsame\n0\t0,01\tdiffers\n\n\n\n1\t1,00\tsame\n",
            Line(3, NotValid("abc")) + Line(4, "Invalid floating point operation.") +
                Line(5, OutOfRange("1,785e20", "1,78E20 lire")) + Differ(1, 3),
            1},
        {"audit, arguments", kItalian, {"--audit", "--to-lire", "50", "-150", ""}, "",
            "96814\t96814\tsame\n-290440\t-290441\tdiffers\n\n", Line(3, kCast) + Differ(1, 2), 1},
        {"audit of nothing", kItalian, {"--audit", "--to-lire"}, "", "", Differ(0, 0), 0},
        {"the mode may be repeated", kItalian, {"--legal", "--to-lire", "--legal", "150"}, "",
            "290441\n", "", 0},
    });
}

TEST(ConvertCommand, LegalAndAuditExcludeEachOther) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--legal", "--audit", "--to-euro"}, {"--audit", "--to-lire", "--legal"}}) {
        // Both modes together fail as a wrong command line, in either order.
        const Result r = RunConverter(args, kItalian, "1000\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("valutrix-convert: --legal and --audit exclude each other\n"),
            std::string::npos)
            << r.err;
    }
    const Result help = RunConverter({"--help"}, kItalian, "");
    for (const std::string_view text : {std::string_view("--legal"), std::string_view("--audit"),
             std::string_view("1103/97"), valutrix::table::kRecordLimitText}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    }
}

// ---- lines longer than the limit ------------------------------------------------

constexpr std::size_t kLineLimit = valutrix::table::kRecordLimit;
const std::string kTooLong = "the line is longer than " +
                             std::string(valutrix::table::kRecordLimitText) +
                             " bytes; it was skipped.";

// An amount padded with blanks to exactly `length` bytes.
std::string Padded(const std::string& amount, std::size_t length) {
    // The padding goes in front, so the line is still a valid amount and only its length decides
    // the result.
    return std::string(length - amount.size(), ' ') + amount;
}

TEST(ConvertCommand, SkipsLinesLongerThanTheLimit) {
    const std::string atLimit = Padded("10000", kLineLimit);
    const std::string overLimit = Padded("10000", kLineLimit + 1);
    const std::string huge(3 * kLineLimit + 12345, '7');
    // A line exactly at the limit converts; one byte more is skipped with its own message and an
    // empty output line, and a CR before LF does not count toward the limit.
    Check({
        {"at the limit", kItalian, {"--to-euro"}, atLimit + "\n1000\n", "5,16\n0,52\n", "", 0},
        {"at the limit with CRLF", kItalian, {"--to-euro"}, atLimit + "\r\n1000\r\n",
            "5,16\n0,52\n", "", 0},
        {"one byte over", kItalian, {"--to-euro"}, "1000\n" + overLimit + "\n1000\n",
            "0,52\n\n0,52\n", Line(2, kTooLong), 1},
        {"one byte over with CRLF", kItalian, {"--to-euro"}, overLimit + "\r\n1000\n", "\n0,52\n",
            Line(1, kTooLong), 1},
        {"many blocks over", kItalian, {"--to-euro"}, huge + "\n" + huge + "\n10000", "\n\n5,16\n",
            Line(1, kTooLong) + Line(2, kTooLong), 1},
        {"the last line over, no newline", kItalian, {"--to-lire"}, "50\n" + overLimit, "96814\n\n",
            Line(2, kTooLong), 1},
        // Without a newline a CR stays part of the amount, and is one byte too many.
        {"the last line at the limit with a CR", kItalian, {"--to-euro"}, atLimit + "\r", "\n",
            Line(1, kTooLong), 1},
        {"audit", kItalian, {"--audit", "--to-lire"}, huge + "\n150\n",
            "\n290440\t290441\tdiffers\n", Line(1, kTooLong) + Differ(1, 1), 1},
        {"legal", kItalian, {"--legal", "--to-lire"}, huge + "\n150\n", "\n290441\n",
            Line(1, kTooLong), 1},
    });
}

// The peak memory of the converter, its VmHWM in kB, when standard input is
// one line of `bytes` bytes through a pipe, followed by a line that converts.
// It is read while the converter waits for more input, after its answer to
// the second line came: the peak of the program itself, not that of the
// process that started it (which the rusage of a spawned child includes).
long PeakKilobytesForOneLongLine(std::size_t bytes) {
    // A converter that ended early must fail the test, not kill it.
    std::signal(SIGPIPE, SIG_IGN);
    // stderr goes to a file, so the test never has to drain a third pipe while it writes the long
    // line.
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return -1;
    const std::string dir = ScratchDir();
    const std::string err = dir + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    const Spawned child = Start({"--to-euro"}, kItalian, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);

    // The line is sent in 64 KiB pieces; a failed write ends the loop, and with SIGPIPE ignored it
    // fails instead of killing the test.
    const std::string chunk(1 << 16, '1');
    bool written = true;
    for (std::size_t sent = 0; sent < bytes && written; sent += chunk.size()) {
        const std::size_t n = std::min(chunk.size(), bytes - sent);
        written = write(in[1], chunk.data(), n) == static_cast<ssize_t>(n);
    }
    // The newline ends the long line, and the amount after it gives an answer that shows the
    // converter has got past it.
    const std::string last = "\n10000\n";
    written =
        written && write(in[1], last.data(), last.size()) == static_cast<ssize_t>(last.size());
    EXPECT_TRUE(written);

    // Both answers, then the converter waits for input.
    const std::string want = "\n5,16\n";
    std::string got;
    while (got.size() < want.size()) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) break;
        char buf[64];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, want);
    long peak = -1;
    // The child is still alive and waiting on its open input, so its status file can still be
    // read; stol skips the blanks after "VmHWM:" and stops at " kB".
    std::ifstream status("/proc/" + std::to_string(child.pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6));
    }
    // Closing the input lets the converter exit, with 1 because the long line was skipped.
    close(in[1]);
    close(out[0]);
    EXPECT_EQ(Wait(child), 1);
    EXPECT_EQ(ReadFile(err), Line(1, kTooLong));
    unlink(err.c_str());
    rmdir(dir.c_str());
    return peak;
}

// A line of 64 MiB takes no more memory than one of 2 MiB: what is over the
// limit is passed over, not kept.
TEST(ConvertCommand, KeepsMemoryConstantOnLongLines) {
    // The limit and the measuring function are passed on, so the peak can be compared for line
    // lengths below and above the limit.
    ExpectPeakFlatPastTheLimit(kLineLimit, PeakKilobytesForOneLongLine);
}

}  // namespace
