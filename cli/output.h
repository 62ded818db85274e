// Bytes for one file descriptor, gathered in a buffer of fixed size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace valutrix::cli {

inline constexpr std::size_t kOutputBuffer = 64 * 1024;

// A write error is kept and ends the run; later writes do nothing.
class Output {
public:
    explicit Output(int fd) : fd_(fd), buffer_(new char[kOutputBuffer]) {}

    void Append(std::string_view bytes);
    void Append(char c) {
        if (size_ == kOutputBuffer) Flush();
        buffer_[size_++] = c;
    }
    void AppendNumber(std::uint64_t n);
    void Flush();

    // 0, or the errno of the first failed write.
    int Error() const { return error_; }

private:
    void WriteAll(const char* data, std::size_t size);

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    int error_ = 0;
};

// Writes `text` at once; returns 0, or the errno of a failed write.
int WriteNow(int fd, std::string_view text);

}  // namespace valutrix::cli
