#include "table/record_scanner.h"

#include <algorithm>
#include <cstring>

namespace valutrix::table {

namespace {

constexpr unsigned char kBom[] = {0xEF, 0xBB, 0xBF};

}  // namespace

RecordScanner::RecordScanner(char delimiter, std::size_t limit)
    : delimiter_(delimiter), limit_(limit) {
    special_[static_cast<unsigned char>(delimiter)] = true;
    special_['\n'] = true;
}

// One byte of the first record, to find how its line ends: the state
// machine of the scan below, reduced to what decides it. Returns true when
// `c` is a '\n' outside quotes: the line end is '\n' (and a '\r' before
// it its part, a '\r' anywhere else data).
bool RecordScanner::Decide(char c) {
    // A '\r' counts once a byte follows it: one that ends the input is data,
    // as in a last record.
    crSeen_ = crSeen_ || crLast_;
    crLast_ = false;
    for (;;) {
        switch (firstState_) {
            case State::Bom0:
            case State::Bom1:
            case State::Bom2: {
                const int matched = static_cast<int>(firstState_) - static_cast<int>(State::Bom0);
                if (static_cast<unsigned char>(c) == kBom[matched]) {
                    firstState_ =
                        matched == 2 ? State::FieldStart : static_cast<State>(matched + 1);
                    return false;
                }
                firstState_ = matched == 0 ? State::FieldStart : State::Unquoted;
                continue;
            }
            case State::FieldStart:
                if (c == '"') {
                    firstState_ = State::Quoted;
                    return false;
                }
                firstState_ = State::Unquoted;
                continue;
            case State::Unquoted:
                if (c == delimiter_) {
                    firstState_ = State::FieldStart;
                } else if (c == '\r') {
                    crLast_ = true;
                } else if (c == '\n') {
                    newline_ = '\n';
                    return true;
                }
                return false;
            case State::Quoted:
                if (c == '"') firstState_ = State::QuoteSeen;
                return false;
            case State::QuoteSeen:
                if (c == '"') {
                    firstState_ = State::Quoted;
                    return false;
                }
                firstState_ = State::Unquoted;
                continue;
        }
    }
}

void RecordScanner::Feed(std::string_view block, RecordSink& sink) {
    if (newline_ != 0) return Scan(block, sink);
    // The first record is held until its line end is known: up to a '\n'
    // outside quotes, or, for at most the limit and three bytes (a record at
    // the limit with its CR LF, and one more), as far as there
    // is none: '\r' then when one came outside quotes.
    std::size_t used = 0;
    bool decided = false;
    while (used < block.size() && !decided) {
        if (held_.size() + used > limit_ + 2) {
            newline_ = crSeen_ || crLast_ ? '\r' : '\n';
            decided = true;
            break;
        }
        decided = Decide(block[used++]);
    }
    held_.append(block.substr(0, used));
    if (!decided) return;
    UseLineEnd(sink);
    Scan(block.substr(used), sink);
}

// The line end is known: the held start of the input is scanned with it.
void RecordScanner::UseLineEnd(RecordSink& sink) {
    if (newline_ == '\r') {
        special_['\n'] = false;
        special_['\r'] = true;
    }
    const std::string held = std::move(held_);
    held_.clear();
    Scan(held, sink);
}

void RecordScanner::StartRecord() {
    fields_.clear();
    fieldCount_ = 0;
    firstLine_ = line_;
    byteOrderMark_ = false;
    state_ = State::FieldStart;
}

// Inlined: it runs for every field.
[[gnu::always_inline]] inline void RecordScanner::EndField(std::size_t end) {
    // Offsets past the limit belong to a record that is not kept.
    if (!long_ && fields_.size() < fieldLimit_ && end <= limit_ + 1) {
        fields_.push_back(Field{static_cast<std::uint32_t>(fieldBegin_),
            static_cast<std::uint32_t>(end), fieldQuoted_});
    }
    ++fieldCount_;
}

void RecordScanner::EndRecord(std::string_view bytes, std::string_view lineEnd, RecordSink& sink) {
    if (bytes.size() > limit_) {
        sink.OnLongRecordBytes(bytes);
        sink.OnLongRecordBytes(lineEnd);
        sink.OnLongRecordEnd(firstLine_, false, 0);
        return;
    }
    sink.OnRecord(HeldRecord(bytes, lineEnd));
}

Record RecordScanner::HeldRecord(std::string_view bytes, std::string_view lineEnd) const {
    Record record;
    record.bytes = bytes;
    record.lineEnd = lineEnd;
    record.fields = fields_.data();
    record.storedFields = fields_.size();
    record.fieldCount = fieldCount_;
    record.firstLine = firstLine_;
    record.byteOrderMark = byteOrderMark_;
    return record;
}

bool RecordScanner::SkipToLineEnd(const char*& p, const char* end) {
    const void* newline = std::memchr(p, newline_, static_cast<std::size_t>(end - p));
    const char* const stop = newline ? static_cast<const char*>(newline) : end;
    const void* quote = std::memchr(p, '"', static_cast<std::size_t>(stop - p));
    const char* const upto = quote ? static_cast<const char*>(quote) : stop;
    const auto separators = std::count(p, upto, delimiter_);
    fieldCount_ += static_cast<std::size_t>(separators);
    if (quote) {
        // A quote opens a field only right after a separator; p itself is
        // never a field's opening quote in this state.
        if (separators > 0 && upto[-1] == delimiter_) {
            quoteLine_ = line_;
            state_ = State::Quoted;
        }
        p = upto + 1;
        return false;
    }
    // A separator last in the block: a quote first in the next one opens a field.
    if (!newline && separators > 0 && stop[-1] == delimiter_) state_ = State::FieldStart;
    p = stop;
    return newline != nullptr;
}

void RecordScanner::Scan(std::string_view block, RecordSink& sink) {
    const char* p = block.data();
    const char* const end = p + block.size();
    // Where the current record's bytes in this block begin; only the first
    // record of a block has bytes before it, in pending_.
    const char* record = p;
    auto offset = [&](const char* q) {
        return pending_.size() + static_cast<std::size_t>(q - record);
    };
    while (p < end) {
        switch (state_) {
            case State::Bom0:
            case State::Bom1:
            case State::Bom2: {
                const int matched = static_cast<int>(state_) - static_cast<int>(State::Bom0);
                if (static_cast<unsigned char>(*p) == kBom[matched]) {
                    ++p;
                    if (matched == 2) byteOrderMark_ = true;
                    state_ = matched == 2 ? State::FieldStart : static_cast<State>(matched + 1);
                } else if (matched == 0) {
                    state_ = State::FieldStart;
                } else {
                    // Not a byte-order mark after all: its bytes begin the field.
                    fieldBegin_ = 0;
                    fieldQuoted_ = false;
                    state_ = State::Unquoted;
                }
                break;
            }
            case State::FieldStart:
                fieldBegin_ = offset(p);
                if (*p == '"') {
                    fieldQuoted_ = true;
                    quoteLine_ = line_;
                    state_ = State::Quoted;
                    ++p;
                } else {
                    fieldQuoted_ = false;
                    state_ = State::Unquoted;
                }
                break;
            case State::Unquoted: {
                if (fields_.size() >= fieldLimit_) {
                    // Past the fields that are located: only the record's
                    // end matters, and the quotes that could hide it.
                    if (!SkipToLineEnd(p, end)) break;
                } else {
                    while (p < end && !special_[static_cast<unsigned char>(*p)]) ++p;
                    if (p == end) break;
                    if (*p == delimiter_) {
                        EndField(offset(p));
                        state_ = State::FieldStart;
                        ++p;
                        break;
                    }
                }
                // The line end: the record ends. With '\n' line ends, a '\r'
                // before it, outside quotes (a closing quote would stand
                // between), is the line end's.
                const std::size_t length = offset(p);
                const bool cr =
                    newline_ == '\n' &&
                    (p > record ? p[-1] == '\r' : !pending_.empty() && pending_.back() == '\r');
                const std::size_t dataEnd = cr && !long_ ? length - 1 : length;
                EndField(dataEnd);
                if (long_ || length > limit_ + 1) {
                    // A record already long went on as it came; one that
                    // passes the limit only here still has its start held.
                    if (!long_ && !pending_.empty()) sink.OnLongRecordBytes(pending_);
                    sink.OnLongRecordBytes(
                        std::string_view(record, static_cast<std::size_t>(p + 1 - record)));
                    sink.OnLongRecordEnd(firstLine_, false, 0);
                    long_ = false;
                } else {
                    std::string_view bytes(record, static_cast<std::size_t>(p - record));
                    if (!pending_.empty()) {
                        pending_.append(bytes);
                        bytes = pending_;
                    }
                    bytes = bytes.substr(0, dataEnd);
                    EndRecord(bytes, cr ? "\r\n" : newline_ == '\r' ? "\r" : "\n", sink);
                }
                pending_.clear();
                ++line_;
                ++p;
                record = p;
                StartRecord();
                break;
            }
            case State::Quoted: {
                const void* quote = std::memchr(p, '"', static_cast<std::size_t>(end - p));
                const char* const stop = quote ? static_cast<const char*>(quote) : end;
                line_ += static_cast<std::uint64_t>(std::count(p, stop, newline_));
                p = stop;
                if (quote) {
                    ++p;
                    state_ = State::QuoteSeen;
                }
                break;
            }
            case State::QuoteSeen:
                if (*p == '"') {
                    state_ = State::Quoted;  // a doubled quote
                    ++p;
                } else {
                    state_ = State::Unquoted;  // bytes after the closing quote are the field's
                }
                break;
        }
    }
    const std::size_t tail = static_cast<std::size_t>(end - record);
    if (long_) {
        if (tail > 0) sink.OnLongRecordBytes(std::string_view(record, tail));
    } else if (pending_.size() + tail > limit_ + 1) {
        // Past the limit and a '\r': the record is handed on as it comes.
        long_ = true;
        if (!pending_.empty()) sink.OnLongRecordBytes(pending_);
        sink.OnLongRecordBytes(std::string_view(record, tail));
        pending_.clear();
    } else {
        pending_.append(record, tail);
    }
}

void RecordScanner::Finish(RecordSink& sink) {
    if (newline_ == 0) {
        // The input ended with no '\n' outside quotes: a '\r' outside
        // quotes, if one came before its last byte, ends the records.
        newline_ = crSeen_ ? '\r' : '\n';
        UseLineEnd(sink);
    }
    if (state_ == State::Bom0) return;  // no input at all
    if (!long_ && pending_.empty() && state_ == State::FieldStart && fieldCount_ == 0) {
        state_ = State::FieldStart;
        return;  // the input ended with a line end
    }
    if (state_ == State::Bom1 || state_ == State::Bom2) {
        fieldBegin_ = 0;  // a cut-off byte-order mark is data
        fieldQuoted_ = false;
    }
    if (state_ == State::FieldStart) {
        fieldBegin_ = pending_.size();  // an empty last field after a separator
        fieldQuoted_ = false;
    }
    const bool unclosed = state_ == State::Quoted;
    EndField(pending_.size());
    if (long_ || pending_.size() > limit_) {
        if (!long_) sink.OnLongRecordBytes(pending_);
        sink.OnLongRecordEnd(firstLine_, unclosed, quoteLine_);
    } else {
        Record record = HeldRecord(pending_, {});
        record.unclosedQuote = unclosed;
        record.quoteLine = quoteLine_;
        sink.OnRecord(record);
    }
    pending_.clear();
    long_ = false;
    StartRecord();
}

}  // namespace valutrix::table
