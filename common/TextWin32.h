#pragma once
// Text at the edge of the Windows API: the program's byte strings hold UTF-8
// where they name files, and the system's messages are handed on as UTF-8.

#include <optional>
#include <string>

// `utf8` as UTF-16 for the wide-character calls; none when it is not UTF-8,
// so that such a name is refused rather than opened as another file.
std::optional<std::wstring> WideFromUtf8(const std::string& utf8);
// `wide` as UTF-8. A lone surrogate, which a Windows name may hold, is
// written as its own three bytes (as UTF-8 would write its number): not
// UTF-8, so WideFromUtf8 refuses it, where U+FFFD would name another file.
std::string Utf8FromWide(const std::wstring& wide);

// The system's text for the error code `error` (as GetLastError gives it),
// in the user's language, without its closing full stop and line break;
// "error N" when the system has none.
std::string SystemMessage(unsigned long error);
