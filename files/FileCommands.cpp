#include "FileCommands.h"

#include <cmath>

#include "ImportLine.h"
#include "InstrumentLine.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "TextLines.h"
#include "UDxf.h"

namespace {

// Exports gather their lines into chunks this large: a chunk of more than a
// MiB goes to the file in one write, without another copy.
constexpr std::size_t kChunkSize = std::size_t(1) << 20;

}  // namespace

void SaveCoordFile(const std::string& fileName, std::string_view receivedText, InstrumentKind kind,
                   char decimalSeparator) {
    OutputFile file(fileName);
    std::string chunk;
    chunk.reserve(kChunkSize + 1024);
    auto endLine = [&](std::string_view code) {
        chunk += ',';
        chunk += code;
        chunk += ",\r\n";
        if (chunk.size() > kChunkSize) {
            file.Write(chunk);
            chunk.clear();
        }
    };
    const bool fixedFields = kind != InstrumentKind::Leica;
    ForEachLine(receivedText, [&](std::string_view text) {
        const std::size_t lineStart = chunk.size();
        if (fixedFields) {
            // The coordinates written from their own texts: no value read, no
            // value formatted. A text the short way cannot take (an exponent,
            // more than 18 digits, not a number) goes the long way below.
            const auto fields = InstrumentLineFields(text, kind);
            if (!fields) return;
            chunk += fields->Name;
            chunk += ',';
            if (AppendFixedFromText(chunk, fields->X, 3, decimalSeparator) &&
                (chunk += ',', AppendFixedFromText(chunk, fields->Y, 3, decimalSeparator)) &&
                (chunk += ',', AppendFixedFromText(chunk, fields->Z, 3, decimalSeparator))) {
                endLine(fields->Code);
                return;
            }
            chunk.resize(lineStart);
        }
        const auto point = ParseInstrumentLine(text, kind, decimalSeparator);
        if (!point) return;
        chunk += point->Name;
        for (const Real value : {point->X, point->Y, point->Z}) {
            chunk += ',';
            AppendFixed(chunk, value, 3, decimalSeparator);
        }
        endLine(point->Code);
    });
    file.Write(chunk);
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
