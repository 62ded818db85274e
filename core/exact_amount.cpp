#include "core/exact_amount.h"

#include "core/amount_scan.h"
#include "core/amount_text.h"
#include "core/extended.h"

namespace valutrix {

namespace {

// Below 10^kExtendedSafeDecimalExponent neither the mantissa the strict
// reader builds nor the value it scales to can come near the end of the
// extended range, so the reader surely accepts a text that passed its scan;
// at or above, the stepwise roundings of the reader decide, and it is asked
// itself.
constexpr long long kSurelyWithinExtended = kExtendedSafeDecimalExponent;

}  // namespace

void FindSignificantDigits(ExactAmount& a) {
    const auto first = [](std::string_view digits) {
        std::size_t i = 0;
        while (i < digits.size() && digits[i] == '0') ++i;
        return i;
    };
    const std::size_t inInteger = first(a.integerDigits);
    a.firstSignificant = inInteger < a.integerDigits.size()
                             ? inInteger
                             : a.integerDigits.size() + first(a.fractionDigits);
}

long long LeadingWeight(const ExactAmount& a) { return a.WeightOf(FirstSignificantDigit(a)); }

int CompareMagnitude(const ExactAmount& a, std::string_view digits, long long weight) {
    if (IsZero(a)) return -1;  // every limit is above it
    const std::size_t first = FirstSignificantDigit(a);
    const long long w = a.WeightOf(first);
    if (w != weight) return w < weight ? -1 : 1;
    // The same leading power: digit by digit, the limit padded with zeros.
    std::size_t i = first, j = 0;
    for (; i < a.DigitCount(); ++i, ++j) {
        const unsigned limit = j < digits.size() ? static_cast<unsigned>(digits[j] - '0') : 0;
        const unsigned d = a.DigitAt(i);
        if (d != limit) return d < limit ? -1 : 1;
    }
    // The amount's digits ran out: equal if the limit has no more nonzero digits.
    for (; j < digits.size(); ++j)
        if (digits[j] != '0') return -1;
    return 0;
}

int CompareExact(const ExactAmount& a, const ExactAmount& b) {
    const bool za = IsZero(a), zb = IsZero(b);
    if (za || zb) {
        if (za && zb) return 0;
        if (za) return b.negative ? 1 : -1;
        return a.negative ? -1 : 1;
    }
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    const int sign = a.negative ? -1 : 1;
    const std::size_t fa = FirstSignificantDigit(a), fb = FirstSignificantDigit(b);
    const long long wa = a.WeightOf(fa), wb = b.WeightOf(fb);
    if (wa != wb) return wa < wb ? -sign : sign;
    std::size_t i = fa, j = fb;
    for (; i < a.DigitCount() && j < b.DigitCount(); ++i, ++j) {
        const unsigned da = a.DigitAt(i), db = b.DigitAt(j);
        if (da != db) return da < db ? -sign : sign;
    }
    // One ran out: the other is larger if anything nonzero is left of it.
    for (; i < a.DigitCount(); ++i)
        if (a.DigitAt(i) != 0) return sign;
    for (; j < b.DigitCount(); ++j)
        if (b.DigitAt(j) != 0) return -sign;
    return 0;
}

bool TryExactAmountFromText(std::string_view text, char mark, ExactAmount& amount) {
    if (!ScanStrictAmount(text, mark, amount, [](char) {})) return false;
    FindSignificantDigits(amount);

    // The strict reader also rejects a text whose mantissa (every digit from
    // the first nonzero one on, trailing zeros included) or value overflows
    // the extended range. Such a text lies far outside anything a conversion
    // takes; only which message it gets depends on this, and the reader's
    // own verdict gives that. No value is taken from it.
    if (IsZero(amount)) return true;
    const std::size_t first = FirstSignificantDigit(amount);
    const long long mantissaLength = static_cast<long long>(amount.DigitCount() - first);
    if (mantissaLength < kSurelyWithinExtended && amount.WeightOf(first) < kSurelyWithinExtended)
        return true;
    Extended ignored;
    return TryAmountFromText(text, mark, ignored);
}

}  // namespace valutrix
