#pragma once
// Reading the decimal text that the number reader builds for its slow path:
// an optional "-", digits, "e" and a decimal exponent; no decimal point, so no
// locale changes how it reads. Per system: RealDigitsPosix.cpp (libstdc++'s
// from_chars) and RealDigitsWin32.cpp (mingw-w64's strtold: its from_chars
// reads a long double through a double and would lose 11 bits).

#include <charconv>

// As std::from_chars(first, last, value, chars_format::general): the nearest
// long double; ec is result_out_of_range when the value is beyond the type's
// range at either end (too large, or subnormal or zero from non-zero digits).
std::from_chars_result ReadRealDigits(const char* first, const char* last, long double& value);

// The NUL-terminated `text` read by the C library, which also gives subnormal
// values; NaN when it cannot be read.
long double ReadTinyReal(const char* text);
