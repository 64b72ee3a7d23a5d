#include "UDxf.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "NumberText.h"
#include "OutputFile.h"
#include "TextLines.h"

namespace {

constexpr std::size_t kRealWidth = 23;
constexpr std::string_view kEol = "\r\n";

constexpr std::uint64_t kPow10_14 = 100'000'000'000'000;  // the smallest 15-digit number

// "00" to "99", for writing two digits at a time.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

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

    // kept has 15 digits (or is 0): "d." then 14, written two at a time.
    const auto high = static_cast<std::uint32_t>(kept / 100'000'000);  // 7 digits
    auto low = static_cast<std::uint32_t>(kept % 100'000'000);         // 8 digits
    for (int i = 16; i > 8; i -= 2, low /= 100)
        std::memcpy(out + i - 1, kPairs + 2 * (low % 100), 2);
    std::uint32_t rest = high;
    for (int i = 8; i > 2; i -= 2, rest /= 100)
        std::memcpy(out + i - 1, kPairs + 2 * (rest % 100), 2);
    out[1] = static_cast<char>('0' + rest);
    out[2] = '.';
    out[17] = 'E';
    out[18] = exponent < 0 ? '-' : '+';
    const unsigned e = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);  // at most 324
    std::memcpy(out + 19, kPairs + 2 * (e / 100), 2);
    std::memcpy(out + 21, kPairs + 2 * (e % 100), 2);
}

}  // namespace

std::string FormatDxfReal(double value) {
    char text[kRealWidth];
    PutDxfReal(text, value);
    return std::string(text, kRealWidth);
}

// The bytes of the entities. The last real written to each of the groups 10
// to 50 is kept with its text, since a point's labels repeat its coordinates
// and every label has the same height and angle; and each kind of entity
// keeps its first lines while layer and colour stay.
struct DxfEntities::Writer {
    static constexpr std::size_t kGroups = 5;
    static constexpr std::size_t kRealLine = 4 + kRealWidth + 2;  // "10" CR LF, real, CR LF

    ByteBuffer out{std::size_t(1) << 16};
    std::uint64_t lastBits[kGroups] = {};
    bool haveLast[kGroups] = {};
    char lastText[kGroups][kRealWidth] = {};

    // The group code "10" to "50" (group 1 to 5) and the real, at `at`.
    char* PutReal(char* at, int group, double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        const std::size_t slot = static_cast<std::size_t>(group - 1);
        if (!haveLast[slot] || lastBits[slot] != bits) {
            PutDxfReal(lastText[slot], value);
            lastBits[slot] = bits;
            haveLast[slot] = true;
        }
        at[0] = static_cast<char>('0' + group);
        at[1] = '0';
        at[2] = '\r';
        at[3] = '\n';
        std::memcpy(at + 4, lastText[slot], kRealWidth);
        at[4 + kRealWidth] = '\r';
        at[4 + kRealWidth + 1] = '\n';
        return at + kRealLine;
    }

    // The entity's first lines up to its colour: "0", its kind, the layer,
    // the style for a TEXT, the colour. A drawing of points takes turns with
    // a few layers: the lines of each are kept.
    struct Start {
        bool isText = false;
        std::int32_t color = 0;
        std::string layer;
        std::string text;
    };
    std::vector<Start> starts;

    const std::string& StartOf(bool isText, const std::string& layer, std::int32_t color) {
        for (const Start& start : starts)
            if (start.color == color && start.isText == isText && start.layer == layer)
                return start.text;
        if (starts.size() >= 16) starts.clear();
        Start& start = starts.emplace_back();
        start.isText = isText;
        start.color = color;
        start.layer = layer;
        start.text = isText ? "0\r\nTEXT\r\n8\r\n" : "0\r\nPOINT\r\n8\r\n";
        start.text += layer;
        start.text += isText ? "\r\n7\r\nFARSI\r\n62\r\n" : "\r\n62\r\n";
        char number[16];
        const auto result = std::to_chars(number, number + sizeof number, color);
        start.text.append(number, static_cast<std::size_t>(result.ptr - number));
        start.text += kEol;
        return start.text;
    }
};

DxfEntities::DxfEntities() : m_writer(std::make_unique<Writer>()) {}
DxfEntities::~DxfEntities() = default;

void DxfEntities::AddPoint(double first, double second, double third) {
    Writer& p = *m_writer;
    const std::string& start = p.StartOf(false, Layer, Color);
    char* w = p.out.Room(start.size() + 3 * Writer::kRealLine);
    w = p.out.Put(w, start);
    w = p.PutReal(w, 1, first);
    w = p.PutReal(w, 2, second);
    p.out.Done(p.PutReal(w, 3, third));
}

void DxfEntities::AddText(std::string_view text, double first, double second, double rotation,
                          double height) {
    Writer& p = *m_writer;
    // A label lies at height 0.
    constexpr std::string_view kZeroAndText = "30\r\n 0.00000000000000E+0000\r\n1\r\n";
    const std::string& start = p.StartOf(true, Layer, Color);
    char* w = p.out.Room(start.size() + 4 * Writer::kRealLine + kZeroAndText.size() + text.size() +
                         kEol.size());
    w = p.out.Put(w, start);
    w = p.PutReal(w, 1, first);
    w = p.PutReal(w, 2, second);
    w = p.out.Put(w, kZeroAndText);
    w = p.out.Put(w, text);
    w = p.out.Put(w, kEol);
    w = p.PutReal(w, 4, height);
    p.out.Done(p.PutReal(w, 5, rotation));
}

std::string_view DxfEntities::bytes() const { return m_writer->out.bytes(); }

void DxfEntities::Clear() { m_writer->out.Clear(); }

// The open file, and the entities added one by one on their way to it.
struct mDxf::Pending {
    OutputFile file;
    DxfEntities entities;

    explicit Pending(const std::string& fileName) : file(fileName) {}

    void WriteEntities() {
        file.Write(entities.bytes());
        entities.Clear();
    }
    // A MiB at a time, which OutputFile writes without copying.
    void WriteEntitiesIfLarge() {
        if (entities.bytes().size() > (std::size_t(1) << 20)) WriteEntities();
    }
};

mDxf::mDxf() = default;
mDxf::~mDxf() = default;

void mDxf::BeginFile(const std::string& fileName) {
    if (m_pending) throw std::logic_error("A DXF writer serves one file");
    m_pending = std::make_unique<Pending>(fileName);
    m_pending->file.Write("0\r\nSECTION\r\n2\r\nENTITIES\r\n");
}

namespace {

template <class P>
P& Open(const std::unique_ptr<P>& pending) {
    if (!pending) throw std::logic_error("DXF entity written outside BeginFile/EndFile");
    return *pending;
}

}  // namespace

void mDxf::AddPoint(double first, double second, double third) {
    Pending& p = Open(m_pending);
    p.entities.Layer = Layer;
    p.entities.Color = Color;
    p.entities.AddPoint(first, second, third);
    p.WriteEntitiesIfLarge();
}

void mDxf::AddText(std::string_view text, double first, double second, double rotation,
                   double height) {
    Pending& p = Open(m_pending);
    p.entities.Layer = Layer;
    p.entities.Color = Color;
    p.entities.AddText(text, first, second, rotation, height);
    p.WriteEntitiesIfLarge();
}

void mDxf::AddEntities(const DxfEntities& entities) {
    Pending& p = Open(m_pending);
    p.WriteEntities();
    p.file.Write(entities.bytes());
}

void mDxf::EndFile() {
    Pending& p = Open(m_pending);
    p.WriteEntities();
    p.file.Write("0\r\nENDSEC\r\n0\r\nEOF\r\n");
    p.file.Commit();
    m_pending.reset();
}
