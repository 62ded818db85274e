// The scan of the locale number reader, its first stage: finds the number in
// a text written by a locale's conventions (the separators are parameters)
// and writes it in one normalised form for the stages after it,
// [-]digits[.digits][e[-]digits], with no rounding at all.
//
//   " 1.234,5 " (Italian) -> "1234.5"      "\xE2\x88\x92" "2e3" -> "-2e3"
//   "1.5" (Italian)       -> not a number  "1,5" (English)      -> not a number
//
// What it accepts (UTF-8 text):
// - blanks at either end: space, tab, no-break space (U+00A0) and narrow
//   no-break space (U+202F);
// - one optional sign, "+", "-" or the minus sign U+2212, directly before the
//   digits;
// - integer digits, optionally grouped by the locale's thousands separator
//   into groups of three after a first group of one to three digits, when the
//   locale groups by threes ("1.234.567,5" in Italian, "1,234,567.5" in
//   English). Where the separator is a no-break space, a plain space groups
//   too, since that is what people type. A separator in any other place makes
//   the text not a number: "1.5" is not fifteen in Italian;
// - the locale's decimal separator (which may be several bytes) followed by
//   fraction digits, ungrouped; at least one digit must stand before or after
//   it;
// - an optional exponent: "e" or "E", an optional sign, at least one digit.
// Nothing else: no currency sign, no parentheses, no trailing sign, no hex
// floats, no words such as inf or nan. An empty or blank text is not a number.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/number_conventions.h"

namespace valutrix {

// Writes the number of `text`, read by `conventions`, into `out` in the
// normalised form (group separators dropped, the decimal separator as '.')
// and returns its length, or kNotALocaleNumber when the text is not a number. `out` needs room
// for text.size() characters. Nothing is rounded: the digits are the text's.
inline constexpr std::size_t kNotALocaleNumber = static_cast<std::size_t>(-1);
std::size_t NormalizeLocaleNumber(
    std::string_view text, const NumberConventions& conventions, char* out);

// A normalised number of a text of up to `capacity` characters; short ones
// stay in the inline buffer.
class NormalizedNumber {
public:
    explicit NormalizedNumber(std::size_t capacity) {
        if (capacity > sizeof inline_) {
            heap_.resize(capacity);
            data_ = heap_.data();
        }
    }
    // data_ may point into the object itself.
    NormalizedNumber(const NormalizedNumber&) = delete;
    NormalizedNumber& operator=(const NormalizedNumber&) = delete;

    void Push(char c) { data_[size_++] = c; }
    const char* begin() const { return data_; }
    const char* end() const { return data_ + size_; }
    std::size_t size() const { return size_; }
    std::string_view View() const { return {data_, size_}; }

private:
    char inline_[96];
    std::string heap_;
    char* data_ = inline_;
    std::size_t size_ = 0;
};

// The same scan into `out`, which must have room for text.size()
// characters; false when the text is not a number.
bool NormalizeLocaleNumber(
    std::string_view text, const NumberConventions& conventions, NormalizedNumber& out);

}  // namespace valutrix
