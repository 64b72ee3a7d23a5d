// InputFile, and ReadWholeFile on top of it: the same on every system.

#include "InputFile.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

InputFile::InputFile(std::string path) : m_path(std::move(path)) {
    m_file = FileHandle::OpenToRead(m_path);
    m_sizeWhenOpened = m_file.Size();
}

InputFile::InputFile(FileHandle file, std::string name)
    : m_path(std::move(name)), m_file(std::move(file)), m_sizeWhenOpened(m_file.Size()) {}

InputFile InputFile::StandardInput() {
    return InputFile(FileHandle::StandardInput(), "standard input");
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

std::string ReadToEnd(InputFile& file) {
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

std::string ReadWholeFile(const std::string& path) {
    InputFile file(path);
    return ReadToEnd(file);
}

std::string ReadStandardInput() {
    InputFile input = InputFile::StandardInput();
    return ReadToEnd(input);
}
