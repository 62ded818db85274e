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

#include "core/exact_amount.h"
#include "core/exceptions.h"
#include "core/locale_number.h"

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

// Whether two amount texts with the decimal mark `mark` (a result of the
// window's conversion and a legal one) stand for the same amount: "1" and
// "1,00", "1,93627E15" and "1936270000000000", "0" and "0,00" do. False when
// either is not an amount text.
bool SameAmount(std::string_view a, std::string_view b, char mark);

}  // namespace valutrix
