// The page's binding over the table layer, for the worker that converts a
// whole CSV or TSV file: one file at a time, fed in blocks, its output bytes
// and messages taken after each block. Every text is UTF-8.
#pragma once

#include <cstddef>

#include "web/interface.h"

extern "C" {

// Room for at least `capacity` bytes, written by the caller (a block of the
// file, or the texts of vxt_start). The address stays the same until a later
// call asks for more room.
VX_EXPORT char* vxt_input(std::size_t capacity);

// The header's fields of the input's first `size` bytes under `delimiter`
// (< 0: by the decimal mark), split as the table layer splits them: each
// field's text followed by a zero byte. The number of fields is
// vxt_header_count().
VX_EXPORT const char* vxt_header(std::size_t size, int delimiter);
VX_EXPORT std::size_t vxt_header_size();
VX_EXPORT std::size_t vxt_header_count();

// The longest record the table layer holds whole, without its line end
// (table::kRecordLimit): the worker reads the header within it.
VX_EXPORT std::size_t vxt_record_limit();

// Sets the number conventions as vx_set_conventions does, from the start of
// the input buffer (valutrix::web::ConventionsAt), then takes the source's
// and the target's codes (three bytes each: "BGN", "EUR"), then `columnSize`
// bytes naming the amount column (its header text, or its number from 1).
// Starts a new file converting from the source to the target in `mode` (0
// the window's, 1 legal, 2 audit), a legal result rounded by `rounding` (0
// half up, 1 up), the euro between two national currencies rounded to
// `euroDecimals` (-1: exact), the result beside the source under the header
// name rule of valutrix-convert, the separator `delimiter` (< 0: ';' where
// the decimal mark is ',', else ','). Returns the separator used, or -1 for
// a request valutrix-convert refuses (a code it does not know, the same
// currency twice, the window's result or the audit beside lire and euro, a
// rounding for the window's result, euro decimals out of range or where the
// euro is source or target); then no file is started.
VX_EXPORT int vxt_start(int mode, int rounding, int euroDecimals, int delimiter,
    std::size_t pointSize, std::size_t separatorSize, int groupsOfThree, std::size_t columnSize);

// Converts the next `size` bytes of the input buffer (vxt_finish: the end
// of the file). Returns 0, or 1 when the column is not in the header
// (vxt_column_error says why; nothing more is converted). The output bytes
// are in vxt_output until the next call; the messages of the block too.
VX_EXPORT int vxt_feed(std::size_t size);
VX_EXPORT int vxt_finish();
VX_EXPORT const char* vxt_output();
VX_EXPORT std::size_t vxt_output_size();

// The block's messages, each as valutrix-convert words it without its
// program name, followed by '\n'; at most `kept` of them over the whole file
// (vxt_start's default 100, see vxt_keep_messages), all of them counted.
VX_EXPORT const char* vxt_messages();
VX_EXPORT std::size_t vxt_messages_size();
VX_EXPORT void vxt_keep_messages(std::size_t kept);
VX_EXPORT double vxt_message_count();

VX_EXPORT const char* vxt_column_error();
VX_EXPORT std::size_t vxt_column_error_size();
// The audit's counts: amounts both rules converted, and those that differ.
VX_EXPORT double vxt_converted();
VX_EXPORT double vxt_compared();
VX_EXPORT double vxt_differing();

}  // extern "C"
