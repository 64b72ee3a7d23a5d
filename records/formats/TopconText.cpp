/*
 * Reads a dump of tagged, comma-separated records and computes points from its observations.
 * CutTopconRecord splits a line into tag and fields, and TopconObservationReader::Read hands them
 * to the method for that tag. Units, station, backsight and target are carried between lines: BS,
 * FS and SS only name a target, and the HV, SD or HD that follows is measured against it. A
 * station is held back until the next record, because an XYZ right after it gives its coordinates.
 * Lines must therefore come in file order, and those not read must go through Advance.
 */
#include "TopconText.h"

#include <cstdint>
#include <vector>

#include "CommaFields.h"
#include "TextLines.h"

namespace {

bool IsTagChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// A tag of up to 8 characters as one number (no tag holds a NUL), so that
// it is compared with a known one at one look.
std::uint64_t TagKey(std::string_view tag) {
    // The first character goes into the lowest byte and unused bytes stay zero, so "HD" becomes
    // 0x4448 and no shorter tag equals a longer one.
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < tag.size() && i < 8; ++i)
        key |= std::uint64_t{static_cast<unsigned char>(tag[i])} << (8 * i);
    return key;
}

// The length is tested first because TagKey looks at 8 characters only: a longer tag would
// otherwise match a known one by its beginning.
bool IsKnownTag(std::string_view tag) {
    if (tag.size() > 8) return false;
    // Made once: every line of a dump is looked up here.
    static const std::vector<std::uint64_t> known = [] {
        std::vector<std::uint64_t> keys;
        for (const char* const* t = kTopconTags; *t != nullptr; ++t) keys.push_back(TagKey(*t));
        return keys;
    }();
    const std::uint64_t key = TagKey(tag);
    for (const std::uint64_t k : known)
        if (key == k) return true;
    return false;
}

// Records that change what the reader carries, whatever its state.
bool IsSetUpTag(std::string_view tag) {
    // HV, SD and HD are left out: they use the state but set none of it. What they end, the wait
    // for an XYZ, is covered by MayChangeState.
    return tag == "UNITS" || tag == "STN" || tag == "XYZ" || tag == "BKB" || tag == "BS" ||
           tag == "FS" || tag == "SS";
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The unit texts of a dump written without UNITS, and of the XYZ record's
// order, which no record names.
constexpr const char* kAssumedAngles = "angles taken as DDD.MMSS: the dump names no unit";
constexpr const char* kAssumedOrder =
    "XYZ taken as easting, northing, elevation: the dump names no order";

}  // namespace

// The nullptr ends the list for the loop in IsKnownTag. A tag of more than 8 characters would
// never be found, because records are cut and compared at that length.
const char* const kTopconTags[] = {"JOB",  "NAME",   "INST",    "DATE", "SCALE",   "ATMOS",
                                   "TEMP", "NOTE",   "UNITS",   "STN",  "XYZ",     "BKB",
                                   "BS",   "FS",     "SS",      "CTL",  "HV",      "SD",
                                   "HD",   "OFFSET", "PTL_OFF", "MLM",  "RES_OBS", nullptr};

// "STN,P1,1.500" gives the tag "STN" and the fields "P1,1.500". Both are views into `line` and
// last no longer than it does.
std::optional<TopconRecord> CutTopconRecord(std::string_view line) {
    // Every tag begins with a capital: most lines of other formats end here.
    if (line.empty() || line[0] < 'A' || line[0] > 'Z') return std::nullopt;
    std::size_t end = 0;
    while (end < line.size() && end < 8 && IsTagChar(line[end])) ++end;
    if (end == 0) return std::nullopt;
    const std::string_view tag = line.substr(0, end);
    std::string_view rest = line.substr(end);
    // The tag must end here. A word longer than 8 characters still has a letter or digit at this
    // place and is refused.
    if (!rest.empty() && rest[0] != ',' && rest[0] != ' ' && rest[0] != '\t') return std::nullopt;
    if (!IsKnownTag(tag)) return std::nullopt;
    // Only one comma is taken, so an empty first field stays: "HV,,90.0000" still has the zenith
    // second. Of blanks the whole run is taken.
    if (!rest.empty() && rest[0] == ',') {
        rest.remove_prefix(1);
    } else {
        while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
    }
    return TopconRecord{tag, rest};
}

bool IsTopconRecord(std::string_view line) { return CutTopconRecord(line).has_value(); }

// Each unit is one letter in either case: "m,d" gives metres and DDD.MMSS. Any other text leaves
// that unit as TopconUnits starts it.
TopconUnits ReadTopconUnits(std::string_view fields) {
    CommaFields f(fields, CommaFields::Blanks::Trim);
    const std::string_view distance = f.Next();
    const std::string_view angle = f.Next();
    TopconUnits units;
    if (distance.size() == 1 && Upper(distance[0]) == 'M') units.Feet = false;
    if (distance.size() == 1 && Upper(distance[0]) == 'F') units.Feet = true;
    if (angle.size() == 1 && Upper(angle[0]) == 'D') units.Angle = AngleUnit::DegreesSexagesimal;
    if (angle.size() == 1 && Upper(angle[0]) == 'G') units.Angle = AngleUnit::Gon;
    return units;
}

// While a station waits to be shown, or an XYZ would still belong to the record before, any known
// record changes the state, even a NOTE, because it ends that wait.
bool TopconObservationReader::MayChangeState(std::string_view line) const noexcept {
    const std::optional<TopconRecord> record = CutTopconRecord(line);
    if (!record) return false;
    return IsSetUpTag(record->Tag) || m_stationPending || m_before != Before::Other;
}

// Reads the line in full and drops the result, so the state ends up just as after Read.
void TopconObservationReader::Advance(std::string_view line) {
    if (MayChangeState(line)) Read(line);
}

ObservationLine TopconObservationReader::Read(std::string_view line) {
    const std::optional<TopconRecord> record = CutTopconRecord(line);
    // A line that is no record leaves the state alone, so it may stand between a station and its
    // XYZ.
    if (!record) return {};
    // An XYZ record right after the station shows it where it stands; any
    // other record shows it as it stands without one.
    if (m_stationPending && record->Tag != "XYZ") {
        // Taken before the new record, which may be another STN that overwrites the station's
        // fields.
        ObservationLine shown = ShowStation();
        // Set before Take, since an STN or BKB sets it anew.
        m_before = Before::Other;
        const ObservationLine got = Take(*record);
        if (got.kind != ObservationLine::Kind::None) return got;
        // The new record gave no observation of its own, but a BKB may have counted impossible
        // angles or assumed a unit; these notes go out with the station.
        shown.ImpossibleAngles = got.ImpossibleAngles;
        shown.Backsight = got.Backsight;
        if (got.Assumption != nullptr) shown.Assumption = got.Assumption;
        return shown;
    }
    if (record->Tag == "XYZ") return TakeCoordinates(record->Fields);
    m_before = Before::Other;
    return Take(*record);
}

// Known tags without a branch here, such as JOB or NOTE, give nothing and change nothing.
ObservationLine TopconObservationReader::Take(const TopconRecord& record) {
    const std::string_view tag = record.Tag;
    if (tag == "UNITS") {
        const TopconUnits units = ReadTopconUnits(record.Fields);
        m_unitsGiven = true;
        // The angle unit is replaced by whatever the record gave, while the distance unit keeps
        // its earlier value when the record names none that is known. Shots taken without an angle
        // unit fail as UnknownUnit.
        m_angle = units.Angle;
        if (units.Feet) m_feet = *units.Feet;
        return {};
    }
    if (tag == "STN") return TakeStation(record.Fields);
    if (tag == "BKB") return TakeBacksight(record.Fields);
    if (tag == "BS" || tag == "FS" || tag == "SS") return TakeTarget(tag, record.Fields);
    if (tag == "HV" || tag == "SD" || tag == "HD") return Measure(tag, record.Fields);
    return {};
}

// Starts a new set-up and gives nothing yet; the station is shown by the record after it.
// Orientation, backsight and target of the old set-up are cleared, so a measurement before the
// next target record is ignored. The target height is kept.
ObservationLine TopconObservationReader::TakeStation(std::string_view fields) {
    CommaFields f(fields, CommaFields::Blanks::Trim);
    m_haveStation = true;
    m_stationPending = true;
    m_before = Before::Station;
    ++m_setUp;
    m_stationName = f.Next();
    const NumberField height = ReadNumberField(f.Next(), '.');
    // The code is all that is left of the line, so commas within it are kept.
    m_stationCode = f.Rest();
    m_station = StationSetup{};
    m_stationFault = height.IsBad() ? ObservationFault::NotANumber : ObservationFault::None;
    m_station.InstrumentHeight = height.OrZero();
    // Coordinates known by this name serve for now; an XYZ that follows replaces them.
    m_stationWithoutCoordinates = !m_known.PlaceStation(m_stationName, m_station);
    m_backsightName.clear();
    m_backsightAzimuth = {};
    m_backsightReading = {};
    m_orientFault = ObservationFault::None;
    m_target = Target::None;
    return {};
}

// The coordinates belong to the STN or BKB just before. m_before is used up at once, so a second
// XYZ in a row, or one after any other record, is ignored.
ObservationLine TopconObservationReader::TakeCoordinates(std::string_view fields) {
    const Before before = m_before;
    m_before = Before::Other;
    if (before == Before::Other) return {};
    CommaFields f(fields, CommaFields::Blanks::Trim);
    // A braced list is evaluated from left to right, so the three calls take the fields in order.
    const std::string_view texts[3] = {f.Next(), f.Next(), f.Next()};
    const NumberField easting = ReadNumberField(texts[0], '.');
    const NumberField northing = ReadNumberField(texts[1], '.');
    const NumberField height = ReadNumberField(texts[2], '.');
    const bool bad = easting.IsBad() || northing.IsBad() || height.IsBad();
    // Easting and northing are both required; a blank height counts as 0.
    const bool plane = easting.IsNumber() && northing.IsNumber();
    // Position takes the northing first, the record has the easting first: "XYZ,1000,2000,50"
    // becomes northing 2000, easting 1000, height 50.
    const Position at{northing.OrZero(), easting.OrZero(), height.OrZero()};
    if (before == Before::Backsight) {
        // Kept by name for the check in Measure, and for a later station on the same point.
        if (plane && !bad) m_known.Add(m_backsightName, at);
        ObservationLine out;
        out.Assumption = kAssumedOrder;
        return out;
    }
    // The station's own coordinates.
    if (bad) m_stationFault = ObservationFault::NotANumber;
    const bool given = plane && !bad;
    if (given) {
        m_station.Northing = at.Northing;
        m_station.Easting = at.Easting;
        m_station.Height = at.Height;
        m_stationWithoutCoordinates = false;
        // A later station of this name, or a backsight to it, can find the coordinates here.
        m_known.Add(m_stationName, at);
    }
    if (!m_stationPending) return {};
    // Called only after the coordinates are in m_station, so the station is shown where it stands.
    ObservationLine out = ShowStation();
    out.Assumption = kAssumedOrder;
    if (given && height.IsNumber() && !m_stationPoints.Has(m_stationName) &&
        m_stationFault == ObservationFault::None) {
        // A station is a point of the file once per name, and only with a height that was written:
        // the 0 put in for a blank one is not given out as a coordinate. The texts come from the
        // record's own fields, not from the parsed numbers.
        out.StationIsPoint = true;
        for (int i = 0; i < 3; ++i) out.PointTexts[i] = PointText(texts[i], i);
        m_stationPoints.Add(m_stationName, at);
    }
    return out;
}

// The wait ends even when the station had a bad number and nothing is shown; its shots then fail
// in Measure. Name and code are copied because the next record may overwrite the originals while
// the result still refers to them.
ObservationLine TopconObservationReader::ShowStation() {
    m_stationPending = false;
    if (m_stationFault != ObservationFault::None) return {};
    m_shownName = m_stationName;
    m_shownCode = m_stationCode;
    return StationObservation(m_shownName, m_shownCode, m_station, m_stationWithoutCoordinates,
                              true);
}

// The orientation is worked out at once with the angle unit in force, so a UNITS record that comes
// later does not change it.
ObservationLine TopconObservationReader::TakeBacksight(std::string_view fields) {
    CommaFields f(fields, CommaFields::Blanks::Trim);
    m_before = Before::Backsight;
    m_backsightName = f.Next();
    m_backsightAzimuth = ReadNumberField(f.Next(), '.');
    m_backsightReading = ReadNumberField(f.Next(), '.');
    Orient();
    ObservationLine out;
    if (m_angle == AngleUnit::DegreesSexagesimal) {
        for (const NumberField* angle : {&m_backsightAzimuth, &m_backsightReading})
            if (angle->IsNumber() && IsImpossibleSexagesimal(angle->value)) ++out.ImpossibleAngles;
    }
    // The assumed unit is reported only where an angle was really read with it.
    if (!m_unitsGiven && (m_backsightAzimuth.IsNumber() || m_backsightReading.IsNumber()))
        out.Assumption = kAssumedAngles;
    return out;
}

// Begins by dropping the old orientation, so each early return leaves the station without one.
// Both fields blank is no fault; a field that is not a number is, and so is a missing angle unit.
void TopconObservationReader::Orient() {
    m_station.Orient.reset();
    m_orientFault = ObservationFault::None;
    if (m_backsightAzimuth.IsBad() || m_backsightReading.IsBad()) {
        m_orientFault = ObservationFault::NotANumber;
        return;
    }
    if (m_backsightAzimuth.IsBlank() && m_backsightReading.IsBlank()) return;
    if (!m_angle) {
        m_orientFault = ObservationFault::UnknownUnit;
        return;
    }
    // A single blank field counts as 0: azimuth 45.3000 with no reading means that the circle read
    // 0 towards 45 degrees 30 minutes.
    m_station.Orient = Orientation{AngleToRadians(m_backsightAzimuth.OrZero(), *m_angle),
                                   AngleToRadians(m_backsightReading.OrZero(), *m_angle)};
}

// Gives nothing itself. The target stays in force until the next target or station record, so
// several measurements can follow one of them. "SS,101,1.600,TREE" sets name 101, height 1.6 and
// code TREE; a BS takes no code.
ObservationLine TopconObservationReader::TakeTarget(std::string_view tag, std::string_view fields) {
    CommaFields f(fields, CommaFields::Blanks::Trim);
    m_target = tag == "BS" ? Target::Backsight : Target::Shot;
    m_targetName = f.Next();
    const NumberField height = ReadNumberField(f.Next(), '.');
    m_targetCode = m_target == Target::Shot ? f.Rest() : std::string_view{};
    // A blank height keeps the target's height as it was.
    m_targetHeightBad = height.IsBad();
    if (height.IsNumber()) m_targetHeight = height.value;
    return {};
}

// The tag decides what the second and third fields mean, and the target decides the use: a
// backsight is checked against known coordinates, a shot becomes a point or a failed observation.
ObservationLine TopconObservationReader::Measure(std::string_view tag, std::string_view fields) {
    if (m_target == Target::None) return {};
    CommaFields f(fields, CommaFields::Blanks::Trim);
    const NumberField horizontal = ReadNumberField(f.Next(), '.');
    const NumberField second = ReadNumberField(f.Next(), '.');
    const NumberField third = ReadNumberField(f.Next(), '.');
    const bool byHeight = tag == "HD";
    // HV: reading, zenith; SD: reading, zenith, slope distance; HD: reading,
    // horizontal distance, height difference.
    const NumberField zenith = byHeight ? NumberField{NumberField::State::Number, 0} : second;
    // In "SD,45.3000,90.0000,100.000" the distance is the third field, in
    // "HD,45.3000,100.000,1.250" the second, with 1.250 as the height difference. HV has none, so
    // it is passed on as blank.
    const NumberField distance =
        tag == "SD" ? third : (byHeight ? second : NumberField{NumberField::State::Blank, 0});
    // Views into the reader's members: the result's texts hold only until a later record changes
    // the target.
    const std::string_view name = m_targetName;
    const std::string_view code = m_targetCode;

    std::uint8_t impossible = 0;
    if (m_angle == AngleUnit::DegreesSexagesimal) {
        if (horizontal.IsNumber() && IsImpossibleSexagesimal(horizontal.value)) ++impossible;
        if (!byHeight && zenith.IsNumber() && IsImpossibleSexagesimal(zenith.value)) ++impossible;
    }
    const char* assumption = m_unitsGiven ? nullptr : kAssumedAngles;

    if (m_target == Target::Backsight) {
        // A measured backsight gives no point: it checks the coordinates the
        // dump gave its point.
        ObservationLine out;
        out.ImpossibleAngles = impossible;
        out.Assumption = assumption;
        const auto known = m_known.Find(name);
        // The check needs a station with coordinates, a backsight point known by name, an angle
        // unit, a reading and no earlier fault. Without one of these only the notes on angles and
        // units go out.
        if (!m_haveStation || m_stationWithoutCoordinates || !known || !m_angle ||
            m_stationFault != ObservationFault::None || m_orientFault != ObservationFault::None ||
            !horizontal.IsNumber())
            return out;
        Shot s;
        s.HorizontalReading = AngleToRadians(horizontal.value, *m_angle);
        s.TargetHeight = m_targetHeight;
        // The distance is used only with what reduces it, the height difference for HD or the
        // zenith otherwise. Without that the shot carries the reading alone.
        if (distance.IsNumber() && (byHeight ? third.IsNumber() : zenith.IsNumber())) {
            s.Distance = distance.value;
            if (byHeight)
                s.HeightDifference = third.value;
            else
                s.Zenith = AngleToRadians(zenith.value, *m_angle);
        }
        const Misclosure m = BacksightMisclosure(m_station, s, *known);
        if (m.Distance || m.Angle)
            out.Backsight = BacksightCheck{m_stationName, name, m.Distance, m.Angle, m_feet};
        return out;
    }

    ObservationLine out;
    // Faults of the set-up come first, since they spoil each of its shots however good the shot's
    // own fields are.
    if (m_stationFault != ObservationFault::None) {
        out = FailedObservation(name, code, m_stationFault);
    } else if (m_orientFault != ObservationFault::None) {
        out = FailedObservation(name, code, m_orientFault);
    } else {
        // Turns the remembered bad height back into a field, so that ShotFieldFault judges it
        // together with the others.
        const NumberField target{
            m_targetHeightBad ? NumberField::State::NotANumber : NumberField::State::Number,
            m_targetHeight};
        ObservationFault fault = ShotFieldFault(distance, zenith, horizontal, target);
        // An HD shot has its height difference in place of a zenith, so a blank one is reported as
        // NoZenith.
        if (fault == ObservationFault::None && byHeight && !third.IsNumber())
            fault = third.IsBad() ? ObservationFault::NotANumber : ObservationFault::NoZenith;
        if (fault == ObservationFault::None && !m_angle) fault = ObservationFault::UnknownUnit;
        if (fault != ObservationFault::None) {
            out = FailedObservation(name, code, fault);
        } else {
            Shot s;
            s.HorizontalReading = AngleToRadians(horizontal.value, *m_angle);
            s.Distance = distance.value;
            s.TargetHeight = m_targetHeight;
            if (byHeight)
                s.HeightDifference = third.value;
            else
                s.Zenith = AngleToRadians(zenith.value, *m_angle);
            out = ComputedObservation(m_station, m_stationWithoutCoordinates, s, name, code, true);
            out.SetUp = m_setUp;
            out.SetUpName = m_stationName;
            out.Feet = m_feet;
        }
    }
    // Set after the branches, because each of them replaces `out` as a whole; failed shots carry
    // these notes too.
    out.ImpossibleAngles = impossible;
    out.Assumption = assumption;
    return out;
}

// Each of the three coordinates has its own buffer in m_texts, so preparing one text does not
// overwrite another of the same point.
std::string_view TopconObservationReader::PointText(std::string_view field, int which) {
    return WithSeparator(field, m_separator, m_texts[which]);
}

namespace {

// The format has no coordinate records of its own: a station's XYZ comes
// through the observations.
class NoCoordinates final : public LineReader {
  public:
    // It has no state, so a new object is as good as a copy.
    std::unique_ptr<LineReader> Clone() const override { return std::make_unique<NoCoordinates>(); }
    LineOutcome ReadInto(std::string_view, std::vector<LinePoint>&) override { return {}; }
};

}  // namespace

// The separator goes to the observation reader, which uses it for the texts it gives out; the
// dump's own numbers are read with '.'.
std::unique_ptr<LineReader> MakeTopconTextReader(char decimalSeparator, const ReadChoices&) {
    return MakeObservingReader<TopconObservationReader>(std::make_unique<NoCoordinates>(),
                                                        decimalSeparator);
}
