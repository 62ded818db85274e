#include "core/locale_number.h"

#include <cfenv>

#include "core/library_decimal.h"

namespace valutrix {

DecimalRead ReadDecimal(std::string_view normalized, double& value) {
    ExactAmount amount;
    if (!ExactAmountFromNormalized(normalized, amount)) return DecimalRead::kUndecided;
    // The mode is asked once: each stage rounds only to nearest.
    const bool toNearest = std::fegetround() == FE_TONEAREST;
    if (ReadShortAmount(amount, toNearest, value) == DecimalRead::kValue)
        return DecimalRead::kValue;
    RoundingCandidate candidate{};
    const DecimalRead read = ReadBoundedAmount(amount, toNearest, value, &candidate);
    if (read != DecimalRead::kUndecided || !toNearest) return read;
    return BreakTie(amount, candidate, value);
}

DecimalRead ReadLocaleDecimal(
    std::string_view text, const NumberConventions& conventions, double& value) {
    NormalizedNumber normalized(text.size());
    if (!NormalizeLocaleNumber(text, conventions, normalized)) return DecimalRead::kNotANumber;
    const DecimalRead read = ReadDecimal(normalized.View(), value);
    // While rounding to nearest every number the scan writes is decided
    // above; in the other modes the C library rounds it.
    if (read != DecimalRead::kUndecided) return read;
    return ReadDecimalByLibrary(normalized.View(), value);
}

}  // namespace valutrix
