// The currencies that the euro replaced, with the rates the Council fixed
// (units per euro, six significant figures, written with every digit), the
// decimals a result in each is rounded to, and the first day in the euro.
// This table is the one place they are written: the batch converter's options,
// its help and its list of currencies, and the manual page's list, are made
// from it or checked against it.
//
//   FindCurrency("bgn")->rateText      -> "1.95583"
//   FindCurrency("BGN")->rateDigits    -> 195583, rateExponent -5
//   FindCurrency("ITL")->decimals      -> 0
//   FindCurrency("EUR")                -> &kEuro
//   FindCurrency("USD")                -> nullptr
//   RateText(*FindCurrency("GRD"), ',') -> "340,750"
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace valutrix {

struct Currency {
    std::string_view code;  // ISO 4217, upper case: "BGN"
    // Units per euro as fixed, with the full stop: "1.95583", "0.429300".
    std::string_view rateText;
    // The same rate as rateDigits x 10^rateExponent, rateDigits of exactly
    // six digits (100000 to 999999): 195583 x 10^-5.
    std::uint32_t rateDigits;
    int rateExponent;
    // The decimals of a result in this currency: 2 for cents, 0 where the
    // sub-unit was not in use.
    int decimals;
    std::string_view firstDay;  // "2026-01-01"; the euro's own: "1999-01-01"
    std::string_view name;      // in English: "Bulgarian lev"
    // The word that follows an amount in this currency in a message or a
    // column header: "lire" and "euro" (as the lire conversions have always
    // written them), else the code.
    std::string_view unit;
};

// The euro: rate 1, two decimals.
inline constexpr Currency kEuro{"EUR", "1", 100000, -5, 2, "1999-01-01", "euro", "euro"};

// The national currencies, in the order they joined the euro (the first
// eleven by code).
inline constexpr Currency kNationalCurrencies[] = {
    {"ATS", "13.7603", 137603, -4, 2, "1999-01-01", "Austrian schilling", "ATS"},
    {"BEF", "40.3399", 403399, -4, 0, "1999-01-01", "Belgian franc", "BEF"},
    {"DEM", "1.95583", 195583, -5, 2, "1999-01-01", "German mark", "DEM"},
    {"ESP", "166.386", 166386, -3, 0, "1999-01-01", "Spanish peseta", "ESP"},
    {"FIM", "5.94573", 594573, -5, 2, "1999-01-01", "Finnish markka", "FIM"},
    {"FRF", "6.55957", 655957, -5, 2, "1999-01-01", "French franc", "FRF"},
    {"IEP", "0.787564", 787564, -6, 2, "1999-01-01", "Irish pound", "IEP"},
    {"ITL", "1936.27", 193627, -2, 0, "1999-01-01", "Italian lira", "lire"},
    {"LUF", "40.3399", 403399, -4, 0, "1999-01-01", "Luxembourg franc", "LUF"},
    {"NLG", "2.20371", 220371, -5, 2, "1999-01-01", "Dutch guilder", "NLG"},
    {"PTE", "200.482", 200482, -3, 2, "1999-01-01", "Portuguese escudo", "PTE"},
    {"GRD", "340.750", 340750, -3, 2, "2001-01-01", "Greek drachma", "GRD"},
    {"SIT", "239.640", 239640, -3, 2, "2007-01-01", "Slovenian tolar", "SIT"},
    {"CYP", "0.585274", 585274, -6, 2, "2008-01-01", "Cypriot pound", "CYP"},
    {"MTL", "0.429300", 429300, -6, 2, "2008-01-01", "Maltese lira", "MTL"},
    {"SKK", "30.1260", 301260, -4, 2, "2009-01-01", "Slovak koruna", "SKK"},
    {"EEK", "15.6466", 156466, -4, 2, "2011-01-01", "Estonian kroon", "EEK"},
    {"LVL", "0.702804", 702804, -6, 2, "2014-01-01", "Latvian lats", "LVL"},
    {"LTL", "3.45280", 345280, -5, 2, "2015-01-01", "Lithuanian litas", "LTL"},
    {"HRK", "7.53450", 753450, -5, 2, "2023-01-01", "Croatian kuna", "HRK"},
    {"BGN", "1.95583", 195583, -5, 2, "2026-01-01", "Bulgarian lev", "BGN"},
};

// The lira, the currency of the window and of the legacy results.
inline constexpr const Currency& kLira = kNationalCurrencies[7];
static_assert(kLira.code == "ITL");

// The national currencies, in the order above.
inline std::span<const Currency> NationalCurrencies() { return kNationalCurrencies; }

// The currency with this code in any letter case ("bgn", "Bgn"), the euro's
// "EUR" included; nullptr for any other text.
const Currency* FindCurrency(std::string_view code);

// The rate with the decimal mark `mark`, every digit as fixed: "1936,27".
std::string RateText(const Currency& currency, char mark);

// "ATS, BEF, ..., BGN": the codes of the national currencies and EUR, for a
// message that lists them.
std::string CurrencyCodes();

}  // namespace valutrix
