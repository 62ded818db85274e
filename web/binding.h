// The page's binding over the core, as the page (through emscripten) and the
// native benchmark of the same code call it. Every text is UTF-8.
#pragma once

#include <cstddef>

extern "C" {

// Room for at least `capacity` bytes of amount text, written by the caller.
// The address stays the same until a later call asks for more room.
char* vx_input(std::size_t capacity);

// Converts the amount text in the first `size` bytes of the input buffer:
// lire to euro when `toEuro` is not zero, else euro to lire with the euro
// reader's conventions given. Returns the outcome, one byte followed by the
// text: '=' for a converted amount, '!' for a failure with the message the
// error dialog shows. It lives in a buffer of the binding until the next call.
const char* vx_convert(std::size_t size, int toEuro, int mark, const char* decimalPoint,
    const char* thousandsSeparator, int groupsOfThree);

// The length in bytes of the last outcome.
std::size_t vx_outcome_size();

}  // extern "C"
