// The fast path of the decimal reader (decimal_read.h).
#pragma once

#include <string_view>

#include "core/decimal_read.h"
#include "core/exact_amount.h"

namespace valutrix {

// Reads a normalised text of at most 15 significant digits whose value is
// those digits times 10^k with |k| <= 22, where the arithmetic on double
// rounds to nearest in double: the digits and 10^|k|
// are then exact doubles, and one multiplication or division gives the
// correctly rounded value that any correct reader gives. Most amounts people
// type are such texts. A text of any length whose value lies surely below
// 10^-324 reads as zero (with its sign), as it rounds. kUndecided, reading
// nothing, for every other text and for every nonzero one while the rounding
// mode is not to nearest.
DecimalRead ReadShortDecimal(std::string_view normalized, double& value);

// ReadShortDecimal on a text already read into `amount`; `toNearest`:
// whether the rounding mode is to nearest.
DecimalRead ReadShortAmount(const ExactAmount& amount, bool toNearest, double& value);

}  // namespace valutrix
