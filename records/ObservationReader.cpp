#include "ObservationReader.h"

#include <cmath>
#include <variant>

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
    return line[1] == '0' || line[1] == '2' || line[1] == '3' || line[1] == '7';
}

}  // namespace

void SdrObservationReader::Advance(std::string_view line) {
    if (IsSdrSetUp(line)) Read(line);
}

ObservationLine SdrObservationReader::Read(std::string_view line) {
    if (line.size() < 4 || line[0] != '0') return {};
    const SdrRecord record = ReadSdrRecord(line, m_separator);
    if (const auto* header = std::get_if<SdrHeader>(&record)) {
        m_angle = header->Angle;
        m_eastingFirst = header->EastingFirst;
        return {};
    }
    if (const auto* station = std::get_if<SdrStation>(&record)) {
        m_haveStation = true;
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
        if (m_stationFault) return Failed(obs->To, obs->Code, ObservationFault::NotANumber);
        const NumberField target{NumberField::State::Number, m_targetHeight};
        const ObservationFault fault =
            ShotFieldFault(obs->SlopeDistance, obs->Zenith, obs->Horizontal, target);
        if (fault != ObservationFault::None) return Failed(obs->To, obs->Code, fault);
        if (!m_angle) return Failed(obs->To, obs->Code, ObservationFault::UnknownUnit);
        Shot shot;
        shot.HorizontalReading = AngleToRadians(obs->Horizontal.value, *m_angle);
        shot.Zenith = AngleToRadians(obs->Zenith.value, *m_angle);
        shot.Distance = obs->SlopeDistance.value;
        shot.TargetHeight = m_targetHeight;
        return Computed(m_station, m_stationWithoutCoordinates, shot, obs->To, obs->Code,
                        m_eastingFirst);
    }
    return {};
}

void NamedPoints::Add(std::string_view name, const Coordinates& at) {
    if (m_chunks.empty() || m_chunks.back().use_count() > 1) {
        m_chunks.push_back(std::make_shared<Chunk>());
    }
    Chunk& chunk = *m_chunks.back();
    const auto found = chunk.find(name);
    if (found != chunk.end()) {
        found->second = at;
    } else {
        chunk.emplace(std::string(name), at);
    }
}

std::optional<NamedPoints::Coordinates> NamedPoints::Find(std::string_view name) const {
    for (auto chunk = m_chunks.rbegin(); chunk != m_chunks.rend(); ++chunk) {
        const auto found = (*chunk)->find(name);
        if (found != (*chunk)->end()) return found->second;
    }
    return std::nullopt;
}

namespace {

// The record type: the text before the first comma (the whole of a line
// without one), as ReadNikonRecord takes it.
std::string_view NikonType(std::string_view line) { return line.substr(0, line.find(',')); }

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

void NikonObservationReader::Advance(std::string_view line) {
    if (IsNikonSetUp(line)) Read(line);
}

ObservationLine NikonObservationReader::Read(std::string_view line) {
    if (IsNikonCoordinateType(NikonType(line))) {
        // The fields after the type: point, id, northing, easting, elevation.
        std::string_view fields[5];
        std::string_view rest = line.size() > 3 ? line.substr(3) : std::string_view{};
        for (auto& field : fields) {
            const std::size_t comma = rest.find(',');
            field = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
        const NumberField n = ReadNumberField(fields[2], m_separator);
        const NumberField e = ReadNumberField(fields[3], m_separator);
        const NumberField h = ReadNumberField(fields[4], m_separator);
        if (n.IsNumber() && e.IsNumber()) {
            m_points.Add(Trimmed(fields[0]), {n.value, e.value, OrZero(h)});
        }
        return {};
    }
    const NikonRecord record = ReadNikonRecord(line, m_separator);
    if (const auto* units = std::get_if<NikonAngleUnits>(&record)) {
        m_angle = units->Angle;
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
        if (!m_angle) return Failed(shot->Name, shot->Code, ObservationFault::UnknownUnit);
        Shot s;
        s.HorizontalReading = AngleToRadians(shot->Horizontal.value, *m_angle);
        s.Zenith = AngleToRadians(shot->Zenith.value, *m_angle);
        s.Distance = shot->SlopeDistance.value;
        s.TargetHeight = OrZero(shot->TargetHeight);
        return Computed(m_station, m_stationWithoutCoordinates, s, shot->Name, shot->Code, true);
    }
    return {};
}
