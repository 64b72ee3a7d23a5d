#include "UDxf.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "NumberText.h"
#include "OutputFile.h"

namespace {

constexpr std::size_t kRealWidth = 23;
constexpr std::string_view kEol = "\r\n";

constexpr std::uint64_t kPow10_14 = 100'000'000'000'000;  // the smallest 15-digit number

// Writes the 23 characters of `value` to `out`.
void PutDxfReal(char* out, double value) {
    if (!std::isfinite(value))
        throw std::domain_error("A DXF drawing cannot hold an infinite or undefined number");

    out[0] = std::signbit(value) ? '-' : ' ';
    const double magnitude = std::fabs(value);

    // 15 digits, rounded half up from the 18-digit decimal form.
    std::uint64_t kept = 0;
    int exponent = 0;
    if (magnitude != 0) {
        std::uint64_t digits = 0;
        int pointShift = 0;
        // A double widens to Real exactly: these are the double's own digits.
        EighteenDigits(magnitude, digits, pointShift);
        exponent = 17 - pointShift;
        kept = digits / 1000;
        if (digits % 1000 >= 500) ++kept;
        if (kept == 10 * kPow10_14) {  // a carry out of the first digit
            kept = kPow10_14;
            ++exponent;
        }
    }

    char digits[15];
    if (kept == 0)
        std::memset(digits, '0', sizeof digits);
    else
        std::to_chars(digits, digits + sizeof digits, kept);  // exactly 15 digits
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
