// --output FILE: the output goes to a temporary file in FILE's folder, which
// is flushed to disk and renamed over FILE only when the run has read all of
// its input. Killed at any moment, the run leaves FILE as it was or complete;
// FILE may be one of the inputs. Interrupted by SIGINT, SIGTERM or SIGHUP,
// the run removes its temporary file first.
#pragma once

#include <string>

namespace valutrix::cli {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { Discard(); }

    // Creates the temporary file, with FILE's permissions when FILE exists.
    // Returns 0 or the errno.
    int Open(const std::string& path);
    int fd() const { return fd_; }

    // Flushes the temporary file to disk and renames it over FILE. Returns
    // 0 or the errno; on failure the temporary file is removed.
    int Commit();

    // Removes the temporary file; FILE stays as it was.
    void Discard();

private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
};

}  // namespace valutrix::cli
