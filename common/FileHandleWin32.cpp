// FileHandle on Windows: wide-character names, CreateFileW, ReadFile,
// WriteFile and CloseHandle. Handles are binary: no byte is translated. A
// file is held by a handle that shares reading only, and renamed and deleted
// through that handle.

#include "FileHandleWin32.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <optional>
#include <utility>
#include <vector>

#include "FileHandle.h"
#include "FileHandlePlatform.h"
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

namespace file_system::platform {

namespace {

// A name that is not UTF-8 is no name of a file: never opened as another.
std::optional<std::wstring> Wide(const std::string& path) {
    try {
        return WidePath(path, "Cannot open file");
    } catch (const FileError&) {
        return std::nullopt;
    }
}

}  // namespace

int CreateNew(const std::string& path, std::intptr_t& file) {
    const std::optional<std::wstring> wide = Wide(path);
    if (!wide) return ERROR_NO_UNICODE_TRANSLATION;
    // Created and held in one step: no other program opens it meanwhile.
    HANDLE created =
        CreateFileW(wide->c_str(), GENERIC_READ | FILE_APPEND_DATA | DELETE | SYNCHRONIZE,
                    FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    file = reinterpret_cast<std::intptr_t>(created);
    return 0;
}

int OpenToHold(const std::string& path, std::intptr_t& file) {
    const std::optional<std::wstring> wide = Wide(path);
    if (!wide) return ERROR_NO_UNICODE_TRANSLATION;
    // Fails with a sharing violation while another program holds it.
    HANDLE opened = CreateFileW(wide->c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    file = reinterpret_cast<std::intptr_t>(opened);
    return 0;
}

// Held since the open, by its sharing.
int TryHold(std::intptr_t) { return 0; }

// A handle that shares no deleting keeps its name.
bool StillNamed(std::intptr_t) { return true; }

int ReadAt(std::intptr_t file, char* into, std::size_t room, std::uint64_t at, std::size_t& got) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD part = room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room);
    DWORD read = 0;
    got = 0;
    if (!ReadFile(AsHandle(file), into, part, &read, &where)) {
        const DWORD error = GetLastError();
        return error == ERROR_HANDLE_EOF ? 0 : static_cast<int>(error);
    }
    got = read;
    return 0;
}

// Through the handle: a name-based move would fail on the file's own
// sharing, and closing it first would let another program take it.
int RenameWithoutReplacing(std::intptr_t file, const std::string&, const std::string& to) {
    const std::optional<std::wstring> wide = Wide(to);
    if (!wide) return ERROR_NO_UNICODE_TRANSLATION;
    const std::size_t nameBytes = wide->size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes + sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, wide->c_str(), nameBytes + sizeof(wchar_t));
    if (SetFileInformationByHandle(AsHandle(file), FileRenameInfo, info,
                                   static_cast<DWORD>(buffer.size())))
        return 0;
    return static_cast<int>(GetLastError());
}

// Through the handle that holds it: the name goes when the handle closes.
int Remove(std::intptr_t file, const std::string&) {
    FILE_DISPOSITION_INFO dispose{TRUE};
    if (SetFileInformationByHandle(AsHandle(file), FileDispositionInfo, &dispose, sizeof dispose))
        return 0;
    return static_cast<int>(GetLastError());
}

int FolderError(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WidePath(path, "Cannot create folder").c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return static_cast<int>(GetLastError());
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? 0 : ERROR_DIRECTORY;
}

int MakeFolder(const std::string& path) {
    if (CreateDirectoryW(WidePath(path, "Cannot create folder").c_str(), nullptr)) return 0;
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS ? 0 : static_cast<int>(error);
}

bool IsMissing(int error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool IsNameTaken(int error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search =
        FindFirstFileW(WidePath(Join(folder, "*"), "Cannot read folder").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(Utf8FromWide(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
    return folder + "\\" + name;
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

std::tm LocalTime(std::int64_t secondsSince1970) {
    const __time64_t time = secondsSince1970;
    std::tm local{};
    _localtime64_s(&local, &time);
    return local;
}

}  // namespace file_system::platform
