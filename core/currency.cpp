/*
 * Looks up a currency by its code in any letter case, checking the euro before the national table,
 * and builds two texts from that table: a rate with a chosen decimal mark, and the list of codes.
 */
#include "core/currency.h"

namespace valutrix {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only `text` is folded to upper case, so this relies on the stored codes being upper case
// already.
bool SameCode(std::string_view code, std::string_view text) {
    if (code.size() != text.size()) return false;
    for (std::size_t i = 0; i < code.size(); ++i)
        if (Upper(text[i]) != code[i]) return false;
    return true;
}

}  // namespace

const Currency* FindCurrency(std::string_view code) {
    if (SameCode(kEuro.code, code)) return &kEuro;
    for (const Currency& c : kNationalCurrencies)
        if (SameCode(c.code, code)) return &c;
    return nullptr;
}

std::string RateText(const Currency& currency, char mark) {
    std::string s(currency.rateText);
    for (char& c : s)
        if (c == '.') c = mark;
    return s;
}

std::string CurrencyCodes() {
    std::string s;
    for (const Currency& c : kNationalCurrencies) {
        s += c.code;
        s += ", ";
    }
    // The euro's code comes last; each national code before it is followed by ", ".
    s += kEuro.code;
    return s;
}

}  // namespace valutrix
