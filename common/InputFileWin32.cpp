// InputFile on Windows: CreateFileW and ReadFile, binary; and ReadWholeFile
// on top of it.

#include <windows.h>

#include <string>

#include "InputFile.h"
#include "TextWin32.h"

namespace {

HANDLE AsHandle(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

std::string Describe(const char* what, const std::string& path, DWORD error) {
    return std::string(what) + " \"" + path + "\": " + SystemMessage(error);
}

}  // namespace

InputFile::InputFile(std::string path) : m_path(std::move(path)) {
    // Others may go on writing the file, as an instrument's own transfer
    // program may while its dump is converted.
    HANDLE file =
        CreateFileW(WideFromUtf8(m_path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw FileError(Describe("Cannot open file", m_path, GetLastError()));
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0)
        m_sizeWhenOpened = static_cast<std::size_t>(size.QuadPart);
    m_file = reinterpret_cast<std::intptr_t>(file);
}

InputFile::~InputFile() { CloseHandle(AsHandle(m_file)); }

std::size_t InputFile::Read(char* into, std::size_t room) {
    const DWORD part = room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room);
    DWORD got = 0;
    if (!ReadFile(AsHandle(m_file), into, part, &got, nullptr))
        throw FileError(Describe("Cannot read file", m_path, GetLastError()));
    return got;
}

std::string ReadWholeFile(const std::string& path) {
    InputFile file(path);
    std::string text;
    if (file.sizeWhenOpened() > 0) text.reserve(file.sizeWhenOpened());
    char buffer[1 << 16];
    while (const std::size_t got = file.Read(buffer, sizeof buffer)) text.append(buffer, got);
    return text;
}
