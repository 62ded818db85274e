// The page's binding over the core, as the page and the Node converter
// (through emscripten) and the native benchmark of the same code call it.
// Every text is UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

#include "web/interface.h"

extern "C" {

// Room for at least `capacity` bytes of text, written by the caller. The
// address stays the same until a later call asks for more room.
VX_EXPORT char* vx_input(std::size_t capacity);

// Sets the number conventions of every later conversion from the start of
// the input buffer (valutrix::web::ConventionsAt). The decimal mark of both
// directions is derived from the decimal point as the batch converter derives
// it. Until the first call the conventions are the C locale's.
VX_EXPORT void vx_set_conventions(
    std::size_t pointSize, std::size_t separatorSize, int groupsOfThree);

// Converts the amount text in the first `size` bytes of the input buffer:
// lire to euro when `toEuro` is not zero, else euro to lire. Returns the
// outcome, one byte followed by the text: '=' for a converted amount, '!' for
// a failure with the message the error dialog shows. It lives in a buffer of
// the binding until the next call.
VX_EXPORT const char* vx_convert(std::size_t size, int toEuro);

// The length in bytes of the last outcome.
VX_EXPORT std::size_t vx_outcome_size();

// Where the binding keeps that length, for a caller to whom a call costs
// more than reading memory (JavaScript, for which a call into the module is
// a sizeable part of a conversion). The address stays.
VX_EXPORT const std::uint32_t* vx_outcome_size_at();

}  // extern "C"
