#include <windows.h>

#include "CodePage.h"
#include "LocaleSettings.h"

char LocaleDecimalSeparator() {
    wchar_t wide[8] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, wide, 8);
    // The count includes the terminating NUL: exactly one character.
    if (length != 2) return '.';
    char bytes[4] = {};
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, 1, bytes, sizeof bytes,
                                         nullptr, &lossy);
    if (size != 1 || lossy || bytes[0] == '\0') return '.';
    return bytes[0];
}

int SystemCodePage() { return CodePage::Get(static_cast<int>(GetACP())).Number(); }
