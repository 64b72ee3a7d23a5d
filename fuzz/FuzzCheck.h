#pragma once
// What every fuzz target uses to report a broken property: the property's
// name, the input shown with its bytes escaped, then abort() so that libFuzzer
// keeps the input as a crash.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fuzz {

// `bytes` with every byte outside printable ASCII (and the quote and backslash)
// written as \xNN, so that the report shows exactly what was read.
inline std::string Escaped(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u < 127 && c != '\\' && c != '"') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

[[noreturn]] inline void Fail(const char* property, std::string_view input,
                              const std::string& detail = std::string()) {
    std::fprintf(stderr, "\nPROPERTY FAILED: %s\n  input: \"%s\"\n", property,
                 Escaped(input).c_str());
    if (!detail.empty()) std::fprintf(stderr, "  %s\n", detail.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Check(bool holds, const char* property, std::string_view input,
                  const std::string& detail = std::string()) {
    if (!holds) Fail(property, input, detail);
}

// A long double with all its digits, for the failure details.
inline std::string Show(long double value) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 21);
    return std::string(text, result.ptr);
}

// True when `e` is NotANumber's failure for `text`. what() holds the whole
// message even when the text has NUL bytes; only its C-string view stops there.
inline bool IsNotANumberMessage(const std::exception& e, std::string_view text) {
    const std::string expected = "'" + std::string(text) + "' is not a valid floating point value";
    return std::memcmp(e.what(), expected.c_str(), expected.size() + 1) == 0;
}

// True when `a` and `b` are the same number, the sign of a zero included.
template <class T>
bool SameValue(T a, T b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace fuzz
