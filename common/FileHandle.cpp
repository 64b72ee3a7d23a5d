// What FileHandle does the same on every system.

#include "FileHandle.h"

#include <utility>

FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_native(std::exchange(other.m_native, kNone)),
      m_owned(std::exchange(other.m_owned, false)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        FileHandle old(std::move(*this));
        m_native = std::exchange(other.m_native, kNone);
        m_owned = std::exchange(other.m_owned, false);
    }
    return *this;
}

FileHandle FileHandle::Adopt(std::intptr_t native) { return FileHandle(native, true); }
