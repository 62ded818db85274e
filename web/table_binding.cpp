// The page's binding over the table layer: one TableConverter per file, its
// output and messages of each block kept until the next call.
#include "web/table_binding.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/currency.h"
#include "core/extended.h"
#include "core/locale_number.h"
#include "core/request.h"
#include "table/cell_text.h"
#include "table/record_scanner.h"
#include "table/table_converter.h"

namespace {

namespace table = valutrix::table;

std::string input;
std::string output;
std::string messageText;
std::string header;
std::size_t headerCount = 0;
std::vector<table::TableMessage> messages;
std::optional<table::TableConverter> converter;
std::size_t kept = 100;
double messageCount = 0;

valutrix::NumberConventions conventions;

// A negative `delimiter` picks the separator from the decimal mark of the conventions last set by
// vxt_start: mark ',' gives ';', any other mark gives ','.
char DelimiterFor(int delimiter) {
    if (delimiter >= 0) return static_cast<char>(delimiter);
    return valutrix::DecimalMarkOf(conventions) == ',' ? ';' : ',';
}

// The first record as the converter's scanner finds it.
class FirstRecord : public table::RecordSink {
public:
    explicit FirstRecord(char delimiter) : delimiter_(delimiter) {}
    // Only the first record fills the header; `done_` makes every later record a no-op.
    void OnRecord(const table::Record& record) override {
        if (done_) return;
        done_ = true;
        header.clear();
        headerCount = 0;
        table::ForEachField(record.bytes, delimiter_, record.byteOrderMark,
            [](std::size_t, std::string_view text, std::size_t) {
                header.append(text);
                header.push_back('\0');
                ++headerCount;
            });
    }
    // A first record too long to hold whole ends the search and leaves the header empty.
    void OnLongRecordBytes(std::string_view) override { done_ = true; }
    void OnLongRecordEnd(std::uint64_t, bool, std::uint64_t) override {}
    bool done() const { return done_; }

private:
    char delimiter_;
    bool done_ = false;
};

// Appends a message's text only while the file's running count is below `kept`, but counts every
// message. With kept 100, a count of 98 and a block of 5 messages, two texts are added and the
// count ends at 103.
int Take(table::TableStatus status) {
    messageText.clear();
    for (const table::TableMessage& m : messages) {
        if (messageCount < static_cast<double>(kept)) {
            messageText += m.Text();
            messageText += '\n';
        }
        messageCount += 1;
    }
    messages.clear();
    // Only a column error gives 1; every other status gives 0.
    return status == table::TableStatus::ColumnError ? 1 : 0;
}

// The column error's text while no file is started, including after vxt_start refuses a request.
const std::string kNoFile = "no file";

// The length of a currency's code in the input buffer: "BGN".
constexpr std::size_t kCodeSize = 3;

}  // namespace

extern "C" {

char* vxt_input(std::size_t capacity) {
    if (input.size() < capacity) input.resize(capacity);
    return input.data();
}

// Clears the header first, so a call that finds no field reports size 0 and count 0.
const char* vxt_header(std::size_t size, int delimiter) {
    header.clear();
    headerCount = 0;
    const char separator = DelimiterFor(delimiter);
    FirstRecord first(separator);
    table::RecordScanner scanner(separator);
    // `size` is cut to the buffer's length, so reading stops at its end.
    scanner.Feed(std::string_view(input.data(), size < input.size() ? size : input.size()), first);
    // Finish is needed only when the first record had no line end yet; then the scanner hands over
    // the bytes it still holds.
    if (!first.done()) scanner.Finish(first);
    return header.data();
}

std::size_t vxt_header_size() { return header.size(); }
std::size_t vxt_header_count() { return headerCount; }
std::size_t vxt_record_limit() { return table::kRecordLimit; }

int vxt_start(int mode, int rounding, int euroDecimals, int delimiter, std::size_t pointSize,
    std::size_t separatorSize, int groupsOfThree, std::size_t columnSize) {
    valutrix::InitFloatingPoint();
    const std::string_view given(input.data(), input.size());
    // These conventions stay set even when the request is refused below.
    conventions = valutrix::web::ConventionsAt(given, pointSize, separatorSize, groupsOfThree);
    const std::string_view rest = given.substr(valutrix::web::ConventionsSize(conventions));
    // Reset before any check, so a refused request leaves no file and vxt_feed and vxt_finish
    // return 1.
    converter.reset();
    // The rest holds the two three-byte codes and then the column. With `columnSize` 6, it needs
    // at least 12 bytes after the conventions.
    if (rest.size() < 2 * kCodeSize + columnSize) return -1;
    const valutrix::Currency* from = valutrix::FindCurrency(rest.substr(0, kCodeSize));
    const valutrix::Currency* to = valutrix::FindCurrency(rest.substr(kCodeSize, kCodeSize));
    if (from == nullptr || to == nullptr) return -1;
    table::TableOptions options;
    using valutrix::Mode;
    options.request.from = from;
    options.request.to = to;
    // Any mode other than 1 or 2 is taken as the window's, and any rounding other than 1 as half
    // up.
    options.request.mode = mode == 2 ? Mode::Audit : mode == 1 ? Mode::Legal : Mode::Legacy;
    options.request.rounding = rounding == 1 ? valutrix::Rounding::Up : valutrix::Rounding::HalfUp;
    options.request.euroDecimals = euroDecimals;
    if (valutrix::CheckRequest(options.request) != valutrix::RequestProblem::None) return -1;
    options.delimiter = DelimiterFor(delimiter);
    options.columns = {std::string(rest.substr(2 * kCodeSize, columnSize))};
    options.mark = valutrix::DecimalMarkOf(conventions);
    options.conventions = conventions;
    converter.emplace(options);
    output.clear();
    messages.clear();
    messageText.clear();
    messageCount = 0;
    kept = 100;
    // Returned through unsigned char, so a separator byte above 127 stays positive and cannot be
    // taken for the -1 of a refusal.
    return static_cast<unsigned char>(options.delimiter);
}

int vxt_feed(std::size_t size) {
    // Cleared before the check, so without a file the output is empty.
    output.clear();
    if (!converter) return 1;
    return Take(
        converter->Feed(std::string_view(input.data(), size < input.size() ? size : input.size()),
            output, messages));
}

int vxt_finish() {
    output.clear();
    if (!converter) return 1;
    return Take(converter->Finish(output, messages));
}

const char* vxt_output() { return output.data(); }
std::size_t vxt_output_size() { return output.size(); }
const char* vxt_messages() { return messageText.data(); }
std::size_t vxt_messages_size() { return messageText.size(); }
void vxt_keep_messages(std::size_t count) { kept = count; }
double vxt_message_count() { return messageCount; }

const char* vxt_column_error() {
    return converter ? converter->ColumnError().data() : kNoFile.data();
}
std::size_t vxt_column_error_size() {
    return converter ? converter->ColumnError().size() : kNoFile.size();
}
// The counts are zero while no file is started.
double vxt_converted() { return converter ? static_cast<double>(converter->Converted()) : 0; }
double vxt_compared() { return converter ? static_cast<double>(converter->Compared()) : 0; }
double vxt_differing() { return converter ? static_cast<double>(converter->Differing()) : 0; }

}  // extern "C"
