#pragma once
// What the formats with observations share: the answer of an observation
// reader for one line, the helpers that make it, and the reader of the
// instrument table that reads a format's coordinate records and its
// observations side by side. Each format's unit holds its own observation
// reader; the geometry is ComputeObservedPoint's.
//
// An observation reader is a value: a copy carries on from where the
// original stood, so a dump can be read in blocks, each from a copy of the
// reader as it stood at the block's start. It has MayChangeState(line),
// Advance(line) (the cheap step that only follows the set-up records) and
// Read(line), and may have WillReadOnly(block).

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "LineReader.h"
#include "NumberField.h"
#include "Observation.h"

// What one line of a dump gives, read for its observations.
struct ObservationLine {
    enum class Kind {
        None,     // no set-up or observation of this reader
        Station,  // a station record: where the instrument stood (for the map)
        Point,    // an observation computed into a point
        Failed,   // an observation that gave no point: Fault says why
    };
    Kind kind = Kind::None;
    // The point's or station's name and code: views into the line (a GSI
    // code from a code block before it: into the reader, until its next Read).
    std::string_view Name, Code;
    // X and Y as the format's coordinate records give them; Z the height.
    double X = 0, Y = 0, Z = 0;
    // The station had no coordinates: it stood at 0, 0, 0.
    bool StationWithoutCoordinates = false;
    ObservationFault Fault = ObservationFault::None;
    // Of a point: the set-up it was observed from (counted from 1 along the
    // dump, 0 before any station) and the station's name.
    std::uint32_t SetUp = 0;
    std::string_view SetUpName;
    // Of a point: the dump's lengths, and so its coordinates, are feet.
    bool Feet = false;
    // The line is a measured backsight, checked against the backsight
    // point's known coordinates.
    std::optional<BacksightCheck> Backsight;
    // Angles of the line written DDD.MMSS with 60 or more minutes or seconds.
    std::uint8_t ImpossibleAngles = 0;
    // What the reader assumed to read the line (LineOutcome::Assumption).
    const char* Assumption = nullptr;
    // A station whose coordinates no coordinate record gave before: it is a
    // point of the file too, written from these texts (X, Y, Z as the
    // format's coordinate records give them, with the reader's separator).
    bool StationIsPoint = false;
    std::string_view PointTexts[3];
};

// An observation named `name` that gave no point for `fault`.
ObservationLine FailedObservation(std::string_view name, std::string_view code,
                                  ObservationFault fault);

// The point `shot` hits from `station`, X and Y in the order of the format's
// coordinate records (easting first where `eastingFirst`); Failed where
// ComputeObservedPoint finds none.
ObservationLine ComputedObservation(const StationSetup& station, bool withoutCoordinates,
                                    const Shot& shot, std::string_view name, std::string_view code,
                                    bool eastingFirst);

// A station record's place, for the map.
ObservationLine StationObservation(std::string_view name, std::string_view code,
                                   const StationSetup& station, bool withoutCoordinates,
                                   bool eastingFirst);

// The point a Station or Point line gives, appended to `points`.
LinePoint& AppendObservedPoint(const ObservationLine& got, std::vector<LinePoint>& points);

// The fault of a shot's fields, checked in the order an operator would look:
// a field that is not a number, then distance, zenith angle, horizontal
// reading. None where all are numbers.
ObservationFault ShotFieldFault(const NumberField& distance, const NumberField& zenith,
                                const NumberField& horizontal, const NumberField& targetHeight);

// The instrument table's reader of a format with observations: a line gives
// the coordinate reader's points, then what the observations make of it. A
// line is an observation not computed or a record not read, never both.
template <class Observations>
class ObservingReader final : public LineReader {
  public:
    // `more` goes to the observation reader after the separator (the
    // operator's choices of a format that takes them).
    template <class... More>
    ObservingReader(std::unique_ptr<LineReader> coordinates, char decimalSeparator,
                    const More&... more)
        : m_coordinates(std::move(coordinates)), m_observations(decimalSeparator, more...) {}
    ObservingReader(const ObservingReader& other)
        : LineReader(other),
          m_coordinates(other.m_coordinates->Clone()),
          m_observations(other.m_observations) {}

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
    LineOutcome ReadInto(std::string_view line, std::vector<LinePoint>& points) override {
        const std::size_t before = points.size();
        LineOutcome outcome = m_coordinates->ReadInto(line, points);
        // A coordinate record is no observation; only its set-up words count.
        if (points.size() > before && !m_observations.MayChangeState(line)) return outcome;
        const ObservationLine got = m_observations.Read(line);
        if (got.kind == ObservationLine::Kind::Failed)
            outcome = LineOutcome::NotComputedFor(ObservationFaultText(got.Fault));
        outcome.Backsight = got.Backsight;
        outcome.ImpossibleAngles = got.ImpossibleAngles;
        if (got.Assumption != nullptr) outcome.Assumption = got.Assumption;
        if (got.kind != ObservationLine::Kind::Station && got.kind != ObservationLine::Kind::Point)
            return outcome;
        AppendObservedPoint(got, points);
        if (got.StationIsPoint) {
            LinePoint& given = points.emplace_back();
            given.Name = got.Name;
            given.Code = got.Code;
            given.XText = got.PointTexts[0];
            given.YText = got.PointTexts[1];
            given.ZText = got.PointTexts[2];
        }
        return outcome;
    }

  private:
    std::unique_ptr<LineReader> m_coordinates;
    Observations m_observations;
};

// The table's reader of `Observations` beside `coordinates`; `more` goes to
// the observation reader's constructor after the separator.
template <class Observations, class... More>
std::unique_ptr<LineReader> MakeObservingReader(std::unique_ptr<LineReader> coordinates,
                                                char decimalSeparator, const More&... more) {
    return std::make_unique<ObservingReader<Observations>>(std::move(coordinates), decimalSeparator,
                                                           more...);
}
