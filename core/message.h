// How an error message is shown to the user, in the error dialog and by the
// batch converter alike.
#pragma once

#include <string>
#include <string_view>

namespace valutrix {

// The message with one full stop appended when its last character begins with
// a byte above '.' (0x2E), compared unsigned: after a letter, a digit, a colon
// or any non-ASCII character, but not after a full stop, a closing
// parenthesis, a blank or a control character.
//   "Invalid floating point operation" -> "Invalid floating point operation."
//   "... into type (Double)"           -> unchanged
//   ""                                 -> ""
std::string MessageWithFullStop(std::string_view message);

// `text` as a message quotes it: each control byte (below 0x20, and 0x7F)
// written as C writes it in a string, so that a message stays one line and
// no byte of the input reaches a terminal as a control sequence; every other
// byte as it is.
//   "1000\n0"  -> `1000\n0`,   "\x1B[2J" -> `\033[2J`,   "1000\0" -> `1000\000`
std::string VisibleText(std::string_view text);

// `text` up to its first NUL, all of it where it has none: what the strict
// amount reader reads of it (amount_text.h), and so what its messages quote.
//   "1000\0abc" -> "1000",   "1000" -> "1000"
inline std::string_view TextBeforeNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

}  // namespace valutrix
