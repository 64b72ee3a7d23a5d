/*
 * Joins the data of a dump into one run of items and turns its station and target records into
 * points. ReadInto hands a line to ReadBlocks, which checks the framing, or straight to Feed when
 * there is none; Feed cuts items at "_", TakeItem fills the open record with them, and Close works
 * it out. The open item, the open record, the set-up in force, the length unit and the coordinates
 * by name are carried from line to line, so lines must come in file order, each through ReadInto
 * or Advance. Failed checks do not stop the reading; they mark the points of the records they
 * touch.
 */
#include "TopconGts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>

#include "KnownPoints.h"
#include "NumberField.h"
#include "ObservingReader.h"
#include "TextLines.h"

namespace {

constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';
constexpr char kEot = '\x04';

// An item longer than any the format writes is garbage: keep no more of it.
constexpr std::size_t kMaxItem = 200;

constexpr const char* kRecordWord = "GTS record";
// Both distances are written to 1 mm (or 1/1000 ft); more apart than this
// they are not of one shot.
constexpr double kHorizontalDistanceTolerance = 0.005;
// Put on a line's outcome once it gives a coordinate point, because x is then stored as the
// northing without the dump saying so.
constexpr const char* kAssumedAxes =
    "GTS coordinates taken as x northing, y easting: the dump names no axis";

// A plain range test takes any char value, while std::isdigit is undefined for negative ones.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits only, as a whole number; false for anything else.
bool ReadDigits(std::string_view text, double& value) {
    // An empty text is not zero. This is also what refuses a lone "+" or "-" in ReadSigned.
    if (text.empty()) return false;
    double v = 0;
    for (char c : text) {
        if (!IsDigit(c)) return false;
        // Summed in a double, so a long run of digits loses precision instead of overflowing:
        // "0012345" gives 12345.
        v = v * 10 + (c - '0');
    }
    // Written only on success; after a false the caller's value is as it was.
    value = v;
    return true;
}

// A sign ("+" or "-") and digits.
bool ReadSigned(std::string_view text, double& value) {
    // The sign is required: "+0453000" is read, "0453000" is not.
    if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
    if (!ReadDigits(text.substr(1), value)) return false;
    if (text[0] == '-') value = -value;
    return true;
}

}  // namespace

// The XOR starts from the counter digit and stays within one byte, 0 to 255, so three digits hold
// it. Example: 128 equal characters cancel out, and counter '0' (48) leaves 48, which gives
// "0048".
std::string GtsBlockCheck(std::string_view data, char counter) {
    unsigned sum = static_cast<unsigned char>(counter);
    for (char c : data) sum ^= static_cast<unsigned char>(c);
    std::string check(1, counter);
    check += static_cast<char>('0' + sum / 100 % 10);
    check += static_cast<char>('0' + sum / 10 % 10);
    check += static_cast<char>('0' + sum % 10);
    return check;
}

// The sizes are tested first because the characters of `check` are then read by index. The counter
// digit is taken from the block itself; whether the counters of successive blocks follow one
// another is not looked at.
bool GtsBlockCheckMatches(std::string_view data, std::string_view check) {
    if (data.size() != kGtsDataSize || check.size() != kGtsCheckSize || !IsDigit(check[0]))
        return false;
    // As GtsBlockCheck, without making its text for every block.
    unsigned sum = static_cast<unsigned char>(check[0]);
    for (char c : data) sum ^= static_cast<unsigned char>(c);
    return check[1] == '0' + static_cast<int>(sum / 100 % 10) &&
           check[2] == '0' + static_cast<int>(sum / 10 % 10) &&
           check[3] == '0' + static_cast<int>(sum % 10);
}

// Unframed data that begins in the middle of a record answers false here, although the reader can
// still go on from it.
bool IsGtsRecord(std::string_view line) {
    if (line.empty()) return false;
    if (line[0] == kStx || line[0] == kEot) return true;
    return line.size() >= 2 && line[0] == '_' && (line[1] == '\'' || line[1] == '+');
}

// Columns from 0: slope distance 0-8, its unit 9, zenith 10-16, horizontal 17-24, angle letter 25,
// horizontal distance 26-34. "+00012345m0900000+0453000d" is the shortest text accepted, 26
// characters: 12.345 m, zenith 90.0000, reading 45.3000 (45 degrees 30 minutes). `out` is not
// touched unless the result is None.
GtsMeasurementFault ReadGtsMeasurement(std::string_view v, GtsMeasurement& out) {
    if (v.size() < 26) return GtsMeasurementFault::CutShort;
    double slope = 0, zenith = 0, horizontal = 0;
    if (!ReadSigned(v.substr(0, 9), slope) || !ReadDigits(v.substr(10, 7), zenith) ||
        !ReadSigned(v.substr(17, 8), horizontal))
        return GtsMeasurementFault::NotANumber;
    const char distanceUnit = v[9];
    const char angleUnit = v[25];
    if ((distanceUnit != 'm' && distanceUnit != 'f') || (angleUnit != 'd' && angleUnit != 'g'))
        return GtsMeasurementFault::UnknownUnit;
    out.SlopeDistance = slope / 1000;
    out.Feet = distanceUnit == 'f';
    // DDDMMSS and gon with 4 decimals both read as the value / 10000:
    // DDD.MMSS and decimal gon.
    out.Zenith = zenith / 10000;
    out.Horizontal = horizontal / 10000;
    out.Angle = angleUnit == 'd' ? AngleUnit::DegreesSexagesimal : AngleUnit::Gon;
    // `out` may hold an earlier shot, so its distance is cleared first. Columns that are missing
    // or not a number leave it empty without a fault, and CloseTarget then has nothing to compare.
    out.HorizontalDistance.reset();
    double hd = 0;
    if (v.size() >= 35 && ReadSigned(v.substr(26, 9), hd)) out.HorizontalDistance = hd / 1000;
    return GtsMeasurementFault::None;
}

namespace {

class TopconGtsReader final : public LineReader {
  public:
    // The copy takes the unfinished item and record with it and can go on in the middle of one.
    // m_points is null between calls, so no pointer to a caller's vector is copied.
    std::unique_ptr<LineReader> Clone() const override {
        return std::make_unique<TopconGtsReader>(*this);
    }
    bool CarriesState() const override { return true; }
    // Any line may hold data that a later line's record goes on from.
    bool MayChangeState(std::string_view line) const noexcept override { return !line.empty(); }
    // Runs the same path as ReadInto, so the state cannot drift from that of a full read. The
    // points go to a scratch vector, and m_advancing lets CloseTarget leave out the computing of
    // shots.
    void Advance(std::string_view line) override {
        m_advancing = true;
        m_advanced.clear();
        ReadInto(line, m_advanced);
        m_advancing = false;
    }

    // Clearing m_texts ends the texts handed out for the line before, so its points must be used
    // or copied before the next call. m_points is set only while the line is being read.
    LineOutcome ReadInto(std::string_view line, std::vector<LinePoint>& points) override {
        m_texts.clear();
        m_points = &points;
        m_out = LineOutcome{};
        if (line.find(kStx) == std::string_view::npos) {
            // The data with its framing removed.
            Feed(line);
        } else {
            ReadBlocks(line);
        }
        m_points = nullptr;
        return m_out;
    }

  private:
    enum class Open : std::uint8_t { None, Station, Target };

    // Each pass of the loop takes one block: measure its data, test the check, feed the data, then
    // find the next STX. Text before the first STX is not fed, only searched for an EOT.
    void ReadBlocks(std::string_view line) {
        std::size_t at = line.find(kStx);
        // The end of a transfer before the next one begins on the same line.
        if (line.substr(0, at).find(kEot) != std::string_view::npos) EndOfTransfer();
        while (at != std::string_view::npos) {
            const std::size_t start = at + 1;
            // Up to the first framing character, within a block's data.
            std::size_t length = std::min(kGtsDataSize, line.size() - start);
            // Each hit shortens `length`, and the next character is searched for only within what
            // is left, so the result is the first of the three wherever they stand.
            for (const char framing : {kStx, kEtx, kEot})
                if (const void* found = std::memchr(line.data() + start, framing, length))
                    length = static_cast<std::size_t>(static_cast<const char*>(found) -
                                                      (line.data() + start));
            const std::string_view data = line.substr(start, length);
            // Whole means 128 characters without framing, then 4 check characters and an ETX. The
            // size comparison comes before the ETX is read by index.
            const bool whole = length == kGtsDataSize &&
                               start + kGtsDataSize + kGtsCheckSize < line.size() &&
                               line[start + kGtsDataSize + kGtsCheckSize] == kEtx;
            const bool good = whole && GtsBlockCheckMatches(
                                           data, line.substr(start + kGtsDataSize, kGtsCheckSize));
            // Counted from 1 over the whole dump and never reset, so the number names a block
            // across lines.
            ++m_block;
            m_blockFailed = !good;
            // A record begun in an earlier block is going on into this bad one. Records that open
            // inside it get their mark from OpenRecord, through m_blockFailed.
            if (!good && m_open != Open::None) m_recordDoubtful = true;
            // A line with several blocks names its last failed one, or its last block when none
            // failed: 4 good, 5 failed, 6 good gives 5.
            if (!good || m_out.Block == 0 || !m_out.BlockFailed) {
                m_out.Block = m_block;
                m_out.BlockFailed = !good;
            }
            // Fed even when the check failed: the points are still given, marked Doubtful.
            Feed(data);
            std::size_t next = start + length;
            if (whole) {
                // Moves past the check characters and ETX. After a cut block the search goes on at
                // the character that cut it, so an STX there opens the next block.
                next = start + kGtsDataSize + kGtsCheckSize + 1;
            } else {
                // Cut short: what was to follow is lost, so the item and the
                // record it was in are dropped.
                m_inItem = false;
                m_item.clear();
                m_open = Open::None;
            }
            const std::size_t stx = line.find(kStx, next);
            // An EOT counts here only when it stands before the next STX; a later one is met in
            // the pass of the block it follows.
            const std::size_t eot = line.find(kEot, next);
            if (eot != std::string_view::npos && (stx == std::string_view::npos || eot < stx))
                EndOfTransfer();
            at = stx;
        }
        // Data without framing has no check that could fail, so a record opened by a later
        // unframed line must not inherit the mark.
        m_blockFailed = false;
    }

    // An item is handed on only when the "_" of the next one arrives. Whatever is open at the end
    // of the data waits in m_item for the next line: "_+P" followed by "1_*TREE_" gives the items
    // "+P1" and "*TREE".
    void Feed(std::string_view data) {
        std::size_t at = 0;
        while (at < data.size()) {
            const std::size_t rest = data.size() - at;
            const char* from = data.data() + at;
            const void* underscore = std::memchr(from, '_', rest);
            std::size_t mark =
                underscore
                    ? static_cast<std::size_t>(static_cast<const char*>(underscore) - data.data())
                    : data.size();
            // An EOT before the underscore ends the stretch sooner.
            if (const void* eot = std::memchr(from, kEot, mark - at))
                mark = static_cast<std::size_t>(static_cast<const char*>(eot) - data.data());
            // Characters before the first "_" belong to no item and are skipped. Past kMaxItem the
            // rest of an item is dropped, but its end is still found, so the next item is read as
            // usual.
            if (m_inItem && m_item.size() < kMaxItem)
                m_item.append(data.substr(at, std::min(mark - at, kMaxItem - m_item.size())));
            if (mark == data.size()) return;
            if (data[mark] == kEot) {
                EndOfTransfer();
            } else {
                if (m_inItem) TakeItem();
                m_inItem = true;
                m_item.clear();
            }
            at = mark + 1;
        }
    }

    // The open record is worked out from the items it has. The set-up, the known coordinates and
    // the length unit stay in force for a transfer that follows.
    void EndOfTransfer() {
        // The item after the last "_" is the padding of the last block.
        m_inItem = false;
        m_item.clear();
        Close();
    }

    // The first character says what the item is. An item that does not fit the open record, such
    // as "(" within a target, is ignored, and so is an unknown marker.
    void TakeItem() {
        if (m_item.empty()) return;
        const char mark = m_item[0];
        const std::string_view value = Trimmed(std::string_view(m_item).substr(1));
        switch (mark) {
            case '\'':
                // The record before may have had no height item to close it, so it is worked out
                // now, before OpenRecord clears its fields.
                Close();
                OpenRecord(Open::Station, value);
                break;
            case '+':
                Close();
                OpenRecord(Open::Target, value);
                break;
            case '(':
                if (m_open == Open::Station) m_code = value;
                break;
            case ')':
                if (m_open == Open::Station) {
                    m_height = value;
                    // The height is the last item of a record. Once it is closed, a stray second
                    // height finds nothing open.
                    Close();
                }
                break;
            case ' ':
                // Passed untrimmed, unlike the other items, because a measurement is read by fixed
                // columns.
                if (m_open == Open::Target) TakeMeasurement(std::string_view(m_item).substr(1));
                break;
            case '*':
                if (m_open == Open::Target) m_code = value;
                break;
            case ',':
                if (m_open == Open::Target) {
                    m_height = value;
                    m_heightGiven = true;
                    Close();
                }
                break;
            default:
                break;
        }
    }

    // Clears what belongs to one record only. The target height and the station are not touched
    // here, since they last beyond the record.
    void OpenRecord(Open open, std::string_view name) {
        m_open = open;
        m_name = name;
        m_code.clear();
        m_height.clear();
        m_heightGiven = false;
        m_measurement.clear();
        for (auto& c : m_coordinate) c.reset();
        m_coordinateBad = false;
        m_recordDoubtful = m_blockFailed;
    }

    // Splits coordinates from shots by the type letter, which for coordinates is also the index:
    // "x+00012345" puts 12.345 into m_coordinate[0]. Any other type is kept whole, type included,
    // for CloseTarget, and a second one replaces the first.
    void TakeMeasurement(std::string_view item) {
        if (item.empty()) return;
        const char type = item[0];
        if (type == 'x' || type == 'y' || type == 'z') {
            double v = 0;
            if (ReadSigned(Trimmed(item.substr(1)), v))
                m_coordinate[type - 'x'] = v / 1000;
            else
                m_coordinateBad = true;
            return;
        }
        m_measurement.assign(item);
    }

    // A text that lives until the next Read.
    std::string_view Keep(const std::string& text) { return m_texts.emplace_back(text); }

    // The record is marked closed before it is worked out, so the early returns below cannot leave
    // it open. With nothing open this does nothing.
    void Close() {
        const Open open = m_open;
        m_open = Open::None;
        if (open == Open::Station) CloseStation();
        if (open == Open::Target) CloseTarget();
    }

    // Starts a new set-up from an empty StationSetup, so nothing of the previous station stays.
    // Coordinates must have come earlier in the dump: a coordinate target read later does not move
    // the station. With a bad height no station is given, and its shots fail by m_stationFault.
    void CloseStation() {
        ++m_setUp;
        m_stationName = m_name;
        m_station = StationSetup{};
        const NumberField height = ReadNumberField(m_height, '.');
        m_stationFault = height.IsBad() ? ObservationFault::NotANumber : ObservationFault::None;
        m_station.InstrumentHeight = height.OrZero();
        m_stationWithoutCoordinates = !m_known.PlaceStation(m_stationName, m_station);
        if (m_stationFault != ObservationFault::None) return;
        Emit(StationObservation(Keep(m_stationName), Keep(m_code), m_station,
                                m_stationWithoutCoordinates, true));
    }

    // The order matters: the height is taken first because it holds for later targets too, then
    // coordinates go before a measurement in the same record, and only then is a shot worked out.
    void CloseTarget() {
        // A blank or missing height keeps the target's height as it was.
        const NumberField height = ReadNumberField(m_height, '.');
        // Without a height item a bad height stays in force as well, and shots go on failing until
        // a height item that is not bad arrives.
        if (m_heightGiven) {
            m_targetHeightBad = height.IsBad();
            if (height.IsNumber()) m_targetHeight = height.value;
        }
        const bool coordinates = m_coordinate[0] || m_coordinate[1] || m_coordinate[2];
        if (coordinates || m_coordinateBad) {
            CloseCoordinates();
            return;
        }
        // Once the dump's unit is set, a shot changes nothing a later line reads.
        if (m_advancing && m_feet.has_value()) return;
        const std::string_view name = Keep(m_name);
        const std::string_view code = Keep(m_code);
        if (m_measurement.empty()) {
            NotRead("no measurement");
            return;
        }
        const char type = m_measurement[0];
        if (type == '<') {
            Emit(FailedObservation(name, code, ObservationFault::NoDistance));
            return;
        }
        if (type != '?') {
            NotRead("measurement type not known");
            return;
        }
        GtsMeasurement m;
        switch (ReadGtsMeasurement(std::string_view(m_measurement).substr(1), m)) {
            case GtsMeasurementFault::None:
                break;
            case GtsMeasurementFault::CutShort:
                NotRead("measurement cut short");
                return;
            case GtsMeasurementFault::NotANumber:
                Emit(FailedObservation(name, code, ObservationFault::NotANumber));
                return;
            case GtsMeasurementFault::UnknownUnit:
                Emit(FailedObservation(name, code, ObservationFault::UnknownUnit));
                return;
        }
        // The instrument writes the horizontal distance as slope distance x
        // sin(zenith): where they disagree the columns are not what they seem
        // (another layout, or a character changed on the way).
        if (m.HorizontalDistance &&
            std::fabs(*m.HorizontalDistance -
                      m.SlopeDistance * std::sin(AngleToRadians(m.Zenith, m.Angle))) >
                kHorizontalDistanceTolerance) {
            // Example: slope distance 100.000 at zenith 90 degrees calls for 100.000; a written
            // 99.990 is 0.010 off, more than the 0.005 allowed.
            NotRead("horizontal distance disagrees with slope distance and zenith angle");
            return;
        }
        // These angles are only counted; the shot is still computed.
        if (m.Angle == AngleUnit::DegreesSexagesimal) {
            if (IsImpossibleSexagesimal(m.Zenith)) ++m_out.ImpossibleAngles;
            if (IsImpossibleSexagesimal(m.Horizontal)) ++m_out.ImpossibleAngles;
        }
        // Set before the comparison below, so the first shot to get this far always agrees with
        // itself. It sets the unit even when the station or the target height then makes it fail.
        if (!m_feet) m_feet = m.Feet;
        // The first fault found is the one reported: station, then target height, then unit.
        ObservationFault fault = m_stationFault;
        if (fault == ObservationFault::None && m_targetHeightBad)
            fault = ObservationFault::NotANumber;
        // Lengths are never converted: a shot in the other unit would be
        // out of scale with the rest.
        if (fault == ObservationFault::None && *m_feet != m.Feet)
            fault = ObservationFault::MixedUnits;
        if (fault != ObservationFault::None) {
            Emit(FailedObservation(name, code, fault));
            return;
        }
        Shot s;
        s.HorizontalReading = AngleToRadians(m.Horizontal, m.Angle);
        s.Zenith = AngleToRadians(m.Zenith, m.Angle);
        s.Distance = m.SlopeDistance;
        s.TargetHeight = m_targetHeight;
        ObservationLine got =
            ComputedObservation(m_station, m_stationWithoutCoordinates, s, name, code, true);
        got.SetUp = m_setUp;
        got.SetUpName = Keep(m_stationName);
        got.Feet = m.Feet;
        Emit(got);
    }

    // x and y are both required, while a missing z counts as 0. x 100.000 with y 200.000 is stored
    // as northing 100 and easting 200, and so written as X 200, Y 100.
    void CloseCoordinates() {
        if (m_coordinateBad || !m_coordinate[0] || !m_coordinate[1]) {
            NotRead("coordinate not a number");
            return;
        }
        if (!m_out.Assumption) m_out.Assumption = kAssumedAxes;
        const Position at{*m_coordinate[0], *m_coordinate[1], m_coordinate[2].value_or(0)};
        // Remembered by name so that a later station of that name can stand on it.
        m_known.Add(m_name, at);
        LinePoint& point = m_points->emplace_back();
        point.Name = Keep(m_name);
        point.Code = Keep(m_code);
        point.FromText = false;
        point.X = at.Easting;
        point.Y = at.Northing;
        point.Z = at.Height;
        point.Doubtful = m_recordDoubtful;
    }

    // One line can close several records; the first trouble is kept, and points already given for
    // the line stay.
    void NotRead(const char* reason) {
        if (m_out.kind == LineOutcome::Kind::Read) {
            m_out.kind = LineOutcome::Kind::NotRead;
            m_out.Reason = reason;
            m_out.Record = kRecordWord;
        }
    }

    // Only stations and points reach the caller's vector. A failure changes just the outcome,
    // under the same rule of the first one staying.
    void Emit(const ObservationLine& got) {
        if (got.kind == ObservationLine::Kind::Failed) {
            if (m_out.kind == LineOutcome::Kind::Read) {
                m_out.kind = LineOutcome::Kind::NotComputed;
                m_out.Reason = ObservationFaultText(got.Fault);
            }
            return;
        }
        if (got.kind != ObservationLine::Kind::Station && got.kind != ObservationLine::Kind::Point)
            return;
        AppendObservedPoint(got, *m_points).Doubtful = m_recordDoubtful;
    }

    // Taking the state past a line without its points (Advance).
    bool m_advancing = false;
    // A member rather than a local, so its storage is used again from line to line.
    std::vector<LinePoint> m_advanced;

    // The data as it runs across lines.
    bool m_inItem = false;
    std::string m_item;
    std::uint32_t m_block = 0;
    bool m_blockFailed = false;

    // The record being read.
    Open m_open = Open::None;
    // Set when a failed block touched the open record; copied to the record's point.
    bool m_recordDoubtful = false;
    std::string m_name, m_code, m_height, m_measurement;
    bool m_heightGiven = false;
    // x, y and z in that order; empty where the record had none.
    std::optional<double> m_coordinate[3];
    bool m_coordinateBad = false;

    // The set-up in force.
    std::uint32_t m_setUp = 0;
    std::string m_stationName;
    StationSetup m_station;
    bool m_stationWithoutCoordinates = true;
    ObservationFault m_stationFault = ObservationFault::None;
    double m_targetHeight = 0;
    bool m_targetHeightBad = false;
    std::optional<bool> m_feet;  // the dump's length unit, from its first shot
    KnownPoints m_known;

    // Of the line being read.
    std::vector<LinePoint>* m_points = nullptr;
    LineOutcome m_out;
    // A deque does not move its strings when one is added. In a vector they could move, and views
    // of short strings taken earlier would dangle.
    std::deque<std::string> m_texts;
};

}  // namespace

// The separator is not needed: measurements and coordinates have implied decimals, and heights are
// read with '.'.
std::unique_ptr<LineReader> MakeTopconGtsReader(char, const ReadChoices&) {
    return std::make_unique<TopconGtsReader>();
}
