/*
 * Reads SDR records, whose type stands in the first four characters and whose fields lie at fixed
 * columns, and composes coordinate records in the same layout. ReadSdrRecord turns one line into a
 * typed record without any memory of other lines. SdrObservationReader carries the rest from line
 * to line: angle unit, coordinate order, station, backsight, target height and known points. Its
 * lines must therefore arrive in dump order, because an observation is computed from whatever the
 * records before it have set.
 */
#include "SokkiaSdr.h"

#include <numbers>

#include "TextLines.h"

namespace {

// The field starting at `column`.
std::string_view Field(std::string_view line, std::size_t column) {
    // Columns are counted from 1 with both ends included, so column 5 means columns 5 to 20, and
    // the next field starts at 21.
    return Columns(line, column, column + kSdrFieldWidth - 1);
}

NumberField NumberAt(std::string_view line, std::size_t column, char separator) {
    return ReadNumberField(Field(line, column), separator);
}

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// A character of a derivation code: "TP", "KI", "F1", "MC".
bool IsCodeChar(char c) { return IsCapital(c) || (c >= '0' && c <= '9'); }

// "08" and a derivation code of two capitals, as the coordinate reader takes it.
bool IsCoordinateRecord(std::string_view line) {
    return line.size() >= 4 && line[0] == '0' && line[1] == '8' && IsCapital(line[2]) &&
           IsCapital(line[3]);
}

// The record type, then two characters of derivation code.
bool IsType(std::string_view line, std::string_view type) {
    return line.size() >= 4 && line.substr(0, 2) == type && IsCodeChar(line[2]) &&
           IsCodeChar(line[3]);
}

// Only these records change what the observation reader carries.
bool IsSetUp(std::string_view line) {
    // Type 09 is left out because an observation uses the carried state without changing it. Type
    // 08 is in because its points become known points.
    if (line.size() < 4 || line[0] != '0') return false;
    return line[1] == '0' || line[1] == '1' || line[1] == '2' || line[1] == '3' || line[1] == '7' ||
           line[1] == '8';
}

// Any other digit gives nullopt. Observe then reports UnknownUnit for the shots instead of
// computing them in a guessed unit.
std::optional<AngleUnit> HeaderAngleUnit(char digit) {
    switch (digit) {
        case '1':
            return AngleUnit::DegreesDecimal;
        case '2':
            return AngleUnit::Gon;
        case '4':
            return AngleUnit::Mil;
        default:
            return std::nullopt;
    }
}

// The coordinate records, each a line on its own.
class SdrCoordinateReader final : public LineReader {
  public:
    std::unique_ptr<LineReader> Clone() const override {
        return std::make_unique<SdrCoordinateReader>(*this);
    }
    LineOutcome ReadInto(std::string_view line, std::vector<LinePoint>& points) override {
        const auto fields = SdrCoordinateFields(line);
        if (!fields) return {};
        // The Column16 pointers set below point into the line's own text, so they are good only
        // while that text lives. They start at offsets 20, 36 and 52, and the length test of 68
        // characters ensures 16 readable bytes behind each.
        LinePoint& point = points.emplace_back(PointOfFields(*fields));
        // A record that reaches past its Z column is read from the columns
        // at one look where they allow it.
        if (line.size() >= 4 + 4 * kSdrFieldWidth)
            for (std::size_t i = 0; i < 3; ++i)
                point.Column16[i] = line.data() + 4 + kSdrFieldWidth * (i + 1);
        return {};
    }
};

// Text already at or over the width is left whole, never cut.
void PadTo(std::string& text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
}

}  // namespace

// Looser than the coordinate test, since digits are allowed in the derivation code: "08F1" is a
// record here but not a coordinate record.
bool IsSdrRecord(std::string_view line) {
    return line.size() >= 4 && line[0] >= '0' && line[0] <= '9' && line[1] >= '0' &&
           line[1] <= '9' && IsCodeChar(line[2]) && IsCodeChar(line[3]);
}

std::optional<PointFields> SdrCoordinateFields(std::string_view line) {
    if (!IsCoordinateRecord(line)) return std::nullopt;
    return PointFields{Trimmed(Field(line, 5)), Trimmed(Field(line, 21)), Trimmed(Field(line, 37)),
                       Trimmed(Field(line, 53)), Trimmed(Field(line, 69))};
}

// Coordinate records are not handled here; SdrObservationReader::Read takes them before it calls
// this. The header must read "00NM" exactly, while the other types accept any derivation code.
SdrRecord ReadSdrRecord(std::string_view line, char decimalSeparator) {
    if (line.size() < 4) return {};
    if (line.substr(0, 4) == "00NM") {
        SdrHeader header;
        // The unit digit is in column 41. A header too short to hold it passes a blank, which
        // gives an unknown unit.
        header.Angle = HeaderAngleUnit(line.size() >= 41 ? line[40] : ' ');
        // Column 45 holds the coordinate order; anything but '2', or a shorter line, means
        // northing first.
        header.EastingFirst = line.size() >= 45 && line[44] == '2';
        return header;
    }
    if (IsType(line, "02")) {
        return SdrStation{Trimmed(Field(line, 5)),
                          NumberAt(line, 21, decimalSeparator),
                          NumberAt(line, 37, decimalSeparator),
                          NumberAt(line, 53, decimalSeparator),
                          NumberAt(line, 69, decimalSeparator),
                          Trimmed(Field(line, 85))};
    }
    if (IsType(line, "01")) {
        // Column 51 tells where vertical angles start. A line too short to have it counts as
        // zenith angles, but an unexpected character there gives nullopt, and the shots after it
        // fail with UnknownUnit.
        if (line.size() < 51) return SdrInstrument{false};
        if (line[50] == '1') return SdrInstrument{false};
        if (line[50] == '2') return SdrInstrument{true};
        return SdrInstrument{std::nullopt};
    }
    if (IsType(line, "03")) return SdrTargetHeight{NumberAt(line, 5, decimalSeparator)};
    if (IsType(line, "07")) {
        return SdrBacksight{Trimmed(Field(line, 5)), Trimmed(Field(line, 21)),
                            NumberAt(line, 37, decimalSeparator),
                            NumberAt(line, 53, decimalSeparator)};
    }
    if (IsType(line, "09")) {
        return SdrObservation{Trimmed(Field(line, 5)),
                              Trimmed(Field(line, 21)),
                              NumberAt(line, 37, decimalSeparator),
                              NumberAt(line, 53, decimalSeparator),
                              NumberAt(line, 69, decimalSeparator),
                              Trimmed(Field(line, 85))};
    }
    return {};
}

// This must stay in step with Read: a line refused here is never seen by Advance, so any state
// Read newly takes from a line has to be admitted here too.
bool SdrObservationReader::MayChangeState(std::string_view line) const noexcept {
    // A coordinate record counts while the table of known points takes names,
    // or once a station stands (its point is then not computed again), so
    // most of a dump of coordinates alone is never walked.
    return IsSetUp(line) && (!IsCoordinateRecord(line) || m_haveStation || !m_known.Full());
}

// Brings the state up to date without output; the line Read returns is dropped.
void SdrObservationReader::Advance(std::string_view line) {
    if (MayChangeState(line)) Read(line);
}

ObservationLine SdrObservationReader::Read(std::string_view line) {
    if (line.size() < 4 || line[0] != '0') return {};
    if (IsCoordinateRecord(line)) {
        const std::string_view name = Trimmed(Field(line, 5));
        // The name is noted even if the coordinates are unreadable or the table is full, so that
        // Observe stays silent about a point the dump already gives.
        if (m_haveStation) m_givenSinceStation.Add(name, {}, {}, {});
        if (!m_known.Full()) {
            const NumberField first = NumberAt(line, 21, m_separator);
            const NumberField second = NumberAt(line, 37, m_separator);
            const NumberField height = NumberAt(line, 53, m_separator);
            // Both plane coordinates must be numbers, but a blank height is accepted and stored as
            // 0.
            if (first.IsNumber() && second.IsNumber() && !height.IsBad()) {
                // Position takes the northing first. With easting first, columns holding 100 and
                // 200 are stored as northing 200, easting 100.
                m_known.Add(name, m_eastingFirst
                                      ? Position{second.value, first.value, height.OrZero()}
                                      : Position{first.value, second.value, height.OrZero()});
            }
        }
        return {};
    }
    const SdrRecord record = ReadSdrRecord(line, m_separator);
    if (const auto* header = std::get_if<SdrHeader>(&record)) {
        // Remembered only so that Observe can note the assumed unit when no header has come.
        m_header = true;
        m_angle = header->Angle;
        m_eastingFirst = header->EastingFirst;
        return {};
    }
    if (const auto* instrument = std::get_if<SdrInstrument>(&record)) {
        m_verticalFromHorizon = instrument->FromHorizon;
        return {};
    }
    if (const auto* station = std::get_if<SdrStation>(&record)) {
        // A new station drops the backsight, the orientation and the names given since the last
        // one, because they belong to the former set-up. The target height is kept.
        m_haveStation = true;
        ++m_setUp;
        m_stationName = station->Name;
        m_backsight.clear();
        m_givenSinceStation = NamedPoints{};
        // One unreadable number spoils the whole set-up: the station gives no output, and its
        // shots are reported as NotANumber until the next station record.
        m_stationFault = station->First.IsBad() || station->Second.IsBad() ||
                         station->Elevation.IsBad() || station->InstrumentHeight.IsBad();
        m_stationWithoutCoordinates = station->First.IsBlank() && station->Second.IsBlank();
        const double first = station->First.OrZero();
        const double second = station->Second.OrZero();
        m_station = StationSetup{m_eastingFirst ? second : first, m_eastingFirst ? first : second,
                                 station->Elevation.OrZero(), station->InstrumentHeight.OrZero(),
                                 std::nullopt};
        if (m_stationFault) return {};
        ObservationLine out = StationObservation(station->Name, station->Code, m_station,
                                                 m_stationWithoutCoordinates, m_eastingFirst);
        const bool coordinates = station->First.IsNumber() && station->Second.IsNumber() &&
                                 station->Elevation.IsNumber();
        // The station comes out as a point only the first time, and only if no earlier record gave
        // its coordinates. This test must run before the station joins m_known below, or it would
        // never pass.
        if (coordinates && !m_known.Has(station->Name) && !m_stationPoints.Has(station->Name)) {
            out.StationIsPoint = true;
            out.PointTexts[0] = Trimmed(Field(line, 21));
            out.PointTexts[1] = Trimmed(Field(line, 37));
            out.PointTexts[2] = Trimmed(Field(line, 53));
            m_stationPoints.Add(station->Name, {});
        }
        // A later set-up can then check its backsight against this station.
        if (coordinates)
            m_known.Add(station->Name,
                        Position{m_station.Northing, m_station.Easting, m_station.Height});
        return out;
    }
    if (const auto* target = std::get_if<SdrTargetHeight>(&record)) {
        // Stays in force for all following shots, across stations too, until the next target
        // height record.
        m_targetHeight = target->Height.OrZero();
        return {};
    }
    if (const auto* backsight = std::get_if<SdrBacksight>(&record)) {
        m_backsight = backsight->Backsight;
        // Azimuth and reading are useful only as a pair and in a known unit. Otherwise the
        // orientation is cleared, so that one from an earlier backsight record does not live on.
        // The backsight's name is kept in both cases.
        if (m_angle && backsight->Azimuth.IsNumber() && backsight->Reading.IsNumber()) {
            m_station.Orient = Orientation{AngleToRadians(backsight->Azimuth.value, *m_angle),
                                           AngleToRadians(backsight->Reading.value, *m_angle)};
        } else {
            m_station.Orient.reset();
        }
        return {};
    }
    if (const auto* obs = std::get_if<SdrObservation>(&record)) return Observe(*obs);
    return {};
}

// Checks run from the station's fault through the shot's own fields to the units, and the first
// that fails decides the fault reported. No member is changed, which is what lets Advance skip
// observations.
ObservationLine SdrObservationReader::Observe(const SdrObservation& obs) {
    if (m_haveStation && m_givenSinceStation.Has(obs.To)) return {};
    if (m_stationFault) return FailedObservation(obs.To, obs.Code, ObservationFault::NotANumber);
    // The height comes from an earlier record, so it is wrapped as a valid number to pass through
    // the same field check as the shot's own values.
    const NumberField target{NumberField::State::Number, m_targetHeight};
    // The test for an empty name keeps a shot without a name from matching a station that has no
    // backsight.
    const bool backsight = m_haveStation && !m_backsight.empty() && obs.To == m_backsight;
    // A backsight sighted by angle only orients; it has no point of its own.
    const bool angleOnly = backsight && obs.SlopeDistance.IsBlank();
    const ObservationFault fault =
        angleOnly ? (obs.Horizontal.IsBad()     ? ObservationFault::NotANumber
                     : obs.Horizontal.IsBlank() ? ObservationFault::NoHorizontal
                                                : ObservationFault::None)
                  : ShotFieldFault(obs.SlopeDistance, obs.Zenith, obs.Horizontal, target);
    if (fault != ObservationFault::None) return FailedObservation(obs.To, obs.Code, fault);
    if (!m_angle || !m_verticalFromHorizon)
        return FailedObservation(obs.To, obs.Code, ObservationFault::UnknownUnit);
    Shot shot;
    shot.HorizontalReading = AngleToRadians(obs.Horizontal.value, *m_angle);
    shot.Zenith = AngleToRadians(obs.Zenith.value, *m_angle);
    // An angle of 10 degrees above the horizon becomes a zenith angle of 80 degrees.
    if (*m_verticalFromHorizon) shot.Zenith = std::numbers::pi / 2 - shot.Zenith;
    shot.Distance = obs.SlopeDistance.value;
    shot.TargetHeight = m_targetHeight;
    ObservationLine out;
    if (!angleOnly) {
        out = ComputedObservation(m_station, m_stationWithoutCoordinates, shot, obs.To, obs.Code,
                                  m_eastingFirst);
        out.SetUp = m_setUp;
        out.SetUpName = m_stationName;
    }
    // The check needs coordinates at both ends: the station's own and those of the backsight point
    // in m_known. An angle-only shot can still carry a check, although it yields no computed
    // point.
    if (backsight && !m_stationWithoutCoordinates) {
        if (const auto known = m_known.Find(m_backsight)) {
            if (angleOnly) shot.Distance = 0;
            const Misclosure m = BacksightMisclosure(m_station, shot, *known);
            if (m.Distance || m.Angle)
                out.Backsight = BacksightCheck{m_stationName, m_backsight, m.Distance, m.Angle};
        }
    }
    if (!m_header) out.Assumption = "angles taken as decimal degrees: the dump has no 00NM header";
    return out;
}

std::unique_ptr<LineReader> MakeSokkiaSdrReader(char decimalSeparator, const ReadChoices&) {
    return MakeObservingReader<SdrObservationReader>(std::make_unique<SdrCoordinateReader>(),
                                                     decimalSeparator);
}

// The number is aligned left: 12.5 becomes "12.5000" followed by nine blanks.
std::string FormatSdrNumber(Real value, char decimalSeparator) {
    std::string text;
    AppendFixed(text, value, 4, decimalSeparator);
    PadTo(text, kSdrFieldWidth);
    return text;
}

std::string PadRight(std::string_view text, std::size_t width) {
    std::string padded(Trimmed(text));
    PadTo(padded, width);
    return padded;
}

// The name is aligned right and the other fields left, so "P1" is preceded by 14 blanks. Fields
// should be no wider than kSdrFieldWidth, since a longer one is written whole and moves the
// columns after it. With fields that fit, the record is 84 characters long.
std::string ComposeSdrRecord(std::string_view name, std::string_view x, std::string_view y,
                             std::string_view z, std::string_view code) {
    std::string record;
    record.reserve(4 + 5 * kSdrFieldWidth);
    record += "08TP";
    if (name.size() < kSdrFieldWidth) record.append(kSdrFieldWidth - name.size(), ' ');
    record += name;
    for (const std::string_view field : {x, y, z, code}) {
        record += field;
        if (field.size() < kSdrFieldWidth) record.append(kSdrFieldWidth - field.size(), ' ');
    }
    return record;
}

// The numbers go in unpadded because ComposeSdrRecord fills the columns itself. X always goes into
// the first coordinate column and Y into the second.
std::string ComposeUploadRecord(const PointRecord& point, char decimalSeparator) {
    return ComposeSdrRecord(point.Name, FormatFixed(point.X, 4, decimalSeparator),
                            FormatFixed(point.Y, 4, decimalSeparator),
                            FormatFixed(point.Z, 4, decimalSeparator), Trimmed(point.Code));
}
