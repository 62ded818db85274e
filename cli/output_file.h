// --output FILE. A regular file (or a name not yet taken) is replaced
// atomically: the output goes to a temporary file in the folder of FILE (of
// the final target when FILE is a symbolic link, which stays), which is
// flushed to disk and renamed over it only when the run has read all of its
// input. Killed at any moment, the run leaves FILE as it was or complete;
// FILE may be one of the inputs. The replacement keeps FILE's owner, group
// and permission bits where the process may set them, and drops the
// set-user-id and set-group-id bits where it cannot keep the owner or the
// group.
//
// A FILE that exists and is not a regular file (a device, a FIFO, a socket)
// is written directly, as `> FILE` writes it.
//
// While a temporary file exists, the signals that end a run (HUP, INT, QUIT,
// PIPE, TERM, XCPU, ALRM, VTALRM, PROF, POLL, USR1, USR2) remove it first
// and then end the run as the signal would; one that was ignored when the
// program started stays ignored.
#pragma once

#include <sys/stat.h>

#include <string>

namespace valutrix::cli {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { Discard(); }

    // Opens FILE for writing: the temporary file, or FILE itself when it is
    // not a regular file. Everything that would make the run fail at the
    // end is found here: FILE is a folder, its folder cannot be written.
    // Returns 0 or the errno; Failed() names what failed.
    int Open(const std::string& path);
    int fd() const { return fd_; }
    // The name of what Open could not open or create, for its message.
    const std::string& Failed() const { return failed_; }

    // Flushes the temporary file to disk and renames it over FILE (closes
    // FILE when written directly). Returns 0 or the errno; on failure the
    // temporary file is removed.
    int Commit();

    // Removes the temporary file; FILE stays as it was (when written
    // directly, what was written stays).
    void Discard();

private:
    int OpenDirect();
    int OpenTemporary(bool exists, const struct ::stat& st);

    std::string target_;  // the file replaced: FILE, or its link's final target
    std::string folder_;  // target_'s folder, "." for the current one
    std::string temporary_;
    std::string failed_;
    int fd_ = -1;
    bool direct_ = false;
};

// SIGXFSZ ignored, so that passing the file size limit is the write error it
// stands for (EFBIG) rather than an end without a message.
void IgnoreFileSizeSignal();

}  // namespace valutrix::cli
