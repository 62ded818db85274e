#include "core/locale_number.h"

#include <cfenv>

#include "core/library_decimal.h"

namespace valutrix {

DecimalRead ReadDecimal(const ExactAmount& number, double& value) {
    // The mode is asked once: each stage rounds only to nearest.
    const bool toNearest = std::fegetround() == FE_TONEAREST;
    if (ReadShortAmount(number, toNearest, value) == DecimalRead::kValue)
        return DecimalRead::kValue;
    RoundingCandidate candidate{};
    const DecimalRead read = ReadBoundedAmount(number, toNearest, value, &candidate);
    if (read != DecimalRead::kUndecided || !toNearest) return read;
    return BreakTie(number, candidate, value);
}

DecimalRead ReadScannedNumber(const ExactAmount& number, double& value) {
    const DecimalRead read = ReadDecimal(number, value);
    // While rounding to nearest every number is decided above; in the other
    // modes the C library rounds it.
    if (read != DecimalRead::kUndecided) return read;
    return ReadDecimalByLibrary(number, value);
}

DecimalRead ReadLocaleDecimal(
    std::string_view text, const NumberConventions& conventions, double& value) {
    ScanBuffer buffer;
    ExactAmount number;
    if (!ScanLocaleNumber(text, conventions, buffer, number)) return DecimalRead::kNotANumber;
    return ReadScannedNumber(number, value);
}

}  // namespace valutrix
