// Lines of a byte stream fed in blocks of any size: split at '\n', a '\r'
// just before it dropped; a last line without '\n' counts, a '\r' at its end
// kept. A line of more than `limit` bytes (its '\r' not counted) is not kept:
// its bytes are passed over up to its '\n' and it is reported as too long.
//
//   LineSplitter lines;
//   lines.Feed("10000\r\n10", on);   // on("10000", false)
//   lines.Feed("00\n", on);          // on("1000", false)
//   lines.Finish(on);                // nothing: the input ended with '\n'
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "table/record_limit.h"

namespace valutrix::cli {

// The longest line that is converted, without its line end: that of a
// table's record, so that both modes hold the same text whole.
inline constexpr std::size_t kLineLimit = table::kRecordLimit;

class LineSplitter {
public:
    explicit LineSplitter(std::size_t limit = kLineLimit) : limit_(limit) {}

    // Calls onLine(line, tooLong) for each line that ends in `block`; `line`
    // is empty when tooLong.
    template <class OnLine>
    void Feed(std::string_view block, OnLine&& onLine) {
        const char* p = block.data();
        const char* const end = p + block.size();
        while (const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            const char* const newline = static_cast<const char*>(found);
            LineEnds(std::string_view(p, static_cast<std::size_t>(newline - p)), onLine);
            p = newline + 1;
        }
        const std::size_t tail = static_cast<std::size_t>(end - p);
        if (!tooLong_ && pending_.size() + tail > limit_ + 1) {
            tooLong_ = true;
            pending_.clear();
        }
        if (!tooLong_) pending_.append(p, tail);
    }

    // At the end of the input: a last line without '\n' is taken as it is,
    // a '\r' at its end included.
    template <class OnLine>
    void Finish(OnLine&& onLine) {
        if (tooLong_ || pending_.size() > limit_) {
            onLine(std::string_view(), true);
        } else if (!pending_.empty()) {
            onLine(std::string_view(pending_), false);
        }
        pending_.clear();
        tooLong_ = false;
    }

private:
    // `rest` is the part of the line in the current block, before its '\n'.
    template <class OnLine>
    void LineEnds(std::string_view rest, OnLine& onLine) {
        if (!tooLong_ && pending_.size() + rest.size() <= limit_ + 1) {
            std::string_view line = rest;
            if (!pending_.empty()) {
                pending_.append(rest);
                line = pending_;
            }
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.size() <= limit_) {
                onLine(line, false);
            } else {
                onLine(std::string_view(), true);
            }
        } else {
            onLine(std::string_view(), true);
        }
        pending_.clear();
        tooLong_ = false;
    }

    std::size_t limit_;
    // The start of a line that continues in the next block: at most the
    // limit and a '\r'.
    std::string pending_;
    bool tooLong_ = false;  // the line being read has passed the limit
};

}  // namespace valutrix::cli
