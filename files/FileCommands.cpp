#include "FileCommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "ImportLine.h"
#include "InstrumentLine.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "TextLines.h"
#include "UDxf.h"

namespace {

// The lines of an export on their way to the file: put straight into one
// buffer, which goes to the file in one write whenever it holds more than a
// MiB (OutputFile then takes it without another copy).
class LineBuffer {
  public:
    explicit LineBuffer(OutputFile& file) : m_file(file), m_data(new char[m_capacity]) {}

    // Room for `bytes` more bytes at the end; Done(end) keeps what was put
    // there up to `end`.
    char* Room(std::size_t bytes) {
        if (m_size + bytes > m_capacity) {
            m_capacity = std::max(2 * m_capacity, m_size + bytes);
            std::unique_ptr<char[]> larger(new char[m_capacity]);
            std::memcpy(larger.get(), m_data.get(), m_size);
            m_data = std::move(larger);
        }
        return m_data.get() + m_size;
    }
    void Done(const char* end) {
        m_size = static_cast<std::size_t>(end - m_data.get());
        if (m_size > kChunkSize) Flush();
    }
    void Append(std::string_view bytes) {
        char* at = Room(bytes.size());
        std::memcpy(at, bytes.data(), bytes.size());
        Done(at + bytes.size());
    }
    void Flush() {
        m_file.Write(std::string_view(m_data.get(), m_size));
        m_size = 0;
    }

  private:
    static constexpr std::size_t kChunkSize = std::size_t(1) << 20;
    OutputFile& m_file;
    std::size_t m_capacity = kChunkSize + 64 * 1024;
    std::size_t m_size = 0;
    std::unique_ptr<char[]> m_data;
};

char* Put(char* at, std::string_view bytes) {
    std::memcpy(at, bytes.data(), bytes.size());
    return at + bytes.size();
}

}  // namespace

void SaveCoordFile(const std::string& fileName, std::string_view receivedText, InstrumentKind kind,
                   char decimalSeparator) {
    OutputFile file(fileName);
    LineBuffer out(file);
    std::string line;  // the long way's line, reused
    const bool fixedFields = kind != InstrumentKind::Leica;
    ForEachLine(receivedText, [&](std::string_view text) {
        if (fixedFields) {
            // The coordinates written from their own texts: no value read, no
            // value formatted. A text the short way cannot take (an exponent,
            // more than 18 digits, not a number) goes the long way below.
            const auto f = InstrumentLineFields(text, kind);
            if (!f) return;
            char* w = out.Room(f->Name.size() + f->X.size() + f->Y.size() + f->Z.size() +
                               f->Code.size() + 3 * kFixedFromTextRoom + 8);
            w = Put(w, f->Name);
            *w++ = ',';
            w = PutFixedFromText(w, f->X, 3, decimalSeparator);
            if (w != nullptr) {
                *w++ = ',';
                w = PutFixedFromText(w, f->Y, 3, decimalSeparator);
            }
            if (w != nullptr) {
                *w++ = ',';
                w = PutFixedFromText(w, f->Z, 3, decimalSeparator);
            }
            if (w != nullptr) {
                *w++ = ',';
                w = Put(w, f->Code);
                out.Done(Put(w, ",\r\n"));
                return;
            }
        }
        const auto point = ParseInstrumentLine(text, kind, decimalSeparator);
        if (!point) return;
        line.assign(point->Name);
        for (const Real value : {point->X, point->Y, point->Z}) {
            line += ',';
            AppendFixed(line, value, 3, decimalSeparator);
        }
        line += ',';
        line += point->Code;
        line += ",\r\n";
        out.Append(line);
    });
    out.Flush();
    file.Commit();
}

namespace {

// A coordinate beyond the range of a double (a Real read from "1e400", say)
// has no place in a drawing; such a point is passed over like a line that
// holds none.
bool FitsDrawing(const PointRecord& point) {
    return std::isfinite(static_cast<double>(point.X)) &&
           std::isfinite(static_cast<double>(point.Y)) &&
           std::isfinite(static_cast<double>(point.Z));
}

}  // namespace

void SaveDxfFile(const std::string& fileName, std::string_view receivedText, InstrumentKind kind,
                 char decimalSeparator) {
    mDxf dxf;
    dxf.BeginFile(fileName);
    std::string height;
    ForEachLine(receivedText, [&](std::string_view text) {
        const auto point = ParseInstrumentLine(text, kind, decimalSeparator);
        if (!point || !FitsDrawing(*point)) return;
        const double x = static_cast<double>(point->X);
        const double y = static_cast<double>(point->Y);
        const double z = static_cast<double>(point->Z);

        dxf.Color = 7;
        dxf.Layer = "Point";
        dxf.AddPoint(x, y, z);

        dxf.Color = 3;
        dxf.Layer = "Name";
        dxf.AddText(point->Name, x, y, 0.0, 2.0);

        // The label shows the height as read, not as rounded to a double.
        height.clear();
        AppendFixed(height, point->Z, 3, decimalSeparator);
        dxf.Color = 5;
        dxf.Layer = "Height";
        dxf.AddText(height, x, y, 0.0, 2.0);

        dxf.Color = 2;
        dxf.Layer = "Code";
        dxf.AddText(point->Code, x, y, 0.0, 2.0);
    });
    dxf.EndFile();
}

void SaveRawFile(const std::string& fileName, std::string_view receivedText) {
    WriteWholeFile(fileName, receivedText);
}

std::string AngleListText(std::string_view receivedText, std::uint16_t currentInstrument) {
    std::string list;
    if (currentInstrument != static_cast<std::uint16_t>(InstrumentKind::PentaxCsv)) return list;
    std::size_t index = 0;
    ForEachLine(receivedText, [&](std::string_view line) {
        // The first two lines of a Pentax dump are its header.
        if (index++ < 2) return;
        const std::string_view tag = line.size() > 4 ? line.substr(4, 3) : std::string_view();
        // From column 9 up to, not including, the closing character.
        const std::string_view field =
            line.size() > 9 ? line.substr(8, line.size() - 9) : std::string_view();
        const std::string_view tail = field.size() > 16 ? field.substr(field.size() - 16) : field;
        list += Trimmed(tail);
        list += "   ";
        if (tag == "PPD") list += "\r\n";
    });
    return list;
}

void SaveAngFile(const std::string& fileName, std::string_view receivedText,
                 std::uint16_t currentInstrument) {
    WriteWholeFile(fileName, AngleListText(receivedText, currentInstrument));
}

void ReadAutocogoFile(const std::string& fileName, char decimalSeparator,
                      std::vector<std::string>& lines) {
    const std::string text = ReadWholeFile(fileName);
    ForEachLine(text, [&](std::string_view line) {
        lines.push_back(ImportCoordinateLine(line, decimalSeparator));
    });
}
