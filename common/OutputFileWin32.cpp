// OutputFile on Windows: wide-character names, CreateFileW, WriteFile,
// FlushFileBuffers and MoveFileExW. Handles are binary: no byte is translated.

#include <windows.h>

#include <atomic>
#include <string>

#include "FileHandleWin32.h"
#include "FileSync.h"
#include "OutputFile.h"
#include "TextWin32.h"

namespace {

// The temporary file's name beside `path`: ".<name>.tmp<process>-<n>-<attempt>".
std::string TempPathFor(const std::string& path, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + ".tmp" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(attempt);
}

}  // namespace

// A sync while the file is written would hold up the writes behind it: a
// handle's calls take turns. Commit syncs it all.
struct OutputFile::EarlySync {};

OutputFile::OutputFile(std::string path) : m_path(std::move(path)) {
    if (m_path.empty()) throw FileError("Cannot create file \"\": no file name given");
    const DWORD attributes = GetFileAttributesW(WidePath(m_path, "Cannot create file").c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        Fail("Cannot create file", "it is a folder");
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
        m_tempPath = TempPathFor(m_path, attempt);
        file = CreateFileW(WidePath(m_tempPath, "Cannot create file").c_str(), GENERIC_WRITE, 0,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS || attempt > 100) {
                m_tempPath.clear();
                Fail("Cannot create file", SystemMessage(error));
            }
        }
    }
    m_file = FileHandle::Adopt(reinterpret_cast<std::intptr_t>(file));
}

OutputFile::~OutputFile() {
    m_file = FileHandle();
    if (!m_committed && !m_tempPath.empty())
        DeleteFileW(WidePath(m_tempPath, "Cannot remove file").c_str());
}

void OutputFile::WriteOut(const char* data, std::size_t size) {
    if (!m_file.isOpen()) Fail("Cannot write file", SystemMessage(ERROR_INVALID_HANDLE));
    m_file.WriteAll(std::string_view(data, size), m_path);
}

void OutputFile::Commit() {
    Flush();
    // A full disk may only show when the data reaches it.
    file_sync::SyncFile(m_file.native(), m_path);
    m_file.Close(m_path);
    // One step that either leaves the earlier file or puts the new one in its place.
    if (!MoveFileExW(WidePath(m_tempPath, "Cannot replace file").c_str(),
                     WidePath(m_path, "Cannot replace file").c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail("Cannot replace file", SystemMessage(GetLastError()));
    m_committed = true;
    // Written through by the move; asked all the same, as on every system.
    file_sync::SyncFolder(file_sync::FolderOf(m_path));
}
