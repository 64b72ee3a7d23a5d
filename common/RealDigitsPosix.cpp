#include <locale.h>
#include <stdlib.h>

#include <limits>

#include "RealDigits.h"

std::from_chars_result ReadRealDigits(const char* first, const char* last, long double& value) {
    return std::from_chars(first, last, value, std::chars_format::general);
}

long double ReadTinyReal(const char* text) {
    // The "C" locale whatever the process has.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (cLocale == static_cast<locale_t>(0)) return std::numeric_limits<long double>::quiet_NaN();
    return strtold_l(text, nullptr, cLocale);
}
