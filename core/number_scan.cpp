/*
 * Takes a locale-formatted number text apart into sign, integer digits, fraction digits and
 * exponent, converting nothing. The text is processed in order: blanks are trimmed from both ends,
 * then the sign, then the integer digits (which may be grouped), then the decimal point and
 * fraction, then an optional exponent; any text left over rejects it. The digit views point into
 * the text, or into the caller's buffer once grouping had to be removed. Both therefore must
 * outlive the ExactAmount.
 */
#include "core/number_scan.h"

#include <cstring>

namespace valutrix {

namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
constexpr std::string_view kNarrowNoBreakSpace = "\xE2\x80\xAF";
constexpr std::string_view kMinusSign = "\xE2\x88\x92";

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the blank at the start of `s`, 0 if none.
std::size_t BlankAt(std::string_view s) {
    if (s.empty()) return 0;
    if (s[0] == ' ' || s[0] == '\t') return 1;
    if (s.starts_with(kNoBreakSpace)) return kNoBreakSpace.size();
    if (s.starts_with(kNarrowNoBreakSpace)) return kNarrowNoBreakSpace.size();
    return 0;
}

// Length of the blank at the end of `s`, 0 if none.
std::size_t BlankBefore(std::string_view s) {
    if (s.empty()) return 0;
    if (s.back() == ' ' || s.back() == '\t') return 1;
    if (s.ends_with(kNoBreakSpace)) return kNoBreakSpace.size();
    if (s.ends_with(kNarrowNoBreakSpace)) return kNarrowNoBreakSpace.size();
    return 0;
}

bool IsNoBreakSpace(std::string_view sep) {
    return sep == kNoBreakSpace || sep == kNarrowNoBreakSpace;
}

// Length of a grouping separator at the start of `s`, 0 if none.
std::size_t GroupSeparatorAt(std::string_view s, const NumberConventions& c) {
    if (!c.groupsOfThree || c.thousandsSeparator.empty()) return 0;
    if (s.starts_with(c.thousandsSeparator)) return c.thousandsSeparator.size();
    // Where the locale groups with a no-break space, a plain space or either no-break space is
    // also taken in its place.
    if (IsNoBreakSpace(c.thousandsSeparator)) {
        if (!s.empty() && s[0] == ' ') return 1;
        if (s.starts_with(kNoBreakSpace)) return kNoBreakSpace.size();
        if (s.starts_with(kNarrowNoBreakSpace)) return kNarrowNoBreakSpace.size();
    }
    return 0;
}

}  // namespace

bool ScanLocaleNumber(
    std::string_view text, const NumberConventions& c, ScanBuffer& buffer, ExactAmount& number) {
    for (std::size_t n; (n = BlankAt(text)) != 0;) text.remove_prefix(n);
    for (std::size_t n; (n = BlankBefore(text)) != 0;) text.remove_suffix(n);
    number = ExactAmount{};

    // Only one sign is taken, so "--1" is later rejected for having no digits.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        number.negative = text[0] == '-';
        text.remove_prefix(1);
    } else if (text.starts_with(kMinusSign)) {
        number.negative = true;
        text.remove_prefix(kMinusSign.size());
    }

    // Integer digits, possibly grouped: a view into the text up to the first
    // separator, joined in `buffer` from there on.
    const char* const integers = text.data();
    char* joined = nullptr;
    std::size_t digits = 0, groupLength = 0;
    while (!text.empty()) {
        if (IsDigit(text[0])) {
            if (joined) joined[digits] = text[0];
            text.remove_prefix(1);
            ++digits;
            ++groupLength;
        } else if (std::size_t sep = GroupSeparatorAt(text, c); sep && digits) {
            // The first group may have one to three digits and every later group exactly three.
            // With separator '.', "1.234.567" passes, while "1234.567" and "1.23.456" fail.
            if (joined ? groupLength != 3 : groupLength > 3) return false;
            if (!joined) {
                // The buffer room covers the digits so far plus the rest of the text, the most
                // that can still be digits.
                joined = buffer.Room(digits + text.size());
                std::memcpy(joined, integers, digits);
            }
            groupLength = 0;
            text.remove_prefix(sep);
        } else {
            break;
        }
    }
    // The last group must also have three digits, so with separator '.', "1.23" is rejected rather
    // than read as 123.
    if (joined && groupLength != 3) return false;
    number.integerDigits = std::string_view(joined ? joined : integers, digits);

    if (text.starts_with(c.decimalPoint)) {
        text.remove_prefix(c.decimalPoint.size());
        std::size_t n = 0;
        while (n < text.size() && IsDigit(text[n])) ++n;
        number.fractionDigits = text.substr(0, n);
        text.remove_prefix(n);
    }
    // A text with no digit on either side of the decimal point is rejected here.
    if (number.DigitCount() == 0) return false;

    if (!text.empty() && (text[0] == 'e' || text[0] == 'E')) {
        text.remove_prefix(1);
        bool negativeExponent = false;
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
            negativeExponent = text[0] == '-';
            text.remove_prefix(1);
        }
        if (text.empty() || !IsDigit(text[0])) return false;
        long long e = 0;
        for (; !text.empty() && IsDigit(text[0]); text.remove_prefix(1)) {
            e = e * 10 + (text[0] - '0');
            // Clamping at each digit keeps e bounded however long the exponent is.
            if (e > kScanExponentCap) e = kScanExponentCap;
        }
        number.exponent = negativeExponent ? -e : e;
    }
    // Anything after the number, such as a second decimal point, rejects the whole text.
    if (!text.empty()) return false;
    FindSignificantDigits(number);
    return true;
}

}  // namespace valutrix
