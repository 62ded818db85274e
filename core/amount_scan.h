// The scan of the strict amount reader, shared by the reader that computes an
// extended value (TryAmountFromText) and the one that keeps the exact digits
// (TryExactAmountFromText), so that both accept exactly the same texts.
#pragma once

#include <string_view>

#include "core/exact_amount.h"

namespace valutrix {

inline bool IsAmountDigit(char c) { return c >= '0' && c <= '9'; }

// Scans `text` in this order: spaces (code 32 only); one sign; integer
// digits; `mark` and fraction digits; 'E' or 'e', one sign and exponent
// digits, taken only while the exponent is below 500 (so a further digit is
// left over and makes the text invalid); spaces; then the end of the text or
// a NUL, after which nothing is read. At least one digit or the mark must
// stand in the mantissa. Each step tests for its own characters first, so a
// mark that is itself a space, a sign or a letter takes part where it comes.
//
// Sets the sign, the digits (views into `text`) and the exponent of `parts`
// (not its first significant digit), and calls `onDigit(c)` for every
// mantissa digit in order, integer digits first, while the scan goes.
// Returns false, with `parts` incomplete, for a text not in that form.
template <class OnDigit>
inline bool ScanStrictAmount(
    std::string_view text, char mark, ExactAmount& parts, OnDigit&& onDigit) {
    const char* p = text.data();
    const char* const end = p + text.size();
    parts.negative = false;
    parts.fractionDigits = {};
    parts.exponent = 0;

    while (p != end && *p == ' ') ++p;
    if (p != end && (*p == '+' || *p == '-')) parts.negative = *p++ == '-';

    const char* const mantissa = p;
    while (p != end && IsAmountDigit(*p)) onDigit(*p++);
    parts.integerDigits = std::string_view(mantissa, static_cast<std::size_t>(p - mantissa));
    if (p != end && *p == mark) {
        const char* const fraction = ++p;
        while (p != end && IsAmountDigit(*p)) onDigit(*p++);
        parts.fractionDigits = std::string_view(fraction, static_cast<std::size_t>(p - fraction));
    }
    if (p == mantissa) return false;

    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
        int exponent = 0;
        while (p != end && IsAmountDigit(*p) && exponent < 500)
            exponent = exponent * 10 + (*p++ - '0');
        parts.exponent = negativeExponent ? -exponent : exponent;
    }

    while (p != end && *p == ' ') ++p;
    return p == end || *p == '\0';
}

}  // namespace valutrix
