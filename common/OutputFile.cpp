// The buffering of OutputFile, the same on every system. The system calls are
// in OutputFilePosix.cpp and OutputFileWin32.cpp.

#include "OutputFile.h"

namespace {

constexpr std::size_t kFlushSize = 1 << 20;
constexpr std::size_t kDirectSize = kFlushSize / 4;

}  // namespace

void OutputFile::Write(std::string_view bytes) {
    // A large piece goes to the file as it is, without a copy.
    if (m_buffer.size() + bytes.size() > kFlushSize || bytes.size() >= kDirectSize) {
        if (!m_buffer.empty()) Flush();
        if (bytes.size() >= kDirectSize) {
            WriteOut(bytes.data(), bytes.size());
            return;
        }
    }
    if (m_buffer.capacity() < kFlushSize) m_buffer.reserve(kFlushSize);
    m_buffer.append(bytes);
}

void OutputFile::Write(char byte) {
    if (m_buffer.size() + 1 > kFlushSize) Flush();
    m_buffer.push_back(byte);
}

void OutputFile::Flush() {
    WriteOut(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
}

void OutputFile::Fail(const char* what, const std::string& reason) {
    throw FileError(std::string(what) + " \"" + m_path + "\": " + reason);
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    OutputFile file(path);
    file.Write(bytes);
    file.Commit();
}
