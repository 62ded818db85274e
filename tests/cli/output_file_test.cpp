// valutrix-convert --output on real files in a scratch folder: links
// followed, devices and FIFOs written directly, owner, group and set-id bits,
// what fails found before the input is read, and the signals that end a run
// with a temporary file. Cases that need root (a character device, another
// user's file) are skipped without it.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/converter_process.h"

namespace {

using namespace converter_process;

const std::vector<std::string> kItalian = {"LC_ALL=it_IT.UTF-8"};
const std::string kIn = "A;P\nx;1000\n";
const std::string kOut = "A;P;P in euro\nx;1000;0,52\n";

void RemoveTree(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);
        for (const std::string& name : FilesIn(path)) RemoveTree(path + "/" + name);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

Result Convert(const std::string& output, const std::string& input = "-") {
    return RunConverter(
        {"--csv", "--column=P", "--output", output, "--to-euro", input}, kItalian, kIn);
}

TEST(OutputFile, FollowsLinksAndKeepsThem) {
    const std::string dir = ScratchDir();
    mkdir((dir + "/shared").c_str(), 0755);
    const struct {
        const char* name;
        std::string link;  // what dir/p.csv points to
        std::string target;
    } cases[] = {
        {"relative", "shared/real.csv", dir + "/shared/real.csv"},
        {"absolute", dir + "/shared/real.csv", dir + "/shared/real.csv"},
        {"dangling: its target is made", "shared/new.csv", dir + "/shared/new.csv"},
        {"a chain", "chain.csv", dir + "/shared/real.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir + "/shared/real.csv", kIn);
        unlink((dir + "/shared/new.csv").c_str());
        unlink((dir + "/chain.csv").c_str());
        symlink("shared/real.csv", (dir + "/chain.csv").c_str());
        unlink((dir + "/p.csv").c_str());
        ASSERT_EQ(symlink(c.link.c_str(), (dir + "/p.csv").c_str()), 0);
        // In place through the link; the dangling one from standard input.
        const bool dangling = c.target.find("new") != std::string::npos;
        const Result r = Convert(dir + "/p.csv", dangling ? "-" : dir + "/p.csv");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(S_ISLNK(StatOf(dir + "/p.csv").st_mode));
        EXPECT_EQ(ReadFile(c.target), kOut);
        EXPECT_EQ(FilesIn(dir + "/shared").size(), dangling ? 2u : 1u);
    }
    RemoveTree(dir);
}

TEST(OutputFile, WritesDevicesAndFifosDirectly) {
    const std::string dir = ScratchDir();
#ifndef VALUTRIX_EMULATOR_WITHOUT_THREADS
    // The FIFO's reader is a thread of this test.
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string read;
    std::thread reader([&] { read = ReadFile(fifo); });
    const Result r = Convert(fifo);
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read, kOut);
    EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"fifo"});
#else
    std::printf("FIFO: skipped (the emulator cannot run the reader's thread)\n");
#endif

    if (geteuid() == 0 && mknod((dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        const Result n = Convert(dir + "/null");
        EXPECT_EQ(n.status, 0) << n.err;
        const struct stat st = StatOf(dir + "/null");
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        EXPECT_EQ(st.st_rdev, makedev(1, 3));
#ifndef VALUTRIX_EMULATOR_WITHOUT_THREADS
        EXPECT_EQ(FilesIn(dir).size(), 2u);
#else
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"null"});
#endif
    } else {
        std::printf("character device: skipped (needs root)\n");
    }
    RemoveTree(dir);
}

// What would fail at the end fails before the input is read, with FILE
// untouched and nothing left behind; '-' is standard output.
TEST(OutputFile, FailsBeforeReadingAndTakesDashForStandardOutput) {
    const std::string dir = ScratchDir();
    mkdir((dir + "/d").c_str(), 0755);
    const std::string isDir = std::strerror(EISDIR);
    const struct {
        std::string output, err;
    } cases[] = {
        {dir + "/d", dir + "/d: " + isDir},
        {dir + "/d/", dir + "/d/: " + isDir},
        {dir + "/none/", dir + "/none/: " + isDir},
        {dir + "/none/p.csv", dir + "/none/p.csv: cannot create a file in " + dir +
                                  "/none: " + std::strerror(ENOENT)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        // A FIFO as input that nobody writes: a run that read it would hang.
        const Result r = RunConverter(
            {"--csv", "--column=P", "--output", c.output, "--to-euro"}, kItalian, "", "/dev/null");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "valutrix-convert: " + c.err + "\n");
    }
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"d"});
    const Result r =
        RunConverter({"--csv", "--column=P", "--output=-", "--to-euro"}, kItalian, kIn);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kOut);
    RemoveTree(dir);
}

// As root: another user's file keeps its owner, group and set-id bits; run
// as that user (setpriv), the group is kept where the user is in it, and
// otherwise the set-group-id bit goes with it; a folder the user cannot
// write is named in the message.
TEST(OutputFile, KeepsOwnerGroupAndModeWherePossible) {
    const passwd* nobody = getpwnam("nobody");
    const group* daemon = getgrnam("daemon");
    if (geteuid() != 0 || !nobody || !daemon || access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "needs root, the users nobody and daemon, and setpriv";
    }
    const std::string dir = ScratchDir();
    chmod(dir.c_str(), 0777);
    const std::string file = dir + "/p.csv";
    WriteFile(file, kIn);
    ASSERT_EQ(chown(file.c_str(), nobody->pw_uid, daemon->gr_gid), 0);
    ASSERT_EQ(chmod(file.c_str(), 06755), 0);
    Result r = Convert(file, file);
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st = StatOf(file);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    EXPECT_EQ(st.st_gid, daemon->gr_gid);
    EXPECT_EQ(st.st_mode & 07777, 06755u);
    EXPECT_EQ(ReadFile(file), kOut);

    // The converter as nobody, in the group daemon or not.
    auto asNobody = [&](bool inDaemon, const std::string& output) {
        std::vector<std::string> args = {"--reuid=" + std::to_string(nobody->pw_uid),
            "--regid=" + std::to_string(nobody->pw_gid),
            inDaemon ? "--groups=" + std::to_string(daemon->gr_gid) : "--clear-groups",
            VALUTRIX_CONVERT, "--to-euro", "--output", output, "1000"};
        std::string command = "LC_ALL=C /usr/bin/setpriv";
        for (const std::string& a : args) command += " '" + a + "'";
        command += " 2>" + dir + "/err";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string own = dir + "/own.csv";
    WriteFile(own, "1\n");
    chown(own.c_str(), nobody->pw_uid, daemon->gr_gid);
    chmod(own.c_str(), 02640);
    EXPECT_EQ(asNobody(true, own), 0);
    st = StatOf(own);
    EXPECT_EQ(st.st_gid, daemon->gr_gid);
    EXPECT_EQ(st.st_mode & 07777, 02640u);
    EXPECT_EQ(asNobody(false, own), 0);
    st = StatOf(own);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    EXPECT_EQ(st.st_gid, nobody->pw_gid);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(own), "0.52\n");

    // A file nobody may write in a folder nobody may not.
    const std::string ro = dir + "/ro";
    mkdir(ro.c_str(), 0755);
    WriteFile(ro + "/p.csv", "old\n");
    chmod((ro + "/p.csv").c_str(), 0666);
    EXPECT_EQ(asNobody(false, ro + "/p.csv"), 1);
    EXPECT_EQ(ReadFile(dir + "/err"), "valutrix-convert: " + ro +
                                          "/p.csv: cannot create a file in " + ro + ": " +
                                          std::strerror(EACCES) + "\n");
    EXPECT_EQ(ReadFile(ro + "/p.csv"), "old\n");
    RemoveTree(dir);
}

// A run with a temporary file, fed through a pipe, gets a signal once the
// file holds output: how it ends and what is left in the folder.
struct Signalled {
    int status = 0;  // as waitpid gives it
    std::vector<std::string> left;
    std::string file;
};

Signalled SignalARun(int signal, bool ignoredByParent) {
    Signalled s;
    const std::string dir = ScratchDir();
    const std::string file = dir + "/p.csv";
    WriteFile(file, "old\n");
    int in[2];
    if (pipe(in) != 0) return s;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[0]);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // As nohup starts a program: the signal ignored, which it inherits.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    if (ignoredByParent) sigaction(signal, &ignore, &old);
    const Spawned child = Start({"--to-euro", "--output=" + file}, kItalian, &actions);
    if (ignoredByParent) sigaction(signal, &old, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    std::string lines;
    for (int k = 0; k < 20000; ++k) lines += "1000\n";
    bool temporary = false;
    for (int i = 0; i < 400 && !temporary; ++i) {
        if (write(in[1], lines.data(), lines.size()) != ssize_t(lines.size())) break;
        usleep(5000);
        for (const std::string& name : FilesIn(dir)) {
            struct stat st {};
            if (name != "p.csv" && stat((dir + "/" + name).c_str(), &st) == 0 && st.st_size > 0)
                temporary = true;
        }
    }
    EXPECT_TRUE(temporary);
    kill(child.pid, signal);
    usleep(100000);
    close(in[1]);
    waitpid(child.pid, &s.status, 0);
    s.left = FilesIn(dir);
    s.file = ReadFile(file);
    RemoveTree(dir);
    return s;
}

TEST(OutputFile, SignalsRemoveTheTemporaryFileAndEndAsTheSignal) {
    // SIGPIPE ignored here, as the run that writes the pipe needs: the
    // children inherit it ignored, which keeps it out of the list below.
    std::signal(SIGPIPE, SIG_IGN);
    for (const int signal : {SIGQUIT, SIGUSR1, SIGUSR2, SIGHUP, SIGALRM, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        const Signalled s = SignalARun(signal, false);
        EXPECT_TRUE(WIFSIGNALED(s.status) && WTERMSIG(s.status) == signal) << s.status;
        EXPECT_EQ(s.left, std::vector<std::string>{"p.csv"});
        EXPECT_TRUE(s.file == "old\n") << s.file.size() << " bytes";
    }
    // Ignored when it started, the signal stays ignored: the run completes.
    for (const int signal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const Signalled s = SignalARun(signal, true);
        EXPECT_TRUE(WIFEXITED(s.status) && WEXITSTATUS(s.status) == 0) << s.status;
        EXPECT_EQ(s.left, std::vector<std::string>{"p.csv"});
        EXPECT_EQ(s.file.substr(0, 5), "0,52\n");
    }
}

// Past the file size limit (ulimit -f) the write fails as a write does:
// its message, exit status 1, FILE as it was and no temporary file.
TEST(OutputFile, TheFileSizeLimitIsAWriteError) {
    const std::string dir = ScratchDir();
    const std::string file = dir + "/p.csv";
    WriteFile(file, "old\n");
    const std::string input = dir + "/in";
    std::string lines;
    for (int k = 0; k < 100000; ++k) lines += "1000\n";
    WriteFile(input, lines);
    const std::string command = "ulimit -f 64; exec '" VALUTRIX_CONVERT "' --to-euro --output '" +
                                file + "' <'" + input + "' 2>'" + dir + "/err'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(
        ReadFile(dir + "/err"), "valutrix-convert: " + file + ": " + std::strerror(EFBIG) + "\n");
    EXPECT_EQ(ReadFile(file), "old\n");
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"err", "in", "p.csv"}));
    RemoveTree(dir);
}

}  // namespace
