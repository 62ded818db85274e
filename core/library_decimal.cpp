#include "core/library_decimal.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace valutrix {

namespace {

// The number as the C library reads it: [-]digits[.digits][e[-]digits]. The
// exponent is the scan's, held at 10^17 where the text's was larger, which
// lies beyond every range alike.
std::string LibraryText(const ExactAmount& number) {
    std::string text;
    text.reserve(number.DigitCount() + 24);
    if (number.negative) text += '-';
    text += number.integerDigits;
    if (!number.fractionDigits.empty()) {
        text += '.';
        text += number.fractionDigits;
    }
    if (number.exponent != 0) {
        text += 'e';
        text += std::to_string(number.exponent);
    }
    return text;
}

}  // namespace

DecimalRead ReadDecimalByLibrary(const ExactAmount& number, double& value) {
    // strtod, in the C locale that the text is written for, rounds in the
    // mode in force. std::from_chars does not, in the C++ library here: it
    // rounds to nearest on i386 and, on x86-64, rounds long texts so (it
    // keeps the current mode only for the texts its one exact operation
    // reads), while this stage is only reached outside that mode.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string text = LibraryText(number);
    char* end = nullptr;
    const double result = strtod_l(text.c_str(), &end, cLocale);
    if (end != text.c_str() + text.size()) return DecimalRead::kNotANumber;
    if (result == HUGE_VAL || result == -HUGE_VAL) return DecimalRead::kOverflow;
    value = result;
    return DecimalRead::kValue;
}

}  // namespace valutrix
