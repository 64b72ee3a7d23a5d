/*
 * Turns a coordinate list into upload records line by line, the first unreadable line ending the
 * conversion. One function hands that failure back as a value, the other throws it once the
 * earlier records are delivered.
 */
#include "UploadRecord.h"

#include "FreeLine.h"
#include "SokkiaSdr.h"
#include "TextLines.h"

LinesMade UploadRecordsOf(std::string_view receivedText, char decimalSeparator) {
    LinesMade made;
    std::size_t index = 0;
    ForEachLine(receivedText, [&](std::string_view line) {
        if (made.Failure) return;
        try {
            if (const auto point = ParseFreeLine(line, decimalSeparator))
                made.Lines.push_back(ComposeUploadRecord(*point, decimalSeparator));
        } catch (NotANumber& e) {
            // Only this loop knows which line failed; the index starts at 0.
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
