#include "NikonRawReader.h"

#include <string>

#include "TextLines.h"

namespace {

bool IsCoordinateRecord(std::string_view line) {
    if (line.size() < 3 || line[2] != ',') return false;
    const std::string_view type = line.substr(0, 2);
    return type == "UP" || type == "MP" || type == "CC" || type == "RE";
}

class NikonRawReader final : public LineReader {
  public:
    explicit NikonRawReader(char decimalSeparator) : m_separator(decimalSeparator) {}

    std::unique_ptr<LineReader> Clone() const override {
        return std::make_unique<NikonRawReader>(*this);
    }

    void Read(std::string_view line, std::vector<LinePoint>& points) override {
        if (!IsCoordinateRecord(line)) return;
        // type, point, id, northing, easting, elevation; the rest is the code,
        // which may be missing with its comma.
        std::string_view fields[6];
        std::string_view rest = line;
        for (int i = 0; i < 6; ++i) {
            const std::size_t comma = rest.find(',');
            if (comma == std::string_view::npos) {
                if (i < 5) return;
                fields[5] = rest;
                rest = {};
                break;
            }
            fields[i] = rest.substr(0, comma);
            rest = rest.substr(comma + 1);
        }
        LinePoint& point = points.emplace_back();
        point.Name = Trimmed(fields[1]);
        point.Code = Trimmed(rest);
        point.XText = Number(fields[4], 0);
        point.YText = Number(fields[3], 1);
        point.ZText = Number(fields[5], 2);
    }

  private:
    // A field's number as the program reads numbers: the "." the record holds
    // becomes the program's decimal separator.
    std::string_view Number(std::string_view field, int which) {
        field = Trimmed(field);
        if (m_separator == '.') return field;
        std::string& text = m_numbers[which];
        text.assign(field);
        for (char& c : text) {
            if (c == m_separator)
                c = 'x';  // not a number in a record
            else if (c == '.')
                c = m_separator;
        }
        return text;
    }

    char m_separator;
    std::string m_numbers[3];
};

}  // namespace

std::unique_ptr<LineReader> MakeNikonRawReader(char decimalSeparator) {
    return std::make_unique<NikonRawReader>(decimalSeparator);
}
