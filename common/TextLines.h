#pragma once
// The text areas' lines and the "trimmed" rule shared by every reader.

#include <string>
#include <string_view>
#include <vector>

// `text` without every character of code 0 to 32 at both ends.
std::string_view Trimmed(std::string_view text);

// Calls fn(std::string_view line) for each line of `text`. Lines are separated
// by CR LF, LF or CR; an empty piece after a final line break is no line, so
// "a\r\nb\r\n" has two lines, "" none and "\r\n" one empty line.
template <class Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
    std::size_t start = 0;
    const std::size_t n = text.size();
    const char* data = text.data();
    while (start < n) {
        std::size_t i = start;
        while (i < n && data[i] != '\n' && data[i] != '\r') ++i;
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
