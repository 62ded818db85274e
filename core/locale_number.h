// The locale number reader: reads a euro text by the number conventions of
// a locale. The window's conversion gives it those of the user's default
// locale, as the environment names it at the time of the call, and tries it
// before the strict amount reader, so it decides wherever the two would read
// a text differently (variant.h, where its outcome becomes the window's
// status).
//
// It is a chain of stages, each a file of its own, chained here only:
//   the scan (number_scan.h) finds the number by the conventions, which are
//   its parameter, and takes it apart into digits and exponent (an
//   ExactAmount), once; the fast path (short_decimal.h), the bounded reader
//   (bounded_decimal.h) and the tie-break (decimal_tie.h) round that to
//   double while rounding to nearest; the C library (library_decimal.h) in
//   the other rounding modes. What the scan accepts is said in
//   number_scan.h.
//
// An accepted text yields its value correctly rounded to double; a value too
// large for a double is out of range, one too small becomes a subnormal or
// zero. Infinities and NaNs never come out.
#pragma once

#include <string_view>

#include "core/bounded_decimal.h"
#include "core/decimal_read.h"
#include "core/decimal_tie.h"
#include "core/exact_amount.h"
#include "core/number_conventions.h"
#include "core/number_scan.h"
#include "core/short_decimal.h"

namespace valutrix {

// The stages that need no C library, in turn on a scanned number: the fast
// path (ReadShortAmount), the bounded reader (ReadBoundedAmount), and where
// that leaves the number undecided while rounding to nearest, the tie-break
// (BreakTie). kUndecided only while the rounding mode is not to nearest
// (zero apart).
//   "4503599627370496.5" (scanned) -> kValue, 4503599627370496 (by the tie-break)
//   "1e400"                        -> kOverflow
DecimalRead ReadDecimal(const ExactAmount& number, double& value);

// Everything after the scan: ReadDecimal, and where it leaves the number
// undecided, the C library (ReadDecimalByLibrary). kValue with `value` set,
// or kOverflow (or the library's kNotANumber, which a scanned number does not
// give); for the readers that scanned the text themselves.
//   "0,1" (scanned), rounding to nearest -> kValue, 0.1000000000000000055...
//   the same, rounding downwards         -> kValue, 0.0999999999999999916...
//                                           (by the C library)
DecimalRead ReadScannedNumber(const ExactAmount& number, double& value);

// Reads `text` by `conventions`, the whole chain: kValue with `value` set,
// kNotANumber, or kOverflow.
//   ReadLocaleDecimal("1.234,5", {",", ".", true}, v) -> kValue, v = 1234.5
//   ReadLocaleDecimal("1e400", {".", "", false}, v)   -> kOverflow
DecimalRead ReadLocaleDecimal(
    std::string_view text, const NumberConventions& conventions, double& value);

}  // namespace valutrix
