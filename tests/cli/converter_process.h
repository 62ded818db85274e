// Running valutrix-convert as a user runs it: the real executable, spawned
// with a chosen environment, its standard input from bytes or a file, its two
// outputs and exit status returned whole.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace converter_process {

struct Result {
    std::string out;
    std::string err;
    int status = -1;  // the exit status, or -1 when the program did not exit normally
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string ScratchDir() {
    std::string pattern = testing::TempDir() + "valutrix-convert-XXXXXX";
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return pattern;
}

struct Spawned {
    pid_t pid = -1;
};

// Starts the converter with `args` and exactly the environment `env`, with
// the three standard streams set up by `actions`.
inline Spawned Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
    posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    std::string program = VALUTRIX_CONVERT;
    argv.push_back(program.data());
    std::vector<std::string> argCopy(args), envCopy(env);
    for (auto& a : argCopy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);
    Spawned s;
    const int rc = posix_spawn(&s.pid, program.c_str(), actions, nullptr, argv.data(), envp.data());
    if (rc != 0) {
        ADD_FAILURE() << "posix_spawn " << program << ": " << std::strerror(rc);
        s.pid = -1;
    }
    return s;
}

inline int Wait(Spawned s) {
    if (s.pid < 0) return -1;
    int status = 0;
    while (waitpid(s.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the converter to its end. Standard input is `input`, or the file
// `stdinPath` when given; standard output goes to `stdoutPath` when given.
inline Result RunConverter(const std::vector<std::string>& args,
    const std::vector<std::string>& env, const std::string& input, const char* stdinPath = nullptr,
    const char* stdoutPath = nullptr) {
    // A converter gone wrong could repeat its input without end; the limit,
    // inherited by the child, stops it at a size no case here comes near.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, rlim_t{256} << 20);
    setrlimit(RLIMIT_FSIZE, &limit);

    const std::string dir = ScratchDir();
    const std::string in = dir + "/in", out = dir + "/out", err = dir + "/err";
    std::ofstream(in, std::ios::binary) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath ? stdinPath : in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(
        &actions, 1, stdoutPath ? stdoutPath : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Result r;
    r.status = Wait(Start(args, env, &actions));
    posix_spawn_file_actions_destroy(&actions);
    if (!stdoutPath) r.out = ReadFile(out);
    r.err = ReadFile(err);
    for (const std::string& f : {in, out, err}) unlink(f.c_str());
    rmdir(dir.c_str());
    return r;
}

inline std::string Show(const std::string& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : bytes) {
        if (c == '\n') {
            s += "\\n\n";
        } else if (c < 0x20 || c >= 0x7F) {
            s += "\\x";
            s += hex[c >> 4];
            s += hex[c & 15];
        } else {
            s += static_cast<char>(c);
        }
    }
    return s;
}

// The message of a text that is no number, as both modes write it.
inline std::string NotValid(const std::string& text) {
    return "'" + text + "' is not a valid floating point value.";
}

// One run of the converter and what it must give.
struct Case {
    const char* name;
    std::vector<std::string> env;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
};

// Runs each case with `leading` before its own arguments and checks the exit
// status and both streams, byte for byte.
inline void CheckConverter(
    const std::vector<Case>& cases, const std::vector<std::string>& leading = {}) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = leading;
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = RunConverter(args, c.env, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out) << "stdout:\n" << Show(r.out);
        EXPECT_EQ(r.err, c.err) << "stderr:\n" << Show(r.err);
    }
}

// The peak memory in kB that `peakKilobytes(bytes)` measures for an input
// of 64 times the line and record limit against one of 2 times: within
// 4 MiB, as what is past the limit is passed on, not kept. Compared within
// one run, so that a sanitizer's own memory cancels out.
template <class PeakKilobytes>
void ExpectPeakFlatPastTheLimit(std::size_t limit, PeakKilobytes peakKilobytes) {
    const long small = peakKilobytes(2 * limit);
    const long large = peakKilobytes(64 * limit);
    ASSERT_GT(small, 0);
    EXPECT_LT(large - small, 4 * 1024) << small << " kB against " << large << " kB";
}

}  // namespace converter_process
