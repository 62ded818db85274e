#include "core/library_decimal.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>
#include <version>

namespace valutrix {

DecimalRead ReadDecimalByLibrary(std::string_view normalized, double& value) {
    double result;
#if defined(__cpp_lib_to_chars)
    const char* const end = normalized.data() + normalized.size();
    const auto [ptr, ec] =
        std::from_chars(normalized.data(), end, result, std::chars_format::general);
    if (ec == std::errc{} && ptr == end) {
        value = result;
        return DecimalRead::kValue;
    }
    if (ec != std::errc::result_out_of_range) return DecimalRead::kNotANumber;
#endif
    // Where the C++ library has no from_chars for double, strtod alone reads
    // the normalised text: it rounds correctly as from_chars does.
    // from_chars does not tell overflow from underflow; strtod does, and the
    // normalised text reads the same in the C locale it is given.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string copy(normalized);
    result = strtod_l(copy.c_str(), nullptr, cLocale);
    if (result == HUGE_VAL || result == -HUGE_VAL) return DecimalRead::kOverflow;
    value = result;
    return DecimalRead::kValue;
}

}  // namespace valutrix
