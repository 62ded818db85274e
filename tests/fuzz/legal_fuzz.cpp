// The legal conversions beside the window's on arbitrary bytes, both
// directions, with both decimal marks and four locales' conventions:
// - a text is unreadable for the one exactly when it is for the other, with
//   the same exception class and message;
// - where the window's conversion fails on the magnitude, the legal one is
//   out of its range; the legal range never takes what the window refuses;
// - where both convert, the results are within the window's own error, and
//   the legal text has its fixed form;
// - the other currencies read their texts as the lire and euro ones are read:
//   a text is unreadable for BGN, or between DEM and lire, exactly when it
//   is for lire, with the same message, and euro to BGN fails exactly where
//   euro to lire does, with the same message.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>

#include "core/amount_text.h"
#include "core/convert.h"
#include "core/exceptions.h"
#include "core/extended.h"
#include "core/legal.h"
#include "core/locale_number.h"
#include "core/request.h"
#include "fuzz_targets.h"
#include "tests/core/show_extended.h"

namespace {

struct Outcome {
    std::string text;                         // the result, when converted
    const std::type_info* failure = nullptr;  // the exception's class, when not
    std::string message;
};

template <class Convert>
Outcome Run(Convert convert) {
    Outcome o;
    try {
        o.text = convert();
    } catch (const valutrix::Exception& e) {
        o.failure = &typeid(e);
        o.message = e.Message();
    }
    return o;
}

bool IsReadingFailure(const Outcome& o) {
    return o.failure && *o.failure != typeid(valutrix::EInvalidOp) &&
           *o.failure != typeid(valutrix::EOverflow) &&
           *o.failure != typeid(valutrix::ELegalRangeError);
}

// The legal text: an optional '-', digits, and for euro the mark and two digits.
bool HasLegalForm(const std::string& t, char mark, bool euro) {
    std::size_t i = t.starts_with('-') ? 1 : 0;
    const std::size_t digits = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == digits) return false;
    if (!euro) return i == t.size();
    return t.size() == i + 3 && t[i] == mark && t[i + 1] >= '0' && t[i + 1] <= '9' &&
           t[i + 2] >= '0' && t[i + 2] <= '9';
}

void Compare(const Outcome& legacy, const Outcome& legal, char mark, bool toEuro) {
    const char* way = toEuro ? "lire to euro" : "euro to lire";
    if (IsReadingFailure(legacy) || IsReadingFailure(legal)) {
        FUZZ_CHECK(legacy.failure && legal.failure && *legacy.failure == *legal.failure &&
                       legacy.message == legal.message,
            "%s: unreadable for one only, or told apart: '%s' / '%s'", way, legacy.message.c_str(),
            legal.message.c_str());
        return;
    }
    // A magnitude the window's conversion cannot take is outside the legal range.
    if (legacy.failure) {
        FUZZ_CHECK(legal.failure && *legal.failure == typeid(valutrix::ELegalRangeError),
            "%s: legal converted what the window refused: %s", way, legal.text.c_str());
        return;
    }
    valutrix::Extended legacyValue = 0, legalValue = 0;
    FUZZ_CHECK(valutrix::TryAmountFromText(legacy.text, mark, legacyValue), "unreadable result %s",
        legacy.text.c_str());
    const double a = valutrix::Approximately(legacyValue);
    // The window's result near the end of the legal range: the legal one may
    // refuse there (its range stops at a round figure below the window's).
    if (legal.failure) {
        const double limit = toEuro ? 1.78e20 / 1936.27 : 4.76e15 * 1936.27;
        FUZZ_CHECK(std::fabs(a) > limit * 0.999, "%s: legal refused the window's result %s", way,
            legacy.text.c_str());
        return;
    }
    FUZZ_CHECK(
        HasLegalForm(legal.text, mark, toEuro), "%s: legal text %s", way, legal.text.c_str());
    FUZZ_CHECK(valutrix::TryAmountFromText(legal.text, mark, legalValue), "unreadable legal %s",
        legal.text.c_str());
    const double b = valutrix::Approximately(legalValue);
    // One unit of the result apart at most, besides the window's 15 digits and
    // its binary error of a few parts in 10^16.
    const double unit = toEuro ? 0.01 : 1;
    FUZZ_CHECK(std::fabs(a - b) <= unit * 1.01 + std::fabs(a) * 1e-14, "%s: %s against %s", way,
        legacy.text.c_str(), legal.text.c_str());
}

valutrix::ConversionRequest LegalRequest(std::string_view from, std::string_view to) {
    valutrix::ConversionRequest r;
    r.from = valutrix::FindCurrency(from);
    r.to = valutrix::FindCurrency(to);
    r.mode = valutrix::Mode::Legal;
    return r;
}

// `other`, a legal conversion of the same text as `lire` (the lire one of its
// reading), fails to read it exactly when `lire` does, in the same words, and
// otherwise converts or is out of its own range.
void CompareReading(const valutrix::ConversionResult& lire, const valutrix::ConversionResult& other,
    const char* what) {
    using valutrix::Failure;
    if (lire.failure == Failure::Amount || other.failure == Failure::Amount) {
        FUZZ_CHECK(lire.failure == other.failure && lire.message == other.message,
            "%s: read apart: '%s' / '%s'", what, lire.message.c_str(), other.message.c_str());
        return;
    }
    FUZZ_CHECK(other.failure == Failure::None || other.failure == Failure::OutOfRange,
        "%s: failed with '%s'", what, other.message.c_str());
}

void CompareCurrencies(std::string_view text, char mark, const valutrix::NumberConventions& c) {
    static const valutrix::ConversionRequest lireToEuro = LegalRequest("ITL", "EUR"),
                                             bgnToEuro = LegalRequest("BGN", "EUR"),
                                             demToLire = LegalRequest("DEM", "ITL"),
                                             euroToLire = LegalRequest("EUR", "ITL"),
                                             euroToBgn = LegalRequest("EUR", "BGN");
    const auto lire = valutrix::ConvertAmount(lireToEuro, text, mark, c);
    CompareReading(lire, valutrix::ConvertAmount(bgnToEuro, text, mark, c), "BGN to euro");
    CompareReading(lire, valutrix::ConvertAmount(demToLire, text, mark, c), "DEM to lire");
    const auto euro = valutrix::ConvertAmount(euroToLire, text, mark, c);
    const auto bgn = valutrix::ConvertAmount(euroToBgn, text, mark, c);
    FUZZ_CHECK(euro.failure == bgn.failure && euro.message == bgn.message,
        "euro to BGN: '%s' / '%s'", euro.message.c_str(), bgn.message.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const valutrix::NumberConventions kConventions[] = {{",", ".", true}, {".", ",", true},
        {",", "\xE2\x80\xAF", true}, {"\xD9\xAB", "\xD9\xAC", true}};
    static const bool initialised = (valutrix::InitFloatingPoint(), true);
    (void)initialised;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char mark : {',', '.'}) {
        Compare(Run([&] { return valutrix::LireTextToEuroText(text, mark); }),
            Run([&] { return valutrix::LegalLireTextToEuroText(text, mark); }), mark, true);
    }
    for (const auto& conventions : kConventions) {
        for (const char mark : {',', '.'}) {
            Compare(Run([&] { return valutrix::EuroTextToLireText(text, mark, conventions); }),
                Run([&] { return valutrix::LegalEuroTextToLireText(text, mark, conventions); }),
                mark, false);
            CompareCurrencies(text, mark, conventions);
        }
    }
    return 0;
}
