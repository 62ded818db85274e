// The conversions as Council Regulation (EC) No 1103/97 has them (articles 4
// and 5): the rate as it stands, 1936.27 lire to one euro, never an inverse
// rate; lire to euro divides by it and rounds to the cent, euro to lire
// multiplies by it and rounds to the whole lira; an exact half is rounded up,
// that is away from zero (symmetrically for negative amounts).
//
// Everything is exact decimal arithmetic on the digits of the text, in
// integers; no binary floating-point value takes part. The texts are read by
// the same rules as the window's conversions (convert.h), with the same
// messages for an unreadable text:
//
//   LegalLireTextToEuroText("10000", ',')   -> "5,16"
//   LegalLireTextToEuroText("9,68135", ',') -> "0,01"   (exactly half a cent)
//   LegalEuroTextToLireText("150", ...)     -> "290441" (exactly 290440.5 lire)
//
// Euro are written with exactly two decimals, lire as a whole number, with the
// given decimal mark, no grouping and no exponent; zero has no sign.
//
// The range is that which the window's conversions surely convert: lire
// amounts up to 1.78 x 10^20 in magnitude, euro amounts up to 4.76 x 10^15.
// Beyond, ELegalRangeError. There is no limit on the number of digits: every
// digit of the text is used, exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/currency.h"
#include "core/exact_amount.h"
#include "core/exceptions.h"
#include "core/locale_number.h"
#include "core/request.h"

namespace valutrix {

VALUTRIX_EXCEPTION(ELegalRangeError, Exception);

// The rate in hundredths of a lira per euro.
inline constexpr std::int64_t kLegalRateHundredths = 193627;

// The largest magnitudes converted: 178 x 10^18 lire and 476 x 10^13 euro.
inline constexpr std::string_view kLegalLireLimitDigits = "178";
inline constexpr long long kLegalLireLimitWeight = 20;
inline constexpr std::string_view kLegalEuroLimitDigits = "476";
inline constexpr long long kLegalEuroLimitWeight = 15;

// A lire amount to whole cents of euro: |lire| / 1936.27 rounded to the
// cent, half up, with the amount's sign. ELegalRangeError, quoting `text`,
// beyond 1.78 x 10^20 lire.
std::int64_t LegalLireToCents(const ExactAmount& lire, std::string_view text, char mark);

// A euro amount to whole lire: |euro| x 1936.27 rounded to the lira, half up,
// with the amount's sign. ELegalRangeError, quoting `text`, beyond
// 4.76 x 10^15 euro.
std::int64_t LegalEuroToLire(const ExactAmount& euro, std::string_view text, char mark);

// "5,16", "-0,50", "0,00".
std::string CentsToText(std::int64_t cents, char mark);

// "290441", "-96814", "0".
std::string LireToText(std::int64_t lire);

// Lire text to euro text: the strict amount reader's rules (EConvertError
// with its message for a text it rejects).
std::string LegalLireTextToEuroText(std::string_view lireText, char mark);

// Euro text to lire text: the locale number reader with `conventions` first,
// then the strict reader with `mark`; a text that neither takes raises the
// variant error that the window's conversion raises for it.
std::string LegalEuroTextToLireText(
    std::string_view euroText, char mark, const NumberConventions& conventions);

// The same with the conventions of the user's locale.
std::string LegalEuroTextToLireText(std::string_view euroText, char mark);

// ---- every currency ----------------------------------------------------------
//
// The same rules for any pair of core/currency.h, with one exact computation
// for every rate (six significant figures, any power of ten): a national
// amount is divided by its rate and rounded, a euro amount multiplied by the
// target's rate and rounded, and between two national currencies the amount
// is divided by the source's rate and multiplied by the target's, with the
// euro amount in between exact or rounded half up to request.euroDecimals.
// The result is rounded to request.ResultDecimals() by request.rounding; an
// exact half (Rounding::HalfUp) or any remainder (Rounding::Up) goes away
// from zero. Results (mark ','):
//
//   BGN -> EUR  "100"  -> "51,13"      "1,70" -> "0,87"
//   BGN -> EUR  "2000" -> "1022,58"    (1022,5834...; Rounding::Up: "1022,59")
//   EUR -> ITL  "150"  -> "290441"     (290440,5 exactly)
//   BEF -> ITL  "1000" -> "47999"      (24,78935... euro; euroDecimals 3: 24,789 euro -> "47998")
//   DEM -> ITL  "1000" -> "989999"
//   EUR -> PTE  "1,23456" -> "247,51"
//   EUR -> DEM  "1", decimals 4 -> "1,9558"
//
// The range: a national amount of at most the lire limit's worth in euro
// (9.19 x 10^16 euro) written in that currency to three figures, rounded up
// (1.78 x 10^20 lire, 1.80 x 10^17 BGN); a euro amount of at most
// 4.76 x 10^15 euro whatever the target. Beyond, ELegalRangeError naming the
// limit in the amount's currency: "... (at most 1,80E17 BGN)".
//
// National texts are read as lire texts are (LegalLireTextToEuroText), euro
// texts as euro texts are (LegalEuroTextToLireText), with the same messages.
// The request's mode is not looked at; its other fields must pass
// CheckRequest (std::invalid_argument otherwise).
std::string LegalConvertText(const ConversionRequest& request, std::string_view text, char mark,
    const NumberConventions& conventions);

// The same, the result assigned to `out` (which keeps its room from call to call).
void LegalConvertTextInto(const ConversionRequest& request, std::string_view text, char mark,
    const NumberConventions& conventions, std::string& out);

// The largest magnitude of an amount in `currency` that the legal conversions
// take: digits x 10^(weight - digits.size() + 1), as {"178", 20} for lire,
// {"476", 15} for the euro, {"180", 17} for BGN.
struct LegalAmountLimit {
    char digits[4];  // three digits and a NUL
    long long weight;
    constexpr std::string_view Digits() const { return std::string_view(digits, 3); }
};
LegalAmountLimit LegalLimitOf(const Currency& currency);

// Whether two amount texts with the decimal mark `mark` (a result of the
// window's conversion and a legal one) stand for the same amount: "1" and
// "1,00", "1,93627E15" and "1936270000000000", "0" and "0,00" do. False when
// either is not an amount text.
bool SameAmount(std::string_view a, std::string_view b, char mark);

}  // namespace valutrix
