// The conversion behind the C interface: the request as the library keeps
// it, the currency table as it hands it out, and the one call into the core.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/locale_number.h"
#include "lib/valutrix.h"

namespace valutrix::lib {

// A currency by its index in the table; the euro is not in the table.
inline constexpr int kEuro = -1;

struct CurrencyFacts {
    const char* code;
    const char* rate;
    int decimals;
    const char* firstDay;
    const char* name;
};

std::size_t CurrencyCount();
CurrencyFacts CurrencyAt(std::size_t index);

// The index of the currency with this code (any letter case), kEuro for
// "EUR"; false for any other text.
bool FindCurrency(const char* code, int& index);

// The index of the lira.
int LireIndex();

struct Request {
    int source = LireIndex();
    int target = kEuro;
    bool legacy = false;
    bool roundUp = false;
    int decimals = -1;      // -1: the target's own
    int euroDecimals = -1;  // -1: exact
    char mark = '.';
    NumberConventions conventions;  // "." and no grouping
};

// Whether the request can be converted: two different currencies; the
// legacy result only between lire and euro and without the options of the
// legal one; the euro decimals only between two national currencies.
bool Supported(const Request& request);

// Writes the result of `text` under a supported request into `out` and
// returns its length; raises the core's exception for an amount it cannot
// convert.
std::size_t Convert(const Request& request, std::string_view text, char (&out)[VALUTRIX_RESULT_CAPACITY]);

}  // namespace valutrix::lib
