// The conversion behind the C interface: the request as the library keeps
// it, the currency table as it hands it out, and the calls into the core
// (ConvertAmount, core/request.h).
#pragma once

#include <cstddef>
#include <string_view>

#include "core/locale_number.h"
#include "core/request.h"
#include "lib/valutrix.h"

namespace valutrix::lib {

struct Request {
    ConversionRequest conversion = Legal();
    char mark = '.';
    NumberConventions conventions;  // "." and no grouping

    // The library's default: lire to euro, the legal result.
    static ConversionRequest Legal() {
        ConversionRequest r;
        r.mode = Mode::Legal;
        return r;
    }
};

// The currency table of valutrix_currency_at: the core's national currencies.
std::size_t CurrencyCount();
const Currency& CurrencyAt(std::size_t index);

// The core's conversion of `text`, its result or its message written into
// `out` (capacity bytes, NUL included) as valutrix_convert describes.
int Convert(const Request& request, std::string_view text, char* out, std::size_t capacity,
    std::size_t* length);

// Where valutrix_convert_audit writes the two results.
struct AuditOutput {
    char* legacy;
    std::size_t legacyCapacity;
    std::size_t* legacyLength;
    char* legal;
    std::size_t legalCapacity;
    std::size_t* legalLength;
    int* same;  // may be null
};

// The core's audit of `text` (both results of lire and euro) as
// valutrix_convert_audit describes.
int Audit(const Request& request, std::string_view text, const AuditOutput& out);

}  // namespace valutrix::lib
