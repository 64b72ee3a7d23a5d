#pragma once
// The text areas' lines and the "trimmed" rule shared by every reader, and the
// buffer the exports make their bytes in.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// `text` without every character of code 0 to 32 at both ends.
inline std::string_view Trimmed(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
#if defined(__SSE2__)
    if (text.size() == 16) {
        // A fixed column of a dump: all of it at one look.
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        const __m128i blank = _mm_set1_epi8(32);
        const auto blanks = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, blank), blank)));
        const unsigned kept = ~blanks & 0xFFFFu;
        if (kept == 0) return std::string_view(end, 0);
        const int first = std::countr_zero(kept);
        return std::string_view(begin + first,
                                static_cast<std::size_t>(32 - std::countl_zero(kept) - first));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time: fixed columns are mostly blanks on one side.
        // Adding 0x5F to a byte's low seven bits sets its top bit when it is
        // 33 or more, without a carry into the next byte.
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        auto aboveBlank = [](const char* at) {
            std::uint64_t word = 0;
            std::memcpy(&word, at, 8);
            return (((word & (kOnes * 0x7F)) + kOnes * 0x5F) | word) & (kOnes * 0x80);
        };
        for (; end - begin >= 8; begin += 8) {
            if (const std::uint64_t mark = aboveBlank(begin)) {
                begin += std::countr_zero(mark) / 8;
                break;
            }
        }
        for (; end - begin >= 8; end -= 8) {
            if (const std::uint64_t mark = aboveBlank(end - 8)) {
                end -= std::countl_zero(mark) / 8;
                break;
            }
        }
    }
    while (begin < end && static_cast<unsigned char>(*begin) <= 32) ++begin;
    while (end > begin && static_cast<unsigned char>(end[-1]) <= 32) --end;
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// The place of the first CR or LF in data[from, size), or `size`.
inline std::size_t FindLineBreak(const char* data, std::size_t from, std::size_t size) {
#if defined(__SSE2__)
    // Sixteen bytes at a time for both bytes at once: a dump's lines are 80
    // bytes and more, each one search.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; size - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const int found =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
        if (found != 0)
            return from + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(found)));
    }
#endif
    while (from < size && data[from] != '\r' && data[from] != '\n') ++from;
    return from;
}

// Calls fn(std::string_view line) for each line of `text`. Lines are separated
// by CR LF, LF or CR; an empty piece after a final line break is no line, so
// "a\r\nb\r\n" has two lines, "" none and "\r\n" one empty line.
template <class Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    for (std::size_t start = 0; start < size;) {
        const std::size_t end = FindLineBreak(data, start, size);
        fn(text.substr(start, end - start));
        start = end + (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
    }
}

// Bytes made in memory, each piece put straight into place: Room(n) gives
// room for n more bytes at the end, Done(end) keeps what was put there.
class ByteBuffer {
  public:
    explicit ByteBuffer(std::size_t capacity = 0)
        : m_capacity(capacity), m_data(capacity > 0 ? new char[capacity] : nullptr) {}

    char* Room(std::size_t bytes) {
        if (m_size + bytes > m_capacity) {
            m_capacity = std::max({2 * m_capacity, m_size + bytes, std::size_t(4096)});
            std::unique_ptr<char[]> larger(new char[m_capacity]);
            if (m_size > 0) std::memcpy(larger.get(), m_data.get(), m_size);
            m_data = std::move(larger);
        }
        return m_data.get() + m_size;
    }
    void Done(const char* end) { m_size = static_cast<std::size_t>(end - m_data.get()); }
    void Append(std::string_view bytes) { Done(Put(Room(bytes.size()), bytes)); }
    // Forgets the bytes and keeps the memory.
    void Clear() { m_size = 0; }
    std::string_view bytes() const { return std::string_view(m_data.get(), m_size); }
    std::size_t size() const { return m_size; }

    // Copies `bytes` to `at` and returns the end of the copy.
    static char* Put(char* at, std::string_view bytes) {
        const char* from = bytes.data();
        const std::size_t n = bytes.size();
        // A dump's fields are short: two overlapping copies of fixed size
        // instead of a call.
        if (n >= 8 && n <= 16) {
            std::memcpy(at, from, 8);
            std::memcpy(at + n - 8, from + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(at, from, 4);
            std::memcpy(at + n - 4, from + n - 4, 4);
        } else if (n > 0) {
            // An empty field may have no data pointer at all; memcpy must not see it.
            std::memcpy(at, from, n);
        }
        return at + n;
    }

  private:
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    std::unique_ptr<char[]> m_data;
};

// The lines of `text`, as ForEachLine finds them; the views point into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);

// The whole text of lines set one at a time: each line followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);
