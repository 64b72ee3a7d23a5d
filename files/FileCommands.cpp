#include "FileCommands.h"

#include <cmath>

#include "ImportLine.h"
#include "InstrumentLine.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "TextLines.h"
#include "UDxf.h"

void SaveCoordFile(const std::string& fileName, std::string_view receivedText, InstrumentKind kind,
                   char decimalSeparator) {
    OutputFile file(fileName);
    LineBuffer<OutputFile> out(file);
    using Buffer = LineBuffer<OutputFile>;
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
            w = Buffer::Put(w, f->Name);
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
                w = Buffer::Put(w, f->Code);
                out.Done(Buffer::Put(w, ",\r\n"));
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
    std::size_t index = 0;
    ForEachLine(text, [&](std::string_view line) {
        try {
            lines.push_back(ImportCoordinateLine(line, decimalSeparator));
        } catch (NotANumber& e) {
            e.setLineIndex(index);
            throw;
        }
        ++index;
    });
}
