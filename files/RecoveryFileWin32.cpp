// Recovery files on Windows: wide-character names; a handle that shares
// reading only, so that no other program takes or deletes the file while
// this one holds it; appends through FILE_APPEND_DATA; FlushFileBuffers; and
// deletion through the held handle.

#include <windows.h>

#include <optional>
#include <string>

#include "FileHandle.h"
#include "FileHandleWin32.h"
#include "FileSync.h"
#include "OutputFile.h"
#include "RecoveryFileSystem.h"
#include "TextWin32.h"

namespace recovery_system {

namespace {

// Carries out the recovery file operations with Win32 calls, taking UTF-8 paths and turning them
// into wide names. CreateHeld makes the folders, creates the file and flushes its header and its
// folder; TakeIfFree opens a file that was left behind. Both give the HANDLE as an integer, which
// the caller passes to the other functions until Close or Delete ends it. No state is kept between
// calls, and failures mostly surface as FileError through Fail.
HANDLE AsHandle(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

// Takes the error code as an argument, so callers fetch it right after the failed call, before
// another system call can overwrite it.
[[noreturn]] void Fail(const char* what, const std::string& path, DWORD error) {
    throw FileError(std::string(what) + " \"" + path + "\": " + SystemMessage(error));
}

void WriteAll(HANDLE file, const std::string& path, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
        // WriteFile counts in a DWORD, which a size_t may exceed, so a call gets at most 1 GiB:
        // 2.5 GiB goes out as 1, 1 and 0.5.
        const DWORD part = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, part, &written, nullptr))
            Fail("Cannot write file", path, GetLastError());
        // Success with nothing written would otherwise repeat this loop forever.
        if (written == 0) Fail("Cannot write file", path, ERROR_WRITE_FAULT);
        data += written;
        size -= written;
    }
}

void MakeFolders(const std::string& folder) {
    const std::optional<std::wstring> name = WideFromUtf8(folder);
    if (!name)
        throw FileError("Cannot create folder \"" + folder + "\": the name is not valid UTF-8");
    const std::wstring& wide = *name;
    // Runs one step past the last character so that the whole path counts as a part too. "C:\a\b"
    // gives "C:", which is skipped, then "C:\a" and "C:\a\b", each parent before its child.
    for (std::size_t at = 0; at <= wide.size(); ++at) {
        if (at < wide.size() && wide[at] != L'\\' && wide[at] != L'/') continue;
        const std::wstring part = wide.substr(0, at);
        // "C:" and "\\server" are no folders to make.
        if (part.empty() || part.back() == L':' ||
            part.find_first_not_of(L"\\/") == std::wstring::npos)
            continue;
        if (!CreateDirectoryW(part.c_str(), nullptr)) {
            const DWORD error = GetLastError();
            // Neither code settles the matter: a plain file of that name also gives
            // ERROR_ALREADY_EXISTS, and a folder that exists may answer with access denied. Both
            // pass here, and the attributes of the whole path decide after the loop.
            if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED)
                Fail("Cannot create folder", folder, error);
        } else {
            // Only a folder made just now needs its parent synced, so that its name is on the disk
            // before anything is put in it.
            file_sync::SyncFolder(file_sync::FolderOf(Utf8FromWide(part)));
        }
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        Fail("Cannot create folder", folder, GetLastError());
}

}  // namespace

std::intptr_t CreateHeld(const std::string& folder, const std::string& name,
                         const std::string& header, std::string& path) {
    MakeFolders(folder);
    // Set before the file is created, so the caller can name the path even when it gets kNoFile.
    path = Join(folder, name);
    // Created and held in one step: no other program opens it meanwhile.
    HANDLE file = CreateFileW(WidePath(path, "Cannot create file").c_str(),
                              GENERIC_READ | FILE_APPEND_DATA | DELETE | SYNCHRONIZE,
                              FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Only a taken name gives kNoFile, which tells the caller to try another; other errors
        // throw, since a new name would not help.
        if (error == ERROR_FILE_EXISTS) return kNoFile;  // another program's
        Fail("Cannot create file", path, error);
    }
    try {
        WriteAll(file, path, header);
        // The header goes to the disk before the folder entry is synced below.
        file_sync::SyncFile(reinterpret_cast<std::intptr_t>(file), path);
    } catch (...) {
        // The caller never receives this handle when an exception leaves, so the file is marked
        // for deletion and closed here. It disappears with the close.
        FILE_DISPOSITION_INFO dispose{TRUE};
        SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
        CloseHandle(file);
        throw;
    }
    try {
        file_sync::SyncFolder(folder);
    } catch (...) {
        // The file is whole by now, but its name may not outlast a power cut, so it is withdrawn
        // in the same way.
        FILE_DISPOSITION_INFO dispose{TRUE};
        SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
        CloseHandle(file);
        throw;
    }
    return reinterpret_cast<std::intptr_t>(file);
}

std::intptr_t TakeIfFree(const std::string& path) {
    // Fails with a sharing violation while another program holds it.
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    // A path that is not valid UTF-8 counts as not available rather than as an error.
    if (!wide) return kNoFile;
    // DELETE is needed to remove the file through this handle later. It also decides between two
    // programs taking the same file: both share reading, but neither shares deletion, so the
    // second open fails.
    HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kNoFile;
    return reinterpret_cast<std::intptr_t>(file);
}

void Append(std::intptr_t file, const std::string& path, const std::string& bytes) {
    WriteAll(AsHandle(file), path, bytes);
}

void Sync(std::intptr_t file, const std::string& path) { file_sync::SyncFile(file, path); }

std::string ReadAll(std::intptr_t file, const std::string& path) {
    std::string bytes;
    char buffer[1 << 16];
    // Each read names its own position, so reading starts at the beginning however often it is
    // called. A file of 70,000 bytes comes as 65,536 and then 4,464, and the next read meets the
    // end.
    for (std::uint64_t at = 0;;) {
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD got = 0;
        if (!ReadFile(AsHandle(file), buffer, sizeof buffer, &got, &where)) {
            const DWORD error = GetLastError();
            // A read at the end of the file with an explicit position may fail with this code
            // instead of giving zero bytes; both mean that the contents are complete.
            if (error == ERROR_HANDLE_EOF) return bytes;
            Fail("Cannot read file", path, error);
        }
        if (got == 0) return bytes;
        bytes.append(buffer, got);
        at += got;
    }
}

void Close(std::intptr_t file) { CloseHandle(AsHandle(file)); }

void Delete(std::intptr_t file, const std::string& path) {
    FILE_DISPOSITION_INFO dispose{TRUE};
    const bool deleted =
        SetFileInformationByHandle(AsHandle(file), FileDispositionInfo, &dispose, sizeof dispose);
    // Fetched before CloseHandle, which may change it. The handle is closed whether or not the
    // deletion worked, so the caller must not use it again.
    const DWORD error = GetLastError();
    CloseHandle(AsHandle(file));
    if (!deleted) Fail("Cannot remove file", path, error);
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search =
        FindFirstFileW(WidePath(Join(folder, "*"), "Cannot read folder").c_str(), &found);
    // An empty list is the answer to a failed search, a missing folder included.
    if (search == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already delivered the first entry, so it is stored before the next is
    // asked for. The list also holds "." and ".." and subfolders; sorting them out is left to the
    // caller.
    do {
        names.push_back(Utf8FromWide(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::string Join(const std::string& folder, const std::string& name) {
    // Either separator at the end is enough: "a/" and "b" give "a/b". An empty folder gives the
    // bare name, with no separator that would point to the root.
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

}  // namespace recovery_system
