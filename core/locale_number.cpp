#include "core/locale_number.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <version>

#include "core/exact_amount.h"
#include "core/uint128.h"

namespace valutrix {

namespace {

// A value whose first digit stands below 10^-324 is below 10^-324 and rounds
// to zero: half the least subnormal is about 2.47e-324.
constexpr long long kZeroBelow = -324;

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

namespace {

// ReadShortDecimal on a text already read into `amount`; `toNearest`:
// whether the rounding mode is to nearest.
bool ReadShortAmount(const ExactAmount& amount, bool toNearest, double& value) {
#if FLT_EVAL_METHOD != 0
    // Double arithmetic carried out in a wider format rounds twice.
    (void)amount;
    (void)toNearest;
    (void)value;
    return false;
#else
    static constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr long long kMaxDigits = 15;  // 10^15 < 2^53: the digits are an exact double
    constexpr long long kMaxPower = 22;   // 10^22 < 2^53 * 2^22: the last exact power of ten
    const double zero = amount.negative ? -0.0 : 0.0;
    if (IsZero(amount)) {
        value = zero;
        return true;
    }
    // The one rounding must be to nearest: a caller may have changed the mode.
    if (!toNearest) return false;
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

#include "core/pow5_table.inc"

// A 192-bit product, most significant word first.
struct Wide192 {
    std::uint64_t high, middle, low;
};

constexpr std::uint64_t HighWord(Uint128 x) { return static_cast<std::uint64_t>(x >> 64); }
constexpr std::uint64_t LowWord(Uint128 x) { return static_cast<std::uint64_t>(x); }

constexpr Wide192 Multiply(std::uint64_t a, Uint128 b) {
    const Uint128 low = MultiplyWide(a, LowWord(b));
    const Uint128 high = MultiplyWide(a, HighWord(b)) + HighWord(low);
    return {HighWord(high), LowWord(high), LowWord(low)};
}

// Bounds of 5^q: S x 2^binaryExponent <= 5^q <= (S + slack) x 2^binaryExponent
// with 2^127 <= S < 2^128.
struct PowerOfFiveBounds {
    Uint128 significand;
    std::uint64_t slack;
    int binaryExponent;
};

// The bounds of 5^q for kPow5Step x kPow5StepFirst <= q < kPow5Step x
// (kPow5StepFirst + size of kPow5Steps): the product of a step's truncated
// significand T and an exact 5^r, cut to its top 128 bits. T x 5^r <= 5^q <
// (T + 1) x 5^r; with s bits cut, the second product exceeds the first by
// 5^r / 2^s <= 2 units of the cut result, which itself lost less than one:
// a slack of 3 covers both (0 where nothing was truncated or cut).
PowerOfFiveBounds PowerOfFive(int q) {
    // Floor division: q = kPow5Step x k + r with 0 <= r < kPow5Step.
    const int k = (q >= 0 ? q : q - (kPow5Step - 1)) / kPow5Step;
    const int r = q - kPow5Step * k;
    const PowerOfFiveStep& step = kPow5Steps[k - kPow5StepFirst];
    const Wide192 p = Multiply(kPow5Small[r], Uint128{step.high} << 64 | step.low);
    // p < 2^192 has 128 + shift bits, shift = 0 .. 61 as 5^26 < 2^61.
    const int shift = 64 - std::countl_zero(p.high);
    Uint128 significand = Uint128{p.middle} << 64 | p.low;
    std::uint64_t cut = 0;
    if (shift != 0) {
        significand = Uint128{p.high << (64 - shift) | p.middle >> shift} << 64 |
                      (p.middle << (64 - shift) | p.low >> shift);
        cut = p.low << (64 - shift);
    }
    return {significand, step.exact && cut == 0 ? 0u : 3u, step.binaryExponent + shift};
}

// w followed by the decimal `digits` (19 digits in all at most), eight at a
// time: the eight characters as one little-endian word, their digit values
// paired into tens, the tens into hundreds, the hundreds into the number.
std::uint64_t AppendDigits(std::uint64_t w, const char* digits, std::size_t count) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t chunk = 0;
        for (int k = 0; k < 8; ++k)
            chunk |= std::uint64_t{static_cast<unsigned char>(digits[i + k])} << (8 * k);
        chunk -= 0x3030303030303030;
        chunk = chunk * 10 + (chunk >> 8);  // each even byte: two digits' value
        chunk = ((chunk & 0x000000FF000000FF) * (100 + (std::uint64_t{1000000} << 32)) +
                    ((chunk >> 16) & 0x000000FF000000FF) * (1 + (std::uint64_t{10000} << 32))) >>
                32;
        w = w * 100000000 + (chunk & 0xFFFFFFFF);
    }
    for (; i < count; ++i) w = w * 10 + static_cast<unsigned>(digits[i] - '0');
    return w;
}

// Doubles as a count of units of 2^unit: the least subnormal is 2^-1074, the
// largest double is below 2^1024.
constexpr long long kLeastUnit = -1074, kMaxExponent = 1023;

// The double m x 2^unit, for a unit of 2^-1074 or more and m below 2^53, or
// 2^53 where the rounding carried: biased exponent over the fraction, where a
// carry out of the fraction raises the exponent, as it should, and a subnormal
// that reaches 2^52 units is the least normal double. From 2^1024 on the
// value overflows.
BoundedRead DoubleOf(std::uint64_t m, long long unit, bool negative, double& value) {
    const std::uint64_t bits = (static_cast<std::uint64_t>(unit - kLeastUnit) << 52) + m;
    if (bits >> 52 >= 0x7FF) return BoundedRead::kOverflow;
    // The sign by its bit: no floating-point operation touches the result.
    value = std::bit_cast<double>(bits | static_cast<std::uint64_t>(negative) << 63);
    return BoundedRead::kValue;
}

// Where the bounded reader cannot decide: the value lies between kept and
// kept + 1 units of 2^unit, or so close above kept + 1 that it rounds as
// though it were below it, and the point halfway between decides.
struct RoundingCandidate {
    std::uint64_t kept;
    long long unit;
};

// ReadBoundedDecimal on a text already read into `amount`; `toNearest`:
// whether the rounding mode is to nearest. Where it returns kUndecided while
// rounding to nearest, it sets `*candidate` when given.
BoundedRead ReadBoundedAmount(const ExactAmount& amount, bool toNearest, double& value,
    RoundingCandidate* candidate = nullptr) {
    // A value whose first digit weighs 10^309 is beyond the largest double,
    // 1.797...e308, and beyond its rounding limit.
    constexpr long long kOverflowFrom = 309;
    constexpr std::size_t kKeptDigits = 19;  // 10^19 < 2^64
    const double zero = amount.negative ? -0.0 : 0.0;
    if (IsZero(amount)) {
        value = zero;
        return BoundedRead::kValue;
    }
    if (!toNearest) return BoundedRead::kUndecided;
    const long long leading = LeadingWeight(amount);
    if (leading < kZeroBelow) {
        value = zero;
        return BoundedRead::kValue;
    }
    if (leading >= kOverflowFrom) return BoundedRead::kOverflow;

    // The first 19 significant digits as w, the power of ten of the last of
    // them as p: the value lies in [w x 10^p, (w + 1) x 10^p), and is w x
    // 10^p itself where every digit left out is 0.
    const std::size_t first = FirstSignificantDigit(amount);
    const std::size_t count = amount.DigitCount();
    const std::size_t end = count - first > kKeptDigits ? first + kKeptDigits : count;
    const std::size_t integers = amount.integerDigits.size();
    std::uint64_t w = 0;
    const char* const integerDigits = amount.integerDigits.data();
    if (end <= integers) {
        w = AppendDigits(w, integerDigits + first, end - first);
    } else {
        if (first < integers) w = AppendDigits(w, integerDigits + first, integers - first);
        const std::size_t from = first > integers ? first - integers : 0;
        w = AppendDigits(w, amount.fractionDigits.data() + from, end - integers - from);
    }
    bool truncated = false;
    for (std::size_t j = end; j < count && !truncated; ++j) truncated = amount.DigitAt(j) != 0;
    const long long p = amount.WeightOf(end - 1);  // -342 .. 308

    // 10^p = 5^p x 2^p with 5^p in [S, S + slack] x 2^e. With w shifted up
    // by z to fill 64 bits, the value is X' x 2^(e + p - z) for some X' in
    // [X, X + D]: X = wz x S, at least 2^190, and D = (t S + slack (w + t))
    // x 2^z, t being 1 where digits were left out.
    const PowerOfFiveBounds five = PowerOfFive(static_cast<int>(p));
    const int z = std::countl_zero(w);
    const Wide192 x = Multiply(w << z, five.significand);
    // X doubled where it lies below 2^191 (shift 1), so that its top bit is
    // bit 191; the top 128 bits T of that, with 2^shift (X + D) < (T + u) x
    // 2^64: u counts the low word, t S 2^z (below (S >> (64 - z)) + 1 units
    // of 2^64) and slack (w + t) 2^z (at most 3 units, as (w + 1) 2^z <=
    // 2^64), all doubled with X.
    const std::uint64_t shift = 1 - (x.high >> 63);
    const Uint128 top =
        (Uint128{x.high} << 64 | x.middle) << static_cast<int>(shift) | ((x.low >> 63) & shift);
    const std::uint64_t low = x.low << shift;
    const Uint128 u =
        (1 + (truncated ? (five.significand >> (64 - z)) + 1 : 0) + (five.slack ? 3 : 0))
        << static_cast<int>(shift);
    const bool exact = !truncated && five.slack == 0;

    // The leading bit of X weighs 2^leadingBit. X is a lower bound of the
    // value, so from 2^1024 on it overflows however the rest rounds.
    const long long leadingBit = static_cast<long long>(five.binaryExponent) + p - z + 64 + 127 -
                                 static_cast<long long>(shift);
    if (leadingBit > kMaxExponent) return BoundedRead::kOverflow;
    if (leadingBit < kLeastUnit) {
        // Below the least subnormal: the value rounds to it or to zero, as it
        // lies above or below half of it.
        if (candidate) *candidate = {0, kLeastUnit};
        return BoundedRead::kUndecided;
    }
    // The unit of the last bit kept: 53 bits from the top of T for a normal
    // double, fewer for a subnormal one, whose unit is 2^-1074. The bit below
    // the unit is the half. Without branches on the bits, which follow the
    // digits and mispredict.
    const long long unit = std::max(leadingBit - 52, kLeastUnit);
    const int cut = static_cast<int>(127 - (leadingBit - unit));  // 75 .. 127
    const Uint128 half = Uint128{1} << (cut - 1);
    const Uint128 below = top & ((half << 1) - 1);  // the half bit and all below
    const auto kept = static_cast<std::uint64_t>(top >> cut);
    const bool above = below > half;
    bool up;
    if (exact) {
        up = above | ((below == half) & ((low != 0) | (kept & 1)));
    } else {
        // Above the half, X + D stays below the next one (u < half); below
        // it, X + D must stay below it too. Otherwise the interval holds a
        // point halfway between two doubles, kept + 1/2 units, and no other.
        if (!((u < half) & (above | (below + u <= half)))) {
            if (candidate) *candidate = {kept, unit};
            return BoundedRead::kUndecided;
        }
        up = above;
    }
    return DoubleOf(kept + up, unit, amount.negative, value);
}

// A natural number of any size in 32-bit limbs, least significant first:
// just what the comparison with a halfway point needs.
class Natural {
public:
    explicit Natural(std::uint64_t n) {
        for (; n; n >>= 32) limbs_.push_back(static_cast<std::uint32_t>(n));
    }
    // this = this x m + add.
    void MultiplyAdd(std::uint32_t m, std::uint32_t add) {
        std::uint64_t carry = add;
        for (auto& limb : limbs_) {
            const std::uint64_t t = std::uint64_t{limb} * m + carry;
            limb = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }
    void MultiplyByPowerOfFive(long long k) {
        constexpr std::uint32_t kFive13 = 1220703125;  // 5^13 < 2^32
        for (; k >= 13; k -= 13) MultiplyAdd(kFive13, 0);
        std::uint32_t rest = 1;
        for (; k > 0; --k) rest *= 5;
        MultiplyAdd(rest, 0);
    }
    void ShiftLeft(long long bits) {
        const auto words = static_cast<std::size_t>(bits / 32);
        const int s = static_cast<int>(bits % 32);
        const std::size_t n = limbs_.size();
        limbs_.resize(n + words + 1);
        // From the top down, so that every limb is read before it is written.
        for (std::size_t i = n; i-- > 0;) {
            const std::uint64_t moved = std::uint64_t{limbs_[i]} << s;
            limbs_[i + words + 1] |= static_cast<std::uint32_t>(moved >> 32);
            limbs_[i + words] = static_cast<std::uint32_t>(moved);
        }
        for (std::size_t i = 0; i < words && i < n; ++i) limbs_[i] = 0;
        if (limbs_.back() == 0) limbs_.pop_back();
    }
    // Negative, zero or positive as a is below, equal to or above b; both
    // without leading zero limbs, as every operation here leaves them.
    friend int Compare(const Natural& a, const Natural& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

private:
    std::vector<std::uint32_t> limbs_;
};

// Rounds a value that the bounded reader left undecided: compares it exactly
// with the halfway point (2 kept + 1) x 2^(unit - 1) that lies in its
// interval. A point halfway between two doubles has at most 767 significant
// digits, so past the first 800 a nonzero tail only tells that the value
// lies above the digits before it: it reads as one more digit 1, which sits
// on the same side of every such point and on none.
BoundedRead ReadUndecidedAmount(
    const ExactAmount& amount, const RoundingCandidate& candidate, double& value) {
    constexpr std::size_t kDecidingDigits = 800;
    const std::size_t first = FirstSignificantDigit(amount);
    const std::size_t count = amount.DigitCount();
    const std::size_t end = count - first > kDecidingDigits ? first + kDecidingDigits : count;
    Natural digits(0);
    for (std::size_t i = first; i < end;) {
        // Up to nine digits at a time: 10^9 < 2^32.
        std::uint32_t chunk = 0, scale = 1;
        for (int k = 0; k < 9 && i < end; ++k, ++i) {
            chunk = chunk * 10 + amount.DigitAt(i);
            scale *= 10;
        }
        digits.MultiplyAdd(scale, chunk);
    }
    long long p = amount.WeightOf(end - 1);
    bool tail = false;
    for (std::size_t j = end; j < count && !tail; ++j) tail = amount.DigitAt(j) != 0;
    if (tail) {
        digits.MultiplyAdd(10, 1);
        --p;
    }
    // digits x 10^p against (2 kept + 1) x 2^(unit - 1): both sides times
    // 10^-p where p < 0, then the twos taken out of the side with fewer.
    Natural halfway(2 * candidate.kept + 1);
    long long digitTwos = 0, halfwayTwos = candidate.unit - 1;
    if (p >= 0) {
        digits.MultiplyByPowerOfFive(p);
        digitTwos = p;
    } else {
        halfway.MultiplyByPowerOfFive(-p);
        halfwayTwos -= p;
    }
    if (digitTwos > halfwayTwos) {
        digits.ShiftLeft(digitTwos - halfwayTwos);
    } else {
        halfway.ShiftLeft(halfwayTwos - digitTwos);
    }
    const int order = Compare(digits, halfway);
    const bool up = order > 0 || (order == 0 && (candidate.kept & 1));
    return DoubleOf(candidate.kept + up, candidate.unit, amount.negative, value);
}

}  // namespace

bool ReadShortDecimal(std::string_view normalized, double& value) {
    ExactAmount amount;
    return ExactAmountFromNormalized(normalized, amount) &&
           ReadShortAmount(amount, std::fegetround() == FE_TONEAREST, value);
}

BoundedRead ReadBoundedDecimal(std::string_view normalized, double& value) {
    ExactAmount amount;
    if (!ExactAmountFromNormalized(normalized, amount)) return BoundedRead::kUndecided;
    return ReadBoundedAmount(amount, std::fegetround() == FE_TONEAREST, value);
}

BoundedRead ReadDecimal(std::string_view normalized, double& value) {
    ExactAmount amount;
    if (!ExactAmountFromNormalized(normalized, amount)) return BoundedRead::kUndecided;
    const bool toNearest = std::fegetround() == FE_TONEAREST;
    RoundingCandidate candidate{};
    const BoundedRead read = ReadBoundedAmount(amount, toNearest, value, &candidate);
    if (read != BoundedRead::kUndecided || !toNearest) return read;
    return ReadUndecidedAmount(amount, candidate, value);
}

std::uint32_t ReadLocaleNumber(std::string_view text, const NumberConventions& c, double& value) {
    NormalizedNumber out(text.size() + 1);
    if (!ScanLocaleNumber(text, c, out)) return kStatusTypeMismatch;
    ExactAmount amount;
    if (ExactAmountFromNormalized(out.View(), amount)) {
        // The mode is asked once: each reader rounds only to nearest.
        const bool toNearest = std::fegetround() == FE_TONEAREST;
        if (ReadShortAmount(amount, toNearest, value)) return kStatusOk;
        RoundingCandidate candidate{};
        BoundedRead read = ReadBoundedAmount(amount, toNearest, value, &candidate);
        if (read == BoundedRead::kUndecided && toNearest)
            read = ReadUndecidedAmount(amount, candidate, value);
        switch (read) {
            case BoundedRead::kValue: return kStatusOk;
            case BoundedRead::kOverflow: return kStatusOverflow;
            case BoundedRead::kUndecided: break;
        }
    }

    // While rounding to nearest every number the scan writes is decided
    // above; in the other modes the C library rounds it.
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
