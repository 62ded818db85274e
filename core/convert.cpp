#include "core/convert.h"

#include "core/amount_text.h"
#include "core/extended.h"
#include "core/locale_number.h"
#include "core/locale_state.h"
#include "core/rate.h"
#include "core/variant.h"

namespace valutrix {

std::size_t LireTextToEuroChars(
    std::string_view lireText, char mark, char (&out)[kAmountTextCapacity]) {
    // Any failure re-initialises the floating-point state on its way out, so
    // the next conversion starts from the same state as the first.
    return ResettingFloatingPointOnFailure([&] {
        const Extended lire = AmountFromText(lireText, mark);
        return AmountToChars(LireToEuro(lire), mark, out);
    });
}

std::size_t EuroTextToLireChars(std::string_view euroText, char mark,
    const NumberConventions& conventions, char (&out)[kAmountTextCapacity]) {
    return ResettingFloatingPointOnFailure([&] {
        // The euro text as a String operand times the rate as a Double one,
        // the product converted to double, on the text where it stands
        // (variant.h).
        const TextNumberRules rules{conventions, mark};
        const double euro = StringToDouble(euroText, rules);
        const double lire = EuroProductToLire(ProductOfDoubles(euro, LirePerEuro));
        return AmountToChars(lire, mark, out);
    });
}

std::string LireTextToEuroText(std::string_view lireText, char mark) {
    char out[kAmountTextCapacity];
    return std::string(out, LireTextToEuroChars(lireText, mark, out));
}

std::string EuroTextToLireText(
    std::string_view euroText, char mark, const NumberConventions& conventions) {
    char out[kAmountTextCapacity];
    return std::string(out, EuroTextToLireChars(euroText, mark, conventions, out));
}

std::string EuroTextToLireText(std::string_view euroText, char mark) {
    return EuroTextToLireText(euroText, mark, UserNumberConventions());
}

}  // namespace valutrix
