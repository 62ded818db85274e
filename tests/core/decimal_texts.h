// Decimal number texts for the tests of the locale number reader's stages:
// random ones, and a C-locale text scanned (number_scan.h) as the stages
// after the scan take it.
#pragma once

#include <random>
#include <string>
#include <utility>

#include "core/number_scan.h"

namespace valutrix::testing_support {

// An optional minus, then 1 to maxDigits random digits with a '.' before one
// of them, after the last, or nowhere: "-12.345", "7.", "0012".
inline std::string RandomDecimalDigits(std::mt19937_64& draw, int maxDigits) {
    const int digits = 1 + static_cast<int>(draw() % static_cast<unsigned>(maxDigits));
    std::string text = draw() % 2 ? "-" : "";
    const int point = static_cast<int>(draw() % static_cast<unsigned>(digits + 2)) - 1;  // -1: none
    for (int d = 0; d < digits; ++d) {
        if (d == point) text += '.';
        text += static_cast<char>('0' + draw() % 10);
    }
    return text;
}

// A text scanned by the C locale's conventions, kept with the text and the
// buffer that `number` points into. `scanned` is false where the scan
// refuses the text.
struct ScannedText {
    explicit ScannedText(std::string t)
        : text(std::move(t)), scanned(ScanLocaleNumber(text, {".", "", false}, buffer, number)) {}
    ScannedText(const ScannedText&) = delete;
    ScannedText& operator=(const ScannedText&) = delete;

    std::string text;
    ScanBuffer buffer;
    ExactAmount number;
    bool scanned;
};

}  // namespace valutrix::testing_support
