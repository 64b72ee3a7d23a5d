#include <cerrno>
#include <cstdlib>
#include <string>

#include "RealDigits.h"

std::from_chars_result ReadRealDigits(const char* first, const char* last, long double& value) {
    // mingw-w64's strtold is its own, exact for the 80-bit type.
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const long double read = std::strtold(text.c_str(), &end);
    const auto used = end - text.c_str();
    if (used == 0) return {first, std::errc::invalid_argument};
    if (errno == ERANGE) return {first + used, std::errc::result_out_of_range};
    value = read;
    return {first + used, std::errc()};
}

long double ReadTinyReal(const char* text) { return std::strtold(text, nullptr); }
