#pragma once
// The text areas' lines and the "trimmed" rule shared by every reader.

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// `text` without every character of code 0 to 32 at both ends.
inline std::string_view Trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
    return text.substr(begin, end - begin);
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
