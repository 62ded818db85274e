/*
 * Converts chosen columns of a CSV or TSV text as a RecordSink of its own RecordScanner: Feed and
 * Finish point out_ and messages_ at the caller's buffers, then the scanner calls OnRecord,
 * OnLongRecordBytes and OnLongRecordEnd back within that call. With a header, the first record
 * resolves the asked columns by name or number and is written with titles for the new cells; each
 * later record has those fields converted by amounts_ and written in place or after the field.
 * Long records and unclosed quotes pass through unchanged with a message. Once status_ leaves
 * Converting, nothing more is written.
 */
#include "table/table_converter.h"

#include <algorithm>
#include <utility>

#include "table/cell_text.h"

namespace valutrix::table {

namespace {

// Joined at compile time so that the limit's figure comes only from kRecordLimitText.
constexpr std::string_view kLongRecordBefore = "the record is longer than ";
constexpr std::string_view kLongRecordAfter = " bytes; it was passed through unchanged.";
constexpr std::string_view kLongRecord =
    kJoinedText<kLongRecordBefore, kRecordLimitText, kLongRecordAfter>;
constexpr std::string_view kLongHeaderBefore = "the header is longer than ";
constexpr std::string_view kBytes = " bytes";
constexpr std::string_view kLongHeader = kJoinedText<kLongHeaderBefore, kRecordLimitText, kBytes>;
constexpr std::string_view kUnclosedQuote =
    "the quote that opens on this line does not close; the rest of the input was passed "
    "through unchanged.";

// A column given by number: decimal digits only, from 1. 0 when `text` is
// not one, SIZE_MAX for "0".
std::size_t ColumnNumber(std::string_view text) {
    if (text.empty()) return 0;
    std::size_t n = 0;
    // "12" gives 12, "007" gives 7, "00" gives SIZE_MAX, "1a" gives 0; once n reaches kRecordLimit
    // it stays at kRecordLimit + 1, so no run of digits can overflow.
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        // Past any record's number of fields: there is no such column.
        n = n < kRecordLimit ? n * 10 + static_cast<std::size_t>(c - '0') : kRecordLimit + 1;
    }
    return n == 0 ? SIZE_MAX : n;  // "0" names no column
}

// A --column value: "name:TEXT" is the header text TEXT, whatever it is;
// otherwise digits are a number and anything else a header text.
struct AskedColumn {
    std::size_t number = 0;  // 0: by name
    std::string_view name;
};

AskedColumn Asked(std::string_view text) {
    // With the prefix, the rest is a name even when it is digits or empty.
    if (text.substr(0, kNamePrefix.size()) == kNamePrefix)
        return {0, text.substr(kNamePrefix.size())};
    const std::size_t n = ColumnNumber(text);
    // "Price" gives {0, "Price"}, "3" gives {3, {}}, and "0" gives {SIZE_MAX, {}}, a number that
    // names no column.
    return n == 0 ? AskedColumn{0, text} : AskedColumn{n, {}};
}

// A header text or a --column value as a message quotes it.
std::string QuotedName(std::string_view text) {
    std::string s = "'";
    s.append(VisibleText(text));
    s += '\'';
    return s;
}

}  // namespace

std::string TableMessage::Text() const {
    std::string s = "line " + std::to_string(line);
    if (column > 0) {
        s += ", column ";
        s += columnName.empty() ? std::to_string(column) : QuotedName(columnName);
    }
    s += ": ";
    s += text;
    return s;
}

TableConverter::TableConverter(TableOptions options)
    : options_(std::move(options)),
      scanner_(options_.delimiter, options_.recordLimit),
      amounts_(options_.request, options_.mark, options_.conventions) {
    // columns_ stays empty until the first record; a field limit of 0 keeps the scanner from
    // locating the header's fields, which ResolveColumns splits itself.
    if (options_.header) {
        // The header's fields are split on their own, so none is kept here.
        scanner_.SetFieldLimit(0);
        return;
    }
    // Without a header every record is data and columns must be numbers; each error sets
    // ColumnError and returns, which makes Feed and Finish do nothing.
    headerDone_ = true;
    for (const std::string& c : options_.columns) {
        const std::size_t n = Asked(c).number;
        if (n == 0) {
            FailColumns("without a header, columns are given by number, not " + QuotedName(c));
            return;
        }
        if (n == SIZE_MAX) {
            FailColumns("no column " + c);
            return;
        }
        // "3" and "03" both give index 2 and are refused as a repeat.
        if (std::any_of(columns_.begin(), columns_.end(),
                [&](const Column& k) { return k.index == n - 1; })) {
            FailColumns("column " + c + " is named twice");
            return;
        }
        columns_.push_back(Column{n - 1, {}});
    }
    // Sorted by index so that ConvertRecord and WriteHeader can copy a record's bytes left to
    // right between the chosen fields.
    std::sort(columns_.begin(), columns_.end(),
        [](const Column& a, const Column& b) { return a.index < b.index; });
    // Columns 5 and 2 give required_ 5: the scanner locates only the first 5 fields, and a record
    // with fewer is kept as it is.
    required_ = columns_.empty() ? 0 : columns_.back().index + 1;
    scanner_.SetFieldLimit(required_);
}

TableStatus TableConverter::Feed(
    std::string_view input, std::string& out, std::vector<TableMessage>& messages) {
    // The status is sticky: after an error every later call returns it at once.
    if (status_ != TableStatus::Converting) return status_;
    // Both pointers serve only the callbacks that scanner_.Feed makes during this call.
    out_ = &out;
    messages_ = &messages;
    scanner_.Feed(input, *this);
    return status_;
}

TableStatus TableConverter::Finish(std::string& out, std::vector<TableMessage>& messages) {
    if (status_ != TableStatus::Converting) return status_;
    out_ = &out;
    messages_ = &messages;
    scanner_.Finish(*this);
    return status_;
}

void TableConverter::FailColumns(std::string text) {
    status_ = TableStatus::ColumnError;
    columnError_ = std::move(text);
}

// A record-level failure: it adds a message and sets anyFailed_ but leaves status_ Converting, so
// later records are still converted.
void TableConverter::Fail(std::uint64_t line, std::size_t column, std::string_view text) {
    anyFailed_ = true;
    TableMessage m;
    m.line = line;
    m.column = column;
    if (column > 0) {
        for (const Column& c : columns_) {
            if (c.index + 1 == column) m.columnName = c.name;
        }
    }
    m.text = text;
    messages_->push_back(std::move(m));
}

// When the output's last record has no line end, the one to add to close it: the first line end
// seen, or else the scanner's line end byte; empty when nothing is open.
std::string_view TableConverter::LineEndToClose() const {
    if (!open_) return {};
    if (!lineEnd_.empty()) return lineEnd_;
    return scanner_.LineEnd() == '\r' ? "\r" : "\n";
}

// An empty line end marks a last record without one; lineEnd_ keeps the first non-empty line end
// seen.
void TableConverter::Ended(std::string_view lineEnd) {
    open_ = lineEnd.empty();
    if (lineEnd_.empty()) lineEnd_ = lineEnd;
}

void TableConverter::OnRecord(const Record& record) {
    if (status_ != TableStatus::Converting) return;
    Ended(record.lineEnd);
    // An unclosed quote's record is reported at the line where the quote opened, in the field
    // numbered fieldCount.
    if (record.unclosedQuote) {
        // Everything from the record's start to the end of the input is one
        // record: passed through as it is, rather than guessed at.
        out_->append(record.bytes);
        out_->append(record.lineEnd);
        Fail(record.quoteLine, record.fieldCount, kUnclosedQuote);
        return;
    }
    if (!headerDone_) {
        headerDone_ = true;
        ResolveColumns(record);
        // The header is written only if every asked column resolved; otherwise status_ already
        // stops all output.
        if (status_ == TableStatus::Converting) WriteHeader(record);
        return;
    }
    ConvertRecord(record);
}

void TableConverter::OnLongRecordBytes(std::string_view bytes) {
    if (status_ != TableStatus::Converting) return;
    // A header past the limit cannot be split into names, so the whole conversion fails; later
    // pieces of it return at the status check.
    if (!headerDone_) {
        FailColumns(std::string(kLongHeader));
        return;
    }
    out_->append(bytes);
    // A long record's last piece holds its line end, if it has one.
    if (!bytes.empty()) open_ = bytes.back() != scanner_.LineEnd();
}

void TableConverter::OnLongRecordEnd(
    std::uint64_t firstLine, bool unclosedQuote, std::uint64_t quoteLine) {
    if (status_ != TableStatus::Converting) return;
    // Long records are reported with column 0, so their messages name no column.
    if (unclosedQuote) {
        Fail(quoteLine, 0, kUnclosedQuote);
    } else {
        Fail(firstLine, 0, kLongRecord);
    }
}

void TableConverter::ResolveColumns(const Record& header) {
    std::vector<std::string> texts;
    std::string listing;
    // Collects the header's texts with quoting undone, and a listing such as 'Date', 'Price' for
    // the messages below.
    ForEachField(header.bytes, options_.delimiter, header.byteOrderMark,
        [&](std::size_t, std::string_view text, std::size_t) {
            if (!texts.empty()) listing += ", ";
            listing += QuotedName(text);
            texts.emplace_back(text);
        });
    auto named = [&](std::string_view name) {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (texts[i] == name) at.push_back(i);
        }
        return at;
    };
    // A name must match exactly one header text; a number must be at most the header's field
    // count.
    for (const std::string& given : options_.columns) {
        const AskedColumn asked = Asked(given);
        std::size_t index = SIZE_MAX;
        if (asked.number == 0) {
            const std::vector<std::size_t> at = named(asked.name);
            if (at.empty()) {
                return FailColumns("no column " + QuotedName(asked.name) +
                                   " in the header; its columns are " + listing);
            }
            if (at.size() > 1) {
                std::string numbers;
                for (const std::size_t i : at) {
                    // Matches at indexes 1, 3 and 4 read "2, 4 and 5".
                    if (!numbers.empty()) numbers += i == at.back() ? " and " : ", ";
                    numbers += std::to_string(i + 1);
                }
                return FailColumns("columns " + numbers + " are all named " +
                                   QuotedName(asked.name) + "; choose one by its number");
            }
            index = at.front();
        } else if (asked.number <= texts.size()) {
            index = asked.number - 1;
        } else {
            // Digits are a number; a header text of digits is asked for with
            // the prefix.
            const std::vector<std::size_t> at = named(given);
            // A header whose text is "2020" and has 3 fields makes --column 2020 a number out of
            // range; the message then points to asking for it with the prefix.
            std::string text = "no column " + given + " in the header";
            if (!at.empty()) {
                text += " (column " + std::to_string(at.front() + 1) + " is named " +
                        QuotedName(given) + ": --column " + std::string(kNamePrefix) + given +
                        " takes it by its name)";
            }
            return FailColumns(text + "; its columns are " + listing);
        }
        // A name and a number can reach the same index; the second is refused.
        for (const Column& c : columns_) {
            if (c.index == index)
                return FailColumns("column " + QuotedName(texts[index]) + " is named twice");
        }
        columns_.push_back(Column{index, texts[index]});
    }
    std::sort(columns_.begin(), columns_.end(),
        [](const Column& a, const Column& b) { return a.index < b.index; });
    // required_ is the header's field count, so every record shorter than the header is kept as it
    // is even when the asked fields are present; the scanner only counts fields after the last
    // asked one.
    required_ = texts.size();
    scanner_.SetFieldLimit(columns_.empty() ? 0 : columns_.back().index + 1);
}

void TableConverter::WriteHeader(const Record& header) {
    std::string& out = *out_;
    // With Replace the converted values stay in their own columns, so the header is copied
    // unchanged, as it is when no column is asked.
    if (options_.placement == Placement::Replace || columns_.empty()) {
        out.append(header.bytes);
        out.append(header.lineEnd);
        return;
    }
    const std::string unit = " in " + std::string(options_.request.to->unit);
    std::size_t next = 0;  // the next of columns_
    std::size_t copied = 0;
    ForEachField(header.bytes, options_.delimiter, header.byteOrderMark,
        [&](std::size_t index, std::string_view, std::size_t end) {
            // next walks the sorted columns_ in field order; bytes up to the field's end, the
            // byte-order mark included, are copied, then the new titles follow it.
            if (next == columns_.size() || columns_[next].index != index) return;
            out.append(header.bytes.substr(copied, end - copied));
            copied = end;
            std::string base =
                options_.name.empty() ? columns_[next].name + std::string(unit) : options_.name;
            out += options_.delimiter;
            AppendCell(out, base, options_.delimiter);
            if (options_.request.mode == Mode::Audit) {
                out += options_.delimiter;
                AppendCell(out, base + " (legal)", options_.delimiter);
                out += options_.delimiter;
                AppendCell(out, base + ": same or differs", options_.delimiter);
            }
            ++next;
        });
    out.append(header.bytes.substr(copied));
    out.append(header.lineEnd);
}

void TableConverter::ConvertRecord(const Record& record) {
    std::string& out = *out_;
    // required_ is at least the last asked index plus one, so passing this check means
    // record.fields holds every asked field.
    if (record.fieldCount < required_) {
        out.append(record.bytes);
        out.append(record.lineEnd);
        const std::string fields =
            std::to_string(record.fieldCount) + (record.fieldCount == 1 ? " field" : " fields");
        const std::string text = options_.header
                                     ? "the record has " + fields + " where the header has " +
                                           std::to_string(required_) + "; it was kept as it is."
                                     : "the record has " + fields + ", too few for column " +
                                           std::to_string(required_) + "; it was kept as it is.";
        Fail(record.firstLine, 0, text);
        return;
    }
    const char delimiter = options_.delimiter;
    std::size_t copied = 0;
    for (const Column& column : columns_) {
        const Field& field = record.fields[column.index];
        const std::string_view bytes = record.bytes.substr(field.begin, field.end - field.begin);
        // Field offsets include the quotes; FieldText undoes them, using scratch_ when it must
        // build the text.
        const bool converted = amounts_.Convert(FieldText(bytes, field.quoted, scratch_));
        // Replace copies up to the field's start and writes the result in its place, an empty cell
        // on failure; otherwise the field is kept and the result, plus in audit mode the legal
        // value and "same" or "differs", follow in new cells.
        if (options_.placement == Placement::Replace) {
            out.append(record.bytes.substr(copied, field.begin - copied));
            if (converted) AppendCell(out, amounts_.Result(), delimiter);
        } else {
            out.append(record.bytes.substr(copied, field.end - copied));
            out += delimiter;
            if (converted) AppendCell(out, amounts_.Result(), delimiter);
            if (options_.request.mode == Mode::Audit) {
                out += delimiter;
                if (converted) AppendCell(out, amounts_.Legal(), delimiter);
                out += delimiter;
                if (converted) out.append(amounts_.Same() ? "same" : "differs");
            }
        }
        // The next column copies from here, so the bytes between chosen fields pass through
        // unchanged.
        copied = field.end;
        // A failed cell is reported with its 1-based column number and is not counted as
        // converted.
        if (!converted) {
            Fail(record.firstLine, column.index + 1, amounts_.Message());
            continue;
        }
        ++converted_;
        if (options_.request.mode == Mode::Audit) {
            ++compared_;
            if (!amounts_.Same()) ++differing_;
        }
    }
    // The bytes after the last chosen field, then the record's own line end, which is empty for a
    // last record without one.
    out.append(record.bytes.substr(copied));
    out.append(record.lineEnd);
}

}  // namespace valutrix::table
