/*
 * Turns a field's raw bytes into its text by undoing RFC 4180 quoting, and writes text back as a
 * cell, quoting it only where the separator, a quote or a line break would otherwise change how it
 * splits.
 */
#include "table/cell_text.h"

namespace valutrix::table {

std::string_view FieldText(std::string_view bytes, bool quoted, std::string& scratch) {
    if (!quoted) return bytes;
    scratch.clear();
    std::size_t i = 1;  // after the opening quote
    while (i < bytes.size()) {
        if (bytes[i] != '"') {
            scratch += bytes[i++];
        } else if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
            scratch += '"';
            i += 2;
        } else {
            ++i;
            break;  // the closing quote
        }
    }
    // Bytes after the closing quote stay in the text: `"a"b` gives `ab`.
    scratch.append(bytes.substr(i));
    return scratch;
}

void AppendCell(std::string& out, std::string_view text, char delimiter) {
    bool quote = false;
    for (const char c : text) {
        if (c == delimiter || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out.append(text);
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace valutrix::table
