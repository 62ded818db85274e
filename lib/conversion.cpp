#include "lib/conversion.h"

#include <cstring>
#include <string>

#include "core/currency.h"
#include "core/extended.h"
#include "lib/float_environment.h"

namespace valutrix::lib {

namespace {

// The C interface hands out the table's texts as C strings: each is a string
// literal, so a NUL follows its last character.
consteval bool EndsInNul(std::string_view text) { return text.data()[text.size()] == '\0'; }
consteval bool TableTextsEndInNul() {
    for (const Currency& c : kNationalCurrencies)
        if (!EndsInNul(c.code) || !EndsInNul(c.rateText) || !EndsInNul(c.firstDay) ||
            !EndsInNul(c.name))
            return false;
    return true;
}
static_assert(TableTextsEndInNul());

int StatusOf(Failure failure) {
    switch (failure) {
        case Failure::None: return VALUTRIX_OK;
        case Failure::Amount: return VALUTRIX_AMOUNT_ERROR;
        case Failure::OutOfRange: return VALUTRIX_OUT_OF_RANGE;
        case Failure::Request: return VALUTRIX_UNSUPPORTED_REQUEST;
    }
    return VALUTRIX_INTERNAL_ERROR;
}

// Copies `text` and its NUL into `out` when it fits.
int Deliver(
    int status, const std::string& text, char* out, std::size_t capacity, std::size_t* length) {
    *length = text.size();
    if (text.size() >= capacity) return VALUTRIX_BUFFER_TOO_SMALL;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return status;
}

}  // namespace

std::size_t CurrencyCount() { return NationalCurrencies().size(); }

const Currency& CurrencyAt(std::size_t index) { return NationalCurrencies()[index]; }

namespace {

int ConvertAndDeliver(const Request& request, std::string_view text, char* out,
    std::size_t capacity, std::size_t* length) {
    ConversionResult result;
    const Failure failure =
        ConvertAmount(request.conversion, text, request.mark, request.conventions, result);
    if (failure == Failure::Request) return VALUTRIX_UNSUPPORTED_REQUEST;
    return Deliver(StatusOf(failure), failure == Failure::None ? result.result : result.message,
        out, capacity, length);
}

}  // namespace

int Convert(const Request& request, std::string_view text, char* out, std::size_t capacity,
    std::size_t* length) {
    // Every mode: the legal conversions read euro texts as the window does,
    // through doubles, whose rounding mode decides some readings.
    FloatEnvironmentScope environment;
    try {
        const int status = ConvertAndDeliver(request, text, out, capacity, length);
        // A failed legacy conversion may leave the x87 unit as its fault left
        // it: the next conversion starts from the state every one starts
        // from (the caller's own comes back when the scope ends).
        if (status == VALUTRIX_AMOUNT_ERROR && request.conversion.mode != Mode::Legal)
            environment.AfterFailure();
        return status;
    } catch (...) {
        environment.AfterFailure();
        throw;
    }
}

}  // namespace valutrix::lib
