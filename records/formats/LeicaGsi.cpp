/*
 * Reads GSI lines in two ways: as points written in coordinate words 81 to 83, and as points
 * computed from measured angles and distances. The coordinate side keeps the digits as exact text
 * and tries a line that is not GSI as a free-form line. The observation side works in numbers,
 * with angles in radians, and keeps the station, the heights and the last block code from line to
 * line, so its lines must come in order. Known points in feet and in metres are held in separate
 * tables, and a shot that mixes the two units fails.
 */
#include "LeicaGsi.h"

#include <cmath>
#include <memory>

#include "FreeLine.h"
#include "TextLines.h"

namespace {

// The exact decimal text of a coordinate word; otherwise why it has none:
// a unit that is no length, data that is not all digits, or dashes (a value
// not measured).
GsiFault::Kind CoordinateText(const GsiWord& word, char decimalSeparator, std::string& text) {
    // The fourth information character is the unit digit. It is judged before the data, so a
    // dashed word with an angle unit is reported as no length.
    const auto unit = GsiLengthUnitOf(word.info[3]);
    if (!unit) return GsiFault::Kind::NotALength;
    const int decimals = unit->Decimals;
    for (const char c : word.data) {
        if (IsDigit(c)) continue;
        return word.data.find('-') != std::string_view::npos ? GsiFault::Kind::Dashes
                                                             : GsiFault::Kind::NotDigits;
    }
    // With three decimals "00012345" becomes 12.345, and "00000045" stops at "0045" to give 0.045.
    // The split needs at least as many digits as decimals, of which there are at most five; GSI
    // data has eight or sixteen.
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

// Looks at the first word only: an optional "*", two index digits, four information characters
// that are digits or dots, and a sign. A line that passes can still be malformed further along,
// which ForEachGsiWord finds out.
bool StartsGsiLine(std::string_view line) {
    const std::size_t at = !line.empty() && line[0] == '*' ? 1 : 0;
    if (line.size() < at + 7) return false;
    if (!IsDigit(line[at]) || !IsDigit(line[at + 1])) return false;
    for (std::size_t i = at + 2; i < at + 6; ++i)
        if (!IsDigit(line[i]) && line[i] != '.') return false;
    return line[at + 6] == '+' || line[at + 6] == '-';
}

// A looser test than StartsGsiLine, since a free-form line that begins with 41 passes too. That
// does no harm in MayChangeState, where a needless true costs one Advance; GsiCodeBlock asks for
// both.
bool IsCodeBlock(std::string_view line) {
    const std::size_t at = !line.empty() && line[0] == '*' ? 1 : 0;
    return line.size() >= at + 2 && line[at] == '4' && line[at + 1] == '1';
}

// Sorts each line into one of three: a code block changes the code in force, a GSI line gives its
// point or the reason it has none, and the rest are tried as free-form lines. The points view this
// reader's members, so they are good only until the next line is read.
class GsiCoordinateReader final : public LineReader {
  public:
    explicit GsiCoordinateReader(char decimalSeparator) : m_separator(decimalSeparator) {}

    std::unique_ptr<LineReader> Clone() const override {
        return std::make_unique<GsiCoordinateReader>(*this);
    }
    bool CarriesState() const override { return true; }
    bool MayChangeState(std::string_view line) const noexcept override { return IsCodeBlock(line); }
    void Advance(std::string_view line) override {
        if (auto code = GsiCodeBlock(line)) m_code = std::move(*code);
    }

    LineOutcome ReadInto(std::string_view line, std::vector<LinePoint>& points) override {
        // Must come before ReadGsiLine, for which a code block is just a line without coordinates:
        // its code would be lost.
        if (auto code = GsiCodeBlock(line)) {
            m_code = std::move(*code);
            return {};
        }
        GsiFault fault;
        switch (ReadGsiLine(line, m_separator, m_point, &fault)) {
            case GsiLine::Point: {
                LinePoint& point = points.emplace_back();
                point.Name = m_point.Name;
                // A word 71 on the line wins over the last code block, even when nothing is left
                // of it without its padding.
                point.Code = m_point.HasCode ? std::string_view(m_point.Code) : m_code;
                point.XText = m_point.X;
                point.YText = m_point.Y;
                point.ZText = m_point.Z;
                return {};
            }
            case GsiLine::NoPoint:
            case GsiLine::Malformed:
                // A line without any coordinate word, such as a measurement, has no fault and
                // passes in silence; one with a fault is reported with its reason.
                if (fault.kind == GsiFault::Kind::None) return {};
                m_notRead = GsiFaultText(fault);
                return LineOutcome::NotReadFor(m_notRead, "GSI line");
            case GsiLine::NotGsi:
                break;
        }
        // Text that is no coordinate line, such as a heading, gives no point and no error.
        try {
            auto record = ParseFreeLine(line, m_separator);
            if (!record) return {};
            m_free = std::move(*record);
        } catch (const NotANumber&) {
            return {};
        }
        LinePoint& point = points.emplace_back();
        // The free-form parser has already made numbers, so the point carries values where a GSI
        // point carries texts.
        point.FromText = false;
        point.Name = m_free.Name;
        point.Code = m_free.Code;
        point.X = m_free.X;
        point.Y = m_free.Y;
        point.Z = m_free.Z;
        return {};
    }

  private:
    char m_separator;
    std::string m_code;     // of the last code block
    std::string m_notRead;  // why the last line, a GSI line, gave no point
    GsiPoint m_point;       // the last GSI line's fields, which its points view
    PointRecord m_free;     // the last free-form line's point
};

}  // namespace

// `point` is meaningful only when the result is Point: X, Y and Z are not cleared at the start, so
// after any other result they can hold values of an earlier line. `fault` may be null.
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
                // The leftmost bad coordinate word is the one reported; later ones are passed
                // over, while the name and code are still read.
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
    // A line with 81 and 83 but no 82 is reported as "no word 82". If two are absent only the
    // lower is named, and a line with none of the three has no fault.
    if (fault != nullptr && (seen[0] || seen[1] || seen[2])) {
        for (int axis = 0; axis < 3; ++axis) {
            if (seen[axis]) continue;
            *fault = GsiFault{GsiFault::Kind::Missing, 81 + axis};
            break;
        }
    }
    return GsiLine::NoPoint;
}

bool IsGsiRecord(std::string_view line) { return StartsGsiLine(line); }

// Takes the code from the first word. The other words are walked only to refuse a block that is
// not well formed; the code before then stays in force.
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
    // A negative number means the fault has no word to name. Others are written as two digits, so
    // the number must be below 100.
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

// The digit fixes both the decimals and the unit: 12345 is 12.345 with digit 0 and 1.2345 with
// digit 6. Digits 2 to 5 mark angles and give nullopt.
std::optional<GsiLengthUnit> GsiLengthUnitOf(char digit) {
    switch (digit) {
        case '0':
            return GsiLengthUnit{3, false};
        case '1':
            return GsiLengthUnit{3, true};
        case '6':
            return GsiLengthUnit{4, false};
        case '7':
            return GsiLengthUnit{4, true};
        case '8':
            return GsiLengthUnit{5, false};
        default:
            return std::nullopt;
    }
}

namespace {

// The word index as a number.
int WordIndex(const GsiWord& w) { return (w.index[0] - '0') * 10 + (w.index[1] - '0'); }

// The data as a whole number; Blank for a value the instrument did not have
// (dashes), NotANumber for anything else that is not digits.
NumberField GsiInteger(const GsiWord& w) {
    // Dashes are looked for first, since the loop would call them NotANumber. The sign of a
    // negative value is held in w.sign, not in the data.
    if (w.data.find('-') != std::string_view::npos) return {};
    double value = 0;
    for (const char c : w.data) {
        if (c < '0' || c > '9') return {NumberField::State::NotANumber, 0};
        value = value * 10 + (c - '0');
    }
    return {NumberField::State::Number, w.sign == '-' ? -value : value};
}

// A length word: its value in its unit, or the fault.
struct GsiLengthValue {
    NumberField Value;
    bool Feet = false;
    bool UnitKnown = true;
};

// An unknown unit leaves the state as the digits gave it, which may be Number with value 0, so
// callers must look at UnitKnown before the value.
GsiLengthValue GsiLength(const GsiWord& w) {
    GsiLengthValue out;
    out.Value = GsiInteger(w);
    const auto unit = GsiLengthUnitOf(w.info[3]);
    if (!unit) {
        out.UnitKnown = false;
        out.Value.value = 0;
        return out;
    }
    // The weight of the last digit as the literal, not a power worked out.
    constexpr double kWeight[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5};
    out.Feet = unit->Feet;
    // kWeight has an entry for zero to five decimals; a unit with more would need a longer table.
    out.Value.value *= kWeight[unit->Decimals];
    return out;
}

// An angle word: its value in radians, or the fault. Gon and degrees carry
// five decimals, mil four; sexagesimal data is DDDMMSSs (tenths of seconds).
struct GsiAngleValue {
    NumberField Value;
    bool UnitKnown = true;
};

// The number's state is passed on untouched and an unknown unit is only flagged, so a caller must
// check both before it uses the value.
GsiAngleValue GsiAngle(const GsiWord& w) {
    GsiAngleValue out;
    out.Value = GsiInteger(w);
    const double n = out.Value.value;
    switch (w.info[3]) {
        // 10000000 is 100 gon, a right angle.
        case '2':
            out.Value.value = AngleToRadians(n / 1e5, AngleUnit::Gon);
            break;
        case '3':
            out.Value.value = AngleToRadians(n / 1e5, AngleUnit::DegreesDecimal);
            break;
        case '4': {
            // Whole degrees, minutes and tenths of seconds from the digits
            // themselves, so that no minute is lost to a binary fraction.
            const double magnitude = std::fabs(n);
            // 1234567 splits into 12 degrees, 34 minutes and 567 tenths of a second (56.7
            // seconds), which makes about 12.5824 degrees. The sign is put back only at the end,
            // because floor on a negative number would round away from zero.
            const double degrees = std::floor(magnitude / 1e5);
            const double minutes = std::floor((magnitude - degrees * 1e5) / 1e3);
            const double tenths = magnitude - degrees * 1e5 - minutes * 1e3;
            const double decimal = degrees + minutes / 60 + tenths / 36000;
            out.Value.value = AngleToRadians(n < 0 ? -decimal : decimal, AngleUnit::DegreesDecimal);
            break;
        }
        case '5':
            out.Value.value = AngleToRadians(n / 1e4, AngleUnit::Mil);
            break;
        default:
            out.UnitKnown = false;
    }
    return out;
}

// Whether a sexagesimal angle word (unit digit 4, DDDMMSSs) has 60 or more
// minutes or seconds.
bool ImpossibleSexagesimalWord(const GsiWord& w) {
    // 1275000 has 75 minutes and is impossible. Such an angle is still converted by GsiAngle; this
    // only lets the caller count it.
    if (w.info[3] != '4') return false;
    const NumberField n = GsiInteger(w);
    if (!n.IsNumber()) return false;
    const double magnitude = std::fabs(n.value);
    const double minutes = std::floor(std::fmod(magnitude, 1e5) / 1e3);
    const double seconds = std::fmod(magnitude, 1e3) / 10;
    return minutes >= 60 || seconds >= 60;
}

}  // namespace

// Steps through the words by their fixed width, 16 characters or 24 after "*", without parsing
// them. A needless true costs a Read, but a needless false would lose station data for a later
// block of the dump.
bool GsiObservationReader::MayChangeState(std::string_view line) const noexcept {
    std::size_t at = 0;
    std::size_t wordSize = 16;
    if (!line.empty() && line[0] == '*') {
        at = 1;
        wordSize = 24;
    }
    for (; at + 1 < line.size(); at += wordSize) {
        const char tens = line[at], units = line[at + 1];
        if ((tens == '4' && units == '1') || (tens == '8' && units >= '4' && units <= '8'))
            return true;
        if (tens == '8' && units >= '1' && units <= '3') {
            // Only the table of the word's own unit can take the point.
            const char unit = at + 5 < line.size() ? line[at + 5] : '0';
            if (!(unit == '1' || unit == '7' ? m_knownFeet : m_known).Full()) return true;
        }
    }
    return false;
}

// Advancing is a Read whose result is dropped. Lines of plain measurements are skipped, as they
// leave nothing for later lines.
void GsiObservationReader::Advance(std::string_view line) {
    if (MayChangeState(line)) Read(line);
}

// Station words update the stored set-up first, so a line that holds both a station and a
// measurement is computed from its own station. Then the line is treated as coordinates, as a
// station or as a shot, in that order.
ObservationLine GsiObservationReader::Read(std::string_view line) {
    if (auto code = GsiCodeBlock(line)) {
        // A code block: its code for the measurements that follow.
        m_blockCode = std::move(*code);
        return {};
    }
    // Only the slots a word lands in are made: building all hundred for every
    // line cost a third of reading a coordinate dump.
    union Slot {
        // Starts no GsiWord: byIndex alone tells which slots hold one. No slot is destroyed
        // either, and the union can go without a destructor only while GsiWord's own is trivial.
        Slot() {}
        GsiWord word;
    } words[100];
    const GsiWord* byIndex[100] = {};
    const bool formed = ForEachGsiWord(line, [&](const GsiWord& w) {
        const int index = WordIndex(w);
        // Where an index comes twice the later word wins. Two digits keep the index within the
        // hundred slots.
        byIndex[index] = std::construct_at(&words[index].word, w);
        return true;
    });
    // The words are gathered before any is applied, so a malformed line leaves the stored station
    // untouched.
    if (!formed) return {};

    // An absent word keeps the value in force and a dashed one clears it. A word with a bad number
    // or unit is stored with its fault, so later shots fail instead of using the value it was
    // meant to replace.
    auto takeLength = [](const GsiWord* w, std::optional<Length>& into) {
        if (!w) return;
        const GsiLengthValue v = GsiLength(*w);
        Length length{v.Value.value, v.Feet, ObservationFault::None};
        if (!v.UnitKnown) {
            length.Fault = ObservationFault::UnknownUnit;
        } else if (v.Value.state == NumberField::State::NotANumber) {
            length.Fault = ObservationFault::NotANumber;
        } else if (v.Value.state == NumberField::State::Blank) {
            into.reset();
            return;
        }
        into = length;
    };
    takeLength(byIndex[84], m_easting);
    takeLength(byIndex[85], m_northing);
    takeLength(byIndex[86], m_height);
    takeLength(byIndex[87], m_targetHeight);
    takeLength(byIndex[88], m_instrumentHeight);

    // The code of this line: word 71, or the last code block's.
    const std::string_view name = byIndex[11] ? Unpadded(byIndex[11]->data) : std::string_view{};
    const std::string_view code =
        byIndex[71] ? Unpadded(byIndex[71]->data) : std::string_view(m_blockCode);
    // Returns without computing even if the line has angles and distances as well: its point is
    // the coordinate reader's.
    if (byIndex[81] || byIndex[82] || byIndex[83]) {
        // A coordinate line: its point, for what later lines check against it.
        if (byIndex[11] && byIndex[81] && byIndex[82]) {
            const GsiLengthValue e = GsiLength(*byIndex[81]);
            const GsiLengthValue n = GsiLength(*byIndex[82]);
            // Without word 83 the height is taken as 0 in the unit of the easting.
            const GsiLengthValue h =
                byIndex[83] ? GsiLength(*byIndex[83])
                            : GsiLengthValue{{NumberField::State::Number, 0}, e.Feet, true};
            // A point with mixed units, or with one value missing or unreadable, goes into neither
            // table. Position takes the northing, word 82, before the easting.
            if (e.UnitKnown && n.UnitKnown && h.UnitKnown && e.Value.IsNumber() &&
                n.Value.IsNumber() && h.Value.IsNumber() && e.Feet == n.Feet && n.Feet == h.Feet)
                (e.Feet ? m_knownFeet : m_known)
                    .Add(name, Position{n.Value.value, e.Value.value, h.Value.value});
        }
        return {};
    }

    const bool withoutCoordinates = !m_easting && !m_northing;
    const bool observation =
        byIndex[21] || byIndex[22] || byIndex[31] || byIndex[32] || byIndex[33];
    // Either station coordinate begins a new set-up. On a line that also measures, word 11 names
    // the target, so the station is left without a name.
    if (byIndex[84] || byIndex[85]) {
        ++m_setUp;
        m_stationName = observation ? std::string_view{} : name;
    }
    if (!observation) {
        // A line with only heights, or with nothing of use here, has done its work above and gives
        // no result.
        if (!byIndex[84] && !byIndex[85]) return {};
        return Station(name, code, byIndex);
    }

    // Every length the point depends on must be a number, in one unit.
    std::optional<bool> feet;
    ObservationFault fault = ObservationFault::None;
    // The first length fixes the unit and each later one must match it: a distance in metres from
    // a station in feet ends as MixedUnits. Once a fault is set it stays, so the first one met is
    // reported.
    auto use = [&](const Length& length) {
        if (fault != ObservationFault::None) return;
        if (length.Fault != ObservationFault::None) {
            fault = length.Fault;
        } else if (feet && *feet != length.Feet) {
            fault = ObservationFault::MixedUnits;
        } else {
            feet = length.Feet;
        }
    };
    // Absent and dashed words both give nullopt without a fault; the choice of distance below then
    // treats them alike.
    auto lengthWord = [&](const GsiWord* w) -> std::optional<double> {
        if (!w) return std::nullopt;
        const GsiLengthValue v = GsiLength(*w);
        if (!v.UnitKnown) {
            use(Length{0, false, ObservationFault::UnknownUnit});
            return std::nullopt;
        }
        if (v.Value.state == NumberField::State::NotANumber) {
            use(Length{0, false, ObservationFault::NotANumber});
            return std::nullopt;
        }
        if (v.Value.state == NumberField::State::Blank) return std::nullopt;
        use(Length{v.Value.value, v.Feet, ObservationFault::None});
        return v.Value.value;
    };
    auto angleWord = [&](const GsiWord* w) -> std::optional<double> {
        if (!w) return std::nullopt;
        const GsiAngleValue v = GsiAngle(*w);
        if (fault == ObservationFault::None) {
            if (!v.UnitKnown) fault = ObservationFault::UnknownUnit;
            if (v.Value.state == NumberField::State::NotANumber)
                fault = ObservationFault::NotANumber;
        }
        if (!v.UnitKnown || !v.Value.IsNumber()) return std::nullopt;
        return v.Value.value;
    };
    // The order of these reads decides which fault is named when there are several: angles, then
    // distances, then the stored station lengths.
    const auto hz = angleWord(byIndex[21]);
    const auto zenith = angleWord(byIndex[22]);
    std::uint8_t impossible = 0;
    for (const int index : {21, 22})
        if (byIndex[index] && ImpossibleSexagesimalWord(*byIndex[index])) ++impossible;
    const auto slope = lengthWord(byIndex[31]);
    const auto horizontal = lengthWord(byIndex[32]);
    const auto difference = lengthWord(byIndex[33]);
    // Stored lengths are checked at each shot, not when they arrive, because only here is the unit
    // of the distances known.
    for (const auto* length :
         {&m_easting, &m_northing, &m_height, &m_instrumentHeight, &m_targetHeight}) {
        if (*length) use(**length);
    }
    if (fault != ObservationFault::None) return FailedObservation(name, code, fault);

    Shot shot;
    // Word 31 decides first and needs the zenith angle, even where 32 and 33 are present. After it
    // comes 32 with 33, then 32 with the zenith angle.
    if (slope) {
        if (!zenith) return FailedObservation(name, code, ObservationFault::NoZenith);
        shot.Distance = *slope;
        shot.Zenith = *zenith;
    } else if (horizontal && difference) {
        shot.Distance = *horizontal;
        shot.HeightDifference = *difference;
    } else if (horizontal) {
        // A horizontal distance alone: the height difference from the zenith angle.
        if (!zenith) return FailedObservation(name, code, ObservationFault::NoZenith);
        // The height difference is the distance times cosine over sine: 100 at a zenith angle of
        // 50 gon rises 100. A sine of 0, a sight straight up, would divide by zero.
        const double s = std::sin(*zenith);
        if (s == 0) return FailedObservation(name, code, ObservationFault::NoDistance);
        shot.Distance = *horizontal;
        shot.HeightDifference = *horizontal * std::cos(*zenith) / s;
    } else {
        return FailedObservation(name, code, ObservationFault::NoDistance);
    }
    if (!hz) return FailedObservation(name, code, ObservationFault::NoHorizontal);
    shot.HorizontalReading = *hz;
    // Lengths that were not given count as 0; a station with neither easting nor northing is
    // flagged by withoutCoordinates.
    shot.TargetHeight = m_targetHeight ? m_targetHeight->Value : 0;
    StationSetup station;
    station.Easting = m_easting ? m_easting->Value : 0;
    station.Northing = m_northing ? m_northing->Value : 0;
    station.Height = m_height ? m_height->Value : 0;
    station.InstrumentHeight = m_instrumentHeight ? m_instrumentHeight->Value : 0;
    ObservationLine out = ComputedObservation(station, withoutCoordinates, shot, name, code, true);
    out.SetUp = m_setUp;
    out.SetUpName = m_stationName;
    out.ImpossibleAngles = impossible;
    out.Feet = feet.value_or(false);
    // The check needs a placed station and a named target. Only the table of the shot's own unit
    // is searched, as a position in the other unit cannot be compared.
    if (!withoutCoordinates && !name.empty()) {
        // A shot to a point the dump gave coordinates of checks them.
        const KnownPoints& known = feet.value_or(false) ? m_knownFeet : m_known;
        if (const auto at = known.Find(name)) {
            const Misclosure m = BacksightMisclosure(station, shot, *at);
            if (m.Distance || m.Angle)
                out.Backsight =
                    BacksightCheck{m_stationName, name, m.Distance, m.Angle, feet.value_or(false)};
        }
    }
    return out;
}

// Reports the station and, where it has a name and three good values in one unit, remembers it so
// that later shots to it can be checked. `words` is the table of a hundred pointers by word index,
// null where the line lacks the word.
ObservationLine GsiObservationReader::Station(std::string_view name, std::string_view code,
                                              const GsiWord* const* words) {
    ObservationLine out;
    out.kind = ObservationLine::Kind::Station;
    out.Name = name;
    out.Code = code;
    out.X = m_easting ? m_easting->Value : 0;
    out.Y = m_northing ? m_northing->Value : 0;
    out.Z = m_height ? m_height->Value : 0;
    out.StationWithoutCoordinates = !m_easting && !m_northing;
    if (name.empty() || !m_easting || !m_northing || !m_height) return out;
    const bool feet = m_easting->Feet;
    if (m_easting->Fault != ObservationFault::None || m_northing->Fault != ObservationFault::None ||
        m_height->Fault != ObservationFault::None || m_northing->Feet != feet ||
        m_height->Feet != feet)
        return out;
    // A station is offered as a point only if its name is not known already. The known table
    // covers one unit only, so m_stationPoints is asked too and stops a second offer in the other
    // unit.
    KnownPoints& known = feet ? m_knownFeet : m_known;
    // The station's point, written from the exact decimals of its words where
    // this line gives them all.
    if (words[84] && words[85] && words[86] && !known.Has(name) && !m_stationPoints.Has(name)) {
        const int indices[3] = {84, 85, 86};
        bool texts = true;
        for (int i = 0; i < 3; ++i)
            texts = texts && CoordinateText(*words[indices[i]], m_separator, m_stationTexts[i]) ==
                                 GsiFault::Kind::None;
        // One word without an exact text is enough to hold back the point; the position is still
        // remembered below.
        if (texts) {
            out.StationIsPoint = true;
            for (int i = 0; i < 3; ++i) out.PointTexts[i] = m_stationTexts[i];
            // Only the name matters here, so no position is stored with it.
            m_stationPoints.Add(name, {});
        }
    }
    // Must follow the test above: added earlier, the station would find its own name there and
    // would not be offered as a point.
    known.Add(name, Position{m_northing->Value, m_easting->Value, m_height->Value});
    return out;
}

std::unique_ptr<LineReader> MakeLeicaReader(char decimalSeparator, const ReadChoices&) {
    // The choices are not passed on, because each GSI word names its own unit.
    return MakeObservingReader<GsiObservationReader>(
        std::make_unique<GsiCoordinateReader>(decimalSeparator), decimalSeparator);
}
