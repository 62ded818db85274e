#include "core/amount_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/amount_scan.h"
#include "core/exceptions.h"
#include "core/locale_number.h"
#include "core/message.h"

namespace valutrix {

namespace {

#include "core/pow10_table.inc"

// Largest accumulator for which acc * 10 + 9 still fits in 64 bits; up to it
// the digit loop is exact in integers, which is what the extended loop would
// give too, since every such value has a 64-bit significand.
constexpr std::uint64_t kExactAccumulatorLimit = 1844674407370955160u;

// The mantissa once it has more digits than 64 bits hold.
struct LongMantissa {
    Extended m = 0;
    // Past about 4900 digits M overflows to infinity and stays there: the
    // text is rejected whatever follows. The remaining digits are still
    // scanned but no longer computed with, since the x87 unit takes a slow
    // path for every operation on infinity. Looking every 32 digits leaves at
    // most 32 such operations.
    bool infinite = false;
    unsigned digits = 0;

    [[gnu::noinline]] void Take(unsigned d) {
        if (infinite) return;
        m = m * 10;
        m = m + static_cast<Extended>(d);
        if (++digits % 32 == 0) infinite = IsInfinite(m);
    }
};

}  // namespace

Extended ScaleByPowerOfTen(Extended m, int n) {
    if (n == 0) return m;
    if (n <= -5120) return Extended(0);
    const unsigned k = static_cast<unsigned>(n < 0 ? -n : n);
    const unsigned small = k % 32, medium = (k / 32) % 16, large = k / 512;
    if (n > 0) {
        if (small) m *= kPow10Small[small];
        if (medium) m *= kPow10Medium[medium];
        if (large) m *= kPow10Large[large];
    } else {
        if (small) m /= kPow10Small[small];
        if (medium) m /= kPow10Medium[medium];
        if (large) m /= kPow10Large[large];
    }
    return m;
}

bool TryAmountFromText(std::string_view text, char mark, Extended& value) {
    ReadingFloatScope floatScope;
    // Mantissa digits, integer part first: M := M * 10 + d, each step rounded
    // to extended. While M stays below 2^64 that is exact integer arithmetic;
    // the rare longer mantissas go on in extended, out of the loop's way.
    std::uint64_t acc = 0;
    bool exact = true;
    LongMantissa longMantissa;
    auto takeDigit = [&](char c) {
        const unsigned d = static_cast<unsigned>(c - '0');
        if (exact) {
            if (acc <= kExactAccumulatorLimit) {
                acc = acc * 10 + d;
                return;
            }
            exact = false;
            longMantissa.m = static_cast<Extended>(acc);
        }
        longMantissa.Take(d);
    };
    ExactAmount parts;
    if (!ScanStrictAmount(text, mark, parts, takeDigit)) return false;

    // Below 2^64 the mantissa is finite; beyond, the digit loop may have
    // overflowed.
    Extended m = longMantissa.m;
    if (exact) m = static_cast<Extended>(acc);
    else if (IsInfinite(m)) return false;
    // The fraction can be as long as the text; anything at or below -5120
    // scales to zero alike, so clamping there keeps n an int.
    const long long n = parts.exponent - static_cast<long long>(parts.fractionDigits.size());
    // An exact mantissa is an integer below 2^64, converted without rounding.
    // Scaled by at most 10^4900 either way, every step stays inside the
    // normal range (about 3.4e-4932 to 1.19e4932): nothing can raise a fault.
    if (exact && n >= -kExtendedSafeDecimalExponent && n <= kExtendedSafeDecimalExponent)
        floatScope.TookAFaultFreePath();
    const Extended result = ScaleByPowerOfTen(m, n < -5120 ? -5120 : static_cast<int>(n));
    // Only scaling up can overflow: dividing a finite mantissa cannot.
    if (n > 0 && IsInfinite(result)) return false;
    value = parts.negative ? -result : result;
    return true;
}

Extended AmountFromText(std::string_view text, char mark) {
    Extended value;
    if (!TryAmountFromText(text, mark, value)) RaiseNotAnAmount(text);
    return value;
}

void RaiseNotAnAmount(std::string_view text) {
    // The message quotes the text as read, which a NUL would end.
    const std::string_view read = TextBeforeNul(text);
    std::string message;
    message.reserve(read.size() + 40);
    message += '\'';
    message += read;
    message += "' is not a valid floating point value";
    throw EConvertError(std::move(message));
}

namespace {

constexpr std::uint64_t kPow10_17 = 100000000000000000u;
constexpr std::uint64_t kPow10_18 = 1000000000000000000u;
constexpr std::uint64_t kPow10_15 = 1000000000000000u;

// The binary exponent e2 of a nonzero finite double: 2^e2 <= |v| < 2^(e2+1).
int BinaryExponent(double v) {
    const std::uint64_t bits = BitsOf(v);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased != 0) return biased - 1023;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    return -1074 + (63 - __builtin_clzll(fraction));
}

// floor(a / 65536) for negative a as well.
inline int FloorDiv65536(int a) { return a >= 0 ? a / 65536 : -((-a + 65535) / 65536); }

// |v| * 10^(18 - e) rounded to an integer, to nearest with ties to even.
inline Extended ScaledDigits(Extended magnitude, int e) {
    return RoundToIntegral(ScaleByPowerOfTen(magnitude, 18 - e));
}

char* WriteDigits(char* out, const char* digits, int count) {
    std::memcpy(out, digits, static_cast<std::size_t>(count));
    return out + count;
}

// The text of the two kinds of value the converter writes, whole lire and
// whole cents, straight from the integer; 0 for any other value, which takes
// the general way. Both give the general way's text exactly:
// - a whole magnitude below 10^15 has at most 15 digits, and the general way
//   scales it by an exact power of ten into [10^17, 10^18), exactly, so its
//   digits are the integer's own;
// - a value v that is n / 100 rounded to double, with 0 < |n| < 10^15, is
//   within a relative 2^-52 of n / 100; scaled to 18 digits that is within
//   112 units of N = n * 10^(18 - digits of n), which ends in at least three
//   zeros, and rounding the 18 digits to 15 by the 16th gives N / 1000
//   either way, that is the digits of n.
[[gnu::always_inline]] inline std::size_t WriteWholeOrCents(double value, char mark, char* out) {
    const double magnitude = std::fabs(value);
    if (!(magnitude < 1e13)) {
        if (!(magnitude < 1e15)) return 0;
        const auto whole = static_cast<std::uint64_t>(magnitude);
        if (static_cast<double>(whole) != magnitude) return 0;
        char* p = out;
        if (value < 0) *p++ = '-';
        return static_cast<std::size_t>(WriteUnsignedDigits(p, whole) - out);
    }
    // Below 10^13 every value is a candidate for cents; the quotient check
    // proves it one (or sends it the general way).
    const auto cents = static_cast<std::int64_t>(magnitude * 100 + 0.5);
    if (cents == 0 || static_cast<double>(cents) / 100 != magnitude) return 0;
    char* p = out;
    if (value < 0) *p++ = '-';
    const auto n = static_cast<std::uint64_t>(cents);
    p = WriteUnsignedDigits(p, n / 100);
    if (const unsigned fraction = static_cast<unsigned>(n % 100)) {
        *p++ = mark;
        *p++ = static_cast<char>('0' + fraction / 10);
        if (fraction % 10) *p++ = static_cast<char>('0' + fraction % 10);
    }
    return static_cast<std::size_t>(p - out);
}

}  // namespace

std::size_t AmountToChars(double value, char mark, char (&out)[kAmountTextCapacity]) {
    if (const std::size_t n = WriteWholeOrCents(value, mark, out)) return n;
    return AmountToCharsGeneral(value, mark, out);
}

std::size_t AmountToCharsGeneral(double value, char mark, char (&out)[kAmountTextCapacity]) {
    char* p = out;
    if (value == 0 || !std::isfinite(value)) {
        // Only zero reaches this from a conversion; a non-finite value cannot.
        *p++ = '0';
        return 1;
    }
    const Extended magnitude = Abs(static_cast<Extended>(value));

    // First estimate of the decimal exponent E, with value = 0.d1d2... * 10^E:
    // 19728 / 65536 is log10(2) cut to 16 binary places.
    int e = FloorDiv65536(BinaryExponent(value) * 19728) + 1;
    Extended s = ScaledDigits(magnitude, e);
    if (s >= static_cast<Extended>(kPow10_18)) {
        // The estimate was one too low.
        s = RoundToIntegral(s / 10);
        ++e;
    } else if (s < static_cast<Extended>(kPow10_17)) {
        // One too high: the cut constant overshoots for some tiny subnormals,
        // never for an amount of the converter.
        --e;
        s = ScaledDigits(magnitude, e);
    }

    // 18 raw digits; round to 15 by the 16th alone.
    const std::uint64_t raw = static_cast<std::uint64_t>(IntegralToInt64(s));
    std::uint64_t digits15 = raw / 1000;
    if ((raw / 100) % 10 >= 5) {
        if (++digits15 == kPow10_15) {
            digits15 = kPow10_15 / 10;  // all nines carried into one more digit
            ++e;
        }
    }
    char digits[16];
    for (int i = 14; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + digits15 % 10);
        digits15 /= 10;
    }
    int count = 15;
    while (count > 1 && digits[count - 1] == '0') --count;

    if (value < 0) *p++ = '-';
    if (e > 15 || e < -3) {
        *p++ = digits[0];
        if (count > 1) {
            *p++ = mark;
            p = WriteDigits(p, digits + 1, count - 1);
        }
        *p++ = 'E';
        int exp10 = e - 1;
        if (exp10 < 0) {
            *p++ = '-';
            exp10 = -exp10;
        }
        p = WriteUnsignedDigits(p, static_cast<std::uint64_t>(exp10));
    } else if (e <= 0) {
        *p++ = '0';
        *p++ = mark;
        for (int i = 0; i < -e; ++i) *p++ = '0';
        p = WriteDigits(p, digits, count);
    } else if (count <= e) {
        p = WriteDigits(p, digits, count);
        for (int i = count; i < e; ++i) *p++ = '0';
    } else {
        p = WriteDigits(p, digits, e);
        *p++ = mark;
        p = WriteDigits(p, digits + e, count - e);
    }
    return static_cast<std::size_t>(p - out);
}

std::string AmountToText(double value, char mark) {
    char buf[kAmountTextCapacity];
    return std::string(buf, AmountToChars(value, mark, buf));
}

}  // namespace valutrix
