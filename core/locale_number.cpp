#include "core/locale_number.h"

#include <langinfo.h>
#include <locale.h>

#include <cfenv>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <version>

#include "core/exact_amount.h"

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

}  // namespace

NumberConventions NumberConventionsOf(const std::string& name) {
    NumberConventions c;
    locale_t loc = newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (!loc) return c;
    if (const char* point = nl_langinfo_l(RADIXCHAR, loc); point && *point) c.decimalPoint = point;
    if (const char* sep = nl_langinfo_l(THOUSEP, loc); sep) c.thousandsSeparator = sep;
#ifdef GROUPING  // a GNU extension; elsewhere no grouping is accepted
    if (const char* grouping = nl_langinfo_l(GROUPING, loc); grouping) {
        // "\3" or "\3\3": every group three digits long.
        c.groupsOfThree = grouping[0] == 3 && (grouping[1] == 0 || grouping[1] == 3);
    }
#endif
    if (c.thousandsSeparator == c.decimalPoint) c.thousandsSeparator.clear();
    freelocale(loc);
    return c;
}

char DecimalMarkOf(const NumberConventions& c) {
    return c.decimalPoint.size() == 1 ? c.decimalPoint[0] : '.';
}

std::string UserNumericLocaleName() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        if (const char* value = std::getenv(var); value && *value) return value;
    }
    return "C";
}

namespace {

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

bool ReadShortDecimal(std::string_view normalized, double& value) {
#if FLT_EVAL_METHOD != 0
    // Double arithmetic carried out in a wider format rounds twice.
    (void)normalized;
    (void)value;
    return false;
#else
    static constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr long long kMaxDigits = 15;  // 10^15 < 2^53: the digits are an exact double
    constexpr long long kMaxPower = 22;   // 10^22 < 2^53 * 2^22: the last exact power of ten
    // A value whose first digit stands below 10^-324 is below 10^-324 and
    // rounds to zero: half the least subnormal is about 2.47e-324.
    constexpr long long kZeroBelow = -324;
    ExactAmount amount;
    if (!ExactAmountFromNormalized(normalized, amount)) return false;
    const double zero = amount.negative ? -0.0 : 0.0;
    if (IsZero(amount)) {
        value = zero;
        return true;
    }
    // The one rounding must be to nearest: a caller may have changed the mode.
    if (std::fegetround() != FE_TONEAREST) return false;
    if (LeadingWeight(amount) < kZeroBelow) {
        value = zero;
        return true;
    }
    // The value is the significant digits times 10^power.
    const std::size_t first = FirstSignificantDigit(amount);
    const auto significant = static_cast<long long>(amount.DigitCount() - first);
    const long long power = amount.exponent - static_cast<long long>(amount.fractionDigits.size());
    if (significant > kMaxDigits || power < -kMaxPower || power > kMaxPower) return false;
    std::uint64_t digits = 0;
    for (std::size_t i = first; i < amount.DigitCount(); ++i)
        digits = digits * 10 + amount.DigitAt(i);
    const double m = static_cast<double>(digits);
    const double result = power >= 0 ? m * kExactPowersOfTen[power] : m / kExactPowersOfTen[-power];
    value = amount.negative ? -result : result;
    return true;
#endif
}

std::uint32_t ReadLocaleNumber(std::string_view text, const NumberConventions& c, double& value) {
    NormalizedNumber out(text.size() + 1);
    if (!ScanLocaleNumber(text, c, out)) return kStatusTypeMismatch;
    if (ReadShortDecimal(out.View(), value)) return kStatusOk;

    double result;
#if defined(__cpp_lib_to_chars)
    const auto [ptr, ec] =
        std::from_chars(out.begin(), out.end(), result, std::chars_format::general);
    if (ec == std::errc{} && ptr == out.end()) {
        value = result;
        return kStatusOk;
    }
    if (ec != std::errc::result_out_of_range) return kStatusTypeMismatch;
#endif
    // Where the C++ library has no from_chars for double, strtod alone reads
    // the normalised text: it rounds correctly as from_chars does.
    // from_chars does not tell overflow from underflow; strtod does, and the
    // normalised text reads the same in the C locale it is given.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string copy(out.begin(), out.end());
    result = strtod_l(copy.c_str(), nullptr, cLocale);
    if (result == HUGE_VAL || result == -HUGE_VAL) return kStatusOverflow;
    value = result;
    return kStatusOk;
}

}  // namespace valutrix
