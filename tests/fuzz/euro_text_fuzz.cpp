// The euro path on arbitrary bytes under three locales' conventions: it either
// yields a lire text that the strict reader takes back as a whole number, or
// fails with an exception of the family; never anything else.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/amount_text.h"
#include "core/convert.h"
#include "core/exceptions.h"
#include "core/locale_number.h"
#include "core/variant.h"
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const valutrix::NumberConventions kConventions[] = {{",", ".", true}, {".", ",", true},
        {",", "\xE2\x80\xAF", true}, {"\xD9\xAB", "\xD9\xAC", true}};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& conventions : kConventions) {
        const char mark = valutrix::DecimalMarkOf(conventions);
        double located = 0;
        const std::uint32_t status = valutrix::ReadLocaleNumber(text, conventions, located);
        FUZZ_CHECK(status == valutrix::kStatusOk || status == valutrix::kStatusTypeMismatch ||
                       status == valutrix::kStatusOverflow,
            "unexpected status %x", status);
        if (status == valutrix::kStatusOk) FUZZ_CHECK(std::isfinite(located), "non-finite number");
        try {
            const std::string lire = valutrix::EuroTextToLireText(text, mark, conventions);
            valutrix::Extended back = 0;
            FUZZ_CHECK(valutrix::TryAmountFromText(lire, mark, back), "result unreadable: %s",
                lire.c_str());
            FUZZ_CHECK(back == valutrix::RoundToIntegral(back), "result is not whole lire: %s",
                lire.c_str());
        } catch (const valutrix::Exception&) {
        }
    }
    return 0;
}
