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

}  // namespace valutrix
