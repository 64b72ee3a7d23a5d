// ParseFreeLine against a reference that cuts the line into blank-separated
// tokens, and the properties every answer must have.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FreeLine.h"
#include "FuzzCheck.h"
#include "TextLines.h"

namespace {

using fuzz::Check;

bool IsBlankOrSeparator(char c) {
    // The cast keeps bytes from 128 up from counting as blanks where char is signed.
    return static_cast<unsigned char>(c) <= 32 || c == ',' || c == ';';
}

bool HasAny(std::string_view text, std::string_view chars) {
    return text.find_first_of(chars) != std::string_view::npos;
}

bool IsTrimmed(std::string_view text) {
    // Empty text passes, since a record may have no code.
    return text.empty() || (static_cast<unsigned char>(text.front()) > 32 &&
                            static_cast<unsigned char>(text.back()) > 32);
}

// The reference: after tabs, commas and semicolons become spaces, a field is a
// run of non-space characters with its control characters at both ends
// removed; runs that leave nothing are no field. The code is everything after
// the run of the Z field, trimmed.
struct Expected {
    // Reference sets exactly one of none, fails and point.
    bool none = false;     // no record
    bool fails = false;    // NotANumber ...
    std::string failText;  // ... on this text
    std::optional<PointRecord> point;
};

Expected Reference(std::string_view line, char separator) {
    // The fields cut below are views into this copy, so it must not change once the separators are
    // replaced.
    std::string text(line);
    for (char& c : text)
        if (c == '\t' || c == ',' || c == ';') c = ' ';
    struct Field {
        std::string_view text;
        // The end of the run before trimming, so that control characters stripped from the Z field
        // do not turn up in the code.
        std::size_t runEnd;
    };
    std::vector<Field> fields;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ') ++end;
        const std::string_view run(text.data() + i, end - i);
        // A run of control characters alone takes no place in the count: if one stands between the
        // name and the next number, that number is still X.
        if (!Trimmed(run).empty()) fields.push_back({Trimmed(run), end});
        i = end;
    }

    Expected e;
    // Returns a copy of the filled-in result, so a caller can record the failure and leave in one
    // statement.
    auto fail = [&e](std::string_view what) {
        e.fails = true;
        e.failText = what;
        return e;
    };
    if (fields.empty()) {
        e.none = true;
        return e;
    }
    // The order of the tests decides which text is reported. "P abc" has two fields and fails on
    // the empty text, while "P abc 2" has three and fails on "abc" before the missing field is
    // noticed.
    if (fields.size() < 3) return fail("");  // no X field followed by a space
    PointRecord p;
    p.Name = fields[0].text;
    const auto x = TryReadNumber(fields[1].text, separator);
    if (!x) return fail(fields[1].text);
    if (fields.size() < 4) return fail("");  // no Y field followed by a space
    const auto y = TryReadNumber(fields[2].text, separator);
    if (!y) return fail(fields[2].text);
    const auto z = TryReadNumber(fields[3].text, separator);
    if (!z) return fail(fields[3].text);
    p.X = *x;
    p.Y = *y;
    p.Z = *z;
    // Cut from the text with its separators already replaced, so "P 1 2 3 a,b" has the code "a b".
    // Spaces within the code stay as they are.
    p.Code = Trimmed(std::string_view(text).substr(fields[3].runEnd));
    e.point = p;
    return e;
}

void CheckLine(std::string_view line, char separator) {
    const std::string sep = std::string("separator '") + separator + "'";
    // Stays true for an empty line, which therefore must give no record. Control characters count
    // as blanks too.
    bool onlyBlanks = true;
    for (const char c : line) onlyBlanks &= IsBlankOrSeparator(c);
    // Worked out before the try block, so that an exception from the reference is not taken for
    // one from ParseFreeLine.
    const Expected expected = Reference(line, separator);

    std::optional<PointRecord> point;
    try {
        point = ParseFreeLine(line, separator);
    } catch (const NotANumber& e) {
        Check(fuzz::IsNotANumberMessage(e, e.text()), "NotANumber message", line,
              "what(): \"" + fuzz::Escaped(e.what()) + "\"");
        Check(!TryReadNumber(e.text(), separator), "NotANumber carries a text that is no number",
              line, sep + ", text \"" + fuzz::Escaped(e.text()) + "\"");
        // The text reported must be a single field as cut, not a stretch of the line reaching over
        // a separator.
        Check(!HasAny(e.text(), std::string_view(" \t,;", 4)), "NotANumber's text is one field",
              line, sep);
        Check(!onlyBlanks, "a line of blanks and separators fails nowhere", line, sep);
        Check(expected.fails && expected.failText == e.text(),
              "fails where the reference fails, on the same text", line,
              sep + ", text \"" + fuzz::Escaped(e.text()) + "\"");
        // The line was refused as the reference expects, so there is no record to compare.
        return;
    } catch (...) {
        fuzz::Fail("ParseFreeLine throws nothing but NotANumber", line, sep);
    }

    if (!point) {
        // Together with the check after the return below, this makes a missing record and a line
        // of blanks and separators mean the same.
        Check(onlyBlanks, "no record only for a line of blanks and separators", line, sep);
        Check(expected.none, "no record where the reference has none", line, sep);
        return;
    }
    Check(!onlyBlanks, "a line of blanks and separators has no record", line, sep);
    Check(!point->Name.empty(), "a record has a name", line, sep);
    Check(!HasAny(point->Name, std::string_view(" \t,;", 4)),
          "the name holds no space, tab, comma or semicolon", line, sep);
    Check(IsTrimmed(point->Name), "the name is trimmed", line, sep);
    Check(IsTrimmed(point->Code), "the code is trimmed", line, sep);
    // The space is left out of this list, unlike the name's, because a code may consist of several
    // words.
    Check(!HasAny(point->Code, std::string_view("\t,;", 3)),
          "the code holds no tab, comma or semicolon", line, sep);
    Check(std::isfinite(point->X) && std::isfinite(point->Y) && std::isfinite(point->Z),
          "coordinates are finite", line, sep);
    // The reference's record is dereferenced next, which needs it to be present.
    Check(expected.point.has_value(), "a record where the reference has one", line, sep);
    const PointRecord& e = *expected.point;
    Check(point->Name == e.Name, "name as the reference cuts it", line,
          sep + ", name \"" + fuzz::Escaped(point->Name) + "\", expected \"" +
              fuzz::Escaped(e.Name) + "\"");
    Check(fuzz::SameValue(point->X, e.X) && fuzz::SameValue(point->Y, e.Y) &&
              fuzz::SameValue(point->Z, e.Z),
          "coordinates as the reference reads them", line, sep);
    Check(point->Code == e.Code, "code as the reference cuts it", line,
          sep + ", code \"" + fuzz::Escaped(point->Code) + "\", expected \"" +
              fuzz::Escaped(e.Code) + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    CheckLine(line, '.');
    // The comma cuts fields under either separator, so "P 1,5 2 3" reads as X 1, Y 5, Z 2 and code
    // "3" in both calls.
    CheckLine(line, ',');
    return 0;
}
