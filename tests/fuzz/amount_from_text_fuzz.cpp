// The strict reader on arbitrary bytes, with both decimal marks: the raising
// and the non-raising form agree, a rejection quotes the text whole, and an
// accepted amount that the converter can take survives writing and reading.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/amount_text.h"
#include "core/exceptions.h"
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char mark : {',', '.'}) {
        valutrix::Extended tried = 0;
        const bool accepted = valutrix::TryAmountFromText(text, mark, tried);
        try {
            const valutrix::Extended value = valutrix::AmountFromText(text, mark);
            FUZZ_CHECK(accepted, "raising form accepted what the other rejected");
            FUZZ_CHECK(valutrix::BitsOf(value) == valutrix::BitsOf(tried), "forms disagree");
            FUZZ_CHECK(valutrix::IsFinite(value), "accepted value is not finite");
        } catch (const valutrix::EConvertError& e) {
            FUZZ_CHECK(!accepted, "raising form rejected what the other accepted");
            const std::string_view read = text.substr(0, text.find('\0'));
            FUZZ_CHECK(
                e.Message() == "'" + std::string(read) + "' is not a valid floating point value",
                "message does not quote the text");
        }
        if (accepted && valutrix::Abs(tried) < valutrix::Extended(1e300)) {
            // Whatever was read, its double is written so that it reads back
            // to a value whose double is the same up to the 15 digits written.
            const double d = valutrix::NarrowToDouble(tried);
            const std::string written = valutrix::AmountToText(d, mark);
            valutrix::Extended back = 0;
            FUZZ_CHECK(valutrix::TryAmountFromText(written, mark, back),
                "written text unreadable: %s", written.c_str());
            const double readBack = static_cast<double>(back);
            FUZZ_CHECK(valutrix::AmountToText(readBack, mark) == written,
                "read back, %s is written differently", written.c_str());
            // Within half a unit of the 15th digit, which for a normal double
            // is at most 5e-15 of its magnitude.
            if (std::fabs(d) >= DBL_MIN)
                FUZZ_CHECK(std::fabs(readBack - d) <= 5e-15 * std::fabs(d),
                    "%s reads back as %.17g, not %.17g", written.c_str(), readBack, d);
        }
    }
    return 0;
}
