// The writer on arbitrary doubles, and on the amounts the converter produces:
// every whole-cent amount below 10^13 and every whole-lire amount below 10^15
// reads back as the same double.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/amount_text.h"
#include "fuzz_targets.h"

// Each input becomes one 64-bit number from its first eight bytes, little-endian, and that number
// is used three ways under each mark: as the raw bits of a double, as a count of cents and as a
// count of lire.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint64_t bits = LittleEndianBytes(data, size);
    for (const char mark : {',', '.'}) {
        const double any = std::bit_cast<double>(bits);
        char buf[valutrix::kAmountTextCapacity];
        const std::size_t n = valutrix::AmountToChars(any, mark, buf);
        // Every bit pattern, NaN and the infinities included, must write between 1 and 22
        // characters.
        FUZZ_CHECK(n >= 1 && n <= 22, "length %zu", n);
        if (std::isfinite(any)) {
            valutrix::Extended back = 0;
            FUZZ_CHECK(valutrix::TryAmountFromText(std::string(buf, n), mark, back),
                "unreadable: %.*s", static_cast<int>(n), buf);
            // 15 significant digits: within half a unit of the 15th digit.
            if (any != 0)
                FUZZ_CHECK(valutrix::Abs((back - any) / any) <= valutrix::Extended(5.01e-15),
                    "%.17g written as %.*s", any, static_cast<int>(n), buf);
        }

        // The remainder lies in [0, 2*10^15), so cents run from -10^15 to 10^15 - 1; bits = 5
        // gives -999999999999995 cents, written as euro -9999999999999.95.
        const std::int64_t cents =
            static_cast<std::int64_t>(bits % 2000000000000000u) - 1000000000000000;
        // The division rounds once to the nearest double, and it is that double, not the exact
        // decimal, which must read back bit for bit.
        const double euro = static_cast<double>(cents) / 100;
        valutrix::Extended euroBack = 0;
        const std::string euroText = valutrix::AmountToText(euro, mark);
        FUZZ_CHECK(valutrix::TryAmountFromText(euroText, mark, euroBack) &&
                       valutrix::NarrowToDouble(euroBack) == euro,
            "%.17g written as %s", euro, euroText.c_str());

        // The remainder lies in [0, 1999999999999998], so lire run over ±999999999999999; each
        // fits in 15 digits and is exact as a double.
        const double lire = static_cast<double>(
            static_cast<std::int64_t>(bits % 1999999999999999u) - 999999999999999);
        valutrix::Extended lireBack = 0;
        const std::string lireText = valutrix::AmountToText(lire, mark);
        FUZZ_CHECK(valutrix::TryAmountFromText(lireText, mark, lireBack) &&
                       valutrix::NarrowToDouble(lireBack) == lire,
            "%.17g written as %s", lire, lireText.c_str());
    }
    return 0;
}
