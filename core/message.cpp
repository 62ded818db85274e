#include "core/message.h"

namespace valutrix {

std::string MessageWithFullStop(std::string_view message) {
    std::string text(message);
    // In UTF-8 the last byte is enough: a one-byte character is that byte, and
    // every byte of a longer character, its first included, is 0x80 or above.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

}  // namespace valutrix
