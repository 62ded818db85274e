#include "core/short_decimal.h"

#include <cfloat>
#include <cstdint>

namespace valutrix {

DecimalRead ReadShortAmount(const ExactAmount& amount, bool toNearest, double& value) {
#if FLT_EVAL_METHOD != 0
    // Double arithmetic carried out in a wider format rounds twice.
    (void)amount;
    (void)toNearest;
    (void)value;
    return DecimalRead::kUndecided;
#else
    static constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr long long kMaxDigits = 15;  // 10^15 < 2^53: the digits are an exact double
    constexpr long long kMaxPower = 22;   // 10^22 < 2^53 * 2^22: the last exact power of ten
    const double zero = amount.negative ? -0.0 : 0.0;
    if (IsZero(amount)) {
        value = zero;
        return DecimalRead::kValue;
    }
    // The one rounding must be to nearest: a caller may have changed the mode.
    if (!toNearest) return DecimalRead::kUndecided;
    if (LeadingWeight(amount) < kZeroBelowWeight) {
        value = zero;
        return DecimalRead::kValue;
    }
    // The value is the significant digits times 10^power.
    const std::size_t first = FirstSignificantDigit(amount);
    const auto significant = static_cast<long long>(amount.DigitCount() - first);
    const long long power = amount.exponent - static_cast<long long>(amount.fractionDigits.size());
    if (significant > kMaxDigits || power < -kMaxPower || power > kMaxPower)
        return DecimalRead::kUndecided;
    std::uint64_t digits = 0;
    for (std::size_t i = first; i < amount.DigitCount(); ++i)
        digits = digits * 10 + amount.DigitAt(i);
    const double m = static_cast<double>(digits);
    const double result = power >= 0 ? m * kExactPowersOfTen[power] : m / kExactPowersOfTen[-power];
    value = amount.negative ? -result : result;
    return DecimalRead::kValue;
#endif
}

}  // namespace valutrix
