// FileHandle on Windows: wide-character names, CreateFileW, ReadFile,
// WriteFile and CloseHandle. Handles are binary: no byte is translated.

#include "FileHandleWin32.h"

#include <windows.h>

#include <cwchar>
#include <utility>

#include "FileHandle.h"
#include "FileSync.h"
#include "TextWin32.h"

namespace {

HANDLE AsHandle(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

[[noreturn]] void Fail(const char* what, const std::string& name, DWORD error) {
    throw FileError(std::string(what) + " \"" + name + "\": " + SystemMessage(error));
}

// From here on a path needs the "\\?\" prefix; a folder's limit, so that the
// names of the files in it still fit.
constexpr std::size_t kLongPath = MAX_PATH - 12;

bool StartsWith(const std::wstring& text, const wchar_t* start) {
    return text.compare(0, std::wcslen(start), start) == 0;
}

}  // namespace

std::wstring WidePath(const std::string& path, const char* what) {
    std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide)
        throw FileError(std::string(what) + " \"" + path + "\": the name is not valid UTF-8");
    if (StartsWith(*wide, L"\\\\?\\") || StartsWith(*wide, L"\\\\.\\")) return *wide;
    // A short path stays as given, so that device names ("NUL") and trailing
    // dots keep the meaning they have for every other program. A long one
    // is made whole first: the prefix turns off the system's own clean-up of
    // "/", "." and "..", and counts a relative path from nowhere.
    std::wstring full(wide->size() + MAX_PATH + 1, L'\0');
    DWORD length =
        GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length + 1);
        length =
            GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (length == 0 || length >= full.size()) return *wide;
    full.resize(length);
    if (full.size() < kLongPath || StartsWith(full, L"\\\\.\\") || StartsWith(full, L"\\\\?\\"))
        return *wide;
    if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

FileHandle::~FileHandle() {
    if (m_owned && m_native != kNone) CloseHandle(AsHandle(m_native));
}

FileHandle FileHandle::OpenToRead(const std::string& path) {
    // Others may go on writing the file, as an instrument's own transfer
    // program may while its dump is converted.
    HANDLE file = CreateFileW(WidePath(path, "Cannot open file").c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("Cannot open file", path, GetLastError());
    return FileHandle(reinterpret_cast<std::intptr_t>(file), true);
}

FileHandle FileHandle::OpenToAppend(const std::string& path) {
    HANDLE file = CreateFileW(WidePath(path, "Cannot open file").c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("Cannot open file", path, GetLastError());
    return FileHandle(reinterpret_cast<std::intptr_t>(file), true);
}

FileHandle FileHandle::StandardInput() {
    return FileHandle(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE)), false);
}

FileHandle FileHandle::StandardOutput() {
    return FileHandle(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE)), false);
}

std::size_t FileHandle::Size() const {
    LARGE_INTEGER size{};
    if (GetFileType(AsHandle(m_native)) != FILE_TYPE_DISK ||
        !GetFileSizeEx(AsHandle(m_native), &size) || size.QuadPart <= 0)
        return 0;
    return static_cast<std::size_t>(size.QuadPart);
}

std::size_t FileHandle::Read(char* into, std::size_t room, const std::string& name) {
    const DWORD part = room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room);
    DWORD got = 0;
    if (!ReadFile(AsHandle(m_native), into, part, &got, nullptr)) {
        const DWORD error = GetLastError();
        // The writing end of a pipe has closed: its end, not a failure.
        if (error == ERROR_BROKEN_PIPE) return 0;
        Fail("Cannot read file", name, error);
    }
    return got;
}

void FileHandle::WriteAll(std::string_view bytes, const std::string& name) {
    while (!bytes.empty()) {
        const DWORD part =
            bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(AsHandle(m_native), bytes.data(), part, &written, nullptr))
            Fail("Cannot write file", name, GetLastError());
        if (written == 0) Fail("Cannot write file", name, ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
}

void FileHandle::Close(const std::string& name) {
    const std::intptr_t file = std::exchange(m_native, kNone);
    if (file == kNone || !std::exchange(m_owned, false)) return;
    if (!CloseHandle(AsHandle(file))) Fail("Cannot write file", name, GetLastError());
}

bool FileExists(const std::string& path) {
    return GetFileAttributesW(WidePath(path, "Cannot open file").c_str()) !=
           INVALID_FILE_ATTRIBUTES;
}

namespace file_sync::platform {

int SyncFile(std::intptr_t native) {
    if (FlushFileBuffers(AsHandle(native))) return 0;
    const DWORD error = GetLastError();
    // A console or a pipe: nothing to put on a disk.
    return error == ERROR_INVALID_FUNCTION ? 0 : static_cast<int>(error);
}

// NTFS and FAT write a folder's names through at the rename or create.
int SyncFolder(const std::string&) { return 0; }

std::string Reason(int error) { return SystemMessage(static_cast<DWORD>(error)); }

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    if (slash == 0) return path.substr(0, 1);
    // "C:\name": the folder is "C:\", not the drive's current folder "C:".
    if (slash == 2 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, slash);
}

}  // namespace file_sync::platform
