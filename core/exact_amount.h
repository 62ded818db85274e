// Amount texts read to their exact decimal value, with no rounding at all.
//
// The strict reader here accepts exactly the texts that TryAmountFromText
// accepts, by the same scan (blanks, sign, digits, the decimal mark, the
// exponent that stops taking digits at 500, a NUL ending the text), and
// rejects the same ones, but instead of an extended value it keeps the
// digits as they were written:
//
//   "1936,27"  -> digits "1936" "27", exponent 0: exactly 1936.27
//   "1,5E2"    -> digits "1" "5", exponent 2: exactly 150
//   "-,"       -> no digits, negative: zero
//
// The locale number reader's scan gives its number as an ExactAmount too
// (number_scan.h), and the stages after it read that (decimal_read.h).
//
// An ExactAmount points into the text it was read from (or into a buffer the
// caller owns), so it is only valid while that text is.
#pragma once

#include <cstddef>
#include <string_view>

namespace valutrix {

// sign x (integerDigits fractionDigits) x 10^(exponent - fractionDigits.size()):
// the mantissa digits as written, the decimal mark left out.
struct ExactAmount {
    bool negative = false;
    std::string_view integerDigits;   // '0'..'9', possibly empty
    std::string_view fractionDigits;  // '0'..'9', possibly empty
    long long exponent = 0;
    // The index of the first nonzero mantissa digit, DigitCount() for zero;
    // the readers set it (FindSignificantDigits).
    std::size_t firstSignificant = 0;

    std::size_t DigitCount() const { return integerDigits.size() + fractionDigits.size(); }
    // The i-th mantissa digit (0 .. 9), integer digits first.
    unsigned DigitAt(std::size_t i) const {
        const char c =
            i < integerDigits.size() ? integerDigits[i] : fractionDigits[i - integerDigits.size()];
        return static_cast<unsigned>(c - '0');
    }
    // The power of ten that the i-th digit stands for.
    long long WeightOf(std::size_t i) const {
        return static_cast<long long>(integerDigits.size()) - 1 - static_cast<long long>(i) +
               exponent;
    }
};

// Sets amount.firstSignificant from the digits.
void FindSignificantDigits(ExactAmount& amount);

// The index of the first nonzero mantissa digit, or DigitCount() for zero.
inline std::size_t FirstSignificantDigit(const ExactAmount& amount) {
    return amount.firstSignificant;
}

// Whether `amount` is zero (of either sign).
inline bool IsZero(const ExactAmount& amount) {
    return FirstSignificantDigit(amount) == amount.DigitCount();
}

// The power of ten of the first nonzero digit: 10^w <= |amount| < 10^(w+1).
// Not for zero.
long long LeadingWeight(const ExactAmount& amount);

// Compares |amount| with the limit `digits` x 10^(weight - digits.size() + 1),
// that is the decimal number whose first digit (nonzero) stands for 10^weight:
// negative, zero or positive as |amount| is below, equal to or above it.
int CompareMagnitude(const ExactAmount& amount, std::string_view digits, long long weight);

// Negative, zero or positive as a is below, equal to or above b (signed; the
// two zeros are equal).
int CompareExact(const ExactAmount& a, const ExactAmount& b);

// Reads `text` by the rules of TryAmountFromText with the decimal mark `mark`
// and fills `amount` with views into `text`. Returns false, raising nothing,
// exactly where TryAmountFromText returns false: for a text that breaks the
// rules, and for one whose digits or value lie beyond the extended range.
bool TryExactAmountFromText(std::string_view text, char mark, ExactAmount& amount);

}  // namespace valutrix
