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

std::string VisibleText(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            s += c;
            continue;
        }
        s += '\\';
        switch (c) {
            case '\a': s += 'a'; break;
            case '\b': s += 'b'; break;
            case '\t': s += 't'; break;
            case '\n': s += 'n'; break;
            case '\v': s += 'v'; break;
            case '\f': s += 'f'; break;
            case '\r': s += 'r'; break;
            default:
                // Three octal digits always, so that a digit after it reads apart.
                s += static_cast<char>('0' + (byte >> 6));
                s += static_cast<char>('0' + ((byte >> 3) & 7));
                s += static_cast<char>('0' + (byte & 7));
        }
    }
    return s;
}

}  // namespace valutrix::table
