// InputFile on POSIX: open() and read(); and ReadWholeFile on top of it.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "InputFile.h"

namespace {

std::string Describe(const char* what, const std::string& path, int err) {
    return std::string(what) + " \"" + path + "\": " + std::strerror(err);
}

}  // namespace

InputFile::InputFile(std::string path) : m_path(std::move(path)) {
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError(Describe("Cannot open file", m_path, errno));
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            ::close(fd);
            throw FileError(Describe("Cannot open file", m_path, EISDIR));
        }
        if (S_ISREG(st.st_mode) && st.st_size > 0)
            m_sizeWhenOpened = static_cast<std::size_t>(st.st_size);
    }
    m_file = fd;
}

InputFile::~InputFile() { ::close(static_cast<int>(m_file)); }

std::size_t InputFile::Read(char* into, std::size_t room) {
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(m_file), into, room);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw FileError(Describe("Cannot read file", m_path, errno));
    }
}

namespace {

constexpr std::size_t kReadBlock = 8 << 20;

// A fresh buffer costs the kernel a fault per 4 KiB page it first touches,
// as much as the copy itself for a large dump; 2 MiB pages where they fit
// halve the time of reading one.
void PreferLargePages(char* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLargePage = 2 << 20;
    if (size < 2 * kLargePage) return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + size) & ~(kLargePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
    InputFile file(path);
    // Read straight into the string. The size is only a guess: the byte past
    // it shows a file that has grown, and Read says where it ends.
    const std::size_t guess = file.sizeWhenOpened();
    std::string text;
    text.reserve(guess > 0 ? guess + 1 : std::size_t(1) << 16);
    PreferLargePages(text.data(), text.capacity());
    text.resize(text.capacity());
    std::size_t size = 0;
    for (;;) {
        if (size == text.size()) text.resize(text.size() * 2);
        const std::size_t n =
            file.Read(text.data() + size, std::min(kReadBlock, text.size() - size));
        if (n == 0) break;
        size += n;
    }
    text.resize(size);
    return text;
}
