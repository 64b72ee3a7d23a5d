// OutputFile on Windows: wide-character names, CreateFileW, WriteFile,
// FlushFileBuffers and MoveFileExW. Handles are binary: no byte is translated.

#include <windows.h>

#include <atomic>
#include <string>

#include "OutputFile.h"
#include "TextWin32.h"

namespace {

HANDLE AsHandle(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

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

OutputFile::OutputFile(std::string path) : m_path(std::move(path)) {
    if (m_path.empty()) throw FileError("Cannot create file \"\": no file name given");
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(m_path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        Fail("Cannot create file", "it is a folder");
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
        m_tempPath = TempPathFor(m_path, attempt);
        file = CreateFileW(WideFromUtf8(m_tempPath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS || attempt > 100) {
                m_tempPath.clear();
                Fail("Cannot create file", SystemMessage(error));
            }
        }
    }
    m_file = reinterpret_cast<std::intptr_t>(file);
}

OutputFile::~OutputFile() {
    if (m_file != -1) CloseHandle(AsHandle(m_file));
    if (!m_committed && !m_tempPath.empty()) DeleteFileW(WideFromUtf8(m_tempPath).c_str());
}

void OutputFile::WriteOut(const char* data, std::size_t size) {
    if (m_file == -1) Fail("Cannot write file", SystemMessage(ERROR_INVALID_HANDLE));
    while (size > 0) {
        const DWORD part = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(AsHandle(m_file), data, part, &written, nullptr))
            Fail("Cannot write file", SystemMessage(GetLastError()));
        if (written == 0) Fail("Cannot write file", SystemMessage(ERROR_WRITE_FAULT));
        data += written;
        size -= written;
    }
}

void OutputFile::Commit() {
    Flush();
    HANDLE file = AsHandle(m_file);
    // A full disk may only show when the data reaches it.
    if (!FlushFileBuffers(file)) {
        const DWORD error = GetLastError();
        if (error != ERROR_INVALID_FUNCTION) Fail("Cannot write file", SystemMessage(error));
    }
    m_file = -1;
    if (!CloseHandle(file)) Fail("Cannot write file", SystemMessage(GetLastError()));
    // One step that either leaves the earlier file or puts the new one in its place.
    if (!MoveFileExW(WideFromUtf8(m_tempPath).c_str(), WideFromUtf8(m_path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail("Cannot replace file", SystemMessage(GetLastError()));
    m_committed = true;
}
