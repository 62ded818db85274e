#include "core/legal.h"

#include <charconv>
#include <stdexcept>

#include "core/amount_text.h"
#include "core/locale_state.h"
#include "core/uint128.h"
#include "core/variant.h"

namespace valutrix {

namespace {

// Tenfold cents per lira, and its half: the cents of |x| lire, rounded half
// up, are floor(X / kTenfold) plus one when the remainder is kHalf or more,
// where X = floor(|x| x 10^5) (see LegalLireToCents).
constexpr std::uint64_t kTenfold = 10 * static_cast<std::uint64_t>(kLegalRateHundredths);
constexpr std::uint64_t kHalf = kTenfold / 2;
static_assert(kTenfold % 2 == 0);

// Whatever a number reader may say about a text whose value is below 10^300,
// it is within the double range: the locale number reader accepts it.
constexpr long long kSurelyWithinDouble = 300;

// The text as messages quote it: up to a NUL, as the strict reader reads it.
std::string_view Quoted(std::string_view text) {
    const auto nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

[[noreturn]] void RaiseOutOfRange(std::string_view text, std::string_view limit) {
    std::string message;
    message.reserve(text.size() + 80);
    message += '\'';
    message += Quoted(text);
    message += "' is outside the range of the legal conversion (at most ";
    message += limit;
    message += ')';
    throw ELegalRangeError(std::move(message));
}

// "1,78E20 lire": the limit written as the amount writer writes exponents.
std::string Limit(std::string_view digits, long long weight, char mark, std::string_view unit) {
    std::string s(1, digits[0]);
    s += mark;
    s += digits.substr(1);
    s += 'E';
    s += std::to_string(weight);
    s += ' ';
    s += unit;
    return s;
}

char* WriteUnsigned(char* out, std::uint64_t n) { return std::to_chars(out, out + 20, n).ptr; }

// The largest magnitude a legal conversion takes, and the unit it is in.
struct LegalLimit {
    std::string_view digits;
    long long weight;
    std::string_view unit;
};
constexpr LegalLimit kLireLimit{kLegalLireLimitDigits, kLegalLireLimitWeight, "lire"};
constexpr LegalLimit kEuroLimit{kLegalEuroLimitDigits, kLegalEuroLimitWeight, "euro"};

// ELegalRangeError, quoting `text`, when |amount| is beyond the limit.
void CheckLegalRange(
    const ExactAmount& amount, const LegalLimit& limit, std::string_view text, char mark) {
    if (CompareMagnitude(amount, limit.digits, limit.weight) > 0)
        RaiseOutOfRange(text, Limit(limit.digits, limit.weight, mark, limit.unit));
}

}  // namespace

std::int64_t LegalLireToCents(const ExactAmount& lire, std::string_view text, char mark) {
    CheckLegalRange(lire, kLireLimit, text, mark);
    if (IsZero(lire)) return 0;
    const std::size_t first = FirstSignificantDigit(lire);
    const std::size_t count = lire.DigitCount();

    // The cents are |x| x 100 / 1936.27 = |x| x 10^4 / 193627 rounded half
    // up, that is floor(10 c) mod 10 >= 5 decides where c is the exact
    // quotient; floor(10 c) = floor(floor(|x| x 10^5) / 193627), so no digit
    // below 10^-5 lira can change the result. X = floor(|x| x 10^5) has at
    // most 26 digits within the range.
    Uint128 x = 0;
    std::size_t i = first;
    for (; i < count && lire.WeightOf(i) >= -5; ++i) x = x * 10 + lire.DigitAt(i);
    if (i == first) return 0;  // below 10^-5 lira
    for (long long pad = lire.WeightOf(i - 1) + 5; pad > 0; --pad) x *= 10;

    std::uint64_t cents, rest;
    if (static_cast<std::uint64_t>(x >> 64) == 0) {
        const auto small = static_cast<std::uint64_t>(x);
        cents = small / kTenfold;
        rest = small % kTenfold;
    } else {
        cents = static_cast<std::uint64_t>(x / kTenfold);
        rest = static_cast<std::uint64_t>(x % kTenfold);
    }
    if (rest >= kHalf) ++cents;
    const auto magnitude = static_cast<std::int64_t>(cents);
    return lire.negative ? -magnitude : magnitude;
}

std::int64_t LegalEuroToLire(const ExactAmount& euro, std::string_view text, char mark) {
    CheckLegalRange(euro, kEuroLimit, text, mark);
    if (IsZero(euro)) return 0;
    const std::size_t first = FirstSignificantDigit(euro);
    const std::size_t count = euro.DigitCount();

    // |x| = h + f with h whole and 0 <= f < 1. The lire are
    // floor((h x 193627 + f x 193627 + 50) / 100), and f x 193627 = k + g
    // with k whole and 0 <= g < 1, so only k, the carry into the units of
    // the product f x 193627, matters besides h. Every digit of f can reach
    // k through the carries, so all of them are taken, from the last one up.
    std::uint64_t h = 0;
    std::size_t i = first;
    for (; i < count && euro.WeightOf(i) >= 0; ++i) h = h * 10 + euro.DigitAt(i);
    if (i > first)
        for (long long pad = euro.WeightOf(i - 1); pad > 0; --pad) h *= 10;

    std::uint64_t k = 0;
    for (std::size_t j = count; j > i; --j)
        k = (euro.DigitAt(j - 1) * static_cast<std::uint64_t>(kLegalRateHundredths) + k) / 10;
    if (i < count) {
        // Zero digits between the units and the first fraction digit that
        // was taken (leading zeros, or a negative exponent) carry on dividing.
        for (long long zeros = -1 - euro.WeightOf(i); zeros > 0 && k != 0; --zeros) k /= 10;
    }

    // h x 193627 can pass 2^64 within the range; split h at its hundreds.
    const std::uint64_t rate = kLegalRateHundredths;
    const std::uint64_t lire = (h / 100) * rate + ((h % 100) * rate + k + 50) / 100;
    const auto magnitude = static_cast<std::int64_t>(lire);
    return euro.negative ? -magnitude : magnitude;
}

std::string CentsToText(std::int64_t cents, char mark) {
    char buf[32];
    char* p = buf;
    std::uint64_t magnitude = static_cast<std::uint64_t>(cents);
    if (cents < 0) {
        *p++ = '-';
        magnitude = 0 - magnitude;
    }
    p = WriteUnsigned(p, magnitude / 100);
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
    ExactAmount lire;
    if (!TryExactAmountFromText(lireText, mark, lire)) {
        // The exact reader rejects exactly the texts that the strict one
        // rejects, so the strict one raises here, with its message.
        AmountFromText(lireText, mark);
        throw std::logic_error("the exact and the strict reader disagree on a text");
    }
    return CentsToText(LegalLireToCents(lire, lireText, mark), mark);
}

std::string LegalEuroTextToLireText(
    std::string_view euroText, char mark, const NumberConventions& conventions) {
    // The locale number reader's scan, then the strict reader, as the
    // window's conversion reads a euro text; the normalised number is kept
    // as it is, digit for digit.
    NormalizedNumber normalized(euroText.size());
    ExactAmount euro;
    std::uint32_t status = kStatusTypeMismatch;
    if (NormalizeLocaleNumber(euroText, conventions, normalized) &&
        ExactAmountFromNormalized(normalized.View(), euro)) {
        status = kStatusOk;
        // Only far beyond every range can the reader find the number too
        // large for a double; its verdict decides which reader goes on.
        if (!IsZero(euro) && LeadingWeight(euro) >= kSurelyWithinDouble) {
            double ignored;
            status = ReadLocaleNumber(euroText, conventions, ignored);
        }
    }
    if (status != kStatusOk && !TryExactAmountFromText(euroText, mark, euro))
        RaiseVariantError(status, VarType::String, VarType::Double);
    return LireToText(LegalEuroToLire(euro, euroText, mark));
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
