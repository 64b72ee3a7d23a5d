#include "LeicaReader.h"

#include "FreeLine.h"
#include "TextLines.h"

namespace {

// The exact decimal text of a coordinate word; false for a unit that is no
// length or data that is not all digits (dashes: a value not measured).
bool CoordinateText(const GsiWord& word, char decimalSeparator, std::string& text) {
    int decimals = 0;
    switch (word.info[3]) {
        case '0':
        case '1':
            decimals = 3;
            break;
        case '6':
        case '7':
            decimals = 4;
            break;
        case '8':
            decimals = 5;
            break;
        default:
            return false;
    }
    for (const char c : word.data)
        if (!IsDigit(c)) return false;
    std::string_view digits = word.data;
    // Padding zeros dropped, but one integer digit kept.
    while (digits.size() > static_cast<std::size_t>(decimals) + 1 && digits[0] == '0')
        digits.remove_prefix(1);
    text.clear();
    if (word.sign == '-') text += '-';
    const std::size_t integer = digits.size() - static_cast<std::size_t>(decimals);
    text.append(digits.substr(0, integer));
    text += decimalSeparator;
    text.append(digits.substr(integer));
    return true;
}

bool StartsGsiLine(std::string_view line) {
    const std::size_t at = !line.empty() && line[0] == '*' ? 1 : 0;
    if (line.size() < at + 7) return false;
    if (!IsDigit(line[at]) || !IsDigit(line[at + 1])) return false;
    for (std::size_t i = at + 2; i < at + 6; ++i)
        if (!IsDigit(line[i]) && line[i] != '.') return false;
    return line[at + 6] == '+' || line[at + 6] == '-';
}

bool IsCodeBlock(std::string_view line) {
    const std::size_t at = !line.empty() && line[0] == '*' ? 1 : 0;
    return line.size() >= at + 2 && line[at] == '4' && line[at + 1] == '1';
}

class LeicaReader final : public LineReader {
  public:
    explicit LeicaReader(char decimalSeparator) : m_separator(decimalSeparator) {}

    std::unique_ptr<LineReader> Clone() const override {
        return std::make_unique<LeicaReader>(*this);
    }
    bool CarriesState() const override { return true; }
    bool MayChangeState(std::string_view line) const noexcept override { return IsCodeBlock(line); }
    void Advance(std::string_view line) override {
        if (auto code = GsiCodeBlock(line)) m_code = std::move(*code);
    }

    void Read(std::string_view line, std::vector<LinePoint>& points) override {
        if (auto code = GsiCodeBlock(line)) {
            m_code = std::move(*code);
            return;
        }
        switch (ReadGsiLine(line, m_separator, m_point)) {
            case GsiLine::Point: {
                LinePoint& point = points.emplace_back();
                point.Name = m_point.Name;
                point.Code = m_point.HasCode ? std::string_view(m_point.Code) : m_code;
                point.XText = m_point.X;
                point.YText = m_point.Y;
                point.ZText = m_point.Z;
                return;
            }
            case GsiLine::NoPoint:
            case GsiLine::Malformed:
                return;
            case GsiLine::NotGsi:
                break;
        }
        try {
            auto record = ParseFreeLine(line, m_separator);
            if (!record) return;
            m_free = std::move(*record);
        } catch (const NotANumber&) {
            return;
        }
        LinePoint& point = points.emplace_back();
        point.FromText = false;
        point.Name = m_free.Name;
        point.Code = m_free.Code;
        point.X = m_free.X;
        point.Y = m_free.Y;
        point.Z = m_free.Z;
    }

  private:
    char m_separator;
    std::string m_code;  // of the last code block
    GsiPoint m_point;    // the last GSI line's fields, which its points view
    PointRecord m_free;  // the last free-form line's point
};

}  // namespace

GsiLine ReadGsiLine(std::string_view line, char decimalSeparator, GsiPoint& point) {
    if (!StartsGsiLine(line)) return GsiLine::NotGsi;
    point.Name.clear();
    point.Code.clear();
    point.HasCode = false;
    bool x = false, y = false, z = false, bad = false;
    const bool formed = ForEachGsiWord(line, [&](const GsiWord& word) {
        if (word.index == "11") {
            point.Name = Unpadded(word.data);
        } else if (word.index == "71") {
            point.Code = Unpadded(word.data);
            point.HasCode = true;
        } else if (word.index == "81") {
            bad |= x;  // which of two would be meant?
            x = true;
            bad |= !CoordinateText(word, decimalSeparator, point.X);
        } else if (word.index == "82") {
            bad |= y;  // which of two would be meant?
            y = true;
            bad |= !CoordinateText(word, decimalSeparator, point.Y);
        } else if (word.index == "83") {
            bad |= z;  // which of two would be meant?
            z = true;
            bad |= !CoordinateText(word, decimalSeparator, point.Z);
        }
        return true;
    });
    if (!formed || bad) return GsiLine::Malformed;
    return x && y && z ? GsiLine::Point : GsiLine::NoPoint;
}

std::optional<std::string> GsiCodeBlock(std::string_view line) {
    if (!IsCodeBlock(line) || !StartsGsiLine(line)) return std::nullopt;
    std::optional<std::string> code;
    const bool formed = ForEachGsiWord(line, [&](const GsiWord& word) {
        if (!code) code = std::string(Unpadded(word.data));
        return true;
    });
    if (!formed) return std::nullopt;
    return code;
}

std::unique_ptr<LineReader> MakeLeicaReader(char decimalSeparator) {
    return std::make_unique<LeicaReader>(decimalSeparator);
}
