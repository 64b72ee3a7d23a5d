#pragma once
// Text at the edge of the Windows API: the program's byte strings hold UTF-8
// where they name files, and the system's messages are handed on as UTF-8.

#include <string>

// `utf8` as UTF-16 for the wide-character calls. Bytes that are not UTF-8
// become U+FFFD, so that such a name fails to open rather than open another.
std::wstring WideFromUtf8(const std::string& utf8);
std::string Utf8FromWide(const std::wstring& wide);

// The system's text for the error code `error` (as GetLastError gives it),
// in the user's language, without its closing full stop and line break;
// "error N" when the system has none.
std::string SystemMessage(unsigned long error);
