/*
 * Turns a name into an appending handle, "-" meaning standard output.
 */
#include "AppendFile.h"

AppendFile::AppendFile(const std::string& name)
    : m_name(name == "-" ? "standard output" : name),
      m_file(name == "-" ? FileHandle::StandardOutput() : FileHandle::OpenToAppend(name)) {}
