#pragma once
// What number text takes from the user's regional settings. Per system:
// LocaleSettingsPosix.cpp and LocaleSettingsWin32.cpp.

// The decimal separator of the user's settings, "." where they name none or
// one that is not a single byte. POSIX: the locale named by LC_ALL,
// LC_NUMERIC or LANG, looked up without touching the process locale. Windows:
// the user's default locale (LOCALE_SDECIMAL), as one byte of the ANSI code
// page, the code page of the program's 8-bit text.
char LocaleDecimalSeparator();
