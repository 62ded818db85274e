// The line mode's splitter fed in blocks of every size, so that a '\r', a
// '\n' or the limit falls on every block edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/line_splitter.h"

namespace {

// Split feeds the input to one LineSplitter in slices of `block` bytes and then calls Finish, so a
// last line without LF is still reported. Each line arrives through the callback, and a line over
// the limit is recorded as "<too long>" so that the cases can name it.
std::vector<std::string> Split(const std::string& input, std::size_t block, std::size_t limit) {
    valutrix::cli::LineSplitter lines(limit);
    std::vector<std::string> got;
    // The view is copied into `got` at once, so each result outlives the call that delivered it.
    auto on = [&](std::string_view line, bool tooLong) {
        got.push_back(tooLong ? "<too long>" : std::string(line));
    };
    // substr stops at the end of the input, so 10 bytes in blocks of 4 go in as slices of 4, 4 and
    // 2. For empty input Feed is never called and only Finish runs.
    for (std::size_t at = 0; at < input.size(); at += block)
        lines.Feed(std::string_view(input).substr(at, block), on);
    lines.Finish(on);
    return got;
}

TEST(LineSplitter, SplitsAtEveryBlockSize) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* name;
        std::string input;
        Lines lines;
    } cases[] = {
        {"LF and CRLF", "10000\r\n1000\n-1\r\n", Lines{"10000", "1000", "-1"}},
        {"one CR is dropped, not two", "1\r\r\n", Lines{"1\r"}},
        {"a CR inside a line stays", "1\r0\n", Lines{"1\r0"}},
        {"a last line without LF keeps its CR", "1\n2\r", Lines{"1", "2\r"}},
        {"empty lines", "\n\n", Lines{"", ""}},
        {"nothing", "", Lines{}},
        {"at the limit, with CRLF", "123456\r\nx", Lines{"123456", "x"}},
        {"one over the limit", "1234567\r\nx\n", Lines{"<too long>", "x"}},
        {"far over the limit", "123456789012345\nx", Lines{"<too long>", "x"}},
        {"a last line at the limit with a CR is too long", "123456\r", Lines{"<too long>"}},
        {"a last line over the limit", "x\n1234567", Lines{"x", "<too long>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Block sizes run from 1 up to one past the input's size. Size 1 puts an edge after every
        // byte, and the largest hands over the whole input in a single Feed, so each CR, LF and
        // limit position falls on an edge for some size.
        for (std::size_t block = 1; block <= c.input.size() + 1; ++block) {
            // With a limit of 6, "123456\r\n" fits because the CR of a CRLF is not kept. A last
            // "123456\r" keeps its CR, so it has 7 bytes and is too long.
            EXPECT_EQ(Split(c.input, block, 6), c.lines) << "block " << block;
        }
    }
}

}  // namespace
