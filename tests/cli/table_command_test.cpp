// valutrix-convert --csv as a user runs it: the real executable, its output,
// messages and exit status compared whole for small tables that each show
// one rule, files and --output on real files, and random tables whose cells
// must convert to what the line mode writes for the same texts.
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "table/record_limit.h"
#include "tests/cli/converter_process.h"

namespace {

using namespace converter_process;
using valutrix::table::kRecordLimit;
using valutrix::table::kRecordLimitText;

// In this locale the table's default separator is ';' and results use a decimal comma, as "0,52"
// in the expected outputs shows.
const std::vector<std::string> kItalian = {"LC_ALL=it_IT.UTF-8"};
const std::vector<std::string> kEnglish = {"LC_ALL=en_US.UTF-8"};
// This is the message a to-lire cell gets when its text does not convert, as in the cases where
// "abc" is converted to lire.
const std::string kCast = "Could not convert variant of type (String) into type (Double)";

std::string Message(int line, const std::string& column, const std::string& text) {
    return "valutrix-convert: line " + std::to_string(line) +
           (column.empty() ? "" : ", column " + column) + ": " + text + "\n";
}

// Every table case runs the real executable through CheckConverter, with "--csv" among its
// arguments.
void Check(const std::vector<Case>& cases) { CheckConverter(cases, {"--csv"}); }

// The converted header gains a column right after the one converted, named after it with " in
// euro" appended.
const std::string kPriceHeader = "Articolo;Prezzo (lire);Data\n";
const std::string kPriceHeaderOut = "Articolo;Prezzo (lire);Prezzo (lire) in euro;Data\n";
const std::string kPrice = "--column=Prezzo (lire)";

TEST(TableCommand, KeepsEveryByteOutsideTheConvertedCells) {
    Check({
        {"a quoted separator", kItalian, {kPrice, "--to-euro"},
            kPriceHeader + "\"Pane; 1 kg\";3500;1998-03-01\n",
            kPriceHeaderOut + "\"Pane; 1 kg\";3500;1,81;1998-03-01\n", "", 0},
        {"doubled quotes", kItalian, {kPrice, "--to-euro"},
            kPriceHeader + "\"Vino \"\"rosso\"\"\";10000;\"\"\"\"\n",
            kPriceHeaderOut + "\"Vino \"\"rosso\"\"\";10000;5,16;\"\"\"\"\n", "", 0},
        {"a line break inside quotes; messages name the record's first line", kItalian,
            {kPrice, "--to-euro"}, kPriceHeader + "\"Pane\ncaldo\";abc;\"1998\n03\"\nLatte;x;y\n",
            kPriceHeaderOut + "\"Pane\ncaldo\";abc;;\"1998\n03\"\nLatte;x;;y\n",
            Message(2, "'Prezzo (lire)'", NotValid("abc")) +
                Message(5, "'Prezzo (lire)'", NotValid("x")),
            1},
        {"CRLF and LF mixed, no line end at the end", kItalian, {"--column=2", "--to-euro"},
            "A;P\r\nx;10000\ny;1000\r\nz;-1",
            "A;P;P in euro\r\nx;10000;5,16\ny;1000;0,52\r\nz;-1;0", "", 0},
        {"a CR before the line end is the line end's, even after a quote", kItalian,
            {"--column=2", "--to-euro"}, "A;P\r\n\"x\";\"10000\"\r\n",
            "A;P;P in euro\r\n\"x\";\"10000\";5,16\r\n", "", 0},
        {"a byte-order mark", kItalian, {"--column=Prezzo", "--to-euro"},
            "\xEF\xBB\xBFPrezzo;Nota\n10000;x\n",
            "\xEF\xBB\xBFPrezzo;Prezzo in euro;Nota\n10000;5,16;x\n", "", 0},
        {"a byte-order mark before a quoted name", kItalian,
            {"--column=Prezzo", "--replace", "--to-euro"}, "\xEF\xBB\xBF\"Prezzo\"\n10000\n",
            "\xEF\xBB\xBF\"Prezzo\"\n5,16\n", "", 0},
        {"Latin-1 bytes, in a name too", kItalian, {"--column=Qualit\xE0", "--to-euro"},
            "Caff\xE8;Qualit\xE0\n\"Caff\xE8 \xAB"
            "forte\xBB\";1000\n",
            "Caff\xE8;Qualit\xE0;Qualit\xE0 in euro\n\"Caff\xE8 \xAB"
            "forte\xBB\";1000;0,52\n",
            "", 0},
        {"an empty line is a short record", kItalian, {"--column=2", "--to-euro"},
            "A;P\n\nx;1000\n\n", "A;P;P in euro\n\nx;1000;0,52\n\n",
            Message(2, "", "the record has 1 field where the header has 2; it was kept as it is.") +
                Message(
                    4, "", "the record has 1 field where the header has 2; it was kept as it is."),
            1},
        {"a short record", kItalian, {kPrice, "--to-euro"}, kPriceHeader + "x;1000\ny;1000;z\n",
            kPriceHeaderOut + "x;1000\ny;1000;0,52;z\n",
            Message(2, "", "the record has 2 fields where the header has 3; it was kept as it is."),
            1},
        {"a longer record keeps its fields", kItalian, {"--column=2", "--to-euro"},
            "A;P\nx;1000;more;\"and more\"\n", "A;P;P in euro\nx;1000;0,52;more;\"and more\"\n", "",
            0},
        {"a quote that never closes", kItalian, {"--column=2", "--to-euro"},
            "A;P\nx;1000\n\"y;2000\nz;3000\n", "A;P;P in euro\nx;1000;0,52\n\"y;2000\nz;3000\n",
            Message(3, "1",
                "the quote that opens on this line does not close; the rest of the input was "
                "passed through unchanged."),
            1},
    });
}

TEST(TableCommand, WritesTheLineModesResultsAndMessages) {
    // Three worked numbers appear here. 50 euro times 1936,27 is 96813,5, written as 96814. With
    // --legal, 9,68135 lire is exactly half a cent and becomes 0,01. With --audit, 150 euro is
    // 290440,5 lire, which the legacy result writes as 290440 and the legal one as 290441, so that
    // record "differs".
    Check({
        {"a ',' separator quotes a comma result", kItalian,
            {"--delimiter=,", "--column=P", "--to-euro"}, "A,P\nx,10000\ny,\"1000,5\"\n",
            "A,P,P in euro\nx,10000,\"5,16\"\ny,\"1000,5\",\"0,52\"\n", "", 0},
        {"English: ',' by default, no quotes needed", kEnglish, {"--column=P", "--to-euro"},
            "A,P\nx,10000\n", "A,P,P in euro\nx,10000,5.16\n", "", 0},
        {"TSV", kItalian, {"--delimiter", "tab", "--column=P", "--to-lire"}, "A\tP\nx\t1.000\n",
            "A\tP\tP in lire\nx\t1.000\t1936270\n", "", 0},
        {"a column by number, euro to lire", kItalian, {"--column", "2", "--to-lire"},
            "A;E\nx;50\ny;abc\nz;0,52\n", "A;E;E in lire\nx;50;96814\ny;abc;\nz;0,52;1007\n",
            Message(3, "'E'", kCast), 1},
        {"the window's messages", kItalian, {"--column=2", "--to-euro"},
            "A;P\nx;2e20\ny;1e400\nz;\n", "A;P;P in euro\nx;2e20;\ny;1e400;\nz;;\n",
            Message(2, "'P'", "Invalid floating point operation.") +
                Message(3, "'P'", "Floating point overflow.") + Message(4, "'P'", NotValid("")),
            1},
        {"the cell's text is what is between its quotes, blanks included", kItalian,
            {"--column=2", "--to-euro"}, "A;P\nx;\" 10000 \"\ny;\"1\"\"0\"\n",
            "A;P;P in euro\nx;\" 10000 \";5,16\ny;\"1\"\"0\";\n",
            Message(3, "'P'", NotValid("1\"0")), 1},
        {"two columns, by name and by number", kItalian, {"--column=L1", "--column=3", "--to-euro"},
            "A;L1;L2\nx;10000;1000\n", "A;L1;L1 in euro;L2;L2 in euro\nx;10000;5,16;1000;0,52\n",
            "", 0},
        {"two columns given in the other order", kItalian,
            {"--column=3", "--column=2", "--to-euro"}, "A;L1;L2\nx;10000;1000\n",
            "A;L1;L1 in euro;L2;L2 in euro\nx;10000;5,16;1000;0,52\n", "", 0},
        {"--name", kItalian, {"--column=P", "--name", "Euro; nuovi", "--to-euro"}, "A;P\nx;10000\n",
            "A;P;\"Euro; nuovi\"\nx;10000;5,16\n", "", 0},
        {"--replace", kItalian, {"--replace", "--column=P", "--to-euro"},
            "A;P;B\n\"x\";\"10000\";y\nx;abc;y\n", "A;P;B\n\"x\";5,16;y\nx;;y\n",
            Message(3, "'P'", NotValid("abc")), 1},
        {"--replace under ',' quotes the result", kItalian,
            {"--replace", "--delimiter=,", "--column=2", "--to-euro"}, "A,P\nx,10000\n",
            "A,P\nx,\"5,16\"\n", "", 0},
        {"--legal", kItalian, {"--legal", "--column=P", "--to-euro"}, "A;P\nx;9,68135\ny;1936,27\n",
            "A;P;P in euro\nx;9,68135;0,01\ny;1936,27;1,00\n", "", 0},
        {"--audit", kItalian, {"--audit", "--column=E", "--to-lire"}, "A;E\nx;150\ny;abc\nz;50\n",
            "A;E;E in lire;E in lire (legal);E in lire: same or differs\n"
            "x;150;290440;290441;differs\ny;abc;;;\nz;50;96814;96814;same\n",
            Message(3, "'E'", kCast) +
                "valutrix-convert: 1 of 2 amounts differ between the legacy and the legal "
                "result\n",
            1},
        {"--no-header", kItalian, {"--no-header", "--column=1", "--to-euro"},
            "10000;x\n1000\nabc;y\n", "10000;5,16;x\n1000;0,52\nabc;;y\n",
            Message(3, "1", NotValid("abc")), 1},
        {"--no-header, too few fields", kItalian, {"--no-header", "--column=2", "--to-euro"},
            "x;10000\ny\n", "x;10000;5,16\ny\n",
            Message(2, "", "the record has 1 field, too few for column 2; it was kept as it is."),
            1},
        {"only a header", kItalian, {"--column=P", "--to-euro"}, "A;P", "A;P;P in euro", "", 0},
        {"nothing at all", kItalian, {"--column=P", "--to-euro"}, "", "", "", 0},
    });
}

TEST(TableCommand, RejectsAColumnThatIsNotThere) {
    // A missing or ambiguous column is found from the header alone, so these runs print no output
    // at all and exit with status 2.
    Check({
        {"by name", kItalian, {"--column=Prezzo", "--to-euro"}, kPriceHeader + "x;1;y\n", "",
            "valutrix-convert: no column 'Prezzo' in the header; its columns are 'Articolo', "
            "'Prezzo (lire)', 'Data'\n",
            2},
        {"by number", kItalian, {"--column=4", "--to-euro"}, "A;\"B;C\"\n", "",
            "valutrix-convert: no column 4 in the header; its columns are 'A', 'B;C'\n", 2},
        {"twice", kItalian, {"--column=B", "--column=2", "--to-euro"}, "A;B\n", "",
            "valutrix-convert: column 'B' is named twice\n", 2},
        {"by name without a header", kItalian, {"--no-header", "--column=B", "--to-euro"}, "A;B\n",
            "", "valutrix-convert: without a header, columns are given by number, not 'B'\n", 2},
    });
    // Each usage case pairs arguments with a phrase that the message must contain; the full
    // message is not compared.
    const struct {
        std::vector<std::string> args;
        const char* problem;
    } usage[] = {
        {{"--column=2", "--to-euro"}, "--column needs --csv"},
        {{"--csv", "--to-euro"}, "say which column"},
        {{"--csv", "--column=2", "--delimiter=\"", "--to-euro"}, "--delimiter takes one byte"},
        {{"--csv", "--column=2", "--delimiter=;;", "--to-euro"}, "--delimiter takes one byte"},
        {{"--csv", "--column=2", "--replace", "--audit", "--to-euro"}, "excludes --replace"},
        {{"--csv", "--column=2", "--column=3", "--name=x", "--to-euro"}, "--name is for a single"},
        {{"--csv", "--column"}, "needs a value"},
    };
    for (const auto& c : usage) {
        SCOPED_TRACE(c.problem);
        // Standard input is given, but each of these runs fails on its arguments. The checks
        // require status 2, empty output, the phrase, and the usage text in the message.
        const Result r = RunConverter(c.args, kItalian, "A;B;C\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Usage: valutrix-convert"), std::string::npos) << r.err;
    }
}

// RemoveDir unlinks the entries of one folder and then removes the folder; the scratch folders in
// this file hold only files.
void RemoveDir(const std::string& dir) {
    for (const std::string& name : FilesIn(dir)) unlink((dir + "/" + name).c_str());
    rmdir(dir.c_str());
}

// Files one after the other, each with its own header, and standard input
// among them as "-"; messages name the file.
TEST(TableCommand, ReadsFilesOneAfterTheOther) {
    // The two files put P in different places: a.csv has it first, b.csv second, and the standard
    // input has it alone.
    const std::string dir = ScratchDir();
    WriteFile(dir + "/a.csv", "P;X\n10000;a\nabc;b\n");
    WriteFile(dir + "/b.csv", "X;P\nc;1000\n");
    // The files are read in the order given. The missing file is reported with strerror(ENOENT),
    // and the run goes on to b.csv.
    const Result r = RunConverter({"--csv", "--column=P", "--to-euro", dir + "/a.csv", "-",
                                      dir + "/missing.csv", dir + "/b.csv"},
        kItalian, "P\n-1\n");
    // Each file's header gets its own added column, so the output holds three header lines.
    EXPECT_EQ(r.out,
        "P;P in euro;X\n10000;5,16;a\nabc;;b\nP;P in euro\n-1;0\nX;P;P in euro\nc;1000;0,52\n");
    EXPECT_EQ(r.err, "valutrix-convert: " + dir + "/a.csv: line 3, column 'P': " + NotValid("abc") +
                         "\nvalutrix-convert: " + dir + "/missing.csv: " + std::strerror(ENOENT) +
                         "\n");
    // Status 1 comes from the invalid cell and the missing file; the run itself still completes.
    EXPECT_EQ(r.status, 1);
    RemoveDir(dir);
}

TEST(TableCommand, ReplacesTheOutputFileOnlyAtTheEnd) {
    const std::string dir = ScratchDir();
    const std::string file = dir + "/prezzi.csv";
    WriteFile(file, "A;P\nx;10000\ny;1000\n");
    // The mode is changed to 0640 so that the check below can show the replacement keeps the
    // file's permission bits.
    chmod(file.c_str(), 0640);

    // In place: the file is read whole before it is replaced.
    Result r =
        RunConverter({"--csv", "--column=P", "--output", file, "--to-euro", file}, kItalian, "");
    // Reading and writing the same file gives the converted content, because the input is read
    // whole before the file is replaced.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(file), "A;P;P in euro\nx;10000;5,16\ny;1000;0,52\n");
    struct stat st {};
    stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Only prezzi.csv is left, so no temporary file stays behind after a successful run.
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"prezzi.csv"});

    // A failed cell still gives a complete file; a column that is not there
    // and an input that cannot be read leave the old one.
    r = RunConverter({"--csv", "--column=2", "--replace", "--output=" + file, "--to-euro"},
        kItalian, "A;P\nx;abc\n");
    // A failed cell gives status 1 but still replaces the file; with --replace, the cell that
    // failed is left empty.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFile(file), "A;P\nx;\n");
    // A missing column gives status 2 and leaves the previous content in place.
    r = RunConverter({"--csv", "--column=Q", "--output=" + file, "--to-euro"}, kItalian, "A;P\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(ReadFile(file), "A;P\nx;\n");
    // An input file that cannot be opened gives status 1, and the file still holds the previous
    // content.
    r = RunConverter(
        {"--csv", "--column=P", "--output=" + file, "--to-euro", dir + "/none"}, kItalian, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFile(file), "A;P\nx;\n");
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"prezzi.csv"});
    RemoveDir(dir);
}

// A run fed slowly through a pipe and killed part-way: with SIGKILL the file
// is untouched (the temporary file stays behind, as nothing can remove it);
// with SIGTERM the temporary file goes too.
TEST(TableCommand, AKilledRunLeavesTheOldFile) {
    // SIGPIPE is ignored so that writing to a pipe whose reader has died returns an error instead
    // of ending the test process.
    std::signal(SIGPIPE, SIG_IGN);
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal);
        const std::string dir = ScratchDir();
        const std::string file = dir + "/prezzi.csv";
        const std::string old = "the old file\n";
        WriteFile(file, old);
        int in[2];
        ASSERT_EQ(pipe(in), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addclose(&actions, in[0]);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        // The converter reads standard input from the pipe, and the test writes it in pieces
        // below.
        const Spawned child =
            Start({"--csv", "--column=P", "--output=" + file, "--to-euro"}, kItalian, &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        const std::string header = "A;P\n";
        ASSERT_EQ(write(in[1], header.data(), header.size()), ssize_t(header.size()));
        // Records go in until the converted ones reach the temporary file.
        std::string temporary;
        // Batches of 100 records are written up to 2000 times, 5 ms apart, until some entry other
        // than prezzi.csv in the folder holds bytes.
        for (int i = 0; i < 2000 && temporary.empty(); ++i) {
            std::string rows;
            for (int k = 0; k < 100; ++k) rows += "x;10000\n";
            ASSERT_EQ(write(in[1], rows.data(), rows.size()), ssize_t(rows.size()));
            usleep(5000);
            for (const std::string& name : FilesIn(dir)) {
                struct stat st {};
                if (name != "prezzi.csv" && stat((dir + "/" + name).c_str(), &st) == 0 &&
                    st.st_size > 0)
                    temporary = name;
            }
        }
        ASSERT_FALSE(temporary.empty());
        // The temporary file sits beside the target, and its name starts with a dot, the target's
        // name and another dot.
        EXPECT_EQ(temporary.rfind(".prezzi.csv.", 0), 0u) << temporary;
        kill(child.pid, signal);
        int status = 0;
        waitpid(child.pid, &status, 0);
        // Whichever signal is sent, the child must end by that signal and not by an exit.
        EXPECT_TRUE(WIFSIGNALED(status));
        close(in[1]);
        EXPECT_EQ(ReadFile(file), old);
        const std::vector<std::string> left = FilesIn(dir);
        // SIGKILL cannot be caught, so the temporary file stays beside prezzi.csv. Under SIGTERM
        // only prezzi.csv is left.
        if (signal == SIGKILL) {
            EXPECT_EQ(left.size(), 2u);
        } else {
            EXPECT_EQ(left, std::vector<std::string>{"prezzi.csv"});
        }
        RemoveDir(dir);
    }
}

// A record over the limit is passed through unchanged and reported; the
// records after it convert.
TEST(TableCommand, PassesLongRecordsThrough) {
    // The field is quoted: 700000 separators, a line break and 700000 'x', 1400003 bytes with its
    // quotes. The expected message shows this is past kRecordLimit.
    const std::string longField =
        "\"" + std::string(700000, ';') + "\n" + std::string(700000, 'x') + "\"";
    const std::string input = "A;P\n" + longField + ";10000\r\ny;1000\r\n";
    const Result r = RunConverter({"--csv", "--column=P", "--to-euro"}, kItalian, input);
    EXPECT_EQ(r.status, 1);
    // The output is compared with EXPECT_TRUE instead of EXPECT_EQ, so a failure does not print
    // megabytes of text.
    EXPECT_TRUE(r.out == "A;P;P in euro\n" + longField + ";10000\r\ny;1000;0,52\r\n");
    EXPECT_EQ(r.err, Message(2, "",
                         "the record is longer than " + std::string(kRecordLimitText) +
                             " bytes; it was passed through unchanged."));
}

// The peak memory of the table mode, its VmHWM in kB, for a record of about
// `bytes` bytes (a quoted field full of separators and line breaks) fed
// through a pipe, then a record that converts. Read while the converter
// waits for more input, once the converted record reached its output file.
long PeakKilobytesForOneLongRecord(std::size_t bytes) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::string dir = ScratchDir();
    const std::string out = dir + "/out";
    int in[2];
    if (pipe(in) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    // Standard output goes to a file that the test polls, and standard error is discarded.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, in[0]);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    const Spawned child = Start({"--csv", "--column=P", "--to-euro"}, kItalian, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    std::string chunk;
    while (chunk.size() < (1u << 16)) chunk += "ab;\n";
    // This write sends the header and the quote that opens the long field.
    bool written = write(in[1], "A;P\n\"", 5) == 5;
    // Chunks are sent until at least `bytes` have gone, so the record can exceed `bytes` by up to
    // one chunk less one byte.
    for (std::size_t sent = 0; sent < bytes && written; sent += chunk.size())
        written = write(in[1], chunk.data(), chunk.size()) == ssize_t(chunk.size());
    // This closes the field, ends the long record with a second field of "1", and follows it with
    // a record that converts.
    const std::string last = "\";1\nx;10000\n";
    written = written && write(in[1], last.data(), last.size()) == ssize_t(last.size());
    EXPECT_TRUE(written);
    const std::string want = "x;10000;5,16\n";
    // The output is polled up to 3000 times, 10 ms apart, until it ends with the converted record.
    for (int i = 0; i < 3000; ++i) {
        const std::string got = ReadFile(out);
        if (got.size() >= want.size() &&
            got.compare(got.size() - want.size(), want.size(), want) == 0)
            break;
        usleep(10000);
    }
    long peak = -1;
    // VmHWM is read while the child is still alive and waiting for more input. Once standard input
    // is closed, the child exits and its status is gone.
    std::ifstream status("/proc/" + std::to_string(child.pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6));
    }
    close(in[1]);
    // Exit status 1 is expected because the long record is reported as passed through.
    EXPECT_EQ(Wait(child), 1);
    unlink(out.c_str());
    rmdir(dir.c_str());
    return peak;
}

// A record of 64 MiB takes no more memory than one of 2 MiB: past the limit
// it goes through as it comes.
TEST(TableCommand, KeepsMemoryConstantOnLongRecords) {
    // The helper is given the record limit and the measuring function. It checks that the peak
    // stays flat for records past the limit.
    ExpectPeakFlatPastTheLimit(kRecordLimit, PeakKilobytesForOneLongRecord);
}

// ---- random tables ------------------------------------------------------------

struct RandomTable {
    std::string input;
    // Each placeholder is a number followed by closing braces, so "{{1}}" never occurs inside
    // "{{10}}".
    std::string expected;              // with each converted cell written as {{N}}, N its number
    std::vector<std::string> amounts;  // the texts of the converted cells
};

// A table of random records: random quoting (separators, quotes and line
// breaks inside quoted fields), random line ends, Latin-1 bytes, amounts in
// column 2 of 4; what the output must be apart from the results.
RandomTable MakeTable(std::mt19937& random, char delimiter) {
    // The amounts cover valid ones, one with blanks around it, invalid texts, an empty cell, and
    // one that fails to convert. None holds a line break, a quote or a tab.
    const std::string amounts[] = {"10000", "1000", "-1", "1936,27", "1,5E3", " 10000 ", "abc", "",
        "1.000", "0,52", "9,68135", "2e20"};
    const std::string texts[] = {"Pane", "Vino \"rosso\"", std::string("caff\xE8"), "a;b", "a,b",
        "riga\nnuova", "\r", "", "x\ty"};
    // A field is quoted when it holds a quote, CR, LF or the separator, and otherwise quoted at
    // random. Inside the quotes, each quote is doubled.
    auto field = [&](const std::string& text) {
        const bool mustQuote =
            text.find_first_of(std::string("\"\r\n") + delimiter) != std::string::npos;
        if (!mustQuote && random() % 2) return text;
        std::string q = "\"";
        for (char c : text) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    };
    RandomTable t;
    const std::string d(1, delimiter);
    // The header holds no quotes or line breaks, so its end is the first '\n' of the input.
    t.input = "T1" + d + "Importo" + d + "T2" + d + "T3\n";
    t.expected = "T1" + d + "Importo" + d + "Importo in euro" + d + "T2" + d + "T3\n";
    const int records = 300;
    for (int i = 0; i < records; ++i) {
        const std::string amount = amounts[random() % std::size(amounts)];
        const std::string before = field(texts[random() % std::size(texts)]);
        const std::string cell = field(amount);
        const std::string after = field(texts[random() % std::size(texts)]) + d +
                                  field(texts[random() % std::size(texts)]);
        // && binds tighter than ?:, so only the last record may have no line end, on a coin toss.
        // Every other record ends with CRLF or LF, chosen at random.
        const std::string end = i + 1 == records && random() % 2 ? ""
                                : random() % 2                   ? "\r\n"
                                                                 : "\n";
        t.input += before + d + cell + d + after + end;
        // Each placeholder goes in the new column, right after the amount's own cell, and is
        // numbered by its position in `amounts`.
        t.expected += before + d + cell + d + "{{" + std::to_string(t.amounts.size()) + "}}" + d +
                      after + end;
        t.amounts.push_back(amount);
    }
    return t;
}

// Each converted cell is what the line mode writes for the cell's text
// (quoted only when it holds the separator), every other byte as it was, and
// each message the line mode's with the record's first line.
TEST(TableCommand, AgreesWithTheLineModeOnRandomTables) {
    // The seed is fixed so that every run builds the same tables.
    std::mt19937 random(1103);
    for (const char delimiter : {';', ',', '\t'}) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(
                std::string("delimiter ") + delimiter + ", round " + std::to_string(round));
            const RandomTable t = MakeTable(random, delimiter);
            // The amounts hold no line break, so the line mode reads them one a line.
            std::string lines;
            for (const std::string& a : t.amounts) lines += a + "\n";
            // In the line mode, each amount is one line, so the Nth output line and the message
            // for line N belong to the Nth amount.
            const Result line = RunConverter({"--to-euro"}, kItalian, lines);
            std::vector<std::string> results;
            std::size_t from = 0;
            for (std::size_t nl; (nl = line.out.find('\n', from)) != std::string::npos;
                 from = nl + 1)
                results.push_back(line.out.substr(from, nl - from));
            ASSERT_EQ(results.size(), t.amounts.size());

            std::string expected = t.expected;
            for (std::size_t i = 0; i < results.size(); ++i) {
                std::string cell = results[i];
                // Only results containing the separator are quoted, for example "5,16" under ','.
                // A result holds no quote, so nothing needs doubling.
                if (cell.find(delimiter) != std::string::npos) cell = "\"" + cell + "\"";
                const std::string mark = "{{" + std::to_string(i) + "}}";
                expected.replace(expected.find(mark), mark.size(), cell);
            }
            const Result table = RunConverter(
                {"--csv", "--column=Importo",
                    std::string("--delimiter=") +
                        (delimiter == '\t' ? std::string("tab") : std::string(1, delimiter)),
                    "--to-euro"},
                kItalian, t.input);
            // Both modes must give the same exit status, which depends only on whether any amount
            // failed.
            EXPECT_EQ(table.status, line.status);
            EXPECT_TRUE(table.out == expected) << Show(table.out).substr(0, 2000);

            // The same messages, each naming its record's first line.
            std::vector<int> firstLines;
            int lineNo = 2;
            std::size_t pos = t.input.find('\n') + 1;
            for (std::size_t i = 0; i < t.amounts.size(); ++i) {
                firstLines.push_back(lineNo);
                // Count the record's line breaks: those inside quotes too.
                bool quoted = false, atStart = true;
                for (; pos < t.input.size(); ++pos) {
                    const char c = t.input[pos];
                    if (c == '"' && (atStart || quoted)) quoted = !quoted;
                    atStart = c == delimiter && !quoted;
                    // Every LF counts as a line, so a CRLF counts once. Only an LF outside quotes
                    // ends the record and moves pos past it.
                    if (c == '\n') {
                        ++lineNo;
                        if (!quoted) {
                            ++pos;
                            break;
                        }
                        atStart = false;
                    }
                }
            }
            std::string err;
            std::size_t at = 0;
            // Each line-mode message reads "valutrix-convert: line N: text". N is the amount's
            // index plus one, and the message is rebuilt with that record's first line and the
            // column 'Importo'.
            for (std::size_t nl; (nl = line.err.find('\n', at)) != std::string::npos; at = nl + 1) {
                const std::string m = line.err.substr(at, nl - at);
                const std::string prefix = "valutrix-convert: line ";
                const std::size_t colon = m.find(": ", prefix.size());
                const int n = std::stoi(m.substr(prefix.size(), colon - prefix.size()));
                err += Message(
                    firstLines[static_cast<std::size_t>(n - 1)], "'Importo'", m.substr(colon + 2));
            }
            EXPECT_EQ(table.err, err);
        }
    }
}

}  // namespace

namespace {

// Bytes that are no part of a cell's text as a terminal should see it: a NUL
// in an amount, control bytes quoted in messages, line ends of CR alone,
// header names of digits and names of several columns.
TEST(TableCommand, RefusesWhatWouldBeSilentlyWrong) {
    // The literal is split after the \0, so the following "0" is not read as part of an octal
    // escape. The explicit length, 13, keeps the NUL and the bytes after it.
    const std::string nul = std::string(
        "A;P\nx;1000\0"
        "0\n",
        13);
    // In the output, the NUL cell stays byte for byte, 10 bytes from "x;1000" to the LF. In the
    // messages, the NUL and other control bytes are written as backslash escapes.
    Check({
        {"a NUL in a cell", kItalian, {"--column=P", "--to-euro"}, nul,
            "A;P;P in euro\n" + std::string("x;1000\0"
                                            "0;\n",
                                    10),
            Message(2, "'P'", "'1000\\0000' is not a valid amount: it holds a NUL byte."), 1},
        {"a NUL in a cell, legal", kItalian, {"--legal", "--replace", "--column=P", "--to-euro"},
            nul, "A;P\nx;\n",
            Message(2, "'P'", "'1000\\0000' is not a valid amount: it holds a NUL byte."), 1},
        {"a NUL in a cell, audit", kItalian, {"--audit", "--column=P", "--to-lire"},
            std::string("P\n5\0", 4),
            "P;P in lire;P in lire (legal);P in lire: same or differs\n" + std::string("5\0;;;", 5),
            Message(2, "'P'", "'5\\000' is not a valid amount: it holds a NUL byte.") +
                "valutrix-convert: 0 of 0 amounts differ between the legacy and the legal "
                "result\n",
            1},
        {"a cell cannot forge a message line", kItalian, {"--column=P", "--to-euro"},
            "P\n\"1000\nvalutrix-convert: 0 errors\"\n\"\x1B[2J\x7F\"\n",
            "P;P in euro\n\"1000\nvalutrix-convert: 0 errors\";\n\"\x1B[2J\x7F\";\n",
            Message(2, "'P'", NotValid("1000\\nvalutrix-convert: 0 errors")) +
                Message(4, "'P'", NotValid("\\033[2J\\177")),
            1},
        {"nor a header name", kItalian, {"--column=Q", "--to-euro"}, "A\x1B]0;x\x07;\"B\r\nC\"\n",
            "",
            "valutrix-convert: no column 'Q' in the header; its columns are 'A\\033]0', 'x\\a', "
            "'B\\r\\nC'\n",
            2},
        {"Latin-1 and UTF-8 bytes are quoted as they are", kItalian, {"--column=P", "--to-euro"},
            "P\ncaff\xE8 \xE2\x82\xAC\n", "P;P in euro\ncaff\xE8 \xE2\x82\xAC;\n",
            Message(2, "'P'", NotValid("caff\xE8 \xE2\x82\xAC")), 1},
        {"CR line ends", kItalian, {"--column=2", "--to-euro"}, "A;P\rx;1000\r\"y\rz\";10000\r",
            "A;P;P in euro\rx;1000;0,52\r\"y\rz\";10000;5,16\r", "", 0},
        {"CR line ends, a message counts CR lines", kItalian, {"--column=P", "--to-euro"},
            "A;P\rx;abc\ry;1000", "A;P;P in euro\rx;abc;\ry;1000;0,52",
            Message(2, "'P'", NotValid("abc")), 1},
        {"a CR before the first LF stays data", kItalian, {"--column=2", "--to-euro"},
            "A\rB;P\nx;1000\n", "A\rB;P;P in euro\nx;1000;0,52\n", "", 0},
        {"a digit-only header by name", kItalian, {"--column=name:1998", "--to-euro"},
            "Anno;1998;1999\nx;1000;2000\n", "Anno;1998;1998 in euro;1999\nx;1000;0,52;2000\n", "",
            0},
        {"digits are still a number", kItalian, {"--column=3", "--to-euro"},
            "Anno;3;1999\nx;1;1000\n", "Anno;3;1999;1999 in euro\nx;1;1000;0,52\n", "", 0},
        {"a digit-only column that is only a name says how", kItalian,
            {"--column=1998", "--to-euro"}, "Anno;1998;1999\n", "",
            "valutrix-convert: no column 1998 in the header (column 2 is named '1998': --column "
            "name:1998 takes it by its name); its columns are 'Anno', '1998', '1999'\n",
            2},
        {"a name of two columns", kItalian, {"--column=Lire", "--to-euro"}, "A;Lire;B;Lire\n", "",
            "valutrix-convert: columns 2 and 4 are all named 'Lire'; choose one by its number\n",
            2},
        {"a name of three columns, with the prefix", kItalian, {"--column=name:L", "--to-euro"},
            "L;L;L\n", "",
            "valutrix-convert: columns 1, 2 and 3 are all named 'L'; choose one by its number\n",
            2},
        {"no prefix without a header", kItalian, {"--no-header", "--column=name:1", "--to-euro"},
            "1\n", "",
            "valutrix-convert: without a header, columns are given by number, not 'name:1'\n", 2},
    });
}

// Files one after the other: a file's last record without a line end gets
// the file's own line end before the next file; the last file's stays as
// it is.
TEST(TableCommand, EndsEachFilesLastRecord) {
    // Each file's last record gets that file's own line end before the next file. A file with no
    // line end at all gets LF, and an empty file adds nothing.
    const std::string dir = ScratchDir();
    const struct {
        const char* name;
        std::vector<std::string> files;  // written as dir/0, dir/1, ...
        std::string out;
    } cases[] = {
        {"LF", {"A;B\n1;1000", "A;B\n1;1000"},
            "A;B;B in euro\n1;1000;0,52\nA;B;B in euro\n1;1000;0,52"},
        {"CRLF, then LF", {"A;B\r\n1;1000", "A;B\n1;10000\n"},
            "A;B;B in euro\r\n1;1000;0,52\r\nA;B;B in euro\n1;10000;5,16\n"},
        {"CR alone", {"A;B\r1;1000", "A;B\n1;1000"},
            "A;B;B in euro\r1;1000;0,52\rA;B;B in euro\n1;1000;0,52"},
        {"only a header, then an empty file", {"A;B", "", "A;B\n"},
            "A;B;B in euro\nA;B;B in euro\n"},
        {"a file ending with its line end gets none more", {"A;B\n", "A;B\n"},
            "A;B;B in euro\nA;B;B in euro\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--csv", "--column=B", "--to-euro"};
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            WriteFile(dir + "/" + std::to_string(i), c.files[i]);
            args.push_back(dir + "/" + std::to_string(i));
        }
        // Standard input is empty and goes unused, because every input is a named file.
        const Result r = RunConverter(args, kItalian, "");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << Show(r.out);
    }
    RemoveDir(dir);
}

}  // namespace
