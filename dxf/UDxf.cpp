#include "UDxf.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "OutputFile.h"

namespace {

constexpr std::size_t kRealWidth = 23;
constexpr std::string_view kEol = "\r\n";

using U128 = unsigned __int128;

constexpr std::array<std::uint64_t, 19> kPow10 = [] {
    std::array<std::uint64_t, 19> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();

constexpr int kMaxPow5 = 27;  // 5^27 < 2^63: mantissa * 5^p fits 128 bits
constexpr std::array<std::uint64_t, kMaxPow5 + 1> kPow5 = [] {
    std::array<std::uint64_t, kMaxPow5 + 1> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
    return p;
}();

// The 18 significant digits of a normal, positive `magnitude` from its bits,
// correctly rounded half to even as to_chars rounds them, and the decimal
// exponent of the first. False for magnitudes outside about 1e-10 to 1e17,
// which take the general conversion.
bool EighteenDigits(double magnitude, char* digits, int& exponent) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 52) & 0x7FF;
    if (biased == 0 || biased == 0x7FF) return false;
    const std::uint64_t mant = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int e = biased - 1075;  // magnitude = mant * 2^e
    // 10^(17-p) <= magnitude: p from floor(log10(2^(e+52))), at most one off.
    int p = 17 - ((e + 52) * 78913 >> 18);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (p < 0 || p > kMaxPow5) return false;
        const int shift = -(e + p);  // mant * 5^p * 2^-shift = magnitude * 10^p
        if (shift <= 0 || shift >= 128) return false;
        const U128 x = static_cast<U128>(mant) * kPow5[p];
        std::uint64_t q = static_cast<std::uint64_t>(x >> shift);
        const U128 rem = x & ((U128(1) << shift) - 1);
        const U128 half = U128(1) << (shift - 1);
        if (rem > half || (rem == half && (q & 1))) ++q;
        if (q < kPow10[17]) {
            ++p;
        } else if (q >= kPow10[18]) {
            --p;
        } else {
            std::to_chars(digits, digits + 18, q);  // exactly 18 digits
            exponent = 17 - p;
            return true;
        }
    }
    return false;
}

// The same from the general conversion, for any finite, non-zero magnitude.
void GeneralEighteenDigits(double magnitude, char* digits, int& exponent) {
    char text[40];
    const auto result =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 17);
    // text: "d.ddddddddddddddddde[+-]xx[x]"
    digits[0] = text[0];
    std::memcpy(digits + 1, text + 2, 17);
    const char* p = text + 20;
    const bool negative = *p == '-';
    std::from_chars(p + 1, result.ptr, exponent);
    if (negative) exponent = -exponent;
}

// Writes the 23 characters of `value` to `out`.
void PutDxfReal(char* out, double value) {
    if (!std::isfinite(value))
        throw std::domain_error("A DXF drawing cannot hold an infinite or undefined number");

    out[0] = std::signbit(value) ? '-' : ' ';
    const double magnitude = std::fabs(value);

    // The 18 significant digits of the exact binary value, correctly rounded.
    // A double's exact value is the same whatever type holds it, so the
    // double overload gives the digits a long double would, only faster.
    char digits[18];
    int exponent = 0;
    if (magnitude == 0) {
        std::memset(digits, '0', sizeof digits);
    } else {
        if (!EighteenDigits(magnitude, digits, exponent))
            GeneralEighteenDigits(magnitude, digits, exponent);

        // Half up at the 15th digit; a carry out of the first digit
        // leaves "1" and zeros one decade higher.
        if (digits[15] >= '5') {
            int i = 14;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits[0] = '1';
                ++exponent;
            }
        }
    }

    out[1] = digits[0];
    out[2] = '.';
    std::memcpy(out + 3, digits + 1, 14);
    out[17] = 'E';
    out[18] = exponent < 0 ? '-' : '+';
    int e = exponent < 0 ? -exponent : exponent;  // at most 324 for a double
    for (int i = 22; i >= 19; --i) {
        out[i] = static_cast<char>('0' + e % 10);
        e /= 10;
    }
}

}  // namespace

std::string FormatDxfReal(double value) {
    char text[kRealWidth];
    PutDxfReal(text, value);
    return std::string(text, kRealWidth);
}

mDxf::mDxf() = default;
mDxf::~mDxf() = default;

void mDxf::BeginFile(const std::string& fileName) {
    if (m_file) throw std::logic_error("A DXF writer serves one file");
    m_file = std::make_unique<OutputFile>(fileName);
    m_file->Write("0\r\nSECTION\r\n2\r\nENTITIES\r\n");
}

namespace {

OutputFile& Open(const std::unique_ptr<OutputFile>& file) {
    if (!file) throw std::logic_error("DXF entity written outside BeginFile/EndFile");
    return *file;
}

void WriteReal(OutputFile& file, std::string_view code, double value) {
    // code line, CR LF, 23 characters, CR LF: built on the stack, one write.
    char line[8 + kRealWidth + 2];
    std::size_t n = code.size();
    std::memcpy(line, code.data(), n);
    line[n++] = '\r';
    line[n++] = '\n';
    PutDxfReal(line + n, value);
    n += kRealWidth;
    line[n++] = '\r';
    line[n++] = '\n';
    file.Write(std::string_view(line, n));
}

void WriteLayerAndColor(OutputFile& file, const std::string& layer, std::int32_t color,
                        bool withStyle) {
    file.Write("8\r\n");
    file.Write(layer);
    file.Write(withStyle ? "\r\n7\r\nFARSI\r\n62\r\n" : "\r\n62\r\n");
    char number[16];
    const auto result = std::to_chars(number, number + sizeof number, color);
    file.Write(std::string_view(number, static_cast<std::size_t>(result.ptr - number)));
    file.Write(kEol);
}

}  // namespace

void mDxf::AddPoint(double first, double second, double third) {
    OutputFile& file = Open(m_file);
    file.Write("0\r\nPOINT\r\n");
    WriteLayerAndColor(file, Layer, Color, false);
    WriteReal(file, "10", first);
    WriteReal(file, "20", second);
    WriteReal(file, "30", third);
}

void mDxf::AddText(std::string_view text, double first, double second, double rotation,
                   double height) {
    OutputFile& file = Open(m_file);
    file.Write("0\r\nTEXT\r\n");
    WriteLayerAndColor(file, Layer, Color, true);
    WriteReal(file, "10", first);
    WriteReal(file, "20", second);
    WriteReal(file, "30", 0.0);
    file.Write("1\r\n");
    file.Write(text);
    file.Write(kEol);
    WriteReal(file, "40", height);
    WriteReal(file, "50", rotation);
}

void mDxf::EndFile() {
    OutputFile& file = Open(m_file);
    file.Write("0\r\nENDSEC\r\n0\r\nEOF\r\n");
    file.Commit();
    m_file.reset();
}
