#include "cli/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace valutrix::cli {

namespace {

// The signals after which careful tools remove their temporary files (GNU
// sort's set, and USR1 and USR2). SIGXFSZ is not among them: it is ignored,
// so that the write fails with EFBIG and the run ends through its ordinary
// error path, which removes the file too.
constexpr int kCleanupSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGXCPU, SIGALRM,
    SIGVTALRM, SIGPROF, SIGPOLL, SIGUSR1, SIGUSR2};

// The temporary file's name for the signal handler, which may only make
// async-signal-safe calls: a fixed buffer, set while the signals are blocked.
char gTemporary[4096];

extern "C" void RemoveTemporaryAndDie(int signal) {
    if (gTemporary[0] != '\0') ::unlink(gTemporary);
    // Ended as the signal ends a process, so that the shell sees 128 + it.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    sigset_t self;
    ::sigemptyset(&self);
    ::sigaddset(&self, signal);
    ::sigprocmask(SIG_UNBLOCK, &self, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

sigset_t CleanupSet() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int s : kCleanupSignals) ::sigaddset(&set, s);
    return set;
}

// Installs the handler for each signal of the set that is not ignored: a
// signal its parent had ignored (nohup, trap '' INT) stays ignored.
void InstallCleanupHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndDie;
    action.sa_mask = CleanupSet();  // one clean-up at a time
    for (const int s : kCleanupSignals) {
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &action, nullptr);
    }
}

// Blocks the clean-up signals while the temporary file's name changes.
class SignalsHeld {
public:
    SignalsHeld() {
        const sigset_t set = CleanupSet();
        ::sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t old_;
};

// "a/b" -> "a/", "b" -> "": what a name in the same folder begins with.
std::string FolderPrefix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The folder as a message names it: "a/b" -> "a", "/b" -> "/", "b" -> ".".
std::string FolderName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The name that writing to `path` finally writes: `path` itself, or, when it
// is a symbolic link, its last link's target, which need not exist (as for
// a dangling link). Returns 0 or the errno (ELOOP past 40 links).
int FinalTarget(std::string path, std::string& target) {
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            target = path;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = path;
            return 0;
        }
        if (links == 40) return ELOOP;
        std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) return errno;
        if (static_cast<std::size_t>(n) == link.size()) return ENAMETOOLONG;  // it grew meanwhile
        const std::string to(link.data(), static_cast<std::size_t>(n));
        path = !to.empty() && to[0] == '/' ? to : FolderPrefix(path) + to;
    }
}

}  // namespace

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

int OutputFile::Open(const std::string& path) {
    failed_ = path;
    if (const int error = FinalTarget(path, target_)) return error;
    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return errno;
    // A name ending in '/' is a folder's, as the shell's `> DIR/` finds.
    if ((exists && S_ISDIR(st.st_mode)) || (!exists && target_.back() == '/')) return EISDIR;
    if (exists && !S_ISREG(st.st_mode)) return OpenDirect();
    return OpenTemporary(exists, st);
}

int OutputFile::OpenDirect() {
    int fd;
    // A FIFO's open waits for its reader.
    while ((fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC)) < 0 &&
           errno == EINTR) {
    }
    if (fd < 0) return errno;
    fd_ = fd;
    direct_ = true;
    failed_.clear();
    return 0;
}

int OutputFile::OpenTemporary(bool exists, const struct ::stat& st) {
    const std::string prefix = FolderPrefix(target_);
    std::string pattern = prefix + "." + target_.substr(prefix.size()) + ".valutrix-XXXXXX";
    if (pattern.size() >= sizeof gTemporary) return ENAMETOOLONG;
    {
        const SignalsHeld held;
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            // Mostly a folder that cannot be written, however FILE is.
            failed_ += ": cannot create a file in " + FolderName(target_);
            return error;
        }
        fd_ = fd;
        temporary_ = pattern;
        std::memcpy(gTemporary, pattern.c_str(), pattern.size() + 1);
        InstallCleanupHandlers();
    }
    folder_ = FolderName(target_);

    // FILE's owner, group and permissions, or those a new file gets.
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
        struct stat made {};
        ::fstat(fd_, &made);
        bool owner = made.st_uid == st.st_uid;
        bool group = made.st_gid == st.st_gid;
        if (!owner || !group) {
            if (::fchown(fd_, st.st_uid, st.st_gid) == 0) {
                owner = group = true;
            } else if (!group && ::fchown(fd_, static_cast<uid_t>(-1), st.st_gid) == 0) {
                group = true;
            }
        }
        // A set-id bit is never carried over to an owner or a group it was
        // not given for.
        if (!owner || !group) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) {
        const int error = errno;
        Discard();
        return error;
    }
    failed_.clear();
    return 0;
}

int OutputFile::Commit() {
    if (fd_ < 0) return EBADF;
    int error = 0;
    if (direct_) {
        if (::close(fd_) != 0) error = errno;
        fd_ = -1;
        return error;
    }
    if (::fsync(fd_) != 0) error = errno;
    if (::close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
    {
        const SignalsHeld held;
        if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
        if (error != 0) ::unlink(temporary_.c_str());
        gTemporary[0] = '\0';
    }
    if (error == 0) {
        // The rename itself reaches the disk with the folder.
        const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    temporary_.clear();
    return error;
}

void OutputFile::Discard() {
    if (direct_) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    if (temporary_.empty()) return;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    {
        const SignalsHeld held;
        ::unlink(temporary_.c_str());
        gTemporary[0] = '\0';
    }
    temporary_.clear();
}

}  // namespace valutrix::cli
