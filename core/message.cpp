#include "core/message.h"

namespace valutrix {

std::string MessageWithFullStop(std::string_view message) {
    std::string text(message);
    // In UTF-8 the last byte is enough: a one-byte character is that byte, and
    // every byte of a longer character, its first included, is 0x80 or above.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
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

}  // namespace valutrix
