#include "UploadRecord.h"

#include "FreeLine.h"
#include "TextLines.h"

namespace {

constexpr std::size_t kColumnWidth = 16;

void PadTo(std::string& text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
}

}  // namespace

std::string FormatSdrNumber(Real value, char decimalSeparator) {
    std::string text;
    AppendFixed(text, value, 4, decimalSeparator);
    PadTo(text, kColumnWidth);
    return text;
}

std::string PadRight(std::string_view text, std::size_t width) {
    std::string padded(Trimmed(text));
    PadTo(padded, width);
    return padded;
}

std::string ComposeUploadRecord(const PointRecord& point, char decimalSeparator) {
    std::string record;
    record.reserve(4 + 5 * kColumnWidth);
    record += "08TP";
    if (point.Name.size() < kColumnWidth) record.append(kColumnWidth - point.Name.size(), ' ');
    record += point.Name;
    for (const Real value : {point.X, point.Y, point.Z}) {
        const std::size_t start = record.size();
        AppendFixed(record, value, 4, decimalSeparator);
        if (record.size() - start < kColumnWidth)
            record.append(kColumnWidth - (record.size() - start), ' ');
    }
    record += PadRight(point.Code, kColumnWidth);
    return record;
}

void ConvertToUploadRecords(std::string_view receivedText, char decimalSeparator,
                            std::vector<std::string>& records) {
    std::size_t index = 0;
    ForEachLine(receivedText, [&](std::string_view line) {
        try {
            if (const auto point = ParseFreeLine(line, decimalSeparator))
                records.push_back(ComposeUploadRecord(*point, decimalSeparator));
        } catch (NotANumber& e) {
            e.setLineIndex(index);
            throw;
        }
        ++index;
    });
}
