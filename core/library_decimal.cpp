#include "core/library_decimal.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>
#include <version>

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
    const std::string text = LibraryText(number);
    double result;
#if defined(__cpp_lib_to_chars)
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, result, std::chars_format::general);
    if (ec == std::errc{} && ptr == end) {
        value = result;
        return DecimalRead::kValue;
    }
    if (ec != std::errc::result_out_of_range) return DecimalRead::kNotANumber;
#endif
    // Where the C++ library has no from_chars for double, strtod alone reads
    // the text: it rounds correctly as from_chars does.
    // from_chars does not tell overflow from underflow; strtod does, and the
    // text reads the same in the C locale it is given.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    result = strtod_l(text.c_str(), nullptr, cLocale);
    if (result == HUGE_VAL || result == -HUGE_VAL) return DecimalRead::kOverflow;
    value = result;
    return DecimalRead::kValue;
}

}  // namespace valutrix
