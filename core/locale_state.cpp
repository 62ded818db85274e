/*
 * Keeps the decimal mark in a file-level variable, set directly or re-read from the environment.
 * It also caches the user's number conventions under the locale name they were looked up for.
 */
#include "core/locale_state.h"

#include <string>
#include <utility>

namespace valutrix {

namespace {

char g_decimalMark = '.';

struct ConventionsCache {
    std::string name;
    NumberConventions conventions;
    bool valid = false;
};

ConventionsCache& UserConventionsCache() {
    static ConventionsCache cache;
    return cache;
}

}  // namespace

char decimalMark() { return g_decimalMark; }

void SetDecimalMark(char mark) { g_decimalMark = mark; }

char RefreshDecimalMark() {
    g_decimalMark = DecimalMarkOf(NumberConventionsOf(UserNumericLocaleName()));
    return g_decimalMark;
}

const NumberConventions& UserNumberConventions() {
    ConventionsCache& cache = UserConventionsCache();
    std::string name = UserNumericLocaleName();
    // The valid flag forces a lookup on the first call; after that, only a changed name triggers a
    // new lookup.
    if (!cache.valid || name != cache.name) {
        cache.conventions = NumberConventionsOf(name);
        cache.name = std::move(name);
        cache.valid = true;
    }
    return cache.conventions;
}

}  // namespace valutrix
