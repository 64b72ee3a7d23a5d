#pragma once
// The text areas' lines and the "trimmed" rule shared by every reader.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// `text` without every character of code 0 to 32 at both ends.
inline std::string_view Trimmed(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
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

// Calls fn(std::string_view line) for each line of `text`. Lines are separated
// by CR LF, LF or CR; an empty piece after a final line break is no line, so
// "a\r\nb\r\n" has two lines, "" none and "\r\n" one empty line.
template <class Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
    std::size_t start = 0;
    const std::size_t n = text.size();
    const char* data = text.data();
    // The next LF is kept between lines, so that a text of lone CRs is not
    // searched to its end for every line.
    std::size_t nextLf = 0;
    bool haveLf = false;
    while (start < n) {
        if (!haveLf || nextLf < start) {
            const void* lf = std::memchr(data + start, '\n', n - start);
            nextLf = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : n;
            haveLf = true;
        }
        const void* cr = std::memchr(data + start, '\r', nextLf - start);
        const std::size_t i =
            cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : nextLf;
        fn(text.substr(start, i - start));
        if (i < n && data[i] == '\r' && i + 1 < n && data[i + 1] == '\n')
            start = i + 2;
        else
            start = i + 1;
    }
}

// The lines of `text`, as ForEachLine finds them; the views point into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);

// The whole text of lines set one at a time: each line followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);
