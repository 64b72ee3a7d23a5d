// FormatDxfReal: always 23 characters " d.ddddddddddddddE+dddd", the sign from
// the sign bit, and a value that reads back within the 15 digits written.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "UDxf.h"

namespace {

using fuzz::Check;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The DXF real by the plain path: the correctly rounded 18-digit form from the
// standard library, rounded half up at the 15th digit.
std::string Reference(double value) {
    // 17 decimals after the leading digit make 18 digits. to_chars writes no terminating null, so
    // the parsing below goes by res.ptr.
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(static_cast<long double>(value)),
                      std::chars_format::scientific, 17);
    std::string digits;
    const char* p = buf;
    // Drops the decimal point and stops at the exponent mark, leaving the 18 digits alone.
    for (; p < res.ptr && *p != 'e'; ++p)
        if (IsDigit(*p)) digits += *p;
    int exponent = 0;
    ++p;
    // from_chars takes a minus sign but no plus sign, so the plus is stepped over here.
    if (*p == '+') ++p;
    std::from_chars(p, res.ptr, exponent);
    if (value == 0) exponent = 0;
    std::string kept = digits.substr(0, 15);
    // The 16th digit alone decides. For 0.3 the digits are 2, fifteen nines, then 89: the 16th is
    // 9, so the fourteen kept nines turn to 0 and the 2 becomes 3, giving 3.00000000000000E-0001.
    if (digits[15] >= '5') {
        int i = 14;
        for (; i >= 0 && kept[i] == '9'; --i) kept[i] = '0';
        if (i >= 0) {
            ++kept[i];
        } else {
            // All 15 digits were nines, so the carry makes a new leading 1 and the exponent grows
            // by one to keep one digit before the point.
            kept = "1" + std::string(14, '0');
            ++exponent;
        }
    }
    char exp[8];
    // The exponent's sign is written apart from its digits, so the padding always gives four
    // digits. A double's decimal exponent has at most three, which fits the buffer.
    std::snprintf(exp, sizeof exp, "%04d", exponent < 0 ? -exponent : exponent);
    // The sign bit, unlike a comparison with zero, keeps the "-" of negative zero.
    return std::string(std::signbit(value) ? "-" : " ") + kept[0] + "." + kept.substr(1) + "E" +
           (exponent < 0 ? "-" : "+") + exp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first eight bytes are the value's bit pattern, so subnormals, infinities and NaNs all
    // occur. Further bytes play no part in the value.
    if (size < 8) return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);

    // Handled before the reference is used, since that expects digits and an exponent, which an
    // infinity or NaN does not have.
    if (!std::isfinite(value)) {
        bool refused = false;
        try {
            FormatDxfReal(value);
        } catch (const std::domain_error&) {
            refused = true;
        }
        Check(refused, "an infinity or NaN is refused", input);
        return 0;
    }

    const std::string text = FormatDxfReal(value);
    const std::string detail = "value " + fuzz::Show(value) + ", text \"" + text + "\"";
    // The checks by position below index up to 22 and rely on this length.
    Check(text.size() == 23, "a DXF real is 23 characters", input, detail);
    Check(text == Reference(value), "the DXF real is the plain path's", input,
          detail + ", plain \"" + Reference(value) + "\"");
    Check(text[0] == (std::signbit(value) ? '-' : ' '), "\"-\" exactly for a negative sign bit",
          input, detail);
    Check(IsDigit(text[1]) && text[2] == '.', "one digit before the point", input, detail);
    for (std::size_t i = 3; i < 17; ++i)
        Check(IsDigit(text[i]), "fourteen digits after the point", input, detail);
    Check(text[17] == 'E' && (text[18] == '+' || text[18] == '-'), "\"E\" and the exponent's sign",
          input, detail);
    for (std::size_t i = 19; i < 23; ++i)
        Check(IsDigit(text[i]), "four exponent digits", input, detail);
    // Zero leaves here because its leading digit is 0, which the next check forbids for other
    // values.
    if (value == 0) {
        Check(text.substr(1) == "0.00000000000000E+0000", "zero is all zeros", input, detail);
        return 0;
    }
    Check(text[1] != '0', "a value other than zero starts with a significant digit", input, detail);

    // Read in extended precision: the 15 digits of a double near its largest
    // value may round above it.
    long double back = 0;
    const char* const begin = text.data() + 1;  // the digits, without the sign
    const auto result = std::from_chars(begin, text.data() + text.size(), back);
    Check(result.ec == std::errc() && result.ptr == text.data() + text.size(),
          "a DXF real reads back", input, detail);
    const long double magnitude = std::fabs(value);
    // Rounding to 14 decimals moves the mantissa by about 5e-15 at most, and the mantissa is at
    // least 1, so the bound leaves a factor of about two.
    Check(std::fabs(back - magnitude) <= 1e-14L * magnitude, "read back within 1e-14 relative",
          input, detail + ", back " + fuzz::Show(back));
    return 0;
}
