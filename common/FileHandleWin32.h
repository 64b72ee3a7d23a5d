#pragma once
// What the Windows file calls share: names as the wide-character calls take
// them (see FileHandle.h).

#include <string>

// `path` as the wide-character calls take it. Throws FileError ("<what>
// \"path\": the name is not valid UTF-8").
std::wstring WidePath(const std::string& path, const char* what);
