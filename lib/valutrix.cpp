// The C interface over the core (valutrix.h). Everything here is a thin
// layer: it checks the caller's arguments, sets the floating-point
// environment for the call, runs the core's conversion and turns its result
// or its exception into a status and a text. Nothing is kept between calls.
#include "lib/valutrix.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "core/currency.h"
#include "lib/conversion.h"

#ifndef VALUTRIX_VERSION
#error "VALUTRIX_VERSION must be defined by the build"
#endif

// The opaque handle of the header, holding the whole library Request, so that new, copy and delete
// act on every setting at once; the empty braces in valutrix_request_new value-initialize it to
// the Request's own defaults.
struct valutrix_request {
    valutrix::lib::Request request;
};

namespace {

// Rejects every byte an amount text can also hold as a digit, sign, exponent letter, blank or
// terminator, so the mark is never read as one of them: ',' passes, 'e' and '7' fail.
bool ValidMark(char mark) {
    return mark != '\0' && mark != '+' && mark != '-' && mark != 'e' && mark != 'E' &&
           mark != ' ' && mark != '\t' && !(mark >= '0' && mark <= '9');
}

}  // namespace

extern "C" {

const char* valutrix_version(void) { return VALUTRIX_VERSION; }

// The returned literals have static storage, so callers may keep the pointer; any value outside
// the enumeration, such as 4 or -1, takes the default branch.
const char* valutrix_status_text(int status) {
    switch (status) {
        case VALUTRIX_OK: return "converted";
        case VALUTRIX_AMOUNT_ERROR: return "the amount cannot be converted";
        case VALUTRIX_OUT_OF_RANGE: return "the amount is out of range";
        case VALUTRIX_FLOATING_POINT_ERROR: return "floating-point fault in the legacy conversion";
        case VALUTRIX_INVALID_ARGUMENT: return "invalid argument";
        case VALUTRIX_UNKNOWN_CURRENCY: return "unknown currency code";
        case VALUTRIX_UNSUPPORTED_REQUEST: return "the request cannot be converted";
        case VALUTRIX_BUFFER_TOO_SMALL: return "the buffer is too small";
        case VALUTRIX_OUT_OF_MEMORY: return "out of memory";
        case VALUTRIX_INTERNAL_ERROR: return "internal error";
        default: return "unknown status";
    }
}

// The nothrow form yields nullptr when allocation fails instead of throwing, so no exception
// crosses the C boundary.
valutrix_request* valutrix_request_new(void) { return new (std::nothrow) valutrix_request{}; }

// A NULL source gives NULL; the catch-all turns both a failed allocation and any throw from the
// Request's copy into nullptr.
valutrix_request* valutrix_request_copy(const valutrix_request* request) {
    if (!request) return nullptr;
    try {
        return new valutrix_request(*request);
    } catch (...) {
        return nullptr;
    }
}

// Deleting nullptr does nothing, which gives the header's rule that NULL is allowed.
void valutrix_request_free(valutrix_request* request) { delete request; }

// Both codes are looked up before either is stored, so an unknown source or target leaves the
// request unchanged; the request keeps the pointers FindCurrency returns, not the caller's text.
int valutrix_request_set_currencies(
    valutrix_request* request, const char* source, const char* target) {
    if (!request || !source || !target) return VALUTRIX_INVALID_ARGUMENT;
    const valutrix::Currency* from = valutrix::FindCurrency(source);
    const valutrix::Currency* to = valutrix::FindCurrency(target);
    if (!from || !to) return VALUTRIX_UNKNOWN_CURRENCY;
    request->request.conversion.from = from;
    request->request.conversion.to = to;
    return VALUTRIX_OK;
}

// Any value other than the two enumerators, such as 2, is rejected before anything is written.
int valutrix_request_set_mode(valutrix_request* request, int mode) {
    if (!request || (mode != VALUTRIX_MODE_LEGAL && mode != VALUTRIX_MODE_LEGACY))
        return VALUTRIX_INVALID_ARGUMENT;
    request->request.conversion.mode =
        mode == VALUTRIX_MODE_LEGACY ? valutrix::Mode::Legacy : valutrix::Mode::Legal;
    return VALUTRIX_OK;
}

int valutrix_request_set_rounding(valutrix_request* request, int rounding) {
    if (!request || (rounding != VALUTRIX_ROUND_HALF_UP && rounding != VALUTRIX_ROUND_UP))
        return VALUTRIX_INVALID_ARGUMENT;
    request->request.conversion.rounding =
        rounding == VALUTRIX_ROUND_UP ? valutrix::Rounding::Up : valutrix::Rounding::HalfUp;
    return VALUTRIX_OK;
}

// The range is -1 to kMaxDecimals; -1 is stored as the kOwnDecimals marker and any other value as
// it stands, so 2 stays 2.
int valutrix_request_set_decimals(valutrix_request* request, int decimals) {
    if (!request || decimals < -1 || decimals > valutrix::kMaxDecimals)
        return VALUTRIX_INVALID_ARGUMENT;
    request->request.conversion.decimals = decimals < 0 ? valutrix::kOwnDecimals : decimals;
    return VALUTRIX_OK;
}

// Only -1 or the closed range kMinEuroDecimals to kMaxEuroDecimals passes, so -1 is accepted while
// 0 to 2 are not; -1 becomes kExactEuro.
int valutrix_request_set_euro_decimals(valutrix_request* request, int decimals) {
    if (!request || !(decimals == -1 || (decimals >= valutrix::kMinEuroDecimals &&
                                            decimals <= valutrix::kMaxEuroDecimals)))
        return VALUTRIX_INVALID_ARGUMENT;
    request->request.conversion.euroDecimals = decimals < 0 ? valutrix::kExactEuro : decimals;
    return VALUTRIX_OK;
}

int valutrix_request_set_mark(valutrix_request* request, char mark) {
    if (!request || !ValidMark(mark)) return VALUTRIX_INVALID_ARGUMENT;
    request->request.mark = mark;
    return VALUTRIX_OK;
}

// The conventions are built in a local and moved in only at the end, so a bad_alloc while copying
// the strings leaves the request's earlier conventions in place.
int valutrix_request_set_conventions(valutrix_request* request, const char* decimal_point,
    const char* thousands_separator, int groups_of_three) {
    if (!request || !decimal_point || !*decimal_point) return VALUTRIX_INVALID_ARGUMENT;
    try {
        valutrix::NumberConventions conventions;
        conventions.decimalPoint = decimal_point;
        conventions.thousandsSeparator = thousands_separator ? thousands_separator : "";
        // Grouping is stored only with a nonempty separator; a NULL separator has already become
        // "", so groups_of_three 1 with no separator stores false.
        conventions.groupsOfThree = groups_of_three != 0 && !conventions.thousandsSeparator.empty();
        request->request.conventions = std::move(conventions);
        return VALUTRIX_OK;
    } catch (const std::bad_alloc&) {
        return VALUTRIX_OUT_OF_MEMORY;
    } catch (...) {
        return VALUTRIX_INTERNAL_ERROR;
    }
}

// Every problem other than None maps to the same status; the reason is given by
// valutrix_request_problem.
int valutrix_request_check(const valutrix_request* request) {
    if (!request) return VALUTRIX_INVALID_ARGUMENT;
    return valutrix::CheckRequest(request->request.conversion) == valutrix::RequestProblem::None
               ? VALUTRIX_OK
               : VALUTRIX_UNSUPPORTED_REQUEST;
}

// The problem is recomputed from the request on each call rather than stored.
const char* valutrix_request_problem(const valutrix_request* request) {
    if (!request) return "";
    // The core's texts are string literals, NUL-terminated.
    const std::string_view text =
        valutrix::ProblemText(valutrix::CheckRequest(request->request.conversion));
    // An empty view's data() need not point at a NUL, so the empty case returns a literal "".
    return text.empty() ? "" : text.data();
}

// text may be NULL only with size 0 and out only with capacity 0; a NULL text is replaced by "" so
// the string_view gets a valid pointer.
int valutrix_convert(const valutrix_request* request, const char* text, std::size_t size, char* out,
    std::size_t capacity, std::size_t* length) {
    if (!request || (!text && size) || (!out && capacity) || !length)
        return VALUTRIX_INVALID_ARGUMENT;
    try {
        return valutrix::lib::Convert(
            request->request, std::string_view(text ? text : "", size), out, capacity, length);
    } catch (const std::bad_alloc&) {
        return VALUTRIX_OUT_OF_MEMORY;
    } catch (...) {
        return VALUTRIX_INTERNAL_ERROR;
    }
}

// Same argument rules as valutrix_convert for each buffer; same is passed on unchecked because it
// may be NULL.
int valutrix_convert_audit(const valutrix_request* request, const char* text, std::size_t size,
    char* legacy, std::size_t legacy_capacity, std::size_t* legacy_length, char* legal,
    std::size_t legal_capacity, std::size_t* legal_length, int* same) {
    if (!request || (!text && size) || (!legacy && legacy_capacity) || !legacy_length ||
        (!legal && legal_capacity) || !legal_length)
        return VALUTRIX_INVALID_ARGUMENT;
    try {
        return valutrix::lib::Audit(request->request, std::string_view(text ? text : "", size),
            {legacy, legacy_capacity, legacy_length, legal, legal_capacity, legal_length, same});
    } catch (const std::bad_alloc&) {
        return VALUTRIX_OUT_OF_MEMORY;
    } catch (...) {
        return VALUTRIX_INTERNAL_ERROR;
    }
}

std::size_t valutrix_currency_count(void) { return valutrix::lib::CurrencyCount(); }

int valutrix_currency_at(std::size_t index, valutrix_currency* currency) {
    // The least size a caller may give reaches the end of code, so a structure holding only size
    // and code is accepted, and code is always written.
    constexpr std::size_t kLeast = offsetof(valutrix_currency, code) + sizeof currency->code;
    if (!currency || currency->size < kLeast || index >= valutrix::lib::CurrencyCount())
        return VALUTRIX_INVALID_ARGUMENT;
    const valutrix::Currency& c = valutrix::lib::CurrencyAt(index);
    // Each field only where the caller's structure has room for it.
    auto fits = [&](std::size_t offset, std::size_t bytes) {
        return offset + bytes <= currency->size;
    };
    currency->code = c.code.data();
    if (fits(offsetof(valutrix_currency, rate), sizeof currency->rate))
        currency->rate = c.rateText.data();
    if (fits(offsetof(valutrix_currency, decimals), sizeof currency->decimals))
        currency->decimals = c.decimals;
    if (fits(offsetof(valutrix_currency, first_day), sizeof currency->first_day))
        currency->first_day = c.firstDay.data();
    if (fits(offsetof(valutrix_currency, name), sizeof currency->name))
        currency->name = c.name.data();
    return VALUTRIX_OK;
}

}  // extern "C"
