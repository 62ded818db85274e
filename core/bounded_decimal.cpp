#include "core/bounded_decimal.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/round_to_even.h"
#include "core/uint128.h"

namespace valutrix {

namespace {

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

}  // namespace

DecimalRead ReadBoundedAmount(
    const ExactAmount& amount, bool toNearest, double& value, RoundingCandidate* candidate) {
    // A value whose first digit weighs 10^309 is beyond the largest double,
    // 1.797...e308, and beyond its rounding limit.
    constexpr long long kOverflowFrom = 309;
    constexpr std::size_t kKeptDigits = 19;  // 10^19 < 2^64
    const double zero = amount.negative ? -0.0 : 0.0;
    if (IsZero(amount)) {
        value = zero;
        return DecimalRead::kValue;
    }
    if (!toNearest) return DecimalRead::kUndecided;
    const long long leading = LeadingWeight(amount);
    if (leading < kZeroBelowWeight) {
        value = zero;
        return DecimalRead::kValue;
    }
    if (leading >= kOverflowFrom) return DecimalRead::kOverflow;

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
    if (leadingBit > binary64::kMaxFiniteExponent) return DecimalRead::kOverflow;
    if (leadingBit < binary64::kLeastUnitExponent) {
        // Below the least subnormal: the value rounds to it or to zero, as it
        // lies above or below half of it.
        if (candidate) *candidate = {0, binary64::kLeastUnitExponent};
        return DecimalRead::kUndecided;
    }
    // The unit of the last bit kept: 53 bits from the top of T for a normal
    // double, fewer for a subnormal one, whose unit is 2^-1074. The bit below
    // the unit is the half. Without branches on the bits, which follow the
    // digits and mispredict.
    const long long unit =
        std::max<long long>(leadingBit - binary64::kFractionBits, binary64::kLeastUnitExponent);
    const int cut = static_cast<int>(127 - (leadingBit - unit));  // 75 .. 127
    const Uint128 half = Uint128{1} << (cut - 1);
    const Uint128 below = top & ((half << 1) - 1);  // the half bit and all below
    const auto kept = static_cast<std::uint64_t>(top >> cut);
    const bool above = below > half;
    bool up;
    if (exact) {
        // The low word below T joins the rest as a sticky bit under it.
        up = RoundsUpToEven(below << 1 | Uint128{low != 0}, half << 1, kept);
    } else {
        // Above the half, X + D stays below the next one (u < half); below
        // it, X + D must stay below it too. Otherwise the interval holds a
        // point halfway between two doubles, kept + 1/2 units, and no other.
        if (!((u < half) & (above | (below + u <= half)))) {
            if (candidate) *candidate = {kept, unit};
            return DecimalRead::kUndecided;
        }
        up = above;
    }
    return StoreDouble(kept + up, unit, amount.negative, value);
}

}  // namespace valutrix
