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

std::string ComposeSdrRecord(std::string_view name, std::string_view x, std::string_view y,
                             std::string_view z, std::string_view code) {
    std::string record;
    record.reserve(4 + 5 * kColumnWidth);
    record += "08TP";
    if (name.size() < kColumnWidth) record.append(kColumnWidth - name.size(), ' ');
    record += name;
    for (const std::string_view field : {x, y, z, code}) {
        record += field;
        if (field.size() < kColumnWidth) record.append(kColumnWidth - field.size(), ' ');
    }
    return record;
}

std::string ComposeUploadRecord(const PointRecord& point, char decimalSeparator) {
    return ComposeSdrRecord(point.Name, FormatFixed(point.X, 4, decimalSeparator),
                            FormatFixed(point.Y, 4, decimalSeparator),
                            FormatFixed(point.Z, 4, decimalSeparator), Trimmed(point.Code));
}

LinesMade UploadRecordsOf(std::string_view receivedText, char decimalSeparator) {
    LinesMade made;
    std::size_t index = 0;
    ForEachLine(receivedText, [&](std::string_view line) {
        if (made.Failure) return;
        try {
            if (const auto point = ParseFreeLine(line, decimalSeparator))
                made.Lines.push_back(ComposeUploadRecord(*point, decimalSeparator));
        } catch (NotANumber& e) {
            e.setLineIndex(index);
            made.Failure = std::move(e);
        }
        ++index;
    });
    return made;
}

void ConvertToUploadRecords(std::string_view receivedText, char decimalSeparator,
                            std::vector<std::string>& records) {
    LinesMade made = UploadRecordsOf(receivedText, decimalSeparator);
    records.insert(records.end(), made.Lines.begin(), made.Lines.end());
    if (made.Failure) throw *made.Failure;
}
