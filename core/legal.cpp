#include "core/legal.h"

#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "core/amount_text.h"
#include "core/locale_state.h"
#include "core/message.h"
#include "core/uint128.h"
#include "core/variant.h"

namespace valutrix {

namespace {

// Whatever a number reader may say about a text whose value is below 10^300,
// it is within the double range: the locale number reader accepts it.
constexpr long long kSurelyWithinDouble = 300;

[[noreturn]] void RaiseOutOfRange(std::string_view text, std::string_view limit) {
    std::string message;
    message.reserve(text.size() + 80);
    message += '\'';
    message += TextBeforeNul(text);
    message += "' is outside the range of the legal conversion (at most ";
    message += limit;
    message += ')';
    throw ELegalRangeError(std::move(message));
}

// "1,78E20 lire": the limit written as the amount writer writes exponents.
std::string LimitText(const LegalAmountLimit& limit, char mark, std::string_view unit) {
    const std::string_view digits = limit.Digits();
    std::string s(1, digits[0]);
    s += mark;
    s += digits.substr(1);
    s += 'E';
    s += std::to_string(limit.weight);
    s += ' ';
    s += unit;
    return s;
}

// ELegalRangeError, quoting `text`, when |amount| is beyond the limit of
// `currency`.
void CheckLegalRange(
    const ExactAmount& amount, const Currency& currency, std::string_view text, char mark) {
    const LegalAmountLimit limit = LegalLimitOf(currency);
    if (CompareMagnitude(amount, limit.Digits(), limit.weight) > 0)
        RaiseOutOfRange(text, LimitText(limit, mark, currency.unit));
}

// The magnitude of a national amount taken, in euro, is that of 1.78 x 10^20
// lire: 178 x 10^18 / 1936.27 euro. In a currency of rate R x 10^e it is
// 178 x R x 10^(20 + e) / 193627 units, written to three figures rounded up,
// so that no currency's range is below the lire one's worth.
constexpr LegalAmountLimit NationalLimit(const Currency& c) {
    // Long division of 178 R x 10^(20 + e) by 193627, a digit at a time (in
    // 64 bits, on every target, at compile time): the first three digits of
    // the quotient, the power of ten of the first, and whether anything
    // follows them.
    const std::uint64_t head = 178 * std::uint64_t{c.rateDigits};
    char headDigits[20] = {};
    int headLength = 0;
    for (std::uint64_t h = head; h != 0; h /= 10) ++headLength;
    for (std::uint64_t h = head, i = 0; i < static_cast<std::uint64_t>(headLength); ++i, h /= 10)
        headDigits[headLength - 1 - static_cast<int>(i)] = static_cast<char>('0' + h % 10);
    const int length = headLength + 20 + c.rateExponent;  // digits of the numerator
    std::uint64_t rest = 0;
    unsigned digits = 0;  // the first three digits of the quotient
    int taken = 0;
    long long weight = 0;
    bool more = false;
    for (int i = 0; i < length; ++i) {
        rest = rest * 10 + (i < headLength ? static_cast<unsigned>(headDigits[i] - '0') : 0);
        const auto q = static_cast<unsigned>(rest / kLira.rateDigits);
        rest %= kLira.rateDigits;
        if (taken == 0 && q == 0) continue;
        if (taken == 0) weight = length - 1 - i;
        if (taken < 3) {
            digits = digits * 10 + q;
            ++taken;
        } else if (q != 0) {
            more = true;
        }
    }
    if (more || rest != 0) ++digits;  // rounded up
    if (digits == 1000) {
        digits = 100;
        ++weight;
    }
    LegalAmountLimit limit{};
    limit.digits[0] = static_cast<char>('0' + digits / 100);
    limit.digits[1] = static_cast<char>('0' + digits / 10 % 10);
    limit.digits[2] = static_cast<char>('0' + digits % 10);
    limit.weight = weight;
    return limit;
}

static_assert(NationalLimit(kLira).Digits() == kLegalLireLimitDigits &&
              NationalLimit(kLira).weight == kLegalLireLimitWeight);

constexpr std::size_t kNationalCount = std::size(kNationalCurrencies);
constexpr auto kNationalLimits = [] {
    std::array<LegalAmountLimit, kNationalCount> limits{};
    for (std::size_t i = 0; i < kNationalCount; ++i)
        limits[i] = NationalLimit(kNationalCurrencies[i]);
    return limits;
}();

// 10^0 .. 10^19.
constexpr auto kPow10 = [] {
    std::array<std::uint64_t, 20> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();

// ---- the one exact computation ----------------------------------------------

// Ten times a divisor (a rate's six digits, or 1), with floor(2^64 / it), so
// that a 64-bit number is divided by it with a product and one correction
// rather than a division instruction: for n < 2^64, q = floor(n x m / 2^64)
// lies between floor(n / d) - 1 and floor(n / d), since
// n / d - n x m / 2^64 < n / 2^64 < 1.
struct TenfoldDivisor {
    std::uint64_t value = 0;
    std::uint64_t reciprocal = 0;
};

constexpr TenfoldDivisor TenfoldOf(std::uint32_t divisor) {
    const std::uint64_t value = 10 * std::uint64_t{divisor};
    // (2^64 - 1) / value is floor(2^64 / value): value is no power of two.
    return {value, ~std::uint64_t{0} / value};
}

constexpr TenfoldDivisor kTenfoldOne = TenfoldOf(1);
constexpr auto kTenfoldRates = [] {
    std::array<TenfoldDivisor, std::size(kNationalCurrencies)> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = TenfoldOf(kNationalCurrencies[i].rateDigits);
    return t;
}();

const TenfoldDivisor& TenfoldRate(const Currency& national) {
    return kTenfoldRates[static_cast<std::size_t>(&national - kNationalCurrencies)];
}

std::uint64_t Divide(std::uint64_t n, const TenfoldDivisor& d, std::uint64_t& rest) {
    auto q = static_cast<std::uint64_t>(MultiplyWide(n, d.reciprocal) >> 64);
    rest = n - q * d.value;
    if (rest >= d.value) {
        ++q;
        rest -= d.value;
    }
    return q;
}

// |amount| x 10^shift x multiplier / divisor, rounded to a whole number by
// `rounding`: every conversion is one or two of these (multiplier and
// divisor are rates of six digits, or 1). Within the legal ranges the
// numbers below stay under 10^37.
//
// Let X = |amount| x 10^(shift + 1) x multiplier (the exact value times ten
// times divisor), P = floor(X), and `inexact` whether X is not whole. The
// quotient is floor(X / (10 divisor)) = floor(P / (10 divisor)), since
// 10 divisor is whole, and the remainder r = P mod (10 divisor) decides:
//   - a half or more (HalfUp) is X mod (10 divisor) >= 5 divisor, that is
//     r >= 5 divisor, 5 divisor being whole, so that the part of X below 1
//     cannot carry r across it;
//   - any remainder (Up) is r != 0 or X not whole.
Uint128 ScaledQuotient(const ExactAmount& amount, long long shift, std::uint32_t multiplier,
    const TenfoldDivisor& divisor, Rounding rounding) {
    if (IsZero(amount)) return 0;
    const std::size_t first = FirstSignificantDigit(amount);
    const std::size_t count = amount.DigitCount();
    const long long tenfold = shift + 1;

    // The whole part h of |amount| x 10^tenfold, digit by digit: in 64 bits
    // as long as it surely fits, then in 128.
    std::size_t i = first;
    std::uint64_t small = 0;
    for (int n = 0; i < count && n < 19 && amount.WeightOf(i) + tenfold >= 0; ++i, ++n)
        small = small * 10 + amount.DigitAt(i);
    Uint128 h = small;
    for (; i < count && amount.WeightOf(i) + tenfold >= 0; ++i) h = h * 10 + amount.DigitAt(i);
    if (i > first) {
        // The zeros of the units below the last digit (an integer amount
        // taken to its tenth cents, an exponent).
        long long pad = amount.WeightOf(i - 1) + tenfold;
        if (pad > 0 && pad < 20 && static_cast<std::uint64_t>(h >> 64) == 0) {
            h = MultiplyWide(static_cast<std::uint64_t>(h), kPow10[static_cast<std::size_t>(pad)]);
            pad = 0;
        }
        for (; pad > 0; --pad) h *= 10;
    }

    // The fraction f below it: k = floor(f x multiplier), with whether
    // f x multiplier is whole. Every digit of f can reach k through the
    // carries, so all of them are taken, from the last one up (the floor of
    // each step's quotient is the floor of the exact one, since each step adds
    // a whole number); a product is whole when no step had a remainder.
    // (HalfUp needs no more than k: what is below it cannot carry the
    // remainder across 5 divisor.)
    std::uint64_t k = 0;
    bool inexact = false;
    if (multiplier == 1) {
        if (rounding == Rounding::Up)
            for (std::size_t j = i; j < count && !inexact; ++j) inexact = amount.DigitAt(j) != 0;
    } else if (i < count) {
        std::uint64_t remainders = 0;  // nonzero once a step has a remainder
        for (std::size_t j = count; j > i; --j) {
            const std::uint64_t step = amount.DigitAt(j - 1) * std::uint64_t{multiplier} + k;
            k = step / 10;
            remainders |= step - 10 * k;
        }
        // Zeros between the whole part and the first fraction digit taken
        // (leading zeros, or a negative exponent) carry on dividing.
        for (long long zeros = -1 - (amount.WeightOf(i) + tenfold); zeros > 0 && k != 0; --zeros) {
            remainders |= k % 10;
            k /= 10;
        }
        inexact = remainders != 0;
    }

    const Uint128 p = static_cast<std::uint64_t>(h >> 64) == 0
                          ? MultiplyWide(static_cast<std::uint64_t>(h), multiplier) + k
                          : h * multiplier + k;
    const std::uint64_t tenDivisor = divisor.value;
    const auto high = static_cast<std::uint64_t>(p >> 64);
    Uint128 quotient;
    std::uint64_t rest;
    if (high == 0) {
        quotient = Divide(static_cast<std::uint64_t>(p), divisor, rest);
    } else if (high < tenDivisor) {  // a quotient in 64 bits
        quotient = DivideWideByDigits(high, static_cast<std::uint64_t>(p), tenDivisor, rest);
    } else {
        quotient = p / tenDivisor;
        rest = static_cast<std::uint64_t>(p % tenDivisor);
    }
    const bool up = rounding == Rounding::HalfUp ? rest >= tenDivisor / 2 : rest != 0 || inexact;
    if (up) ++quotient;
    return quotient;
}

// The whole number `n` written out: digits into the end of `buffer`,
// returning where they begin.
char* WriteDigits(Uint128 n, char* end) {
    if (static_cast<std::uint64_t>(n >> 64) == 0) {
        char digits[20];
        const auto length = static_cast<std::size_t>(
            WriteUnsignedDigits(digits, static_cast<std::uint64_t>(n)) - digits);
        char* begin = end - length;
        std::memcpy(begin, digits, length);
        return begin;
    }
    char* p = end;
    while (static_cast<std::uint64_t>(n >> 64) != 0) {
        // Nineteen digits at a time, so that the rest is in 64 bits.
        constexpr std::uint64_t kChunk = 10000000000000000000u;  // 10^19
        std::uint64_t low = static_cast<std::uint64_t>(n % kChunk);
        n /= kChunk;
        for (int d = 0; d < 19; ++d, low /= 10) *--p = static_cast<char>('0' + low % 10);
    }
    std::uint64_t rest = static_cast<std::uint64_t>(n);
    do {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    return p;
}

// The most a result takes: a sign, 39 digits, a mark and up to 9 zeros
// after it.
constexpr std::size_t kResultCapacity = 64;

// sign x magnitude x 10^-decimals with exactly `decimals` decimals after the
// mark, into `text`; zero without a sign: "51,13", "-0,50", "0,00",
// "290441". Returns the length.
std::size_t WriteResult(
    Uint128 magnitude, bool negative, int decimals, char mark, char (&text)[kResultCapacity]) {
    char* q = text;
    if (negative && magnitude != 0) *q++ = '-';
    char* const digits = q;
    if (static_cast<std::uint64_t>(magnitude >> 64) == 0) {
        q = WriteUnsignedDigits(q, static_cast<std::uint64_t>(magnitude));
    } else {
        char buffer[48];
        char* const end = buffer + sizeof buffer;
        for (const char* p = WriteDigits(magnitude, end); p != end;) *q++ = *p++;
    }
    if (decimals == 0) return static_cast<std::size_t>(q - text);
    // Zeros in front up to one whole digit, then the mark before the last
    // `decimals` digits.
    const auto d = static_cast<std::size_t>(decimals);
    auto n = static_cast<std::size_t>(q - digits);
    if (n <= d) {
        const std::size_t zeros = d + 1 - n;
        for (std::size_t i = n; i-- > 0;) digits[i + zeros] = digits[i];
        for (std::size_t i = 0; i < zeros; ++i) digits[i] = '0';
        n = d + 1;
    }
    for (std::size_t i = n; i-- > n - d;) digits[i + 1] = digits[i];
    digits[n - d] = mark;
    return static_cast<std::size_t>(digits + n + 1 - text);
}

// Reads a euro text as the window's conversion reads one: the locale number
// reader's scan, then the strict reader with `mark`. kValue with `amount`
// set, pointing into `text` or `buffer`; where neither reader takes the
// text, the locale number reader's outcome, which names the failure. Raises
// nothing but std::bad_alloc, where the scan finds no room for the digits of
// a long grouped number.
DecimalRead ReadEuroText(std::string_view text, char mark, const NumberConventions& conventions,
    ScanBuffer& buffer, ExactAmount& amount) {
    DecimalRead read = DecimalRead::kNotANumber;
    if (ScanLocaleNumber(text, conventions, buffer, amount)) {
        read = DecimalRead::kValue;
        // Only far beyond every range can the reader find the number too
        // large for a double; its verdict decides which reader goes on.
        if (!IsZero(amount) && LeadingWeight(amount) >= kSurelyWithinDouble) {
            double ignored;
            read = ReadScannedNumber(amount, ignored);
        }
    }
    if (read != DecimalRead::kValue && TryExactAmountFromText(text, mark, amount))
        read = DecimalRead::kValue;
    return read;
}

// The legal result's magnitude for an amount read and within its range.
Uint128 LegalMagnitude(const ConversionRequest& r, const ExactAmount& amount) {
    const Currency& from = *r.from;
    const Currency& to = *r.to;
    const int decimals = r.ResultDecimals();
    if (&from == &kEuro)  // x R x 10^e, to the target's decimals
        return ScaledQuotient(
            amount, to.rateExponent + decimals, to.rateDigits, kTenfoldOne, r.rounding);
    if (&to == &kEuro)  // / (R x 10^e), to the euro's decimals
        return ScaledQuotient(
            amount, decimals - from.rateExponent, 1, TenfoldRate(from), r.rounding);
    if (r.euroDecimals == kExactEuro) {
        // Through the exact euro amount: x R' x 10^e' / (R x 10^e).
        return ScaledQuotient(amount, to.rateExponent - from.rateExponent + decimals, to.rateDigits,
            TenfoldRate(from), r.rounding);
    }
    // Through the euro amount rounded half up to euroDecimals, as a whole
    // number of its last decimal, then on as a euro amount.
    const Uint128 euro = ScaledQuotient(
        amount, r.euroDecimals - from.rateExponent, 1, TenfoldRate(from), Rounding::HalfUp);
    char buffer[48];
    char* const end = buffer + sizeof buffer;
    const char* digits = WriteDigits(euro, end);
    ExactAmount between;
    between.integerDigits = std::string_view(digits, static_cast<std::size_t>(end - digits));
    between.exponent = -r.euroDecimals;
    FindSignificantDigits(between);
    return ScaledQuotient(
        between, to.rateExponent + decimals, to.rateDigits, kTenfoldOne, r.rounding);
}

}  // namespace

LegalAmountLimit LegalLimitOf(const Currency& currency) {
    if (&currency == &kEuro) {
        LegalAmountLimit limit{};
        for (std::size_t i = 0; i < 3; ++i) limit.digits[i] = kLegalEuroLimitDigits[i];
        limit.weight = kLegalEuroLimitWeight;
        return limit;
    }
    return kNationalLimits[static_cast<std::size_t>(&currency - kNationalCurrencies)];
}

namespace {

// The legal result of `request` for `text` into `out`; returns its length.
std::size_t LegalConvertChars(const ConversionRequest& request, std::string_view text, char mark,
    const NumberConventions& conventions, char (&out)[kResultCapacity]) {
    if (const RequestProblem problem = CheckRequest(request);
        problem != RequestProblem::None && problem != RequestProblem::LegacyNeedsLireAndEuro &&
        problem != RequestProblem::LegacyTakesNoRounding)
        throw std::invalid_argument(std::string(ProblemText(problem)));
    // A euro text is read as the window's conversion reads it, a national one
    // as lire texts are read (the strict reader), each failing with the
    // message of that reader.
    ExactAmount amount;
    ScanBuffer buffer;
    if (request.from == &kEuro) {
        if (const DecimalRead read = ReadEuroText(text, mark, conventions, buffer, amount);
            read != DecimalRead::kValue)
            RaiseStringToDoubleError(read);
    } else if (!TryExactAmountFromText(text, mark, amount)) {
        RaiseNotAnAmount(text);
    }
    CheckLegalRange(amount, *request.from, text, mark);
    return WriteResult(
        LegalMagnitude(request, amount), amount.negative, request.ResultDecimals(), mark, out);
}

}  // namespace

void LegalConvertTextInto(const ConversionRequest& request, std::string_view text, char mark,
    const NumberConventions& conventions, std::string& out) {
    char chars[kResultCapacity];
    out.assign(chars, LegalConvertChars(request, text, mark, conventions, chars));
}

std::string LegalConvertText(const ConversionRequest& request, std::string_view text, char mark,
    const NumberConventions& conventions) {
    char chars[kResultCapacity];
    return std::string(chars, LegalConvertChars(request, text, mark, conventions, chars));
}

std::int64_t LegalLireToCents(const ExactAmount& lire, std::string_view text, char mark) {
    CheckLegalRange(lire, kLira, text, mark);
    const auto cents = static_cast<std::int64_t>(ScaledQuotient(
        lire, kEuro.decimals - kLira.rateExponent, 1, TenfoldRate(kLira), Rounding::HalfUp));
    return lire.negative ? -cents : cents;
}

std::int64_t LegalEuroToLire(const ExactAmount& euro, std::string_view text, char mark) {
    CheckLegalRange(euro, kEuro, text, mark);
    const auto lire = static_cast<std::int64_t>(ScaledQuotient(euro,
        kLira.rateExponent + kLira.decimals, kLira.rateDigits, kTenfoldOne, Rounding::HalfUp));
    return euro.negative ? -lire : lire;
}

std::string CentsToText(std::int64_t cents, char mark) {
    char buf[32];
    char* p = buf;
    std::uint64_t magnitude = static_cast<std::uint64_t>(cents);
    if (cents < 0) {
        *p++ = '-';
        magnitude = 0 - magnitude;
    }
    p = WriteUnsignedDigits(p, magnitude / 100);
    *p++ = mark;
    *p++ = static_cast<char>('0' + magnitude % 100 / 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
    return std::string(buf, static_cast<std::size_t>(p - buf));
}

std::string LireToText(std::int64_t lire) {
    char buf[24];
    return std::string(
        buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, lire).ptr - buf));
}

std::string LegalLireTextToEuroText(std::string_view lireText, char mark) {
    // A lire text is read by the strict reader alone: no conventions are used.
    static const NumberConventions unused;
    return LegalConvertText(
        ConversionRequest::LireEuro(Direction::ToEuro, Mode::Legal), lireText, mark, unused);
}

std::string LegalEuroTextToLireText(
    std::string_view euroText, char mark, const NumberConventions& conventions) {
    return LegalConvertText(
        ConversionRequest::LireEuro(Direction::ToLire, Mode::Legal), euroText, mark, conventions);
}

std::string LegalEuroTextToLireText(std::string_view euroText, char mark) {
    return LegalEuroTextToLireText(euroText, mark, UserNumberConventions());
}

bool SameAmount(std::string_view a, std::string_view b, char mark) {
    ExactAmount x, y;
    return TryExactAmountFromText(a, mark, x) && TryExactAmountFromText(b, mark, y) &&
           CompareExact(x, y) == 0;
}

}  // namespace valutrix
