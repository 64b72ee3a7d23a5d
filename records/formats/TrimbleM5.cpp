#include "TrimbleM5.h"

#include <deque>
#include <string>
#include <vector>

#include "TextLines.h"

namespace {

constexpr std::size_t kLineLength = 119;
// Where the columns put the "|" separators (from 0).
constexpr std::size_t kSeparators[] = {6, 16, 48, 71, 94, 117};

constexpr const char* kRecordWord = "M5 line";
constexpr const char* kOtherPadding = "M5 lines not of 119 characters read by their | separators";

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The text up to the first blank, and what follows it, trimmed.
std::string_view FirstWord(std::string_view text, std::string_view& rest) {
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    rest = Trimmed(text.substr(end));
    return text.substr(0, end);
}

bool IsRoleLetter(std::string_view word) {
    return word.size() == 1 && (word[0] == 'S' || word[0] == 'A' || word[0] == 'B');
}

void ReadInfo(M5Line& out) {
    if (!out.IsPoint()) return;
    const std::string_view info = out.Info;
    std::size_t start = info.size();
    while (start > 0 && !IsBlank(info[start - 1])) --start;
    out.Name = info.substr(start);
    const std::string_view before = Trimmed(info.substr(0, start));
    if (before.empty()) return;
    if (IsRoleLetter(before)) {
        out.Role = before[0];
        return;
    }
    // A role letter stands apart from the code, before or after it.
    if (before.size() > 2 && IsBlank(before[before.size() - 2]) &&
        IsRoleLetter(before.substr(before.size() - 1))) {
        out.Role = before.back();
        out.Code = Trimmed(before.substr(0, before.size() - 1));
    } else if (before.size() > 2 && IsBlank(before[1]) && IsRoleLetter(before.substr(0, 1))) {
        out.Role = before[0];
        out.Code = Trimmed(before.substr(1));
    } else {
        out.Code = before;
    }
}

M5Block ReadBlock(std::string_view text) {
    M5Block block;
    std::string_view rest;
    block.Type = FirstWord(Trimmed(text), rest);
    if (block.Type.empty()) return block;
    block.ValueText = FirstWord(rest, block.Unit);
    if (block.Unit.empty()) {
        // A unit written against the value ("74968.796m").
        std::size_t end = block.ValueText.size();
        while (end > 0 && IsLetter(block.ValueText[end - 1])) --end;
        if (end > 0 && end < block.ValueText.size()) {
            block.Unit = block.ValueText.substr(end);
            block.ValueText = block.ValueText.substr(0, end);
        }
    }
    block.Value = ReadNumberField(block.ValueText, '.');
    return block;
}

class TrimbleM5Reader final : public LineReader {
  public:
    TrimbleM5Reader(char decimalSeparator, const ReadChoices& choices)
        : m_separator(decimalSeparator), m_chosen(choices.Angle) {}

    std::unique_ptr<LineReader> Clone() const override {
        return std::make_unique<TrimbleM5Reader>(*this);
    }
    bool CarriesState() const override { return false; }

    LineOutcome ReadInto(std::string_view line, std::vector<LinePoint>& points) override {
        m_texts.clear();
        M5Line m5;
        switch (ReadM5Line(line, m5)) {
            case M5LineFault::NotM5:
                return {};
            case M5LineFault::BlocksMissing:
                return LineOutcome::NotReadFor("value blocks missing", kRecordWord);
            case M5LineFault::None:
                break;
        }
        LineOutcome out;
        if (!m5.Columns) out.Assumption = kOtherPadding;
        if (m5.Error) {
            const LineOutcome notRead =
                LineOutcome::NotReadFor("marked e (in error) by the instrument", kRecordWord);
            out.kind = notRead.kind;
            out.Reason = notRead.Reason;
            out.Record = notRead.Record;
            return out;
        }
        if (!m5.IsPoint()) return out;
        const M5Block* y = m5.Find("Y");
        const M5Block* x = m5.Find("X");
        if (y == nullptr && x == nullptr) return out;
        if (y == nullptr || x == nullptr || !y->Value.IsNumber() || !x->Value.IsNumber()) {
            const LineOutcome notRead = LineOutcome::NotReadFor(
                y == nullptr || x == nullptr ? "Y or X missing" : "coordinate not a number",
                kRecordWord);
            out.kind = notRead.kind;
            out.Reason = notRead.Reason;
            out.Record = notRead.Record;
            return out;
        }
        const M5Block* z = m5.Find("Z");
        if (z != nullptr && z->Value.IsBad()) {
            out.kind = LineOutcome::Kind::NotRead;
            out.Reason = "coordinate not a number";
            out.Record = kRecordWord;
            return out;
        }
        LinePoint& point = points.emplace_back();
        point.Name = m5.Name;
        point.Code = m5.Code;
        point.XText = Number(y->ValueText);
        point.YText = Number(x->ValueText);
        point.ZText = z != nullptr && z->Value.IsNumber() ? Number(z->ValueText) : Number("0");
        return out;
    }

  private:
    // A value as the program reads numbers: the "." it holds becomes the
    // program's decimal separator.
    std::string_view Number(std::string_view value) {
        std::string& text = m_texts.emplace_back(value);
        if (m_separator == '.') return text;
        for (char& c : text) {
            if (c == m_separator)
                c = 'x';  // not a number in this format
            else if (c == '.')
                c = m_separator;
        }
        return text;
    }

    char m_separator;
    std::optional<AngleUnit> m_chosen;
    std::deque<std::string> m_texts;  // of the line being read
};

}  // namespace

bool IsTrimbleM5Record(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (line.substr(at, 6) != "For M5") return false;
    at += 6;
    while (at < line.size() && line[at] == ' ') ++at;
    return at < line.size() && line[at] == '|';
}

const M5Block* M5Line::Find(std::string_view type) const {
    for (const M5Block& block : Blocks)
        if (block.Type == type) return &block;
    return nullptr;
}

M5LineFault ReadM5Line(std::string_view line, M5Line& out) {
    if (!IsTrimbleM5Record(line)) return M5LineFault::NotM5;
    out = M5Line{};
    std::string_view parts[7];
    std::size_t count = 0;
    std::string_view rest = line;
    while (count < 7) {
        const std::size_t bar = rest.find('|');
        parts[count++] = rest.substr(0, bar);
        if (bar == std::string_view::npos) break;
        rest = rest.substr(bar + 1);
    }
    if (count < 6) return M5LineFault::BlocksMissing;
    std::string_view info;
    out.Type = FirstWord(Trimmed(parts[2]), info);
    out.Info = info;
    ReadInfo(out);
    for (int i = 0; i < 3; ++i) out.Blocks[i] = ReadBlock(parts[3 + i]);
    out.Error = count == 7 && Trimmed(parts[6]) == "e";
    out.Columns = line.size() == kLineLength;
    for (const std::size_t at : kSeparators)
        if (out.Columns && line[at] != '|') out.Columns = false;
    return M5LineFault::None;
}

std::optional<AngleUnit> M5AngleUnit(std::string_view unit) {
    if (unit == "DMS") return AngleUnit::DegreesSexagesimal;
    if (unit == "gon" || unit == "grd") return AngleUnit::Gon;
    if (unit == "DEG") return AngleUnit::DegreesDecimal;
    if (unit == "mil") return AngleUnit::Mil;
    return std::nullopt;
}

std::unique_ptr<LineReader> MakeTrimbleM5Reader(char decimalSeparator, const ReadChoices& choices) {
    return std::make_unique<TrimbleM5Reader>(decimalSeparator, choices);
}
