// Reading and writing amount texts.
//
// An amount text is read strictly: blanks (code 32 only) at the two ends, one
// optional sign, digits with the decimal separator `mark`, an optional
// exponent. Thousands separators are never accepted.
//
//   "  10000  " -> 10000        "+10000" -> 10000      "1,5E2" -> 150
//   ",5" -> 0.5    "," -> 0     "-," -> -0             "1E" -> 1
//   "1E0000003" -> 1000         "1E5000" rejected (the exponent stops at 500)
//   "1.5", "1 000", "E3", "" and "-" are rejected (with mark ',')
//
// Amounts are written in general format with 15 significant digits, no
// thousands separator, exponent form from 1E15 on and below 1E-4:
//
//   0.29 -> "0,29"   12345678901234.56 -> "12345678901234,6"
//   1e15 -> "1E15"   2^63 -> "9,22337203685478E18"
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/extended.h"
// The process-wide decimal mark that the callers pass as `mark`.
#include "core/locale_state.h"

namespace valutrix {

// M * 10^n with the fixed power table: for n > 0, M is multiplied by
// 10^(n mod 32), then by 10^(32 * ((n div 32) mod 16)), then by
// 10^(512 * (n div 512)), skipping unit factors; for n < 0 it is divided by
// the same factors of |n|. Every step rounds to extended. n must lie in
// -5119 .. 5119; n <= -5120 gives zero without dividing.
Extended ScaleByPowerOfTen(Extended m, int n);

// Reads `text` by the rules above; a NUL ends it. Returns false, raising
// nothing, for a rejected text or one whose value overflows the extended
// range. Runs inside a ReadingFloatScope.
bool TryAmountFromText(std::string_view text, char mark, Extended& value);

// As TryAmountFromText, but a rejected text raises EConvertError with the
// message "'<text>' is not a valid floating point value", quoting the text
// as read: all of it, or up to its first NUL, which ends it.
Extended AmountFromText(std::string_view text, char mark);

// Raises that EConvertError for `text`, for the readers that reject exactly
// the texts TryAmountFromText rejects (TryExactAmountFromText):
//   "1.5" -> EConvertError "'1.5' is not a valid floating point value"
[[noreturn]] void RaiseNotAnAmount(std::string_view text);

// Writes the decimal digits of `n` at `out`, which has room for 20, and
// returns their end: 0 -> "0", 290441 -> "290441".
inline char* WriteUnsignedDigits(char* out, std::uint64_t n) {
    return std::to_chars(out, out + 20, n).ptr;
}

// The longest text AmountToChars writes for any double.
inline constexpr std::size_t kAmountTextCapacity = 32;

// Writes `value` into `out` and returns the number of characters. Cannot
// fail. For the amounts of the converter (zero, or 0.01 up to 2^63 in
// magnitude) the text has at most 20 characters.
std::size_t AmountToChars(double value, char mark, char (&out)[kAmountTextCapacity]);

// AmountToChars without its fast paths (for tests that compare the two).
std::size_t AmountToCharsGeneral(double value, char mark, char (&out)[kAmountTextCapacity]);

std::string AmountToText(double value, char mark);

}  // namespace valutrix
