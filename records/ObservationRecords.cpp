#include "ObservationRecords.h"

#include "NumberText.h"
#include "TextLines.h"

namespace {

// Columns first..last of `line`, counted from 1; only those that exist.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
    if (line.size() < first) return {};
    return line.substr(first - 1, last - first + 1);
}

// The 16-character SDR33 field starting at `column`.
std::string_view Field16(std::string_view line, std::size_t column) {
    return Columns(line, column, column + 15);
}

NumberField Number16(std::string_view line, std::size_t column, char separator) {
    return ReadNumberField(Field16(line, column), separator);
}

// A character of a derivation code: "TP", "KI", "F1", "MC".
bool IsCodeChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The record type, then two characters of derivation code.
bool IsSdrType(std::string_view line, std::string_view type) {
    return line.size() >= 4 && line.substr(0, 2) == type && IsCodeChar(line[2]) &&
           IsCodeChar(line[3]);
}

std::optional<AngleUnit> SdrAngleUnit(char digit) {
    switch (digit) {
        case '1':
            return AngleUnit::DegreesSexagesimal;
        case '2':
            return AngleUnit::Gon;
        case '4':
            return AngleUnit::Mil;
        default:
            return std::nullopt;
    }
}

// The fields of a comma-separated line, one at a time; the last field runs
// to the end of the line.
class CommaFields {
  public:
    explicit CommaFields(std::string_view line) : m_rest(line) {}
    std::string_view Next() {
        if (m_done) return {};
        const std::size_t comma = m_rest.find(',');
        if (comma == std::string_view::npos) {
            m_done = true;
            return m_rest;
        }
        const std::string_view field = m_rest.substr(0, comma);
        m_rest = m_rest.substr(comma + 1);
        return field;
    }
    std::string_view Rest() const { return m_done ? std::string_view{} : m_rest; }

  private:
    std::string_view m_rest;
    bool m_done = false;
};

std::optional<AngleUnit> NikonAngleUnit(std::string_view name) {
    if (name == "DDDMMSS") return AngleUnit::DegreesSexagesimal;
    if (name == "Gons") return AngleUnit::Gon;
    if (name == "Degrees") return AngleUnit::DegreesDecimal;
    if (name == "Mils") return AngleUnit::Mil;
    return std::nullopt;
}

}  // namespace

NumberField ReadNumberField(std::string_view text, char decimalSeparator) {
    const std::string_view trimmed = Trimmed(text);
    if (trimmed.empty()) return {};
    const auto value = TryReadNumber(trimmed, decimalSeparator);
    if (!value) return {NumberField::State::NotANumber, 0};
    return {NumberField::State::Number, static_cast<double>(*value)};
}

SdrRecord ReadSdrRecord(std::string_view line, char decimalSeparator) {
    if (line.size() < 4) return {};
    if (line.substr(0, 4) == "00NM") {
        SdrHeader header;
        header.Angle = SdrAngleUnit(line.size() >= 41 ? line[40] : ' ');
        header.EastingFirst = line.size() >= 45 && line[44] == '2';
        return header;
    }
    if (IsSdrType(line, "02")) {
        return SdrStation{Trimmed(Field16(line, 5)),
                          Number16(line, 21, decimalSeparator),
                          Number16(line, 37, decimalSeparator),
                          Number16(line, 53, decimalSeparator),
                          Number16(line, 69, decimalSeparator),
                          Trimmed(Field16(line, 85))};
    }
    if (IsSdrType(line, "01")) {
        if (line.size() < 51) return SdrInstrument{false};
        if (line[50] == '1') return SdrInstrument{false};
        if (line[50] == '2') return SdrInstrument{true};
        return SdrInstrument{std::nullopt};
    }
    if (IsSdrType(line, "03")) return SdrTargetHeight{Number16(line, 5, decimalSeparator)};
    if (IsSdrType(line, "07")) {
        return SdrBacksight{Trimmed(Field16(line, 5)), Trimmed(Field16(line, 21)),
                            Number16(line, 37, decimalSeparator),
                            Number16(line, 53, decimalSeparator)};
    }
    if (IsSdrType(line, "09")) {
        return SdrObservation{Trimmed(Field16(line, 5)),
                              Trimmed(Field16(line, 21)),
                              Number16(line, 37, decimalSeparator),
                              Number16(line, 53, decimalSeparator),
                              Number16(line, 69, decimalSeparator),
                              Trimmed(Field16(line, 85))};
    }
    return {};
}

NikonRecord ReadNikonRecord(std::string_view line, char decimalSeparator) {
    CommaFields fields(line);
    const std::string_view type = fields.Next();
    if (type == "ST") {
        NikonStation station;
        station.Name = Trimmed(fields.Next());
        fields.Next();  // station id
        station.Backsight = Trimmed(fields.Next());
        fields.Next();  // backsight id
        station.InstrumentHeight = ReadNumberField(fields.Next(), decimalSeparator);
        station.BacksightAzimuth = ReadNumberField(fields.Next(), decimalSeparator);
        station.BacksightReading = ReadNumberField(fields.Next(), decimalSeparator);
        return station;
    }
    if (type == "SS" || type == "CP") {
        NikonShot shot;
        shot.Name = Trimmed(fields.Next());
        if (type == "CP") fields.Next();  // point id
        shot.TargetHeight = ReadNumberField(fields.Next(), decimalSeparator);
        shot.SlopeDistance = ReadNumberField(fields.Next(), decimalSeparator);
        shot.Horizontal = ReadNumberField(fields.Next(), decimalSeparator);
        shot.Zenith = ReadNumberField(fields.Next(), decimalSeparator);
        fields.Next();  // time
        shot.Code = Trimmed(fields.Rest());
        return shot;
    }
    if (type == "CO") {
        const std::string_view text = Trimmed(fields.Rest());
        constexpr std::string_view kAngleUnits = "Angle Units:";
        if (text.substr(0, kAngleUnits.size()) == kAngleUnits) {
            return NikonAngleUnits{NikonAngleUnit(Trimmed(text.substr(kAngleUnits.size())))};
        }
        constexpr std::string_view kZeroVa = "Zero VA:";
        if (text.substr(0, kZeroVa.size()) == kZeroVa) {
            const std::string_view zero = Trimmed(text.substr(kZeroVa.size()));
            if (zero == "Zenith") return NikonVerticalZero{false};
            if (zero == "Horizon" || zero == "Compass") return NikonVerticalZero{true};
            return NikonVerticalZero{std::nullopt};
        }
    }
    return {};
}
