#pragma once
// A file written at its end as bytes arrive, for a receive that must keep
// what came even when the program is killed.

#include <string>
#include <string_view>

#include "FileHandle.h"

// A file opened for appending (created if missing), or standard output for
// "-". Each Append reaches the system at once. Throws FileError naming the
// file ("standard output" for "-").
class AppendFile {
  public:
    explicit AppendFile(const std::string& name);

    void Append(std::string_view bytes) { m_file.WriteAll(bytes, m_name); }
    void Close() { m_file.Close(m_name); }

  private:
    std::string m_name;
    FileHandle m_file;
};
