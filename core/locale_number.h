// The locale number reader: reads a euro text by the number conventions of
// the user's default locale, as the environment names it at the time of the
// call. It is tried before the strict amount reader, so it decides wherever
// the two would read a text differently.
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
//
// An accepted text yields its value correctly rounded to double; a value too
// large for a double is out of range, one too small becomes a subnormal or
// zero. Infinities and NaNs never come out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace valutrix {

// Outcomes of the reader, with the status codes of the variant layer.
inline constexpr std::uint32_t kStatusOk = 0;
inline constexpr std::uint32_t kStatusTypeMismatch = 0x80020005;  // not a number
inline constexpr std::uint32_t kStatusOverflow = 0x8002000A;      // beyond double range

struct NumberConventions {
    std::string decimalPoint = ".";
    std::string thousandsSeparator;  // empty: no grouping accepted
    bool groupsOfThree = false;
};

// The conventions of the locale called `name` (LC_NUMERIC category); those
// of the C locale when the machine does not have it.
NumberConventions NumberConventionsOf(const std::string& name);

// The single-byte decimal mark of these conventions: their decimal point if
// it is exactly one byte, else '.'.
char DecimalMarkOf(const NumberConventions& conventions);

// The name of the numeric locale that the environment selects now: LC_ALL,
// then LC_NUMERIC, then LANG, the first that is set and not empty; "C" when
// none is.
std::string UserNumericLocaleName();

// The scan that ReadLocaleNumber starts with: writes the number of `text`,
// read by `conventions`, into `out` in the form [-]digits[.digits][e[-]digits]
// (group separators dropped, the decimal separator as '.') and returns its
// length, or kNotALocaleNumber when the text is not a number. `out` needs room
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

// Reads a normalised text (the form above) of at most 15 significant digits
// whose value is those digits times 10^k with |k| <= 22, where the
// arithmetic on double rounds to nearest in double: the digits and 10^|k|
// are then exact doubles, and one multiplication or division gives the
// correctly rounded value that any correct reader gives. Most amounts people
// type are such texts. A text of any length whose value lies surely below
// 10^-324 reads as zero (with its sign), as it rounds. Returns false, reading
// nothing, for every other text.
bool ReadShortDecimal(std::string_view normalized, double& value);

// Reads a normalised text with 64- and 128-bit integer arithmetic alone, so
// that every machine gives the same bits: the value lies between its first
// 19 significant digits times 10^p and those digits plus one times 10^p (p
// the power of the last of them), and a small table bounds 10^p from below
// and above. Where no point halfway between two doubles lies in the interval
// those bounds give, every value in it rounds to the same double (round to
// nearest, ties to even, subnormals at their own precision): kValue with
// `value` set. A value that rounds to 2^1024 or beyond is kOverflow; zero and
// values surely below 10^-324 read as zero with their sign, as in
// ReadShortDecimal. Everything else, and every text while the rounding mode
// is not to nearest (zero apart), is kUndecided, with `value` untouched: near
// a point halfway between two doubles, or not a normalised text.
enum class BoundedRead { kValue, kOverflow, kUndecided };
BoundedRead ReadBoundedDecimal(std::string_view normalized, double& value);

// ReadBoundedDecimal, and where that leaves a text undecided while rounding
// to nearest, an exact comparison of the text's value with the halfway point
// in its interval, in integers of any size. kUndecided only for a text that
// is not normalised and while the rounding mode is not to nearest (zero
// apart). ReadLocaleNumber reads this way.
BoundedRead ReadDecimal(std::string_view normalized, double& value);

// Reads `text` by `conventions`; returns kStatusOk with `value` set, or
// kStatusTypeMismatch, or kStatusOverflow.
std::uint32_t ReadLocaleNumber(
    std::string_view text, const NumberConventions& conventions, double& value);

}  // namespace valutrix
