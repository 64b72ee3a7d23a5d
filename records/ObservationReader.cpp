#include "ObservationReader.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include "InstrumentLine.h"
#include "LeicaReader.h"
#include "NikonRawReader.h"
#include "ObservationRecords.h"
#include "TextLines.h"

namespace {

bool Blank(const NumberField& f) { return f.state == NumberField::State::Blank; }
bool Bad(const NumberField& f) { return f.state == NumberField::State::NotANumber; }

// A height that may be left blank: 0 then.
double OrZero(const NumberField& f) { return f.IsNumber() ? f.value : 0; }

// The fault of a shot's fields, checked in the order an operator would look:
// distance, zenith angle, horizontal reading.
ObservationFault ShotFieldFault(const NumberField& distance, const NumberField& zenith,
                                const NumberField& horizontal, const NumberField& targetHeight) {
    if (Bad(distance) || Bad(zenith) || Bad(horizontal) || Bad(targetHeight)) {
        return ObservationFault::NotANumber;
    }
    if (Blank(distance)) return ObservationFault::NoDistance;
    if (Blank(zenith)) return ObservationFault::NoZenith;
    if (Blank(horizontal)) return ObservationFault::NoHorizontal;
    return ObservationFault::None;
}

ObservationLine Failed(std::string_view name, std::string_view code, ObservationFault fault) {
    ObservationLine out;
    out.kind = ObservationLine::Kind::Failed;
    out.Name = name;
    out.Code = code;
    out.Fault = fault;
    return out;
}

// The point of a shot whose fields are all numbers.
ObservationLine Computed(const StationSetup& station, bool withoutCoordinates, const Shot& shot,
                         std::string_view name, std::string_view code, bool eastingFirst) {
    const ObservedPoint p = ComputeObservedPoint(station, shot);
    if (p.Fault != ObservationFault::None) return Failed(name, code, p.Fault);
    ObservationLine out;
    out.kind = ObservationLine::Kind::Point;
    out.Name = name;
    out.Code = code;
    out.X = eastingFirst ? p.At.Easting : p.At.Northing;
    out.Y = eastingFirst ? p.At.Northing : p.At.Easting;
    out.Z = p.At.Height;
    out.StationWithoutCoordinates = withoutCoordinates;
    return out;
}

ObservationLine StationLine(std::string_view name, std::string_view code,
                            const StationSetup& station, bool withoutCoordinates,
                            bool eastingFirst) {
    ObservationLine out;
    out.kind = ObservationLine::Kind::Station;
    out.Name = name;
    out.Code = code;
    out.X = eastingFirst ? station.Easting : station.Northing;
    out.Y = eastingFirst ? station.Northing : station.Easting;
    out.Z = station.Height;
    out.StationWithoutCoordinates = withoutCoordinates;
    return out;
}

// Only these records change what an SDR reader carries.
bool IsSdrSetUp(std::string_view line) {
    if (line.size() < 4 || line[0] != '0') return false;
    return line[1] == '0' || line[1] == '1' || line[1] == '2' || line[1] == '3' || line[1] == '7' ||
           line[1] == '8';
}

// "08" and a derivation code, as the coordinate reader takes it.
bool IsSdrCoordinateRecord(std::string_view line) {
    return line.size() >= 4 && line[0] == '0' && line[1] == '8' && line[2] >= 'A' &&
           line[2] <= 'Z' && line[3] >= 'A' && line[3] <= 'Z';
}

}  // namespace

bool SdrObservationReader::MayChangeState(std::string_view line) const noexcept {
    // A coordinate record counts only once a station stands (its point is then
    // not computed again), so a dump of coordinates alone is never walked.
    return IsSdrSetUp(line) && (m_haveStation || !IsSdrCoordinateRecord(line));
}

void SdrObservationReader::Advance(std::string_view line) {
    if (MayChangeState(line)) Read(line);
}

ObservationLine SdrObservationReader::Read(std::string_view line) {
    if (line.size() < 4 || line[0] != '0') return {};
    if (IsSdrCoordinateRecord(line)) {
        if (m_haveStation) m_givenSinceStation.Add(Trimmed(line.substr(4, 16)), {}, {}, {});
        return {};
    }
    const SdrRecord record = ReadSdrRecord(line, m_separator);
    if (const auto* header = std::get_if<SdrHeader>(&record)) {
        m_angle = header->Angle;
        m_eastingFirst = header->EastingFirst;
        return {};
    }
    if (const auto* instrument = std::get_if<SdrInstrument>(&record)) {
        m_verticalFromHorizon = instrument->FromHorizon;
        return {};
    }
    if (const auto* station = std::get_if<SdrStation>(&record)) {
        m_haveStation = true;
        m_givenSinceStation = NamedPoints{};
        m_stationFault = Bad(station->First) || Bad(station->Second) || Bad(station->Elevation) ||
                         Bad(station->InstrumentHeight);
        m_stationWithoutCoordinates = Blank(station->First) && Blank(station->Second);
        const double first = OrZero(station->First);
        const double second = OrZero(station->Second);
        m_station = StationSetup{m_eastingFirst ? second : first, m_eastingFirst ? first : second,
                                 OrZero(station->Elevation), OrZero(station->InstrumentHeight),
                                 std::nullopt};
        if (m_stationFault) return {};
        return StationLine(station->Name, station->Code, m_station, m_stationWithoutCoordinates,
                           m_eastingFirst);
    }
    if (const auto* target = std::get_if<SdrTargetHeight>(&record)) {
        m_targetHeight = OrZero(target->Height);
        return {};
    }
    if (const auto* backsight = std::get_if<SdrBacksight>(&record)) {
        if (m_angle && backsight->Azimuth.IsNumber() && backsight->Reading.IsNumber()) {
            m_station.Orient = Orientation{AngleToRadians(backsight->Azimuth.value, *m_angle),
                                           AngleToRadians(backsight->Reading.value, *m_angle)};
        } else {
            m_station.Orient.reset();
        }
        return {};
    }
    if (const auto* obs = std::get_if<SdrObservation>(&record)) {
        if (!m_haveStation) return Failed(obs->To, obs->Code, ObservationFault::NoStation);
        if (m_givenSinceStation.Has(obs->To)) return {};
        if (m_stationFault) return Failed(obs->To, obs->Code, ObservationFault::NotANumber);
        const NumberField target{NumberField::State::Number, m_targetHeight};
        const ObservationFault fault =
            ShotFieldFault(obs->SlopeDistance, obs->Zenith, obs->Horizontal, target);
        if (fault != ObservationFault::None) return Failed(obs->To, obs->Code, fault);
        if (!m_angle || !m_verticalFromHorizon)
            return Failed(obs->To, obs->Code, ObservationFault::UnknownUnit);
        Shot shot;
        shot.HorizontalReading = AngleToRadians(obs->Horizontal.value, *m_angle);
        shot.Zenith = AngleToRadians(obs->Zenith.value, *m_angle);
        if (*m_verticalFromHorizon) shot.Zenith = std::numbers::pi / 2 - shot.Zenith;
        shot.Distance = obs->SlopeDistance.value;
        shot.TargetHeight = m_targetHeight;
        return Computed(m_station, m_stationWithoutCoordinates, shot, obs->To, obs->Code,
                        m_eastingFirst);
    }
    return {};
}

namespace {

std::uint64_t NameHash(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    return hash;
}

}  // namespace

void NamedPoints::Add(std::string_view name, std::string_view northing, std::string_view easting,
                      std::string_view height) {
    const std::size_t bytes = northing.size() + easting.size() + height.size() + 3;
    // Chunks are never grown past their first room, so that no append copies
    // what came before.
    if (m_chunks.empty() || m_chunks.back().use_count() > 1 ||
        m_chunks.back()->Texts.size() + bytes > m_chunks.back()->Texts.capacity()) {
        // Small at first (a copy that adds a name or two), larger as they come.
        const std::size_t room = m_chunks.empty()
                                     ? std::size_t(4096)
                                     : std::min(2 * m_chunks.back()->Texts.capacity(), kChunkBytes);
        auto chunk = std::make_shared<Chunk>();
        chunk->Texts.reserve(std::max(room, bytes));
        chunk->Index.reserve(room / 32);
        m_chunks.push_back(std::move(chunk));
    }
    Chunk& chunk = *m_chunks.back();
    chunk.Index.emplace_back(NameHash(name), static_cast<std::uint32_t>(chunk.Texts.size()));
    chunk.Texts.append(northing).append(1, ',').append(easting).append(1, ',');
    chunk.Texts.append(height).append(1, '\n');
}

bool NamedPoints::Has(std::string_view name) const {
    const std::uint64_t hash = NameHash(name);
    for (const auto& chunk : m_chunks)
        for (const auto& entry : chunk->Index)
            if (entry.first == hash) return true;
    return false;
}

std::optional<NamedPoints::Coordinates> NamedPoints::Find(std::string_view name) const {
    const std::uint64_t hash = NameHash(name);
    for (auto chunk = m_chunks.rbegin(); chunk != m_chunks.rend(); ++chunk) {
        const auto& index = (*chunk)->Index;
        auto found = index.rbegin();
        while (found != index.rend() && found->first != hash) ++found;
        if (found == index.rend()) continue;
        std::string_view rest = std::string_view((*chunk)->Texts).substr(found->second);
        rest = rest.substr(0, rest.find('\n'));
        std::string_view fields[3];
        for (auto& field : fields) {
            const std::size_t comma = rest.find(',');
            field = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
        const NumberField n = ReadNumberField(fields[0], '.');
        const NumberField e = ReadNumberField(fields[1], '.');
        const NumberField h = ReadNumberField(fields[2], '.');
        if (!n.IsNumber() || !e.IsNumber() || Bad(h)) return std::nullopt;
        return Coordinates{n.value, e.value, OrZero(h)};
    }
    return std::nullopt;
}

namespace {

// The record type: the text before the first comma (the whole of a line
// without one), as ReadNikonRecord takes it.
std::string_view NikonType(std::string_view line) {
    if (line.size() >= 3 && line[2] == ',') return line.substr(0, 2);  // every record's type
    return line.substr(0, line.find(','));
}

// A coordinate record "UP", "MP", "CC" or "RE": type,point,id,northing,easting,elevation,code.
bool IsNikonCoordinateType(std::string_view type) {
    return type == "UP" || type == "MP" || type == "CC" || type == "RE";
}

// Only these records change what a Nikon reader carries.
bool IsNikonSetUp(std::string_view line) {
    const std::string_view type = NikonType(line);
    return IsNikonCoordinateType(type) || type == "ST" || type == "CO";
}

}  // namespace

bool NikonObservationReader::MayChangeState(std::string_view line) noexcept {
    return IsNikonSetUp(line);
}

void NikonObservationReader::Advance(std::string_view line) {
    if (IsNikonSetUp(line)) Read(line);
}

void NikonObservationReader::WillReadOnly(std::string_view block) {
    // Names are looked up only by a later station record.
    m_keepNames = block.find("ST") != std::string_view::npos;
}

ObservationLine NikonObservationReader::Read(std::string_view line) {
    if (IsNikonCoordinateType(NikonType(line))) {
        if (!m_keepNames) return {};
        // The fields after the type: point, id, northing, easting, elevation.
        std::string_view fields[5];
        std::string_view rest = line.size() > 3 ? line.substr(3) : std::string_view{};
        for (auto& field : fields) {
            const std::size_t comma = rest.find(',');
            field = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
        m_points.Add(Trimmed(fields[0]), fields[2], fields[3], fields[4]);
        return {};
    }
    const NikonRecord record = ReadNikonRecord(line, m_separator);
    if (const auto* units = std::get_if<NikonAngleUnits>(&record)) {
        m_angle = units->Angle;
        return {};
    }
    if (const auto* zero = std::get_if<NikonVerticalZero>(&record)) {
        m_verticalFromHorizon = zero->FromHorizon;
        return {};
    }
    if (const auto* station = std::get_if<NikonStation>(&record)) {
        m_haveStation = true;
        m_station = StationSetup{};
        m_stationFault = ObservationFault::None;
        if (Bad(station->InstrumentHeight) || Bad(station->BacksightAzimuth) ||
            Bad(station->BacksightReading)) {
            m_stationFault = ObservationFault::NotANumber;
            return {};
        }
        const auto at = m_points.Find(station->Name);
        m_stationWithoutCoordinates = !at;
        if (at) {
            m_station.Northing = at->Northing;
            m_station.Easting = at->Easting;
            m_station.Height = at->Height;
        }
        m_station.InstrumentHeight = OrZero(station->InstrumentHeight);
        if (station->BacksightAzimuth.IsNumber() || station->BacksightReading.IsNumber()) {
            if (!m_angle) {
                m_stationFault = ObservationFault::UnknownUnit;
            } else {
                m_station.Orient =
                    Orientation{AngleToRadians(OrZero(station->BacksightAzimuth), *m_angle),
                                AngleToRadians(OrZero(station->BacksightReading), *m_angle)};
            }
        }
        return StationLine(station->Name, {}, m_station, m_stationWithoutCoordinates, true);
    }
    if (const auto* shot = std::get_if<NikonShot>(&record)) {
        if (!m_haveStation) return Failed(shot->Name, shot->Code, ObservationFault::NoStation);
        if (m_stationFault != ObservationFault::None) {
            return Failed(shot->Name, shot->Code, m_stationFault);
        }
        const ObservationFault fault =
            ShotFieldFault(shot->SlopeDistance, shot->Zenith, shot->Horizontal, shot->TargetHeight);
        if (fault != ObservationFault::None) return Failed(shot->Name, shot->Code, fault);
        if (!m_angle || !m_verticalFromHorizon)
            return Failed(shot->Name, shot->Code, ObservationFault::UnknownUnit);
        Shot s;
        s.HorizontalReading = AngleToRadians(shot->Horizontal.value, *m_angle);
        s.Zenith = AngleToRadians(shot->Zenith.value, *m_angle);
        if (*m_verticalFromHorizon) s.Zenith = std::numbers::pi / 2 - s.Zenith;
        s.Distance = shot->SlopeDistance.value;
        s.TargetHeight = OrZero(shot->TargetHeight);
        return Computed(m_station, m_stationWithoutCoordinates, s, shot->Name, shot->Code, true);
    }
    return {};
}

namespace {

// The word index as a number.
int WordIndex(const GsiWord& w) { return (w.index[0] - '0') * 10 + (w.index[1] - '0'); }

// The data as a whole number; Blank for a value the instrument did not have
// (dashes), NotANumber for anything else that is not digits.
NumberField GsiInteger(const GsiWord& w) {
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

GsiLengthValue GsiLength(const GsiWord& w) {
    GsiLengthValue out;
    out.Value = GsiInteger(w);
    double weight = 0;
    switch (w.info[3]) {
        case '0':
            weight = 1e-3;
            break;
        case '1':
            weight = 1e-3;
            out.Feet = true;
            break;
        case '6':
            weight = 1e-4;
            break;
        case '7':
            weight = 1e-4;
            out.Feet = true;
            break;
        case '8':
            weight = 1e-5;
            break;
        default:
            out.UnitKnown = false;
    }
    out.Value.value *= weight;
    return out;
}

// An angle word: its value in radians, or the fault. Gon and degrees carry
// five decimals, mil four; sexagesimal data is DDDMMSSs (tenths of seconds).
struct GsiAngleValue {
    NumberField Value;
    bool UnitKnown = true;
};

GsiAngleValue GsiAngle(const GsiWord& w) {
    GsiAngleValue out;
    out.Value = GsiInteger(w);
    const double n = out.Value.value;
    switch (w.info[3]) {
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

}  // namespace

bool GsiObservationReader::MayChangeState(std::string_view line) noexcept {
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
    }
    return false;
}

void GsiObservationReader::Advance(std::string_view line) {
    if (MayChangeState(line)) Read(line);
}

ObservationLine GsiObservationReader::Read(std::string_view line) {
    if (auto code = GsiCodeBlock(line)) {
        // A code block: its code for the measurements that follow.
        m_blockCode = std::move(*code);
        return {};
    }
    GsiWord words[100];
    const GsiWord* byIndex[100] = {};
    const bool formed = ForEachGsiWord(line, [&](const GsiWord& w) {
        const int index = WordIndex(w);
        words[index] = w;
        byIndex[index] = &words[index];
        return true;
    });
    if (!formed) return {};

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
    if (byIndex[81] || byIndex[82] || byIndex[83]) return {};

    const bool withoutCoordinates = !m_easting && !m_northing;
    const bool observation =
        byIndex[21] || byIndex[22] || byIndex[31] || byIndex[32] || byIndex[33];
    if (!observation) {
        if (!byIndex[84] && !byIndex[85]) return {};
        ObservationLine out;
        out.kind = ObservationLine::Kind::Station;
        out.Name = name;
        out.Code = code;
        out.X = m_easting ? m_easting->Value : 0;
        out.Y = m_northing ? m_northing->Value : 0;
        out.Z = m_height ? m_height->Value : 0;
        out.StationWithoutCoordinates = withoutCoordinates;
        return out;
    }

    // Every length the point depends on must be a number, in one unit.
    std::optional<bool> feet;
    ObservationFault fault = ObservationFault::None;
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
    const auto hz = angleWord(byIndex[21]);
    const auto zenith = angleWord(byIndex[22]);
    const auto slope = lengthWord(byIndex[31]);
    const auto horizontal = lengthWord(byIndex[32]);
    const auto difference = lengthWord(byIndex[33]);
    for (const auto* length :
         {&m_easting, &m_northing, &m_height, &m_instrumentHeight, &m_targetHeight}) {
        if (*length) use(**length);
    }
    if (fault != ObservationFault::None) return Failed(name, code, fault);

    Shot shot;
    if (slope) {
        if (!zenith) return Failed(name, code, ObservationFault::NoZenith);
        shot.Distance = *slope;
        shot.Zenith = *zenith;
    } else if (horizontal && difference) {
        shot.Distance = *horizontal;
        shot.HeightDifference = *difference;
    } else if (horizontal) {
        // A horizontal distance alone: the height difference from the zenith angle.
        if (!zenith) return Failed(name, code, ObservationFault::NoZenith);
        const double s = std::sin(*zenith);
        if (s == 0) return Failed(name, code, ObservationFault::NoDistance);
        shot.Distance = *horizontal;
        shot.HeightDifference = *horizontal * std::cos(*zenith) / s;
    } else {
        return Failed(name, code, ObservationFault::NoDistance);
    }
    if (!hz) return Failed(name, code, ObservationFault::NoHorizontal);
    shot.HorizontalReading = *hz;
    shot.TargetHeight = m_targetHeight ? m_targetHeight->Value : 0;
    StationSetup station;
    station.Easting = m_easting ? m_easting->Value : 0;
    station.Northing = m_northing ? m_northing->Value : 0;
    station.Height = m_height ? m_height->Value : 0;
    station.InstrumentHeight = m_instrumentHeight ? m_instrumentHeight->Value : 0;
    return Computed(station, withoutCoordinates, shot, name, code, true);
}

namespace {

// An instrument's coordinate reader with the observations of its format read
// beside it: a line gives the coordinate reader's points, then what the
// observations make of it.
template <class Observations>
class ObservingReader final : public LineReader {
  public:
    ObservingReader(std::unique_ptr<LineReader> coordinates, char decimalSeparator)
        : m_coordinates(std::move(coordinates)), m_observations(decimalSeparator) {}
    ObservingReader(const ObservingReader& other)
        : m_coordinates(other.m_coordinates->Clone()), m_observations(other.m_observations) {}

    std::unique_ptr<LineReader> Clone() const override {
        return std::make_unique<ObservingReader>(*this);
    }
    bool CarriesState() const override { return true; }
    bool MayChangeState(std::string_view line) const noexcept override {
        return m_observations.MayChangeState(line) || m_coordinates->MayChangeState(line);
    }
    void WillReadOnly(std::string_view block) override {
        m_coordinates->WillReadOnly(block);
        if constexpr (requires { m_observations.WillReadOnly(block); })
            m_observations.WillReadOnly(block);
    }
    void Advance(std::string_view line) override {
        if (m_coordinates->MayChangeState(line)) m_coordinates->Advance(line);
        if (m_observations.MayChangeState(line)) m_observations.Advance(line);
    }
    void Read(std::string_view line, std::vector<LinePoint>& points) override {
        m_notComputed = nullptr;
        const std::size_t before = points.size();
        m_coordinates->Read(line, points);
        // A coordinate record is no observation; only its set-up words count.
        if (points.size() > before && !m_observations.MayChangeState(line)) return;
        const ObservationLine got = m_observations.Read(line);
        switch (got.kind) {
            case ObservationLine::Kind::None:
                return;
            case ObservationLine::Kind::Failed:
                m_notComputed = ObservationFaultText(got.Fault);
                return;
            case ObservationLine::Kind::Station:
            case ObservationLine::Kind::Point:
                break;
        }
        LinePoint& point = points.emplace_back();
        point.Name = got.Name;
        point.Code = got.Code;
        point.FromText = false;
        point.X = got.X;
        point.Y = got.Y;
        point.Z = got.Z;
        point.Origin = got.kind == ObservationLine::Kind::Station ? PointOrigin::Station
                                                                  : PointOrigin::Observed;
        point.StationWithoutCoordinates = got.StationWithoutCoordinates;
    }
    const char* NotComputed() const noexcept override { return m_notComputed; }
    // A line is an observation not computed or a line not read, never both.
    std::string_view NotRead() const noexcept override {
        return m_notComputed != nullptr ? std::string_view() : m_coordinates->NotRead();
    }

  private:
    std::unique_ptr<LineReader> m_coordinates;
    Observations m_observations;
    const char* m_notComputed = nullptr;
};

}  // namespace

std::unique_ptr<LineReader> MakeSokkiaObservingReader(char decimalSeparator) {
    return std::make_unique<ObservingReader<SdrObservationReader>>(
        MakeSokkiaReader(decimalSeparator), decimalSeparator);
}

std::unique_ptr<LineReader> MakeLeicaObservingReader(char decimalSeparator) {
    return std::make_unique<ObservingReader<GsiObservationReader>>(
        MakeLeicaReader(decimalSeparator), decimalSeparator);
}

std::unique_ptr<LineReader> MakeNikonObservingReader(char decimalSeparator) {
    return std::make_unique<ObservingReader<NikonObservationReader>>(
        MakeNikonRawReader(decimalSeparator), decimalSeparator);
}
