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

int StatusOf(const ConversionResult& result) {
    switch (result.failure) {
        case Failure::None: return VALUTRIX_OK;
        case Failure::Amount: return VALUTRIX_AMOUNT_ERROR;
        case Failure::FloatingPoint: return VALUTRIX_FLOATING_POINT_ERROR;
        case Failure::OutOfRange: return VALUTRIX_OUT_OF_RANGE;
        case Failure::Request: return VALUTRIX_UNSUPPORTED_REQUEST;
    }
    return VALUTRIX_INTERNAL_ERROR;
}

bool Fits(const std::string& text, std::size_t capacity) { return text.size() < capacity; }

// Copies `text` and its NUL into `out`, which has room for them.
void Write(const std::string& text, char* out, std::size_t* length) {
    *length = text.size();
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
}

// Copies `text` and its NUL into `out` when it fits.
int Deliver(
    int status, const std::string& text, char* out, std::size_t capacity, std::size_t* length) {
    *length = text.size();
    if (!Fits(text, capacity)) return VALUTRIX_BUFFER_TOO_SMALL;
    Write(text, out, length);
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
    return Deliver(StatusOf(result), failure == Failure::None ? result.result : result.message, out,
        capacity, length);
}

int AuditAndDeliver(const Request& request, std::string_view text, const AuditOutput& out) {
    ConversionRequest audit = request.conversion;
    audit.mode = Mode::Audit;
    ConversionResult result;
    const Failure failure = ConvertAmount(audit, text, request.mark, request.conventions, result);
    if (failure == Failure::Request) return VALUTRIX_UNSUPPORTED_REQUEST;
    if (failure != Failure::None) {
        *out.legalLength = 0;
        return Deliver(
            StatusOf(result), result.message, out.legacy, out.legacyCapacity, out.legacyLength);
    }
    *out.legacyLength = result.result.size();
    *out.legalLength = result.legal.size();
    if (!Fits(result.result, out.legacyCapacity) || !Fits(result.legal, out.legalCapacity))
        return VALUTRIX_BUFFER_TOO_SMALL;
    Write(result.result, out.legacy, out.legacyLength);
    Write(result.legal, out.legal, out.legalLength);
    if (out.same) *out.same = result.same ? 1 : 0;
    return VALUTRIX_OK;
}

// Runs `convert` (which returns a status) in the floating-point environment
// the conversions need, with the caller's back afterwards.
template <class Conversion>
int InFloatEnvironment(Mode mode, Conversion&& convert) {
    // Every mode: the legal conversions read euro texts as the window does,
    // through doubles, whose rounding mode decides some readings.
    FloatEnvironmentScope environment;
    try {
        const int status = convert();
        // A failed legacy conversion may leave the x87 unit as its fault left
        // it: the next conversion starts from the state every one starts
        // from (the caller's own comes back when the scope ends).
        if ((status == VALUTRIX_AMOUNT_ERROR || status == VALUTRIX_FLOATING_POINT_ERROR) &&
            mode != Mode::Legal)
            environment.AfterFailure();
        return status;
    } catch (...) {
        environment.AfterFailure();
        throw;
    }
}

}  // namespace

int Convert(const Request& request, std::string_view text, char* out, std::size_t capacity,
    std::size_t* length) {
    return InFloatEnvironment(request.conversion.mode,
        [&] { return ConvertAndDeliver(request, text, out, capacity, length); });
}

int Audit(const Request& request, std::string_view text, const AuditOutput& out) {
    return InFloatEnvironment(Mode::Audit, [&] { return AuditAndDeliver(request, text, out); });
}

}  // namespace valutrix::lib
