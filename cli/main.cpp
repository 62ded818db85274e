// valutrix-convert: the batch converter. Converts amount texts one per line
// (the line mode, cli/line_batch.h), or the amount columns of CSV and TSV
// files (the table mode, cli/table_batch.h over table/), lire to euro or
// euro to lire, through the same core calls as the window, so every result
// and every message is the one the window would give.
//
// With --legal it gives the results of the euro regulation's rules instead
// (exact decimal arithmetic, an exact half away from zero), and with --audit
// both, side by side, with whether they differ.
//
// It streams: input is read in fixed blocks and output gathered in fixed
// buffers, so memory grows neither with the number of lines nor with their
// length: a line or a record is kept whole only up to table::kRecordLimit.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "cli/line_batch.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/output_file.h"
#include "cli/report.h"
#include "cli/table_batch.h"
#include "core/currency.h"
#include "core/extended.h"
#include "core/locale_number.h"
#include "core/locale_state.h"
#include "core/request.h"
#include "table/cell_text.h"
#include "table/record_limit.h"

#ifndef VALUTRIX_VERSION
#error "VALUTRIX_VERSION is set by cli/CMakeLists.txt from the project version"
#endif

namespace {

using namespace valutrix::cli;

// The usage lines open both the usage error and the help; the help names the
// line and record limit by its text (table/record_limit.h).
constexpr std::string_view kUsageLines =
    "Usage: valutrix-convert --to-euro [AMOUNT...]\n"
    "       valutrix-convert --to-lire [AMOUNT...]\n"
    "       valutrix-convert --legal|--audit --to-euro|--to-lire [AMOUNT...]\n"
    "       valutrix-convert --csv --column COLUMN [OPTION...] --to-euro|--to-lire [FILE...]\n"
    "       valutrix-convert [--from CODE] [--to CODE] [OPTION...] [AMOUNT...]\n"
    "       valutrix-convert --list-currencies\n";
// kUsage, built from the usage lines and this hint, ends every usage error; the help begins with
// the same usage lines but without the hint.
constexpr std::string_view kUsageHint = "Try 'valutrix-convert --help' for more information.\n";
constexpr std::string_view kUsage = valutrix::table::kJoinedText<kUsageLines, kUsageHint>;

// The help stops in the middle of a sentence here and again at the end of kHelpTables. The limit's
// text goes between the pieces, so the byte count shown is the constant's own, once for lines and
// once for records.
constexpr std::string_view kHelpLines =
    "Converts amounts between Italian lire and euro at the fixed rate of\n"
    "1936.27 lire to the euro, with the same results as the Valutrix window,\n"
    "and between the euro and every currency it replaced by the regulation.\n"
    "\n"
    "  --to-euro   read lire amounts, write euro amounts (whole cents)\n"
    "  --to-lire   read euro amounts, write lire amounts (whole lire)\n"
    "  --legal     the results of Council Regulation (EC) No 1103/97 instead:\n"
    "              exact decimal arithmetic with the rate 1936.27, halves\n"
    "              rounded away from zero, euro always with two decimals\n"
    "  --audit     both results on each line, 'LEGACY<tab>LEGAL<tab>same' or\n"
    "              '...<tab>differs', and a count of the differences at the end\n"
    "  --from CODE  the currency of the amounts (default EUR); codes in any\n"
    "               letter case, listed by --list-currencies\n"
    "  --to CODE    the currency of the results (default EUR). --to-euro is\n"
    "               --from ITL --to EUR, --to-lire --from EUR --to ITL; any\n"
    "               other pair gives the legal result (--audit: lire and euro\n"
    "               only), between two national currencies through the euro\n"
    "  --euro-decimals N  that euro amount rounded half up to N decimals (3 to\n"
    "               9) first; by default it is exact\n"
    "  --rounding RULE  of a legal result: 'half-up' (the default: an exact half\n"
    "               away from zero) or 'up' (any remainder away from zero, so\n"
    "               that pay and pensions never come out lower)\n"
    "  --decimals N  a legal result with N decimals (0 to 9) instead of the\n"
    "               target currency's own\n"
    "  --list-currencies  write the currencies, one a line: code, rate,\n"
    "               decimals, first day in the euro, name (tab-separated)\n"
    "  --output FILE  write to FILE instead of standard output ('-': standard\n"
    "              output); FILE is replaced only once all the input is read (it\n"
    "              may be an input itself), keeping its owner, group and mode;\n"
    "              a link is followed and kept; a device or FIFO is written directly\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --          end of options; every argument after it is an amount or a FILE\n"
    "\n"
    "Options come first: from the first argument that does not begin with\n"
    "'--' on, every argument is an AMOUNT ('-1000' too). With no AMOUNT, reads\n"
    "standard input, one amount per line.\n"
    "Writes one line per amount: its conversion, or an empty line when it\n"
    "fails, with 'valutrix-convert: line N: MESSAGE' on standard error, where N\n"
    "is the input line (or the amount's place among the AMOUNT arguments).\n"
    "Numbers follow the locale's decimal separator (LC_ALL, LC_NUMERIC, LANG).\n"
    "A line longer than ";
constexpr std::string_view kHelpTables =
    " bytes is skipped and reported as a failure.\n"
    "\n"
    "Tables (CSV, TSV): with --csv the arguments are FILEs, read one after the\n"
    "other ('-' or none: standard input), each with its own header.\n"
    "  --csv            convert the amount columns of a table\n"
    "  --column COLUMN  an amount column, by its header text or its number from\n"
    "                   1 ('name:TEXT' for a header text of digits); once or more\n"
    "  --name TEXT      the header of the new column (a single --column);\n"
    "                   default 'COLUMN in euro', 'COLUMN in lire' or\n"
    "                   'COLUMN in CODE' (the target)\n"
    "  --replace        the result in place of the amount, the header kept\n"
    "  --delimiter C    the separator, one byte, or 'tab'; default ';' where the\n"
    "                   decimal separator is a comma, ',' elsewhere\n"
    "  --no-header      the first record is data; columns by number only\n"
    "Each result goes into a new column right after its amount (with --audit\n"
    "three: legacy, legal, 'same' or 'differs'). Every other byte is kept:\n"
    "quoting, line ends, a byte-order mark, any encoding. A cell that fails\n"
    "gets an empty result and 'valutrix-convert: [FILE: ]line N, column\n"
    "'NAME': MESSAGE', N being the record's first line; a record with fewer\n"
    "fields than the header, or longer than ";
constexpr std::string_view kHelpEnd =
    " bytes, is kept as it is\n"
    "and reported. A column that is not there is a usage error.\n"
    "  $ printf 'Articolo;Prezzo (lire)\\n\"Pane; 1 kg\";3500\\n' |\n"
    "      LC_ALL=it_IT.UTF-8 valutrix-convert --csv --column 'Prezzo (lire)' --to-euro\n"
    "  Articolo;Prezzo (lire);Prezzo (lire) in euro\n"
    "  \"Pane; 1 kg\";3500;1,81\n"
    "\n"
    "Exit status: 0 when every amount converted, 1 when any failed (or input\n"
    "or output failed), 2 for a usage error.\n";
// The pieces in reading order are usage, line mode, limit, tables, limit and end. One
// kRecordLimitText serves both places because kLineLimit is defined as table::kRecordLimit.
constexpr std::string_view kHelp = valutrix::table::kJoinedText<kUsageLines, kHelpLines,
    valutrix::table::kRecordLimitText, kHelpTables, valutrix::table::kRecordLimitText, kHelpEnd>;

// The problem text goes through VisibleText before it is written, and the message and the whole
// usage go out in one WriteNow call. The result of that write is not looked at: the usage exit
// status is returned either way.
int UsageError(std::string_view problem) {
    std::string text(kProgram);
    text += ": ";
    text += valutrix::table::VisibleText(problem);
    text += '\n';
    text += kUsage;
    WriteNow(STDERR_FILENO, text);
    return kExitUsage;
}

// Ignoring SIGXFSZ comes first, so that a write past the file size limit fails with an error
// through the ordinary error path instead of ending the process. Help and version need no locale
// and are answered before it is read; every other path reads the decimal mark and number
// conventions first.
int Run(int argc, char** argv) {
    IgnoreFileSizeSignal();
    Options options;
    if (const std::string problem = ParseOptions(argc, argv, options); !problem.empty())
        return UsageError(problem);
    // Help and version are written straight to standard output with no buffering of their own. The
    // status is the converted one unless that write failed; then IoError reports the failure on
    // standard error and its result is returned.
    if (options.action == Options::Action::Help || options.action == Options::Action::Version) {
        const std::string_view text = options.action == Options::Action::Help
                                          ? kHelp
                                          : "valutrix-convert (Valutrix) " VALUTRIX_VERSION "\n";
        // err exists before the write so that a failed write can still be reported.
        Output err(STDERR_FILENO);
        const int error = WriteNow(STDOUT_FILENO, text);
        return error ? IoError("standard output", error, err) : kExitConverted;
    }

    // RefreshDecimalMark runs before decimalMark() is read, so mark holds the refreshed value for
    // every conversion and for the currency list.
    valutrix::InitFloatingPoint();
    valutrix::RefreshDecimalMark();
    // The conventions are read once: the environment does not change while
    // the converter runs.
    const char mark = valutrix::decimalMark();
    const valutrix::NumberConventions& conventions = valutrix::UserNumberConventions();

    // The list is built whole in memory and written with a single WriteNow. It has one
    // tab-separated line per national currency, with the rate written using the locale's decimal
    // mark.
    if (options.action == Options::Action::ListCurrencies) {
        std::string list;
        for (const valutrix::Currency& c : valutrix::NationalCurrencies()) {
            list += c.code;
            list += '\t';
            list += valutrix::RateText(c, mark);
            list += '\t';
            list += std::to_string(c.decimals);
            list += '\t';
            list += c.firstDay;
            list += '\t';
            list += c.name;
            list += '\n';
        }
        Output err(STDERR_FILENO);
        const int error = WriteNow(STDOUT_FILENO, list);
        return error ? IoError("standard output", error, err) : kExitConverted;
    }

    // The output file is opened before any input is read, so a FILE that cannot be written ends
    // the run before any conversion. Failed() gives the name the message uses, which may be the
    // folder where the temporary file could not be made.
    Output err(STDERR_FILENO);
    OutputFile file;
    if (!options.output.empty()) {
        if (const int error = file.Open(options.output)) return IoError(file.Failed(), error, err);
    }
    // Both modes write through out, which is standard output or the file's descriptor; outName is
    // the name an output error is reported under.
    Output out(options.output.empty() ? STDOUT_FILENO : file.fd());
    const std::string_view outName =
        options.output.empty() ? std::string_view("standard output") : options.output;

    int status = kExitConverted;
    bool inputFailed = false;
    // ConvertTables sets inputFailed itself. The flush comes before the error check, so a failure
    // in the last buffered bytes is reported too.
    if (options.csv) {
        status = ConvertTables(options, mark, conventions, out, err, inputFailed);
        out.Flush();
        if (IoError(outName, out.Error(), err)) status = kExitFailed;
    } else {
        // In the line mode, AMOUNT arguments are converted in their order and standard input is
        // then not read; with none given, standard input is read to its end.
        valutrix::AmountConverter amounts(options.request, mark, conventions);
        LineBatch batch(amounts, out, err);
        int readError = 0;
        if (!options.operands.empty()) {
            for (const std::string& amount : options.operands) batch.Convert(amount);
        } else {
            readError = ConvertLines(batch, STDIN_FILENO, out);
        }
        // The count of differences comes after every line's message.
        if (!readError && !out.Error()) batch.Finish();
        // This writes out what the batch has gathered, the count of differences included, before
        // the errors are looked at.
        batch.Flush();
        inputFailed = readError != 0;
        // A read or write error makes the status failed whatever the amounts gave; otherwise the
        // status is failed only if some amount failed. Once the read error is reported, the ||
        // leaves the second IoError uncalled.
        if (IoError("standard input", readError, err) || IoError(outName, out.Error(), err)) {
            status = kExitFailed;
        } else {
            status = batch.AnyFailed() ? kExitFailed : kExitConverted;
        }
    }
    // The file is dropped, leaving FILE as it was, on a usage status from the table mode, on an
    // input error or on an output error. Otherwise it is committed, and a failed commit turns the
    // status into a failure.
    if (!options.output.empty()) {
        // FILE is replaced only by a complete output.
        if (status == kExitUsage || inputFailed || out.Error()) {
            file.Discard();
        } else if (const int error = file.Commit()) {
            IoError(options.output, error, err);
            status = kExitFailed;
        }
    }
    return status;
}

}  // namespace

// Anything Run throws becomes a message with the program's name on standard error and the failed
// exit status.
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
