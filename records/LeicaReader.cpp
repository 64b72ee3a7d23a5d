#include "LeicaReader.h"

#include "FreeLine.h"
#include "TextLines.h"

namespace {

// The exact decimal text of a coordinate word; otherwise why it has none:
// a unit that is no length, data that is not all digits, or dashes (a value
// not measured).
GsiFault::Kind CoordinateText(const GsiWord& word, char decimalSeparator, std::string& text) {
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
            return GsiFault::Kind::NotALength;
    }
    for (const char c : word.data) {
        if (IsDigit(c)) continue;
        return word.data.find('-') != std::string_view::npos ? GsiFault::Kind::Dashes
                                                             : GsiFault::Kind::NotDigits;
    }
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
    return GsiFault::Kind::None;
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
        m_notRead.clear();
        if (auto code = GsiCodeBlock(line)) {
            m_code = std::move(*code);
            return;
        }
        GsiFault fault;
        switch (ReadGsiLine(line, m_separator, m_point, &fault)) {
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
                if (fault.kind != GsiFault::Kind::None) m_notRead = GsiFaultText(fault);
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

    std::string_view NotRead() const noexcept override { return m_notRead; }

  private:
    char m_separator;
    std::string m_code;     // of the last code block
    std::string m_notRead;  // why the last line, a GSI line, gave no point
    GsiPoint m_point;       // the last GSI line's fields, which its points view
    PointRecord m_free;     // the last free-form line's point
};

}  // namespace

GsiLine ReadGsiLine(std::string_view line, char decimalSeparator, GsiPoint& point,
                    GsiFault* fault) {
    if (fault != nullptr) *fault = GsiFault{};
    if (!StartsGsiLine(line)) return GsiLine::NotGsi;
    point.Name.clear();
    point.Code.clear();
    point.HasCode = false;
    bool seen[3] = {false, false, false};
    std::string* texts[3] = {&point.X, &point.Y, &point.Z};
    GsiFault valueFault;  // the first coordinate word without a value
    GsiFault formFault;
    const bool formed = ForEachGsiWord(
        line,
        [&](const GsiWord& word) {
            if (word.index == "11") {
                point.Name = Unpadded(word.data);
            } else if (word.index == "71") {
                point.Code = Unpadded(word.data);
                point.HasCode = true;
            } else if (word.index[0] == '8' && word.index[1] >= '1' && word.index[1] <= '3') {
                const int axis = word.index[1] - '1';
                const int index = 81 + axis;
                if (valueFault.kind != GsiFault::Kind::None) return true;
                if (seen[axis]) {
                    // Which of two would be meant?
                    valueFault = GsiFault{GsiFault::Kind::Twice, index};
                    return true;
                }
                seen[axis] = true;
                const GsiFault::Kind kind = CoordinateText(word, decimalSeparator, *texts[axis]);
                if (kind != GsiFault::Kind::None) valueFault = GsiFault{kind, index};
            }
            return true;
        },
        &formFault);
    // The fault met first along the line: a bad value stops no reading, a
    // word not well formed stops it.
    if (valueFault.kind != GsiFault::Kind::None) {
        if (fault != nullptr) *fault = valueFault;
        return GsiLine::Malformed;
    }
    if (!formed) {
        if (fault != nullptr) *fault = formFault;
        return GsiLine::Malformed;
    }
    if (seen[0] && seen[1] && seen[2]) return GsiLine::Point;
    if (fault != nullptr && (seen[0] || seen[1] || seen[2])) {
        for (int axis = 0; axis < 3; ++axis) {
            if (seen[axis]) continue;
            *fault = GsiFault{GsiFault::Kind::Missing, 81 + axis};
            break;
        }
    }
    return GsiLine::NoPoint;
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

std::string GsiFaultText(const GsiFault& fault) {
    std::string word = "word";
    if (fault.word >= 0) {
        word += ' ';
        word += static_cast<char>('0' + fault.word / 10);
        word += static_cast<char>('0' + fault.word % 10);
    }
    using Kind = GsiFault::Kind;
    switch (fault.kind) {
        case Kind::None:
            return {};
        case Kind::CutShort:
            return word + " cut short";
        case Kind::NoBlank:
            return "no blank after " + word;
        case Kind::NoIndex:
            return fault.word >= 0 ? "no word index after " + word : "no word index";
        case Kind::BadInformation:
            return "bad information in " + word;
        case Kind::NoSign:
            return "no sign in " + word;
        case Kind::Dashes:
            return "dashes in " + word;
        case Kind::NotDigits:
            return word + " not a number";
        case Kind::NotALength:
            return word + " not in metres or feet";
        case Kind::Twice:
            return word + " twice";
        case Kind::Missing:
            return "no " + word;
    }
    return {};
}

std::unique_ptr<LineReader> MakeLeicaReader(char decimalSeparator) {
    return std::make_unique<LeicaReader>(decimalSeparator);
}
