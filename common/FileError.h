#pragma once

#include <stdexcept>

// A file that cannot be created, written, read or replaced. what() names the
// file and the system's reason, e.g.
// "Cannot write file \"/home/me/a.txt\": No space left on device".
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
