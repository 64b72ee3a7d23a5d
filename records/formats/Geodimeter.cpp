/*
 * Reads label=value dumps by gathering the items of a block and acting only once the block has
 * ended. GeodimeterBlocks does the gathering; the coordinate reader and the observation reader
 * each hold their own and must be given the lines in order, since any line can end a block. The
 * first turns blocks with 37, 38 and 39 into points, the second turns station and reference blocks
 * into the set-up from which later point blocks are computed. Label 23 bypasses the blocks and
 * sets the units directly.
 */
#include "Geodimeter.h"

#include <cmath>
#include <utility>

#include "TextLines.h"

namespace {

constexpr int kStation = 2, kPoint = 5, kReference = 62;

bool StartsBlock(int label) { return label == kStation || label == kPoint || label == kReference; }

// The labels a block reads; any other (job name, date, ...) is passed over.
bool IsBlockLabel(int label) {
    // Each label here indexes the flags and values of a block, so one added must stay below
    // kLabels (64).
    for (const int used : {3, 4, 6, 7, 8, 9, 10, 11, 21, 37, 38, 39})
        if (label == used) return true;
    return false;
}

int KindIndex(int kind) { return kind == kStation ? 0 : kind == kPoint ? 1 : 2; }

// Values are written with "." whatever the locale.
NumberField Field(std::string_view value) { return ReadNumberField(value, '.'); }

// Of the angles written DDD.MMSS, how many have 60 or more minutes or seconds.
std::uint8_t ImpossibleAngles(std::optional<AngleUnit> unit,
                              std::initializer_list<std::string_view> angles) {
    // Only DDD.MMSS can be written with impossible minutes or seconds; a blank or unreadable value
    // is not counted.
    if (unit != AngleUnit::DegreesSexagesimal) return 0;
    std::uint8_t count = 0;
    for (const std::string_view angle : angles) {
        const NumberField field = Field(angle);
        if (field.IsNumber() && IsImpossibleSexagesimal(field.value)) ++count;
    }
    return count;
}

class GeodimeterCoordinateReader final : public LineReader {
  public:
    explicit GeodimeterCoordinateReader(char decimalSeparator) : m_separator(decimalSeparator) {}

    std::unique_ptr<LineReader> Clone() const override {
        return std::make_unique<GeodimeterCoordinateReader>(*this);
    }
    bool CarriesState() const override { return true; }
    // Any line may end a block.
    bool MayChangeState(std::string_view) const noexcept override { return true; }
    void Advance(std::string_view line) override { m_blocks.Take(line); }

    LineOutcome ReadInto(std::string_view line, std::vector<LinePoint>& points) override {
        const GeodimeterBlock* block = m_blocks.Take(line);
        // The kind is not asked: a station or reference block that holds coordinates gives a point
        // too.
        if (block == nullptr || !block->Holds({37, 38, 39})) return {};
        LinePoint& point = points.emplace_back();
        // Name and code are views into the block, which holds only until the next Take.
        point.Name = block->Name;
        point.Code = block->Value(4);
        // X is the easting, label 38, and Y the northing, label 37, so the labels run crosswise to
        // the axes.
        point.XText = Number(block->Value(38), 0);
        point.YText = Number(block->Value(37), 1);
        point.ZText = Number(block->Value(39), 2);
        return {};
    }

  private:
    // A value as the program reads numbers: the "." it holds becomes the
    // program's decimal separator.
    std::string_view Number(std::string_view value, int which) {
        return WithSeparator(value, m_separator, m_numbers[which]);
    }

    char m_separator;
    GeodimeterBlocks m_blocks;
    // One buffer for each coordinate, because the three texts of a point are in use at the same
    // time.
    std::string m_numbers[3];
};

}  // namespace

std::optional<GeodimeterItem> ReadGeodimeterItem(std::string_view line) {
    const std::size_t equals = line.find('=');
    // The label must be one to three digits: "37=1234.5" gives label 37, while "=5" and "1000=5"
    // are no items. Three digits also keep the sum below from overflowing.
    if (equals == 0 || equals == std::string_view::npos || equals > 3) return std::nullopt;
    int label = 0;
    for (std::size_t i = 0; i < equals; ++i) {
        if (line[i] < '0' || line[i] > '9') return std::nullopt;
        label = label * 10 + (line[i] - '0');
    }
    return GeodimeterItem{label, Trimmed(line.substr(equals + 1))};
}

bool IsGeodimeterRecord(std::string_view line) { return ReadGeodimeterItem(line).has_value(); }

GeodimeterUnits ReadGeodimeterUnits(std::string_view value) {
    GeodimeterUnits units;
    // A value of another length leaves the defaults, no angle unit and no feet. "3211" gives
    // DDD.MMSS and feet.
    if (value.size() != 4) return units;
    switch (value[0]) {
        case '1':
            units.Angle = AngleUnit::Gon;
            break;
        case '2':
            units.Angle = AngleUnit::DegreesDecimal;
            break;
        case '3':
            units.Angle = AngleUnit::DegreesSexagesimal;
            break;
        case '4':
            units.Angle = AngleUnit::Mil;
            break;
        default:
            break;
    }
    units.Feet = value[1] == '2';
    return units;
}

bool GeodimeterBlock::Holds(std::initializer_list<int> labels) const {
    for (const int label : labels)
        if (!Has[label]) return false;
    return true;
}

// Hands a block out at one of two moments: when a line that starts another block or is no item
// arrives, or as soon as the block holds the labels expected of its kind. In the second case
// m_given keeps it from being handed out again when its boundary line comes.
const GeodimeterBlock* GeodimeterBlocks::Take(std::string_view line) {
    const auto item = ReadGeodimeterItem(line);
    const bool starts = item && StartsBlock(item->Label);
    if (!item || starts) {
        const GeodimeterBlock* ended = nullptr;
        if (m_current.Kind != 0) {
            Learn();
            if (!m_given) {
                // Swapped, not copied: the caller reads m_ended while the new block gathers in
                // m_current.
                std::swap(m_ended, m_current);
                ended = &m_ended;
            }
        }
        m_current.Kind = starts ? item->Label : 0;
        m_current.Name = starts ? item->Value : std::string_view{};
        // Clearing the flags is enough, since Value() gives nothing for a label whose flag is off;
        // the old strings may stay.
        m_current.Has.reset();
        m_given = false;
        return ended;
    }
    // Drops labels outside a block, after an early end, or not used. This is also what keeps a
    // label such as 999 from indexing past the 64 entries.
    if (m_current.Kind == 0 || m_given || !IsBlockLabel(item->Label)) return nullptr;
    m_current.Has.set(static_cast<std::size_t>(item->Label));
    m_current.Values[item->Label] = item->Value;
    const int kind = KindIndex(m_current.Kind);
    const auto& learned = m_learned[kind];
    // After two point blocks that both held 7, 8 and 9, the third ends at the last of those three,
    // in whatever order they come. While the kind is not steady only a point block can end early,
    // and only at its coordinates.
    if (m_steady[kind] ? (m_current.Has & learned) != learned
                       : m_current.Kind != kPoint || !m_current.Holds({37, 38, 39}))
        return nullptr;
    // Until the next block begins no label changes the block: no copy of it.
    m_given = true;
    return &m_current;
}

void GeodimeterBlocks::Learn() {
    // An empty block must teach nothing: two in a row would make the empty set steady, and the
    // next block would end at its first label.
    if (m_current.Has.none()) return;
    const int kind = KindIndex(m_current.Kind);
    // Compared before it is overwritten; a block that differs from the one before makes its kind
    // unsteady again.
    m_steady[kind] = m_current.Has == m_learned[kind];
    m_learned[kind] = m_current.Has;
}

// The program's separator is ignored, as the dump writes "." in any locale.
GeodimeterObservationReader::GeodimeterObservationReader(char, const ReadChoices& choices)
    : m_chosen(choices.Angle), m_points('.') {}

bool GeodimeterObservationReader::MayChangeState(std::string_view) noexcept { return true; }

// A label 23 outranks the operator's choice even when its digit is not known: the result is then
// nullopt, and shots fail with UnknownUnit instead of being computed in a unit the dump
// contradicts.
std::optional<AngleUnit> GeodimeterObservationReader::Angle() const {
    if (m_unitNamed) return m_named;
    if (m_chosen) return m_chosen;
    return AngleUnit::Gon;
}

const char* GeodimeterObservationReader::AngleAssumption() const {
    // The digits of label 23 are read as one description gives them, not
    // confirmed by others: the status line says how the unit was read.
    if (m_unitNamed)
        return "angles in the unit of label 23's first digit (1 gon, 2 degrees, 3 DDD.MMSS, 4 mil)";
    if (m_chosen) return "angles taken in the unit chosen: the dump names no unit";
    return "angles taken as gon: the dump names no unit";
}

ObservationLine GeodimeterObservationReader::Take(std::string_view line, bool observe) {
    // Block gathering ignores label 23, so the unit is taken here, before Take, and counts for the
    // block still being gathered as well.
    if (const auto item = ReadGeodimeterItem(line); item && item->Label == 23) {
        m_unitNamed = true;
        const GeodimeterUnits units = ReadGeodimeterUnits(item->Value);
        m_named = units.Angle;
        m_feet = units.Feet;
    }
    const GeodimeterBlock* block = m_blocks.Take(line);
    if (block == nullptr) return {};
    const bool coordinates = block->Holds({37, 38, 39});
    // Added before the station is handled, so that a station block with its own 37, 38 and 39
    // finds them under its name.
    if (coordinates)
        m_points.Add(block->Name, block->Value(37), block->Value(38), block->Value(39));
    if (block->Kind == kStation) return TakeStation(*block);
    if (block->Kind == kReference) return TakeReference(*block);
    // Done while only advancing too, because a later point without label 6 relies on it. Reference
    // blocks have returned above, so their target height is not carried on.
    if (const NumberField height = Field(block->Value(6)); height.IsNumber())
        m_targetHeight = height.value;
    if (coordinates || !observe) return {};  // coordinates: the instrument's own point
    return Observe(*block);
}

// Starts a new set-up: the orientation and any fault of the last station are dropped, while the
// target height stays in force.
ObservationLine GeodimeterObservationReader::TakeStation(const GeodimeterBlock& block) {
    m_haveStation = true;
    ++m_setUp;
    m_stationName = block.Name;
    m_station = StationSetup{};
    m_stationFault = ObservationFault::None;
    const NumberField height = Field(block.Value(3));
    // The fault stays until the next station block and fails the shots in between; a blank height
    // is no fault and counts as 0.
    if (height.IsBad()) {
        m_stationFault = ObservationFault::NotANumber;
        return {};
    }
    m_station.InstrumentHeight = height.OrZero();
    const auto at = m_points.Find(block.Name);
    m_stationWithoutCoordinates = !at;
    if (at) {
        m_station.Northing = at->Northing;
        m_station.Easting = at->Easting;
        m_station.Height = at->Height;
    }
    return StationObservation(block.Name, {}, m_station, m_stationWithoutCoordinates, true);
}

// Orients the station by the reference object, then compares the measurement to it with its known
// coordinates where both ends have them.
ObservationLine GeodimeterObservationReader::TakeReference(const GeodimeterBlock& block) {
    const std::optional<AngleUnit> angle = Angle();
    const NumberField azimuth = Field(block.Value(21));
    const NumberField reading = Field(block.Value(7));
    ObservationLine out;
    out.ImpossibleAngles =
        ImpossibleAngles(angle, {block.Value(21), block.Value(7), block.Value(8)});
    // An unreadable angle leaves the orientation in doubt, so it faults the whole set-up and not
    // just this block.
    if (azimuth.IsBad() || reading.IsBad()) {
        m_stationFault = ObservationFault::NotANumber;
        return out;
    }
    // Without either angle the block orients nothing, and an earlier orientation stays.
    if (!azimuth.IsNumber() && !reading.IsNumber()) return out;
    out.Assumption = AngleAssumption();
    if (!angle) {
        m_stationFault = ObservationFault::UnknownUnit;
        return out;
    }
    const auto known = m_points.Find(block.Name);
    const bool placed = m_haveStation && !m_stationWithoutCoordinates;
    // The circle is set so that the reading on the reference object is its
    // azimuth (21); without 21 the azimuth is the one to its known point.
    if (azimuth.IsNumber() && reading.IsNumber()) {
        m_station.Orient = Orientation{AngleToRadians(azimuth.value, *angle),
                                       AngleToRadians(reading.value, *angle)};
    } else if (reading.IsNumber() && known && placed) {
        // East before north gives the azimuth clockwise from north: a point 100 east and 0 north
        // of the station lies at a quarter circle.
        m_station.Orient = Orientation{
            std::atan2(known->Easting - m_station.Easting, known->Northing - m_station.Northing),
            AngleToRadians(reading.value, *angle)};
        return out;  // oriented on the point itself: nothing left to check
    } else {
        // Reached with an azimuth alone, or with a reading but no usable coordinates; an
        // orientation from an earlier reference is dropped too.
        m_station.Orient.reset();  // the readings are azimuths
    }
    if (!reading.IsNumber() || !known || !placed) return out;
    Shot s;
    s.HorizontalReading = AngleToRadians(reading.value, *angle);
    const NumberField zenith = Field(block.Value(8)), slope = Field(block.Value(9));
    const NumberField flat = Field(block.Value(11)), rise = Field(block.Value(10));
    // The slope distance with its zenith angle goes first, then the horizontal distance with the
    // height difference. With neither pair the shot holds only its direction.
    if (slope.IsNumber() && zenith.IsNumber()) {
        s.Zenith = AngleToRadians(zenith.value, *angle);
        s.Distance = slope.value;
    } else if (flat.IsNumber() && rise.IsNumber()) {
        s.Distance = flat.value;
        s.HeightDifference = rise.value;
    }
    if (const NumberField target = Field(block.Value(6)); target.IsNumber())
        s.TargetHeight = target.value;
    const Misclosure m =
        BacksightMisclosure(m_station, s, Position{known->Northing, known->Easting, known->Height});
    if (m.Distance || m.Angle)
        out.Backsight = BacksightCheck{m_stationName, block.Name, m.Distance, m.Angle, m_feet};
    return out;
}

ObservationLine GeodimeterObservationReader::Observe(const GeodimeterBlock& block) const {
    if (!block.Has[7] && !block.Has[8] && !block.Has[9] && !block.Has[10] && !block.Has[11])
        return {};  // a point named, nothing measured
    const std::string_view name = block.Name, code = block.Value(4);
    // A fault found in the station or reference block is passed on to each point measured from
    // there.
    if (m_stationFault != ObservationFault::None)
        return FailedObservation(name, code, m_stationFault);
    const std::optional<AngleUnit> angle = Angle();
    const NumberField horizontal = Field(block.Value(7));
    NumberField target = Field(block.Value(6));
    // Take has already stored this block's own label 6, so a blank here means the height of an
    // earlier point. An unreadable one is not replaced and is left to the fault check.
    if (target.IsBlank()) target = NumberField{NumberField::State::Number, m_targetHeight};
    // The horizontal distance and the height difference stand in for a
    // missing slope distance.
    const bool flat = !block.Has[9] && block.Has[11];
    // The two fields change meaning together: label 11 goes with 10, a length, and label 9 with 8,
    // an angle.
    const NumberField distance = Field(block.Value(flat ? 11 : 9));
    const NumberField vertical = Field(block.Value(flat ? 10 : 8));
    ObservationLine out;
    const ObservationFault fault = ShotFieldFault(distance, vertical, horizontal, target);
    if (fault != ObservationFault::None) {
        out = FailedObservation(name, code, fault);
    } else if (!angle) {
        out = FailedObservation(name, code, ObservationFault::UnknownUnit);
    } else {
        Shot s;
        s.HorizontalReading = AngleToRadians(horizontal.value, *angle);
        s.Distance = distance.value;
        if (flat)
            s.HeightDifference = vertical.value;
        else
            s.Zenith = AngleToRadians(vertical.value, *angle);
        s.TargetHeight = target.value;
        out = ComputedObservation(m_station, m_stationWithoutCoordinates, s, name, code, true);
        out.SetUp = m_setUp;
        out.SetUpName = m_stationName;
        out.Feet = m_feet;
    }
    // Counted for failed shots as well; label 8 is left out where the horizontal distance was
    // used, as nothing is computed from it.
    out.ImpossibleAngles =
        ImpossibleAngles(angle, {block.Value(7), flat ? std::string_view{} : block.Value(8)});
    out.Assumption = AngleAssumption();
    return out;
}

std::unique_ptr<LineReader> MakeGeodimeterReader(char decimalSeparator,
                                                 const ReadChoices& choices) {
    // A point block with coordinates comes out once: the coordinate reader gives it, and the
    // observation reader stops before computing it.
    return MakeObservingReader<GeodimeterObservationReader>(
        std::make_unique<GeodimeterCoordinateReader>(decimalSeparator), decimalSeparator, choices);
}
