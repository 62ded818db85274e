// The record scanner over arbitrary bytes: every byte of the input comes out
// again, in order, as the bytes and line ends of records or as the pieces of
// long ones; every field lies inside its record, in order, where the
// whole-record splitter puts it; and blocks of any size give the same records,
// and the same converted table, as the input in one piece.
//
// The first byte chooses the separator and the block size; the limit is small
// so that long records are common.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/extended.h"
#include "table/cell_text.h"
#include "table/record_scanner.h"
#include "table/table_converter.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

using namespace valutrix::table;

// Records longer than this are not held but streamed in pieces; the size checks in OnRecord and
// OnLongRecordEnd rest on this one threshold.
constexpr std::size_t kLimit = 48;

// Rebuilds the input from the callbacks and logs each record as text, so that scans in different
// block sizes can be compared as strings; line_ is 1 plus the line ends seen so far.
class Collector : public RecordSink {
public:
    Collector(char delimiter, const RecordScanner& scanner)
        : delimiter_(delimiter), scanner_(scanner) {}

    void OnRecord(const Record& r) override {
        FUZZ_CHECK(r.bytes.size() <= kLimit, "a record of %zu bytes was held", r.bytes.size());
        FUZZ_CHECK(
            r.storedFields == r.fieldCount, "%zu of %zu fields", r.storedFields, r.fieldCount);
        std::vector<std::size_t> ends;
        // The whole-record splitter run over the same held bytes, keeping only each field's end
        // offset to compare with the scanner's fields.
        ForEachField(r.bytes, delimiter_, r.byteOrderMark,
            [&](std::size_t, std::string_view, std::size_t end) { ends.push_back(end); });
        std::size_t previous = 0;
        for (std::size_t i = 0; i < r.storedFields; ++i) {
            const Field& f = r.fields[i];
            FUZZ_CHECK(previous <= f.begin && f.begin <= f.end && f.end <= r.bytes.size(),
                "field %zu at [%u, %u) of %zu bytes", i, f.begin, f.end, r.bytes.size());
            // A field counts as quoted exactly when it is nonempty and its first byte is '"'.
            FUZZ_CHECK(f.quoted == (f.begin < f.end && r.bytes[f.begin] == '"'),
                "field %zu quoted %d", i, f.quoted);
            // Field ends are compared with the splitter's only when every quote in the record
            // closed.
            if (!r.unclosedQuote) {
                FUZZ_CHECK(i < ends.size() && ends[i] == f.end, "field %zu ends at %u", i, f.end);
            }
            previous = f.end;
        }
        if (!r.unclosedQuote) {
            FUZZ_CHECK(ends.size() == r.fieldCount, "%zu fields split, %zu scanned", ends.size(),
                r.fieldCount);
        }
        // A record's first line is 1 plus every line end in the bytes delivered before it, held
        // records and long pieces alike.
        FUZZ_CHECK(r.firstLine == line_, "record at line %llu, expected %llu",
            static_cast<unsigned long long>(r.firstLine), static_cast<unsigned long long>(line_));
        bytes_ += r.bytes;
        // The line end follows the record's bytes, so the concatenation reproduces the input in
        // order.
        bytes_ += r.lineEnd;
        Lines(r.bytes);
        Lines(r.lineEnd);
        // For example, a record a;b ended by "\n" with a field count of 2 logs "R2:a;b|" then the
        // line end and a newline.
        events_ += "R" + std::to_string(r.fieldCount) + ":" + std::string(r.bytes) + "|" +
                   std::string(r.lineEnd) + (r.unclosedQuote ? "U" : "") + "\n";
    }
    void OnLongRecordBytes(std::string_view bytes) override {
        bytes_ += bytes;
        long_ += bytes;
    }
    // The line ends of a long record are counted only here, after its first line has been checked
    // against line_, so the count covers the pieces before it.
    void OnLongRecordEnd(std::uint64_t firstLine, bool unclosed, std::uint64_t) override {
        FUZZ_CHECK(long_.size() > kLimit, "a long record of %zu bytes", long_.size());
        FUZZ_CHECK(firstLine == line_, "long record at line %llu",
            static_cast<unsigned long long>(firstLine));
        Lines(long_);
        events_ += "L:" + long_ + (unclosed ? "U" : "") + "\n";
        long_.clear();
    }

    std::string bytes_;
    std::string events_;

private:
    void Lines(std::string_view bytes) {
        // The comparison adds 1 for each byte equal to the scanner's line end and 0 otherwise.
        for (const char c : bytes) line_ += c == scanner_.LineEnd();
    }

    char delimiter_;
    const RecordScanner& scanner_;  // its line end: '\n', or '\r' alone
    std::uint64_t line_ = 1;
    std::string long_;
};

// A block of input.size() + 1 feeds the input in one piece; an empty input gets no Feed, only
// Finish.
std::string Scan(std::string_view input, char delimiter, std::size_t block) {
    RecordScanner scanner(delimiter, kLimit);
    Collector sink(delimiter, scanner);
    for (std::size_t at = 0; at < input.size(); at += block)
        scanner.Feed(input.substr(at, block), sink);
    scanner.Finish(sink);
    FUZZ_CHECK(sink.bytes_ == std::string(input), "bytes lost or changed (block %zu)", block);
    return sink.events_;
}

// Two columns, no header, mark ','; each message is appended after "\n#", so the messages' text
// and order are compared too.
std::string Convert(std::string_view input, char delimiter, std::size_t block) {
    TableOptions options;
    options.delimiter = delimiter;
    options.header = false;
    options.columns = {"1", "3"};
    options.mark = ',';
    options.recordLimit = kLimit;
    TableConverter table(options);
    std::string out;
    std::vector<TableMessage> messages;
    for (std::size_t at = 0; at < input.size(); at += block)
        table.Feed(input.substr(at, block), out, messages);
    table.Finish(out, messages);
    for (const TableMessage& m : messages) out += "\n#" + m.Text();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is required to choose the separator and the block size.
    if (size == 0) return 0;
    static const bool initialised = (valutrix::InitFloatingPoint(), true);
    (void)initialised;
    const char delimiters[] = {';', ',', '\t', '|'};
    // The low two bits choose the separator, the other six a block of 1 to 64 bytes: 0x0D gives
    // ',' and blocks of 4.
    const char delimiter = delimiters[data[0] & 3];
    const std::size_t block = 1 + (data[0] >> 2);
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string whole = Scan(input, delimiter, input.size() + 1);
    FUZZ_CHECK(Scan(input, delimiter, block) == whole, "blocks of %zu differ", block);
    FUZZ_CHECK(Scan(input, delimiter, 1) == whole, "blocks of 1 differ");
    FUZZ_CHECK(Convert(input, delimiter, block) == Convert(input, delimiter, input.size() + 1),
        "converted in blocks of %zu differs", block);
    return 0;
}
