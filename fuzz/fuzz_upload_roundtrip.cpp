// ComposeUploadRecord read back by ParseInstrumentLine as "Sokkia": a point
// whose fields fit their 16 columns comes back with its name and code and its
// coordinates at four decimals; a longer field moves the columns after it.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "InstrumentLine.h"
#include "NumberText.h"
#include "SokkiaSdr.h"
#include "TextLines.h"

namespace {

using fuzz::Check;

// A minimum, not a limit: a longer field takes its own length in the record.
constexpr std::size_t kWidth = 16;

// A coordinate: a double anywhere in a surveyor's range and beyond it, or a
// short decimal text read as a number, which brings the ties (2.00005) that
// the four-decimal rounding must handle.
Real TakeCoordinate(FuzzedDataProvider& in, char sep) {
    if (in.ConsumeBool()) return in.ConsumeFloatingPointInRange<double>(-1e15, 1e15);
    // At most 18 digits, which an 80-bit long double holds, and far enough from the type's minimum
    // that negating the mantissa cannot overflow.
    const auto mantissa = in.ConsumeIntegralInRange<std::int64_t>(-999'999'999'999'999'999LL,
                                                                  999'999'999'999'999'999LL);
    const int decimals = in.ConsumeIntegralInRange<int>(0, 12);
    std::string text = std::to_string(mantissa < 0 ? -mantissa : mantissa);
    // Makes sure a digit stands before the separator: mantissa 5 with 3 decimals goes from "5" to
    // "0005" and then "0.005". Mantissa 200005 with 5 decimals gives the tie "2.00005".
    if (text.size() <= static_cast<std::size_t>(decimals))
        text.insert(0, static_cast<std::size_t>(decimals) + 1 - text.size(), '0');
    if (decimals > 0) text.insert(text.size() - static_cast<std::size_t>(decimals), 1, sep);
    // The sign goes in last, because the padding and the separator's place are counted in digits
    // alone.
    if (mantissa < 0) text.insert(0, 1, '-');
    return ReadNumber(text, sep);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const char sep = in.ConsumeBool() ? ',' : '.';

    PointRecord point;
    // Lengths up to 20 go past the 16 columns, so both fitting and overlong fields occur.
    const std::size_t nameLength = in.ConsumeIntegralInRange<std::size_t>(0, 20);
    // Name bytes start at 33, above the 0 to 32 that Trimmed takes off, so the blanks that pad the
    // column can never be mistaken for part of the name.
    for (std::size_t i = 0; i < nameLength; ++i)
        point.Name += static_cast<char>(in.ConsumeIntegralInRange<int>(33, 255));
    const std::size_t codeLength = in.ConsumeIntegralInRange<std::size_t>(0, 20);
    std::string code;
    for (std::size_t i = 0; i < codeLength; ++i)
        code += static_cast<char>(in.ConsumeIntegral<std::uint8_t>());
    // The code may hold any byte, so blanks at its ends are removed beforehand: in the record they
    // could not be told from padding. Blanks inside it stay.
    point.Code = Trimmed(code);
    point.X = TakeCoordinate(in, sep);
    point.Y = TakeCoordinate(in, sep);
    point.Z = TakeCoordinate(in, sep);

    const std::string input = "name \"" + fuzz::Escaped(point.Name) + "\", code \"" +
                              fuzz::Escaped(point.Code) + "\", X " + fuzz::Show(point.X) + ", Y " +
                              fuzz::Show(point.Y) + ", Z " + fuzz::Show(point.Z) + ", separator '" +
                              sep + "'";

    const std::string record = ComposeUploadRecord(point, sep);
    const std::string xText = FormatFixed(point.X, 4, sep);
    const std::string yText = FormatFixed(point.Y, 4, sep);
    const std::string zText = FormatFixed(point.Z, 4, sep);

    // Starts with the four characters of "08TP". Five fields of 16 bring it to 84; a name of 20
    // characters makes it 88.
    std::size_t expectedLength = 4;
    for (const std::size_t length :
         {point.Name.size(), xText.size(), yText.size(), zText.size(), point.Code.size()})
        expectedLength += std::max(length, kWidth);
    Check(record.size() == expectedLength,
          "the record is 84 characters plus the excess of its long fields", input,
          "record \"" + fuzz::Escaped(record) + "\"");
    Check(record.compare(0, 4, "08TP") == 0, "the record begins with 08TP", input);
    // A name of 3 characters ends its column of 16 and so starts at 4 + 16 - 3 = 17; one of 20
    // starts right at 4 and pushes X to 24.
    const std::size_t nameColumn = std::max(point.Name.size(), kWidth);
    Check(record.compare(4 + nameColumn - point.Name.size(), point.Name.size(), point.Name) == 0,
          "the name stands right-aligned after 08TP", input, "record \"" + record + "\"");
    Check(record.compare(4 + nameColumn, xText.size(), xText) == 0,
          "X at four decimals follows the name", input, "record \"" + record + "\"");

    // With the separator and four decimals, 16 columns leave room for 11 integer digits, or 10
    // after a minus sign. Many of the generated coordinates are larger, and for them the check
    // ends before reading back.
    const bool fits = point.Name.size() <= kWidth && xText.size() <= kWidth &&
                      yText.size() <= kWidth && zText.size() <= kWidth &&
                      point.Code.size() <= kWidth;
    if (!fits) return 0;

    Check(record.size() == 84, "a record whose fields fit is 84 characters", input);
    const auto back = ParseInstrumentLine(record, InstrumentKind::Sokkia, sep);
    Check(back.has_value(), "the record reads back as Sokkia", input,
          "record \"" + fuzz::Escaped(record) + "\"");
    Check(back->Name == point.Name, "the name reads back", input,
          "read \"" + fuzz::Escaped(back->Name) + "\"");
    Check(back->Code == point.Code, "the code reads back", input,
          "read \"" + fuzz::Escaped(back->Code) + "\"");
    // Compared with the number in the written text, not with point.X: the record carries four
    // decimals, so a value such as 2.00005 cannot come back as itself.
    Check(fuzz::SameValue(back->X, ReadNumber(xText, sep)), "X reads back at four decimals", input,
          "read " + fuzz::Show(back->X) + " from \"" + xText + "\"");
    Check(fuzz::SameValue(back->Y, ReadNumber(yText, sep)), "Y reads back at four decimals", input,
          "read " + fuzz::Show(back->Y) + " from \"" + yText + "\"");
    Check(fuzz::SameValue(back->Z, ReadNumber(zText, sep)), "Z reads back at four decimals", input,
          "read " + fuzz::Show(back->Z) + " from \"" + zText + "\"");
    return 0;
}
