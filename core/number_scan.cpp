#include "core/number_scan.h"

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
    if (IsNoBreakSpace(c.thousandsSeparator)) {
        if (!s.empty() && s[0] == ' ') return 1;
        if (s.starts_with(kNoBreakSpace)) return kNoBreakSpace.size();
        if (s.starts_with(kNarrowNoBreakSpace)) return kNarrowNoBreakSpace.size();
    }
    return 0;
}

// The scan of the locale number reader: writes the text's number into `out`
// in the form from_chars reads; false when the text is not a number.
template <class Out>
bool ScanLocaleNumber(std::string_view text, const NumberConventions& c, Out& out) {
    for (std::size_t n; (n = BlankAt(text)) != 0;) text.remove_prefix(n);
    for (std::size_t n; (n = BlankBefore(text)) != 0;) text.remove_suffix(n);

    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        if (text[0] == '-') out.Push('-');
        text.remove_prefix(1);
    } else if (text.starts_with(kMinusSign)) {
        out.Push('-');
        text.remove_prefix(kMinusSign.size());
    }

    // Integer digits, possibly grouped.
    std::size_t digits = 0, groupLength = 0;
    bool grouped = false;
    while (!text.empty()) {
        if (IsDigit(text[0])) {
            out.Push(text[0]);
            text.remove_prefix(1);
            ++digits;
            ++groupLength;
        } else if (std::size_t sep = GroupSeparatorAt(text, c); sep && digits) {
            if (grouped ? groupLength != 3 : groupLength > 3) return false;
            grouped = true;
            groupLength = 0;
            text.remove_prefix(sep);
        } else {
            break;
        }
    }
    if (grouped && groupLength != 3) return false;

    if (text.starts_with(c.decimalPoint)) {
        text.remove_prefix(c.decimalPoint.size());
        out.Push('.');
        while (!text.empty() && IsDigit(text[0])) {
            out.Push(text[0]);
            text.remove_prefix(1);
            ++digits;
        }
    }
    if (digits == 0) return false;

    if (!text.empty() && (text[0] == 'e' || text[0] == 'E')) {
        text.remove_prefix(1);
        out.Push('e');
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
            if (text[0] == '-') out.Push('-');
            text.remove_prefix(1);
        }
        if (text.empty() || !IsDigit(text[0])) return false;
        while (!text.empty() && IsDigit(text[0])) {
            out.Push(text[0]);
            text.remove_prefix(1);
        }
    }
    return text.empty();
}

}  // namespace

std::size_t NormalizeLocaleNumber(std::string_view text, const NumberConventions& c, char* out) {
    struct Raw {
        char* data;
        std::size_t size;
        void Push(char ch) { data[size++] = ch; }
    } raw{out, 0};
    return ScanLocaleNumber(text, c, raw) ? raw.size : kNotALocaleNumber;
}

bool NormalizeLocaleNumber(
    std::string_view text, const NumberConventions& c, NormalizedNumber& out) {
    return ScanLocaleNumber(text, c, out);
}

}  // namespace valutrix
