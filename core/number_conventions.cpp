/*
 * Reads a named numeric locale's decimal point, thousands separator and grouping from the C
 * library, keeping the C locale's conventions when the locale cannot be created. It also picks the
 * locale name from the environment variables in order of precedence.
 */
#include "core/number_conventions.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

namespace valutrix {

NumberConventions NumberConventionsOf(const std::string& name) {
    NumberConventions c;
    locale_t loc = newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (!loc) return c;
    if (const char* point = nl_langinfo_l(RADIXCHAR, loc); point && *point) c.decimalPoint = point;
    if (const char* sep = nl_langinfo_l(THOUSEP, loc); sep) c.thousandsSeparator = sep;
#ifdef GROUPING  // a GNU extension; elsewhere no grouping is accepted
    if (const char* grouping = nl_langinfo_l(GROUPING, loc); grouping) {
        // "\3" or "\3\3": every group three digits long.
        c.groupsOfThree = grouping[0] == 3 && (grouping[1] == 0 || grouping[1] == 3);
    }
#endif
    // A separator equal to the decimal point is dropped, so the scan never takes the decimal point
    // for a group separator.
    if (c.thousandsSeparator == c.decimalPoint) c.thousandsSeparator.clear();
    freelocale(loc);
    return c;
}

char DecimalMarkOf(const NumberConventions& c) {
    return c.decimalPoint.size() == 1 ? c.decimalPoint[0] : '.';
}

std::string UserNumericLocaleName() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        if (const char* value = std::getenv(var); value && *value) return value;
    }
    return "C";
}
}  // namespace valutrix
