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

// The bytes of the file on their way: whole chunks of more than a MiB go to
// the file in one write. The last real written to each of the groups 10 to 50
// is kept with its text, since a point's labels repeat its coordinates and
// every label has the same height and angle.
struct mDxf::Pending {
    static constexpr std::size_t kChunkSize = std::size_t(1) << 20;
    static constexpr std::size_t kGroups = 5;

    OutputFile file;
    std::string chunk;
    std::uint64_t lastBits[kGroups] = {};
    bool haveLast[kGroups] = {};
    char lastText[kGroups][kRealWidth] = {};

    explicit Pending(const std::string& fileName) : file(fileName) {
        chunk.reserve(kChunkSize + 4096);
    }

    void Put(std::string_view bytes) { chunk += bytes; }

    // The group code "10" to "50" (group 1 to 5), then the real.
    void PutReal(int group, double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        const std::size_t slot = static_cast<std::size_t>(group - 1);
        if (!haveLast[slot] || lastBits[slot] != bits) {
            PutDxfReal(lastText[slot], value);
            lastBits[slot] = bits;
            haveLast[slot] = true;
        }
        // code line, CR LF, 23 characters, CR LF
        char line[4 + kRealWidth + 2] = {static_cast<char>('0' + group), '0', '\r', '\n'};
        std::memcpy(line + 4, lastText[slot], kRealWidth);
        line[4 + kRealWidth] = '\r';
        line[4 + kRealWidth + 1] = '\n';
        chunk.append(line, sizeof line);
    }

    // The entity's first lines up to its colour: "0", its kind, the layer,
    // the style for a TEXT, the colour. Kept while layer and colour stay.
    struct Start {
        std::string layer;
        std::int32_t color = 0;
        std::string text;
    };
    Start starts[2];  // POINT, TEXT

    void PutStart(bool isText, const std::string& layer, std::int32_t color) {
        Start& start = starts[isText ? 1 : 0];
        if (start.text.empty() || start.color != color || start.layer != layer) {
            start.layer = layer;
            start.color = color;
            start.text = isText ? "0\r\nTEXT\r\n8\r\n" : "0\r\nPOINT\r\n8\r\n";
            start.text += layer;
            start.text += isText ? "\r\n7\r\nFARSI\r\n62\r\n" : "\r\n62\r\n";
            char number[16];
            const auto result = std::to_chars(number, number + sizeof number, color);
            start.text.append(number, static_cast<std::size_t>(result.ptr - number));
            start.text += kEol;
        }
        chunk += start.text;
    }

    void EndEntity() {
        if (chunk.size() > kChunkSize) {
            file.Write(chunk);
            chunk.clear();
        }
    }
};

mDxf::mDxf() = default;
mDxf::~mDxf() = default;

void mDxf::BeginFile(const std::string& fileName) {
    if (m_pending) throw std::logic_error("A DXF writer serves one file");
    m_pending = std::make_unique<Pending>(fileName);
    m_pending->Put("0\r\nSECTION\r\n2\r\nENTITIES\r\n");
}

namespace {

template <class P>
P& Open(const std::unique_ptr<P>& pending) {
    if (!pending) throw std::logic_error("DXF entity written outside BeginFile/EndFile");
    return *pending;
}

}  // namespace

void mDxf::AddPoint(double first, double second, double third) {
    Pending& out = Open(m_pending);
    out.PutStart(false, Layer, Color);
    out.PutReal(1, first);
    out.PutReal(2, second);
    out.PutReal(3, third);
    out.EndEntity();
}

void mDxf::AddText(std::string_view text, double first, double second, double rotation,
                   double height) {
    Pending& out = Open(m_pending);
    out.PutStart(true, Layer, Color);
    out.PutReal(1, first);
    out.PutReal(2, second);
    out.Put("30\r\n 0.00000000000000E+0000\r\n1\r\n");  // a label lies at height 0
    out.Put(text);
    out.Put(kEol);
    out.PutReal(4, height);
    out.PutReal(5, rotation);
    out.EndEntity();
}

void mDxf::EndFile() {
    Pending& out = Open(m_pending);
    out.Put("0\r\nENDSEC\r\n0\r\nEOF\r\n");
    out.file.Write(out.chunk);
    out.file.Commit();
    m_pending.reset();
}
