// The strict reader on arbitrary bytes, with both decimal marks: the raising
// and the non-raising form agree, a rejection quotes the text whole, and an
// accepted amount that the converter can take survives writing and reading.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/amount_text.h"
#include "core/exceptions.h"
#include "fuzz_targets.h"

namespace {

// The decimal exponent of the leading digit of an amount as the writer puts
// it: "-0,00123" -> -3, "45,6" -> 1, "1,5E-14" -> -14 (nonzero amounts only).
int LeadingDigitExponent(std::string_view written, char mark) {
    if (!written.empty() && written.front() == '-') written.remove_prefix(1);
    int exponent = 0;
    if (const auto e = written.find('E'); e != std::string_view::npos) {
        exponent = std::stoi(std::string(written.substr(e + 1)));
        written = written.substr(0, e);
    }
    const std::size_t point = std::min(written.find(mark), written.size());
    if (written.front() != '0') return exponent + static_cast<int>(point) - 1;
    const std::size_t first = written.find_first_not_of('0', point + 1);
    return exponent - static_cast<int>(first - point);
}

}  // namespace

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
            // How far the double read back may lie from d, term by term:
            // - the text is d rounded to 15 significant digits by way of 18
            //   computed in extended: within half a unit of the 15th digit
            //   plus a unit of the 18th, 0.501 units of the 15th. The unit is
            //   the one of the text's leading digit, which is d's, or one
            //   decade higher where the rounding carries into a new digit;
            // - reading the text rounds to extended four times at most (two
            //   inexact factors of the power table, two operations), each
            //   within 2^-64 of the magnitude;
            // - narrowing that to double rounds once more, within half a unit
            //   in the last place of the double read back.
            // Just past the middle of a 15th digit, with a leading 1, the first and
            // last terms add up to more than 5e-15 of d: 1,00000000001732E-14
            // reads back 5.05e-15 of d away from 1,000000000017315E-14. All of
            // it is computed on d and readBack scaled by 2^k into [1, 2),
            // which is exact, so that subnormals are measured alike; the
            // difference of two such close doubles of one sign is exact too.
            if (d != 0) {
                const int k = -std::ilogb(d);
                const double magnitude = std::ldexp(std::fabs(d), k);
                const double distance = std::fabs(std::ldexp(readBack, k) - std::ldexp(d, k));
                const int digit15 = LeadingDigitExponent(written, mark) - 14;
                // 10^digit15 * 2^k as 5^digit15 * 2^(digit15 + k): both
                // factors stay normal doubles for every exponent written.
                const double digitUnit = std::ldexp(std::pow(5.0, digit15), digit15 + k);
                const double lastPlace = std::fabs(readBack);
                const double ulp = std::ldexp(std::nextafter(lastPlace, HUGE_VAL) - lastPlace, k);
                // 2^-61 rather than 2^-62 of the magnitude: |text| may exceed
                // |d| by the half digit, and the bound itself is rounded.
                const double bound = 0.501 * digitUnit + 0.5 * ulp + std::ldexp(magnitude, -61);
                FUZZ_CHECK(distance <= bound, "%s reads back as %.17g, not %.17g", written.c_str(),
                    readBack, d);
            }
        }
    }
    return 0;
}
