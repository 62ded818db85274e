#include "core/message.h"

namespace valutrix {

std::string MessageWithFullStop(std::string_view message) {
    std::string text(message);
    std::size_t last = text.size();
    if (last == 0) return text;
    --last;
    // Back over UTF-8 continuation bytes (10xxxxxx) to the character's first
    // byte, but no further than three of them.
    for (int i = 0; i < 3 && last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80; ++i) --last;
    if (static_cast<unsigned char>(text[last]) > 0x2E) text += '.';
    return text;
}

}  // namespace valutrix
