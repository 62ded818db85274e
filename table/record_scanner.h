// Records of a CSV or TSV text, found by a scanner over the raw bytes, fed
// in blocks of any size. RFC 4180 quoting: a field that begins with '"' is
// quoted and holds the separator, line breaks and doubled quotes until a
// quote that is not doubled; bytes after that closing quote, up to the next
// separator, still belong to the field (as many programs write them). A quote
// inside an unquoted field is an ordinary byte. Every other byte, of any
// encoding, is data: only the separator, '"' and '\n' are looked at.
//
// A record ends at a '\n' outside quotes; a '\r' just before it belongs to
// the line end, and a '\r' anywhere else is data. An input that has a '\r'
// outside quotes and no '\n' outside quotes up to there, its end or the limit
// (a file of old Macintosh line ends, CR alone) has '\r' as its line end
// instead, and '\n' is data there. The first record is held until that is
// known: at most the limit and three bytes. A last record without '\n' counts, a '\r'
// at its end included (as the line mode takes a last line). A UTF-8 byte-order mark at the very
// start of the input is part of the first record's bytes but not of its first field.
//
// A record is held whole up to `limit` bytes (its line end not counted); a
// longer one is handed on in pieces as it comes, unsplit, so memory stays
// bounded whatever the input.
//
//   RecordScanner scanner(';');
//   scanner.Feed("a;\"b;", sink);   // nothing yet: the record goes on
//   scanner.Feed("c\"\r\nd", sink); // sink.OnRecord: bytes `a;"b;c"`, end "\r\n",
//                                   //   fields [0,1) and [2,7) (quoted), line 1
//   scanner.Finish(sink);           // sink.OnRecord: bytes "d", end "", line 2
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/record_limit.h"

namespace valutrix::table {

// One field of a record: bytes [begin, end) of the record's bytes, its
// quotes included.
struct Field {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    bool quoted = false;
};

struct Record {
    std::string_view bytes;    // without the line end
    std::string_view lineEnd;  // "\n", "\r\n", or "" for a last record without one
    const Field* fields = nullptr;
    std::size_t storedFields = 0;  // the first min(fieldCount, field limit) fields
    std::size_t fieldCount = 0;
    std::uint64_t firstLine = 1;
    // The record begins with the input's byte-order mark (its first field
    // after it).
    bool byteOrderMark = false;
    // At the end of the input inside a quoted field: the record runs to the
    // end of the input; the quote opened on `quoteLine`, in field
    // `fieldCount` (counted from 1).
    bool unclosedQuote = false;
    std::uint64_t quoteLine = 0;
};

class RecordSink {
public:
    // A record held whole.
    virtual void OnRecord(const Record& record) = 0;
    // The next bytes of a record longer than the limit, its line end included.
    virtual void OnLongRecordBytes(std::string_view bytes) = 0;
    // The end of such a record; `unclosedQuote` and `quoteLine` as in Record.
    virtual void OnLongRecordEnd(
        std::uint64_t firstLine, bool unclosedQuote, std::uint64_t quoteLine) = 0;

protected:
    ~RecordSink() = default;
};

class RecordScanner {
public:
    explicit RecordScanner(char delimiter, std::size_t limit = kRecordLimit);

    // Only the first `count` fields of each record are located from now on
    // (all are counted); the default is every field.
    void SetFieldLimit(std::size_t count) { fieldLimit_ = count; }

    // Scans the next bytes of the input; every record that ends in them goes
    // to `sink`, with the parts of long records.
    void Feed(std::string_view block, RecordSink& sink);

    // At the end of the input: the last record, if any bytes of it came.
    void Finish(RecordSink& sink);

    // The byte that ends a record: '\n' (a '\r' before it is the line end's
    // too), or '\r' for CR line ends. 0 until it is known.
    char LineEnd() const { return newline_; }

private:
    enum class State : std::uint8_t { Bom0, Bom1, Bom2, FieldStart, Unquoted, Quoted, QuoteSeen };

    void Scan(std::string_view block, RecordSink& sink);
    bool Decide(char c);
    void UseLineEnd(RecordSink& sink);
    void EndField(std::size_t end);
    // Moves p over the fields that are not located, to the record's '\n'
    // (true), or to the end of the block or past a quote (false).
    bool SkipToLineEnd(const char*& p, const char* end);
    void EndRecord(std::string_view bytes, std::string_view lineEnd, RecordSink& sink);
    // The record being scanned, held whole, with the given bytes and line end.
    Record HeldRecord(std::string_view bytes, std::string_view lineEnd) const;
    void StartRecord();

    char delimiter_;
    std::size_t limit_;
    std::size_t fieldLimit_ = static_cast<std::size_t>(-1);
    std::array<bool, 256> special_{};  // the separator and '\n'
    State state_ = State::Bom0;
    std::string pending_;  // the start of a record that goes on in the next block
    bool long_ = false;    // the record being read has passed the limit
    std::uint64_t line_ = 1;
    std::uint64_t firstLine_ = 1;
    std::uint64_t quoteLine_ = 0;
    std::size_t fieldBegin_ = 0;
    bool fieldQuoted_ = false;
    std::size_t fieldCount_ = 0;
    std::vector<Field> fields_;
    bool byteOrderMark_ = false;  // the record being read begins with one
    // Until the first record's line end is found: its bytes, and the state
    // of the look for it (a '\r' outside quotes seen, before a byte or last).
    char newline_ = 0;
    std::string held_;
    State firstState_ = State::Bom0;
    bool crSeen_ = false;
    bool crLast_ = false;
};

}  // namespace valutrix::table
