#include "lib/conversion.h"

#include <cstring>
#include <string>

#include "core/amount_text.h"
#include "core/convert.h"
#include "core/legal.h"

namespace valutrix::lib {

namespace {

// The lire conversions of the core: lire and euro only, until the core's
// currency table takes over.
constexpr CurrencyFacts kCurrencies[] = {
    {"ITL", "1936.27", 0, "1999-01-01", "Italian lira"},
};

bool SameCode(const char* a, const char* code) {
    for (int i = 0; i < 3; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != code[i]) return false;
    }
    return a[3] == '\0';
}

std::size_t Copy(const std::string& text, char (&out)[VALUTRIX_RESULT_CAPACITY]) {
    const std::size_t n = std::min(text.size(), sizeof out - 1);
    std::memcpy(out, text.data(), n);
    return n;
}

}  // namespace

std::size_t CurrencyCount() { return std::size(kCurrencies); }

CurrencyFacts CurrencyAt(std::size_t index) { return kCurrencies[index]; }

int LireIndex() { return 0; }

bool FindCurrency(const char* code, int& index) {
    if (std::strlen(code) != 3) return false;
    if (SameCode(code, "EUR")) {
        index = kEuro;
        return true;
    }
    for (std::size_t i = 0; i < std::size(kCurrencies); ++i) {
        if (SameCode(code, kCurrencies[i].code)) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool Supported(const Request& r) {
    if (r.source == r.target) return false;
    const bool lireAndEuro = (r.source == LireIndex() && r.target == kEuro) ||
                             (r.source == kEuro && r.target == LireIndex());
    const bool triangulation = r.source != kEuro && r.target != kEuro;
    if (r.euroDecimals != -1 && !triangulation) return false;
    if (r.legacy) return lireAndEuro && !r.roundUp && r.decimals == -1;
    // The core's lire conversions round half up to the currency's decimals.
    return lireAndEuro && !r.roundUp && r.decimals == -1;
}

std::size_t Convert(const Request& r, std::string_view text, char (&out)[VALUTRIX_RESULT_CAPACITY]) {
    const bool toEuro = r.target == kEuro;
    if (r.legacy) {
        static_assert(kAmountTextCapacity <= VALUTRIX_RESULT_CAPACITY);
        char(&legacy)[kAmountTextCapacity] = reinterpret_cast<char(&)[kAmountTextCapacity]>(out);
        return toEuro ? LireTextToEuroChars(text, r.mark, legacy)
                      : EuroTextToLireChars(text, r.mark, r.conventions, legacy);
    }
    return Copy(toEuro ? LegalLireTextToEuroText(text, r.mark)
                       : LegalEuroTextToLireText(text, r.mark, r.conventions),
        out);
}

}  // namespace valutrix::lib
