/*
 * Output gathers bytes in its fixed buffer and passes them to write(2) on a flush, when new bytes
 * would overflow the buffer, or at once when they are larger than it. Interrupted and partial
 * writes are continued, and the first other error stops all later writes.
 */
#include "cli/output.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace valutrix::cli {

void Output::Append(std::string_view bytes) {
    if (bytes.size() > kOutputBuffer - size_) {
        Flush();
        if (bytes.size() > kOutputBuffer) {
            WriteAll(bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(buffer_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

void Output::AppendNumber(std::uint64_t n) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    (void)ec;  // 24 characters hold any 64-bit number
    Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void Output::Flush() {
    if (size_ == 0) return;
    WriteAll(buffer_.get(), size_);
    size_ = 0;
}

// When error_ is set, Flush still empties the buffer, so the bytes in it are dropped.
void Output::WriteAll(const char* data, std::size_t size) {
    while (size > 0 && error_ == 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno != EINTR) error_ = errno;
            continue;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

int WriteNow(int fd, std::string_view text) {
    Output output(fd);
    output.Append(text);
    output.Flush();
    return output.Error();
}

}  // namespace valutrix::cli
