/*
 * Turns the comma-separated lines of a Nikon raw dump into points in two ways: coordinate records
 * are taken as given, and shots are computed from the station before them. ReadNikonRecord splits
 * station, shot and comment lines into typed records, which both readers use. Each reader keeps
 * its own coordinate order, set by "CO" comments. The observation reader also carries units, known
 * points and the current station, so line order matters: comments and coordinates count only for
 * the records after them, and a shot belongs to the last station read.
 */
#include "NikonRaw.h"

#include <numbers>
#include <string>

#include "CommaFields.h"
#include "TextLines.h"

namespace {

// The names are matched exactly, case included. Any other name gives nullopt, which later makes
// shots fail with UnknownUnit instead of being read in a guessed unit.
std::optional<AngleUnit> NikonAngleUnit(std::string_view name) {
    if (name == "DDDMMSS") return AngleUnit::DegreesSexagesimal;
    if (name == "Gons") return AngleUnit::Gon;
    if (name == "Degrees") return AngleUnit::DegreesDecimal;
    if (name == "Mils") return AngleUnit::Mil;
    return std::nullopt;
}

// The record type: the text before the first comma (the whole of a line
// without one), as ReadNikonRecord takes it.
std::string_view NikonType(std::string_view line) {
    if (line.size() >= 3 && line[2] == ',') return line.substr(0, 2);  // every record's type
    return line.substr(0, line.find(','));
}

// Only these records change what a Nikon reader carries.
bool IsNikonSetUp(std::string_view line) {
    const std::string_view type = NikonType(line);
    return IsNikonCoordinateType(type) || type == "ST" || type == "CO";
}

// The order of the coordinates a "CO" comment names; nullopt for none.
std::optional<std::optional<bool>> CoordOrderOf(std::string_view line);

// Carries nothing but the coordinate order from line to line, so a clone taken at some line reads
// on from there with the order then in force.
class NikonCoordinateReader final : public LineReader {
  public:
    explicit NikonCoordinateReader(char decimalSeparator) : m_separator(decimalSeparator) {}

    std::unique_ptr<LineReader> Clone() const override {
        return std::make_unique<NikonCoordinateReader>(*this);
    }
    bool CarriesState() const override { return true; }
    bool MayChangeState(std::string_view line) const noexcept override {
        // True for every comment with a comma, whatever it says; Advance then picks out the ones
        // that name a coordinate order.
        return line.substr(0, 3) == "CO,";
    }
    void Advance(std::string_view line) override {
        // The order found may itself be nullopt. It still replaces the earlier one, so points
        // after a comment that is not understood are marked as assumed and don't keep the old
        // order unnoticed.
        if (const auto order = CoordOrderOf(line)) m_eastingFirst = *order;
    }

    LineOutcome ReadInto(std::string_view line, std::vector<LinePoint>& points) override {
        if (MayChangeState(line)) {
            Advance(line);
            return {};
        }
        if (!IsNikonCoordinateType(NikonType(line))) return {};
        // type, point, id, first, second, elevation; the rest is the code,
        // which may be missing with its comma.
        std::string_view fields[6];
        std::string_view rest = line;
        // The first five fields must each end in a comma, or the line gives no point. The sixth
        // may end the line: "UP,5,,100.0,200.0,10.0" gives elevation 10.0 and an empty code. With
        // ",TREE,A" after it the code is "TREE,A", since later commas stay in the rest.
        for (int i = 0; i < 6; ++i) {
            const std::size_t comma = rest.find(',');
            if (comma == std::string_view::npos) {
                if (i < 5) return {};
                fields[5] = rest;
                rest = {};
                break;
            }
            fields[i] = rest.substr(0, comma);
            rest = rest.substr(comma + 1);
        }
        // X is the easting and Y the northing. Northing first, the fields 100.0 and 200.0 give X
        // 200.0 and Y 100.0; easting first, X 100.0 and Y 200.0. An order not understood is read
        // as northing first.
        const bool eastingFirst = m_eastingFirst.value_or(false);
        LinePoint& point = points.emplace_back();
        point.Name = Trimmed(fields[1]);
        point.Code = Trimmed(rest);
        point.XText = Number(fields[eastingFirst ? 3 : 4], 0);
        point.YText = Number(fields[eastingFirst ? 4 : 3], 1);
        point.ZText = Number(fields[5], 2);
        LineOutcome outcome;
        // Empty only after an order comment that was not understood. A dump without such a comment
        // keeps the initial false and gets no assumption.
        if (!m_eastingFirst)
            outcome.Assumption =
                "coordinates taken as northing, easting: the Coord Order comment is not understood";
        return outcome;
    }

  private:
    // A field's number as the program reads numbers: the "." the record holds
    // becomes the program's decimal separator.
    std::string_view Number(std::string_view field, int which) {
        return WithSeparator(Trimmed(field), m_separator, m_numbers[which]);
    }

    char m_separator;
    // False is northing first, true easting first, nullopt an order that was named but not
    // understood.
    std::optional<bool> m_eastingFirst = false;
    // One text for each of X, Y and Z, so that converting one coordinate does not overwrite
    // another of the same point.
    std::string m_numbers[3];
};

// The outer optional tells whether the line names an order at all, the inner one whether that
// order is known. The separator passed on does not matter, as comments hold no number fields.
std::optional<std::optional<bool>> CoordOrderOf(std::string_view line) {
    if (line.substr(0, 3) != "CO,") return std::nullopt;
    const NikonRecord record = ReadNikonRecord(line, '.');
    if (const auto* order = std::get_if<NikonCoordOrder>(&record)) return order->EastingFirst;
    return std::nullopt;
}

// Of the angles of a record written DDD.MMSS, how many have 60 or more
// minutes or seconds.
std::uint8_t ImpossibleAngles(std::optional<AngleUnit> unit,
                              std::initializer_list<const NumberField*> angles) {
    // Other units, and an unknown one, have no minutes to check. In DDD.MMSS, 45.7530 would have
    // 75 minutes and is counted; a field without a number is skipped.
    if (unit != AngleUnit::DegreesSexagesimal) return 0;
    std::uint8_t count = 0;
    for (const NumberField* angle : angles)
        if (angle->IsNumber() && IsImpossibleSexagesimal(angle->value)) ++count;
    return count;
}

}  // namespace

// The null ends the list; IsNikonRecord's loop relies on it, so new tags go before it.
const char* const kNikonTags[] = {"CO", "UP", "MP", "MC", "CC", "RE",   "ST",
                                  "SS", "CP", "F1", "F2", "SO", nullptr};

bool IsNikonRecord(std::string_view line) {
    const std::string_view type = NikonType(line);
    for (const char* const* tag = kNikonTags; *tag != nullptr; ++tag)
        if (type == *tag) return true;
    return false;
}

// These five types share one layout: point, id, two plan coordinates, elevation and code. A type
// added here is read that way by both readers.
bool IsNikonCoordinateType(std::string_view type) {
    return type == "UP" || type == "MP" || type == "MC" || type == "CC" || type == "RE";
}

// Fields are taken strictly in sequence, so the Next() calls whose result is dropped are needed to
// reach the right column. Coordinate records, unknown types and comments of no interest end in the
// default record, which the callers pass over.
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
    if (type == "SS" || type == "CP" || type == "F1" || type == "F2") {
        NikonShot shot;
        shot.Name = Trimmed(fields.Next());
        // Only "CP" has an id between the name and the target height. Without this step its id
        // would be read as the target height and each later value would shift by one field.
        if (type == "CP") fields.Next();  // point id
        shot.TargetHeight = ReadNumberField(fields.Next(), decimalSeparator);
        shot.SlopeDistance = ReadNumberField(fields.Next(), decimalSeparator);
        shot.Horizontal = ReadNumberField(fields.Next(), decimalSeparator);
        shot.Zenith = ReadNumberField(fields.Next(), decimalSeparator);
        shot.Backsight = type[0] == 'F';
        fields.Next();  // time
        if (!shot.Backsight) shot.Code = Trimmed(fields.Rest());
        return shot;
    }
    if (type == "CO") {
        const std::string_view text = Trimmed(fields.Rest());
        constexpr std::string_view kAngleUnits = "Angle Units:";
        if (text.substr(0, kAngleUnits.size()) == kAngleUnits) {
            return NikonAngleUnits{NikonAngleUnit(Trimmed(text.substr(kAngleUnits.size())))};
        }
        // Both spellings of the label are accepted. True means angles count from the horizon; an
        // unknown word gives nullopt, which replaces the earlier setting and makes later shots
        // fail.
        for (const std::string_view zeroVa : {"Zero VA:", "VA:"}) {
            if (text.substr(0, zeroVa.size()) != zeroVa) continue;
            const std::string_view zero = Trimmed(text.substr(zeroVa.size()));
            if (zero == "Zenith") return NikonVerticalZero{false};
            if (zero == "Horizon" || zero == "Compass") return NikonVerticalZero{true};
            return NikonVerticalZero{std::nullopt};
        }
        constexpr std::string_view kCoordOrder = "Coord Order:";
        if (text.substr(0, kCoordOrder.size()) == kCoordOrder) {
            const std::string_view order = Trimmed(text.substr(kCoordOrder.size()));
            if (order == "NEZ") return NikonCoordOrder{false};
            if (order == "ENZ") return NikonCoordOrder{true};
            return NikonCoordOrder{std::nullopt};
        }
    }
    return {};
}

bool NikonObservationReader::MayChangeState(std::string_view line) noexcept {
    return IsNikonSetUp(line);
}

// Shots are skipped because Observe changes no member, so passing over lines this way leaves the
// same state as reading them.
void NikonObservationReader::Advance(std::string_view line) {
    if (IsNikonSetUp(line)) Read(line);
}

// The search finds "ST" anywhere, even inside a name or code. That only stores points without
// need, while a block without it cannot hold a station record.
void NikonObservationReader::WillReadOnly(std::string_view block) {
    // Names are looked up only by a later station record.
    m_keepNames = block.find("ST") != std::string_view::npos;
}

ObservationLine NikonObservationReader::Read(std::string_view line) {
    if (IsNikonCoordinateType(NikonType(line))) {
        if (!m_keepNames) return {};
        // The fields after the type: point, id, first, second, elevation.
        std::string_view fields[5];
        // Skips the two-letter type and its comma, so the indices are one lower than in the
        // coordinate reader. A missing field is left empty here and does not reject the line.
        std::string_view rest = line.size() > 3 ? line.substr(3) : std::string_view{};
        for (auto& field : fields) {
            const std::size_t comma = rest.find(',');
            field = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
        const bool eastingFirst = m_eastingFirst.value_or(false);
        // The northing goes first, then the easting, whichever order the record has.
        m_points.Add(Trimmed(fields[0]), fields[eastingFirst ? 3 : 2], fields[eastingFirst ? 2 : 3],
                     fields[4]);
        return {};
    }
    const NikonRecord record = ReadNikonRecord(line, m_separator);
    if (const auto* units = std::get_if<NikonAngleUnits>(&record)) {
        // Applies to later records only: a station's orientation is already in radians, so a
        // change of unit does not touch it.
        m_angle = units->Angle;
        return {};
    }
    if (const auto* zero = std::get_if<NikonVerticalZero>(&record)) {
        m_verticalFromHorizon = zero->FromHorizon;
        return {};
    }
    if (const auto* order = std::get_if<NikonCoordOrder>(&record)) {
        m_eastingFirst = order->EastingFirst;
        return {};
    }
    if (const auto* station = std::get_if<NikonStation>(&record)) return TakeStation(*station);
    if (const auto* shot = std::get_if<NikonShot>(&record)) return Observe(*shot);
    return {};
}

// Everything of the former station is replaced before any check, so a faulty station record cannot
// leave its shots computed from the old set-up. The set-up number rises even then.
ObservationLine NikonObservationReader::TakeStation(const NikonStation& station) {
    m_haveStation = true;
    ++m_setUp;
    m_stationName = station.Name;
    m_backsightName = station.Backsight;
    m_backsightAt.reset();
    m_station = StationSetup{};
    m_stationFault = ObservationFault::None;
    // The record itself gives nothing; the fault is kept and Observe reports it for each shot
    // until the next station.
    if (station.InstrumentHeight.IsBad() || station.BacksightAzimuth.IsBad() ||
        station.BacksightReading.IsBad()) {
        m_stationFault = ObservationFault::NotANumber;
        return {};
    }
    // Finds only points read before this record. A station not found is still used, but marked as
    // without coordinates.
    const auto at = m_points.Find(station.Name);
    m_stationWithoutCoordinates = !at;
    if (at) {
        m_station.Northing = at->Northing;
        m_station.Easting = at->Easting;
        m_station.Height = at->Height;
    }
    if (const auto backsight = m_points.Find(m_backsightName);
        backsight && !m_backsightName.empty())
        m_backsightAt = Position{backsight->Northing, backsight->Easting, backsight->Height};
    m_station.InstrumentHeight = station.InstrumentHeight.OrZero();
    // One of the two is enough, the other then counting as zero. With neither, the station stays
    // without orientation, and an unknown unit is no fault yet.
    if (station.BacksightAzimuth.IsNumber() || station.BacksightReading.IsNumber()) {
        if (!m_angle) {
            m_stationFault = ObservationFault::UnknownUnit;
        } else {
            m_station.Orient =
                Orientation{AngleToRadians(station.BacksightAzimuth.OrZero(), *m_angle),
                            AngleToRadians(station.BacksightReading.OrZero(), *m_angle)};
        }
    }
    ObservationLine out =
        StationObservation(station.Name, {}, m_station, m_stationWithoutCoordinates, true);
    out.ImpossibleAngles =
        ImpossibleAngles(m_angle, {&station.BacksightAzimuth, &station.BacksightReading});
    return out;
}

ObservationLine NikonObservationReader::Observe(const NikonShot& shot) {
    if (m_stationFault != ObservationFault::None)
        return FailedObservation(shot.Name, shot.Code, m_stationFault);
    const std::uint8_t impossible = ImpossibleAngles(m_angle, {&shot.Horizontal, &shot.Zenith});
    if (shot.Backsight) {
        // The backsight shot orients nothing more (the station record did) and
        // gives no point: it checks the backsight point's coordinates.
        ObservationLine out;
        out.ImpossibleAngles = impossible;
        // The check needs a station and a backsight with known coordinates, both angle settings,
        // the backsight's own name and a horizontal reading. If one is lacking, the shot passes
        // without a check and is not a failure.
        if (!m_haveStation || m_stationWithoutCoordinates || !m_backsightAt || !m_angle ||
            !m_verticalFromHorizon || shot.Name != m_backsightName || !shot.Horizontal.IsNumber())
            return out;
        Shot s;
        s.HorizontalReading = AngleToRadians(shot.Horizontal.value, *m_angle);
        // Distance and zenith are set only together; without them the horizontal reading is still
        // compared.
        if (shot.SlopeDistance.IsNumber() && shot.Zenith.IsNumber()) {
            s.Zenith = AngleToRadians(shot.Zenith.value, *m_angle);
            if (*m_verticalFromHorizon) s.Zenith = std::numbers::pi / 2 - s.Zenith;
            s.Distance = shot.SlopeDistance.value;
        }
        const Misclosure m = BacksightMisclosure(m_station, s, *m_backsightAt);
        if (m.Distance || m.Angle)
            out.Backsight = BacksightCheck{m_stationName, m_backsightName, m.Distance, m.Angle};
        return out;
    }
    // Field faults are tested before the units, so a shot with both troubles reports its field.
    const ObservationFault fault =
        ShotFieldFault(shot.SlopeDistance, shot.Zenith, shot.Horizontal, shot.TargetHeight);
    if (fault != ObservationFault::None) return FailedObservation(shot.Name, shot.Code, fault);
    if (!m_angle || !m_verticalFromHorizon)
        return FailedObservation(shot.Name, shot.Code, ObservationFault::UnknownUnit);
    Shot s;
    s.HorizontalReading = AngleToRadians(shot.Horizontal.value, *m_angle);
    s.Zenith = AngleToRadians(shot.Zenith.value, *m_angle);
    // Turns an angle above the horizon into a zenith angle: 10 degrees up becomes 90 - 10 = 80
    // degrees.
    if (*m_verticalFromHorizon) s.Zenith = std::numbers::pi / 2 - s.Zenith;
    s.Distance = shot.SlopeDistance.value;
    s.TargetHeight = shot.TargetHeight.OrZero();
    ObservationLine out =
        ComputedObservation(m_station, m_stationWithoutCoordinates, s, shot.Name, shot.Code, true);
    // The number tells apart two set-ups on a station of the same name.
    out.SetUp = m_setUp;
    out.SetUpName = m_stationName;
    out.ImpossibleAngles = impossible;
    return out;
}

// Both readers get the same separator, and each follows the order comments for itself. The read
// choices have no effect here.
std::unique_ptr<LineReader> MakeNikonRawReader(char decimalSeparator, const ReadChoices&) {
    return MakeObservingReader<NikonObservationReader>(
        std::make_unique<NikonCoordinateReader>(decimalSeparator), decimalSeparator);
}
