// The scan of the locale number reader, its first stage: finds the number in
// a text written by a locale's conventions (the separators are parameters)
// and takes it apart, with no rounding at all, into the ExactAmount that the
// stages after it read (exact_amount.h): its sign, its integer digits with
// the group separators dropped, its fraction digits and its exponent.
//
//   " 1.234,5 " (Italian) -> integer "1234", fraction "5", exponent 0
//   "\xE2\x88\x92" "2e3"  -> negative, integer "2", exponent 3
//   ",5e-1" (Italian)     -> integer "", fraction "5", exponent -1
//   "1e99999999999999999999" -> integer "1", exponent 10^17 (held there)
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

#include "core/exact_amount.h"
#include "core/number_conventions.h"

namespace valutrix {

// Where the scan joins the integer digits of a grouped number, which do not
// stand together in the text; those of up to 96 digits stay in the object.
// An ungrouped number needs none of it: its digits are views into the text.
class ScanBuffer {
public:
    ScanBuffer() = default;
    // The scanned number may point into the object itself.
    ScanBuffer(const ScanBuffer&) = delete;
    ScanBuffer& operator=(const ScanBuffer&) = delete;

    // Room for `size` characters, until the next call.
    char* Room(std::size_t size) {
        if (size <= sizeof inline_) return inline_;
        heap_.resize(size);
        return heap_.data();
    }

private:
    char inline_[96];
    std::string heap_;
};

// An exponent held as this stands for one too large for any range: a text's
// exponent beyond it is held as it, with its sign.
inline constexpr long long kScanExponentCap = 100000000000000000;  // 10^17

// Reads the number of `text` by `conventions` into `number`, its first
// significant digit found (FindSignificantDigits): views into `text`, or for
// the integer digits of a grouped number into `buffer`, so that `number` is
// valid while both are. False, with `number` incomplete, when the text is
// not a number. Nothing is rounded: the digits are the text's.
bool ScanLocaleNumber(std::string_view text, const NumberConventions& conventions,
    ScanBuffer& buffer, ExactAmount& number);

}  // namespace valutrix
