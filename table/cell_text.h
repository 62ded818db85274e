// The text of a cell and the bytes that write one, by RFC 4180's quoting.
#pragma once

#include <string>
#include <string_view>

#include "core/message.h"

namespace valutrix::table {

// The text of a field from its bytes: as it stands when unquoted; for a
// quoted one, what is between its quotes with each doubled quote made one,
// followed by any bytes after the closing quote.
//   `"Pane; 1 kg"` -> `Pane; 1 kg`,  `"a ""b"""` -> `a "b"`,  `3500` -> `3500`
// `scratch` holds the text when it has to be made.
std::string_view FieldText(std::string_view bytes, bool quoted, std::string& scratch);

// Appends `text` as a cell under `delimiter`: as it is, or quoted, its quotes
// doubled, when it holds the separator, a quote, '\r' or '\n' (or would
// otherwise begin with a quote).
//   "5,16" under ';' -> 5,16   under ',' -> "5,16"
void AppendCell(std::string& out, std::string_view text, char delimiter);

// Control bytes of a text quoted in a message, written visibly (core/message.h).
using valutrix::VisibleText;

// Calls f(index, text, end) for each field of one whole record (its bytes
// without the line end), split as the scanner splits it: `index` counts from
// 0, `end` is the offset just after the field's bytes. With `byteOrderMark`
// (Record::byteOrderMark), the first field begins after the record's first
// three bytes.
template <class F>
void ForEachField(std::string_view record, char delimiter, bool byteOrderMark, F&& f) {
    std::size_t i = byteOrderMark ? 3 : 0;
    std::string scratch;
    for (std::size_t index = 0;; ++index) {
        const std::size_t begin = i;
        bool quoted = false;
        if (i < record.size() && record[i] == '"') {
            quoted = true;
            for (++i; i < record.size(); ++i) {
                if (record[i] != '"') continue;
                if (i + 1 < record.size() && record[i + 1] == '"') {
                    ++i;  // a doubled quote
                } else {
                    ++i;
                    break;
                }
            }
        }
        while (i < record.size() && record[i] != delimiter) ++i;
        f(index, FieldText(record.substr(begin, i - begin), quoted, scratch), i);
        if (i == record.size()) break;
        ++i;
    }
}

}  // namespace valutrix::table
