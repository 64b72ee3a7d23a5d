#include "TrimbleM5.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "KnownPoints.h"
#include "LineTally.h"
#include "ObservingReader.h"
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

// Where the dump leaves a unit unsaid.
constexpr const char* kAngleAsBefore =
    "M5 angles without a unit taken in the unit of the angles before them";
constexpr const char* kAngleChosen = "M5 angles without a unit taken in the unit chosen";
constexpr const char* kAngleGon = "M5 angles without a unit taken as gon";
constexpr const char* kLengthAsBefore =
    "M5 lengths without a unit taken in the unit of the lengths before them (metres where none "
    "is named)";
constexpr const char* kWithoutZ = "M5 points without Z written at height 0";
// How far the instrument's own coordinates of a shot may lie from the point
// the shot computes (the instrument may correct what it writes).
constexpr double kOwnResultTolerance = 0.05;  // metres

// The reason a shot of another vertical system gives no point.
const char* VerticalSystemReason(std::string_view type) {
    if (type == "V2") return "vertical angle V2 is no zenith angle";
    if (type == "V3") return "vertical angle V3 is no zenith angle";
    return "vertical angle V4 is no zenith angle";
}

class TrimbleM5Reader final : public LineReader {
  public:
    TrimbleM5Reader(char decimalSeparator, const ReadChoices& choices)
        : m_separator(decimalSeparator), m_chosen(choices.Angle) {}

    std::unique_ptr<LineReader> Clone() const override {
        return std::make_unique<TrimbleM5Reader>(*this);
    }
    bool CarriesState() const override { return true; }
    // Any line ends the check of the shot before it.
    bool MayChangeState(std::string_view line) const noexcept override { return !line.empty(); }
    // Only the state: no point is made, no shot computed.
    void Advance(std::string_view line) override {
        m_texts.clear();
        m_out = LineOutcome{};
        Take(line);
    }

    LineOutcome ReadInto(std::string_view line, std::vector<LinePoint>& points) override {
        m_texts.clear();
        m_points = &points;
        m_out = LineOutcome{};
        Take(line);
        m_points = nullptr;
        return m_out;
    }

  private:
    // The shot the line before gave: a Y/X/Z line of its point that
    // follows is the instrument's own result for it.
    struct LastShot {
        std::string Name;
        StationSetup Station;
        Shot Taken;
        bool WithoutCoordinates;
    };

    void Take(std::string_view line) {
        if (Trimmed(line).empty()) return;
        M5Line m5;
        const M5LineFault fault = ReadM5Line(line, m5);
        const bool usable = fault == M5LineFault::None && !m5.Error && m5.IsPoint();
        const bool ownCoordinates = usable && m_lastShot && m5.Name == m_lastShot->Name &&
                                    m5.Find("Y") != nullptr && m5.Find("X") != nullptr;
        const std::optional<LastShot> lastShot = std::move(m_lastShot);
        m_lastShot.reset();
        if (fault == M5LineFault::NotM5) return;
        if (fault == M5LineFault::BlocksMissing) {
            NotRead("value blocks missing");
            return;
        }
        if (!m5.Columns) Assume(kOtherPadding);
        if (m5.Error) {
            NotRead("marked e (in error) by the instrument");
            return;
        }
        TakeHeights(m5);
        if (m5.IsText()) {
            if (m5.Info.substr(0, 7) == "KN STAT") m_expectStation = true;
            return;
        }
        if (!m5.IsPoint()) return;
        const bool expectStation = m_expectStation;
        m_expectStation = false;
        const bool station = m5.Role == 'S' || (expectStation && m5.Role == 0);
        if (m5.Find("Y") != nullptr || m5.Find("X") != nullptr) {
            TakeCoordinates(m5, ownCoordinates ? &*lastShot : nullptr, station);
            return;
        }
        if (station && m5.Find("Z") != nullptr && m5.Find("Hz") == nullptr) {
            TakeStationHeight(m5);
            return;
        }
        Observe(m5);
    }

    // th and ih hold from the line that gives them on, as the instrument
    // keeps them.
    void TakeHeights(const M5Line& m5) {
        if (const M5Block* th = m5.Find("th")) {
            m_targetHeightBad = th->Value.IsBad();
            if (th->Value.IsNumber()) m_targetHeight = th->Value.value;
            LengthFeet(*th);
        }
        if (const M5Block* ih = m5.Find("ih")) {
            m_instrumentHeightBad = ih->Value.IsBad();
            if (ih->Value.IsNumber()) m_instrumentHeight = ih->Value.value;
            LengthFeet(*ih);
        }
    }

    // `shot`: the shot just given of this point, whose point these
    // coordinates check instead of giving a second one.
    void TakeCoordinates(const M5Line& m5, const LastShot* shot, bool station) {
        const M5Block* y = m5.Find("Y");
        const M5Block* x = m5.Find("X");
        const M5Block* z = m5.Find("Z");
        if (y == nullptr || x == nullptr) {
            NotRead("Y or X missing");
            return;
        }
        if (!y->Value.IsNumber() || !x->Value.IsNumber() ||
            (z != nullptr && !z->Value.IsNumber())) {
            NotRead("coordinate not a number");
            return;
        }
        LengthFeet(*y);
        LengthFeet(*x);
        if (z != nullptr) LengthFeet(*z);
        const Position at{x->Value.value, y->Value.value, z != nullptr ? z->Value.value : 0};
        m_known.Add(m5.Name, at);
        if (shot != nullptr) {
            // Worked out here, not kept from the shot's line: a reader that
            // only advanced over that line computed nothing.
            const ObservationLine got = ComputedObservation(shot->Station, shot->WithoutCoordinates,
                                                            shot->Taken, {}, {}, true);
            if (got.kind != ObservationLine::Kind::Failed) {
                const double plan = std::hypot(at.Easting - got.X, at.Northing - got.Y);
                const double rise = z != nullptr ? std::abs(at.Height - got.Z) : 0;
                const double tolerance = InDumpUnit(kOwnResultTolerance, m_feet.value_or(false));
                if (!(plan <= tolerance && rise <= tolerance))
                    NotRead("the instrument's coordinates more than 0.05 m from its shot's");
                return;
            }
        }
        // The station first: the map draws its own point, right after it, as the station.
        if (station) SetStation(m5.Name, m5.Code, at, false);
        if (m_points == nullptr) return;
        LinePoint& point = m_points->emplace_back();
        point.Name = Keep(m5.Name);
        point.Code = Keep(m5.Code);
        point.XText = Number(y->ValueText);
        point.YText = Number(x->ValueText);
        if (z != nullptr) {
            point.ZText = Number(z->ValueText);
        } else {
            point.ZText = Number("0");
            Assume(kWithoutZ);
        }
    }

    // A station line of Z alone: the station stands on the known point of
    // its name, at this height.
    void TakeStationHeight(const M5Line& m5) {
        const M5Block* z = m5.Find("Z");
        if (!z->Value.IsNumber()) {
            NotRead("coordinate not a number");
            return;
        }
        Position at = StationOnKnownPoint(m5.Name);
        const bool without = !m_known.Has(m5.Name);
        at.Height = z->Value.value;
        SetStation(m5.Name, m5.Code, at, without);
    }

    Position StationOnKnownPoint(std::string_view name) const {
        if (const auto known = m_known.Find(name)) return *known;
        return Position{};
    }

    void SetStation(std::string_view name, std::string_view code, const Position& at,
                    bool withoutCoordinates) {
        ++m_setUp;
        m_stationName = name;
        m_station = StationSetup{};
        m_station.Northing = at.Northing;
        m_station.Easting = at.Easting;
        m_station.Height = at.Height;
        m_stationWithoutCoordinates = withoutCoordinates;
        if (m_points != nullptr)
            Emit(StationObservation(Keep(name), Keep(code), m_station, withoutCoordinates, true));
    }

    void Observe(const M5Line& m5) {
        const M5Block* slope = m5.Find("SD");
        const M5Block* flat = m5.Find("HD");
        const M5Block* horizontal = m5.Find("Hz");
        const M5Block* zenith = m5.Find("V1");
        const M5Block* rise = m5.Find("h");
        const M5Block* height = m5.Find("Z");
        const M5Block* otherVertical = nullptr;
        for (const char* type : {"V2", "V3", "V4"})
            if (otherVertical == nullptr) otherVertical = m5.Find(type);
        if (slope == nullptr && flat == nullptr && horizontal == nullptr && zenith == nullptr &&
            otherVertical == nullptr)
            return;  // nothing measured: an orientation, a setting
        if (zenith == nullptr && otherVertical != nullptr) {
            NotComputed(VerticalSystemReason(otherVertical->Type));
            return;
        }
        // The horizontal distance with the height difference or the
        // target's height stands in for a missing slope distance.
        const bool level = slope == nullptr && flat != nullptr;
        const M5Block* distance = level ? flat : slope;
        const M5Block* vertical = level ? (rise != nullptr ? rise : height) : zenith;
        const NumberField none;
        const NumberField target =
            m_targetHeightBad ? NumberField{NumberField::State::NotANumber, 0} : none;
        ObservationFault fault =
            ShotFieldFault(distance != nullptr ? distance->Value : none,
                           vertical != nullptr ? vertical->Value : none,
                           horizontal != nullptr ? horizontal->Value : none, target);
        if (fault == ObservationFault::None && m_instrumentHeightBad)
            fault = ObservationFault::NotANumber;
        std::optional<AngleUnit> angle, zenithAngle;
        if (fault == ObservationFault::None) {
            angle = AngleOf(*horizontal);
            if (!level) zenithAngle = AngleOf(*zenith);
            const std::optional<bool> feet = LengthFeet(*distance);
            const std::optional<bool> verticalFeet =
                level ? LengthFeet(*vertical) : std::optional<bool>(feet);
            if (!angle || (!level && !zenithAngle) || !feet || !verticalFeet)
                fault = ObservationFault::UnknownUnit;
            else if (*feet != m_feet.value_or(*feet) || *verticalFeet != *feet)
                fault = ObservationFault::MixedUnits;
        }
        CountImpossible(horizontal);
        if (!level) CountImpossible(zenith);
        if (fault != ObservationFault::None) {
            NotComputed(ObservationFaultText(fault));
            return;
        }
        Shot s;
        s.HorizontalReading = AngleToRadians(horizontal->Value.value, *angle);
        s.Distance = distance->Value.value;
        s.TargetHeight = m_targetHeight;
        StationSetup station = m_station;
        station.InstrumentHeight = m_instrumentHeight;
        if (!level)
            s.Zenith = AngleToRadians(vertical->Value.value, *zenithAngle);
        else if (vertical == rise)
            s.HeightDifference = vertical->Value.value;
        else  // the target point's height itself
            s.HeightDifference =
                vertical->Value.value - station.Height - station.InstrumentHeight + s.TargetHeight;
        const bool reference = m5.Role == 'A' || m5.Role == 'B';
        // Looked up for reference points alone: a lookup per shot costs
        // more than the shot.
        if (const auto known =
                reference && !m_stationWithoutCoordinates ? m_known.Find(m5.Name) : std::nullopt) {
            // A reference point of known coordinates: its shot checks them
            // and gives no point.
            const Misclosure m = BacksightMisclosure(station, s, *known);
            if (m.Distance || m.Angle)
                m_out.Backsight = BacksightCheck{Keep(m_stationName), Keep(m5.Name), m.Distance,
                                                 m.Angle, m_feet.value_or(false)};
            return;
        }
        if (m_points == nullptr) {
            m_lastShot = LastShot{std::string(m5.Name), station, s, m_stationWithoutCoordinates};
            return;
        }
        const std::string_view name = Keep(m5.Name), code = Keep(m5.Code);
        ObservationLine got =
            ComputedObservation(station, m_stationWithoutCoordinates, s, name, code, true);
        if (got.kind == ObservationLine::Kind::Failed) {
            NotComputed(ObservationFaultText(got.Fault));
            return;
        }
        got.SetUp = m_setUp;
        got.SetUpName = Keep(m_stationName);
        got.Feet = m_feet.value_or(false);
        Emit(got);
        m_lastShot = LastShot{std::string(m5.Name), station, s, m_stationWithoutCoordinates};
    }

    // The unit of an angle; where it is not written, the unit of the angles
    // before it, the operator's choice, or gon.
    std::optional<AngleUnit> AngleOf(const M5Block& block) {
        if (!block.Unit.empty()) {
            const auto unit = M5AngleUnit(block.Unit);
            if (unit) m_lastAngle = unit;
            return unit;
        }
        if (m_lastAngle) {
            Assume(kAngleAsBefore);
            return m_lastAngle;
        }
        if (m_chosen) {
            Assume(kAngleChosen);
            return m_chosen;
        }
        Assume(kAngleGon);
        return AngleUnit::Gon;
    }

    // Whether a length is in feet; nullopt for a unit not known. The first
    // unit named is the dump's.
    std::optional<bool> LengthFeet(const M5Block& block) {
        if (block.Unit.empty()) {
            Assume(kLengthAsBefore);
            return m_feet.value_or(false);
        }
        if (block.Unit != "m" && block.Unit != "ft") return std::nullopt;
        const bool feet = block.Unit == "ft";
        if (!m_feet) m_feet = feet;
        return feet;
    }

    void CountImpossible(const M5Block* angle) {
        if (angle != nullptr && angle->Unit == "DMS" && angle->Value.IsNumber() &&
            IsImpossibleSexagesimal(angle->Value.value))
            ++m_out.ImpossibleAngles;
    }

    void Emit(const ObservationLine& got) { AppendObservedPoint(got, *m_points); }

    void NotRead(const char* reason) {
        m_out.kind = LineOutcome::Kind::NotRead;
        m_out.Reason = reason;
        m_out.Record = kRecordWord;
    }
    void NotComputed(const char* reason) {
        m_out.kind = LineOutcome::Kind::NotComputed;
        m_out.Reason = reason;
    }
    void Assume(const char* text) {
        if (m_out.Assumption == nullptr) m_out.Assumption = text;
    }

    // A text that lives until the next Read.
    std::string_view Keep(std::string_view text) { return m_texts.emplace_back(text); }

    // A value as the program reads numbers: the "." it holds becomes the
    // program's decimal separator.
    std::string_view Number(std::string_view value) {
        return WithSeparator(value, m_separator, m_texts.emplace_back());
    }

    char m_separator;
    std::optional<AngleUnit> m_chosen;

    // The set-up in force.
    std::uint32_t m_setUp = 0;
    std::string m_stationName;
    StationSetup m_station;
    bool m_stationWithoutCoordinates = true;
    bool m_expectStation = false;  // a "KN STAT" text line came last
    double m_targetHeight = 0, m_instrumentHeight = 0;
    bool m_targetHeightBad = false, m_instrumentHeightBad = false;
    std::optional<AngleUnit> m_lastAngle;
    std::optional<bool> m_feet;  // the dump's length unit, from the first named
    KnownPoints m_known;
    std::optional<LastShot> m_lastShot;

    // Of the line being read; no points while only advancing.
    std::vector<LinePoint>* m_points = nullptr;
    LineOutcome m_out;
    std::deque<std::string> m_texts;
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
    // Asked a dozen times a line: the length and first letter settle most
    // blocks without a call to compare.
    for (const M5Block& block : Blocks)
        if (block.Type.size() == type.size() && (type.empty() || block.Type[0] == type[0]) &&
            block.Type == type)
            return &block;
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
