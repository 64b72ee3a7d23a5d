#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

#include "CodePage.h"
#include "LocaleSettings.h"

char LocaleDecimalSeparator() {
    const locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    const char separator =
        (radix != nullptr && radix[0] != '\0' && radix[1] == '\0') ? radix[0] : '.';
    freelocale(loc);
    return separator;
}

int SystemCodePage() {
    // Only a locale that exists counts, as for the C library itself.
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return 1252;
    freelocale(locale);
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return CodePageForLanguage(LocaleLanguage(value));
    }
    return 1252;
}
