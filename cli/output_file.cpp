#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace valutrix::cli {

namespace {

// The temporary file's name for the signal handler, which may only make
// async-signal-safe calls: a fixed buffer, set before the handlers are.
char gTemporary[4096];

extern "C" void RemoveTemporaryAndDie(int signal) {
    if (gTemporary[0] != '\0') ::unlink(gTemporary);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

int OutputFile::Open(const std::string& path) {
    path_ = path;
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + base + ".valutrix-XXXXXX";
    if (pattern.size() >= sizeof gTemporary) return ENAMETOOLONG;
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return errno;
    fd_ = fd;
    temporary_ = pattern;
    std::memcpy(gTemporary, pattern.c_str(), pattern.size() + 1);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, RemoveTemporaryAndDie);

    // The permissions FILE has, or those a new file gets.
    struct stat st {};
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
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
    return 0;
}

int OutputFile::Commit() {
    if (fd_ < 0) return EBADF;
    int error = 0;
    if (::fsync(fd_) != 0) error = errno;
    if (::close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
    if (error == 0 && ::rename(temporary_.c_str(), path_.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary_.c_str());
    } else {
        // The rename itself reaches the disk with the folder.
        const std::size_t slash = path_.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    gTemporary[0] = '\0';
    temporary_.clear();
    return error;
}

void OutputFile::Discard() {
    if (temporary_.empty()) return;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
    gTemporary[0] = '\0';
    temporary_.clear();
}

}  // namespace valutrix::cli
