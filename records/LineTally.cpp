#include "LineTally.h"

#include <algorithm>
#include <cmath>

#include "KnownPoints.h"
#include "NumberText.h"

namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Whether the words tell of observations: points from them, or observations
// not computed where nothing else gave a point. A dump of coordinate records
// with a stray observation record that gives nothing keeps its words.
// A dump of coordinates with a stray observation keeps the words of its
// coordinates; a dump with a station set up is a dump of observations.
bool TellsObservations(const LineTally& tally) {
    return tally.Observed > 0 ||
           (tally.NotComputed > 0 && (tally.Points() == 0 || tally.SetUps > 0));
}

// "0.004 m" with `separator`; "0.013 ft" in feet.
std::string Length(double value, bool feet, char separator) {
    std::string text;
    AppendFixed(text, static_cast<Real>(value), 3, separator);
    return text + (feet ? " ft" : " m");
}

// An angle as degrees, minutes and whole seconds: "0\xB000'12\"".
std::string Sexagesimal(double radians) {
    const long long seconds =
        std::llround(std::fabs(radians) * (180 * 3600 / 3.14159265358979323846));
    const long long minutes = seconds / 60 % 60;
    std::string text = radians < 0 && seconds > 0 ? "-" : "";
    text += std::to_string(seconds / 3600) + "\xB0";
    text += (minutes < 10 ? "0" : "") + std::to_string(minutes) + "'";
    text += (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60) + "\"";
    return text;
}

std::string BacksightWords(const BacksightReport& report, char separator) {
    std::string text = "backsight " + report.Station + " to " + report.Point + ": ";
    text += report.Distance ? Length(*report.Distance, report.Feet, separator)
                            : Sexagesimal(*report.Angle);
    if (report.Off()) text += " off: check the coordinate order and the angle unit";
    return text;
}

}  // namespace

LineCount CountLine(const LineResult& result, char decimalSeparator) {
    return CountLine(result, [decimalSeparator](const LinePoint& point) {
        Real x, y, z;
        return PointValues(point, decimalSeparator, x, y, z);
    });
}

bool KeptLineCount::HasTexts(const LineCount& count) {
    return !count.Outcome.Reason.empty() || count.Outcome.Backsight || count.Mark;
}

KeptLineCount::KeptLineCount(const LineCount& count) : m_count(count) {
    auto keep = [this](std::string_view& view, int slot) {
        m_texts[slot] = view;
        view = m_texts[slot];
    };
    keep(m_count.Outcome.Reason, 0);
    if (m_count.Outcome.Backsight) {
        keep(m_count.Outcome.Backsight->Station, 1);
        keep(m_count.Outcome.Backsight->Point, 2);
    }
    if (m_count.Mark) {
        keep(m_count.Mark->Name, 3);
        keep(m_count.Mark->SetUpName, 4);
    }
}

double BacksightReport::Ratio() const {
    if (Distance) return *Distance / InDumpUnit(kBacksightDistanceTolerance, Feet);
    if (Angle) return std::fabs(*Angle) / kBacksightAngleTolerance;
    return 0;
}

void LineTally::Add(std::size_t line, const LineCount& count) {
    Observed += count.Observed;
    Coordinates += count.Points - count.Observed;
    FromStationWithoutCoordinates += count.WithoutCoordinates;
    SetUps += count.SetUps;
    const LineOutcome& outcome = count.Outcome;
    switch (outcome.kind) {
        case LineOutcome::Kind::Read:
            break;
        case LineOutcome::Kind::NotComputed:
            CountFailed(line, outcome.Reason);
            break;
        case LineOutcome::Kind::NotRead:
            CountNotRead(line, outcome.Reason, outcome.Record);
            break;
    }
    if (outcome.Backsight) {
        ++Backsights;
        NoteBacksight(BacksightReport{
            line, std::string(outcome.Backsight->Station), std::string(outcome.Backsight->Point),
            outcome.Backsight->Distance, outcome.Backsight->Angle, outcome.Backsight->Feet});
    }
    ImpossibleAngles += outcome.ImpossibleAngles;
    Blocks = std::max<std::size_t>(Blocks, outcome.Block);
    if (outcome.BlockFailed && FailedBlocks++ == 0) FirstFailedBlock = outcome.Block;
    NoteAssumption(outcome.Assumption);
    if (const auto& mark = count.Mark) {
        const std::uint64_t name = NameHash(mark->Name);
        if (m_following && m_headOpen && (m_head.empty() || m_head.front().SetUp == mark->SetUp)) {
            m_head.push_back(Mark{line, mark->SetUp, name, std::string(mark->Name),
                                  std::string(mark->SetUpName), mark->X, mark->Y, mark->Z,
                                  mark->Feet});
        } else {
            m_headOpen = false;
            Check(line, mark->SetUp, name, mark->Name, mark->SetUpName, mark->X, mark->Y, mark->Z,
                  mark->Feet);
        }
    }
}

void LineTally::Check(std::size_t line, std::uint32_t setUp, std::uint64_t name,
                      std::string_view nameText, std::string_view setUpName, double x, double y,
                      double z, bool feet) {
    if (setUp != m_setUp) {
        m_setUp = setUp;
        m_setUpPoints.Clear();
    }
    const FirstSeen* first = m_setUpPoints.Find(name);
    if (first == nullptr) {
        if (m_setUpPoints.size() < kMaxPointsPerSetUp)
            m_setUpPoints.Add(name, FirstSeen{line, x, y, z});
        return;
    }
    const double apart =
        std::sqrt((x - first->X) * (x - first->X) + (y - first->Y) * (y - first->Y) +
                  (z - first->Z) * (z - first->Z));
    if (!(apart > InDumpUnit(kTwiceObservedTolerance, feet))) return;
    ++TwiceApart;
    NoteTwice(TwiceReport{line, std::string(nameText), std::string(setUpName), apart, feet});
}

void LineTally::NoteTwice(const TwiceReport& report) {
    if (!FirstTwice || report.Line < FirstTwice->Line) FirstTwice = report;
}

void LineTally::NoteBacksight(BacksightReport report) {
    if (report.Off()) ++BacksightsOff;
    if (!WorstBacksight || report.Ratio() > WorstBacksight->Ratio()) WorstBacksight = report;
    if (BacksightList.size() < kMaxBacksightsKept) BacksightList.push_back(std::move(report));
}

void LineTally::NoteAssumption(const char* text) {
    if (text == nullptr) return;
    for (const char* known : Assumptions)
        if (std::string_view(known) == text) return;
    Assumptions.push_back(text);
}

void LineTally::CountNotRead(std::size_t line, std::string_view reason, const char* record) {
    if (NotRead++ == 0) {
        FirstNotReadLine = line;
        FirstNotReadReason = reason;
        if (record != nullptr) NotReadRecord = record;
    }
}

void LineTally::CountFailed(std::size_t line, std::string_view reason) {
    if (NotComputed++ == 0) {
        FirstFailedLine = line;
        FirstReason = reason;
    }
}

void LineTally::Add(const LineTally& later) { AddAfter(later, 0); }

void LineTally::AddAfter(const LineTally& later, std::size_t linesBefore) {
    Coordinates += later.Coordinates;
    Observed += later.Observed;
    FromStationWithoutCoordinates += later.FromStationWithoutCoordinates;
    SetUps += later.SetUps;
    if (NotComputed == 0 && later.NotComputed > 0) {
        FirstFailedLine = later.FirstFailedLine + linesBefore;
        FirstReason = later.FirstReason;
    }
    NotComputed += later.NotComputed;
    if (NotRead == 0 && later.NotRead > 0) {
        FirstNotReadLine = later.FirstNotReadLine + linesBefore;
        FirstNotReadReason = later.FirstNotReadReason;
        NotReadRecord = later.NotReadRecord;
    }
    NotRead += later.NotRead;

    // The backsights: the list and the worst are of the later lines' own,
    // moved on; the off ones were counted where they were met.
    Backsights += later.Backsights;
    BacksightsOff += later.BacksightsOff;
    for (const BacksightReport& report : later.BacksightList) {
        if (BacksightList.size() >= kMaxBacksightsKept) break;
        BacksightList.push_back(report);
        BacksightList.back().Line += linesBefore;
    }
    if (later.WorstBacksight &&
        (!WorstBacksight || later.WorstBacksight->Ratio() > WorstBacksight->Ratio())) {
        WorstBacksight = later.WorstBacksight;
        WorstBacksight->Line += linesBefore;
    }

    ImpossibleAngles += later.ImpossibleAngles;
    Blocks = std::max(Blocks, later.Blocks);
    if (FailedBlocks == 0) FirstFailedBlock = later.FirstFailedBlock;
    FailedBlocks += later.FailedBlocks;
    for (const char* text : later.Assumptions) NoteAssumption(text);

    // The later lines' observations of the set-up in force before them are
    // checked here, against this set-up's; what they found among themselves
    // they counted.
    for (const Mark& mark : later.m_head) {
        if (m_following && m_headOpen && (m_head.empty() || m_head.front().SetUp == mark.SetUp)) {
            m_head.push_back(mark);
            m_head.back().Line += linesBefore;
        } else {
            m_headOpen = false;
            Check(mark.Line + linesBefore, mark.SetUp, mark.Name, mark.NameText, mark.SetUpName,
                  mark.X, mark.Y, mark.Z, mark.Feet);
        }
    }
    TwiceApart += later.TwiceApart;
    if (later.FirstTwice) {
        TwiceReport report = *later.FirstTwice;
        report.Line += linesBefore;
        NoteTwice(report);
    }
    if (!later.m_headOpen) {
        // A set-up began in the later lines: theirs is in force now.
        m_headOpen = false;
        m_setUp = later.m_setUp;
        m_setUpPoints = later.m_setUpPoints;
        m_setUpPoints.ForEachValue([&](FirstSeen& seen) { seen.Line += linesBefore; });
    }
}

std::string PointsStatusText(const LineTally& tally, const std::string& caption,
                             char decimalSeparator) {
    std::string text = Counted(tally.Points(), "point", "points");
    if (tally.FromStationWithoutCoordinates > 0) {
        text += ", " + std::to_string(tally.FromStationWithoutCoordinates) +
                " from observations of a station without coordinates (0, 0, 0)";
    }
    const bool observations = TellsObservations(tally);
    text += " (" + caption;
    if (observations) {
        text += ": " + Counted(tally.Coordinates, "coordinate", "coordinates") + ", " +
                std::to_string(tally.Observed) + " from observations";
    }
    text += ")";
    if (observations && tally.NotComputed > 0) {
        text += "; " + Counted(tally.NotComputed, "observation", "observations") +
                " not computed (line " + std::to_string(tally.FirstFailedLine) + ": " +
                tally.FirstReason + ")";
    }
    if (tally.NotRead > 0) {
        const std::string record = tally.NotReadRecord;
        text += "; " + Counted(tally.NotRead, record.c_str(), (record + "s").c_str()) +
                " not read (line " + std::to_string(tally.FirstNotReadLine) + ": " +
                tally.FirstNotReadReason + ")";
    }
    if (tally.WorstBacksight) {
        text += "; ";
        if (tally.Backsights > 1) {
            text += tally.BacksightsOff > 0
                        ? std::to_string(tally.BacksightsOff) + " of " +
                              std::to_string(tally.Backsights) + " backsights off, the worst "
                        : std::to_string(tally.Backsights) + " backsights, the largest ";
        }
        text += BacksightWords(*tally.WorstBacksight, decimalSeparator);
    }
    if (tally.FirstTwice) {
        const LineTally::TwiceReport& twice = *tally.FirstTwice;
        text += "; ";
        if (tally.TwiceApart > 1)
            text +=
                std::to_string(tally.TwiceApart) + " repeated observations disagree, the first: ";
        text += "point " + twice.Point + " observed twice from " +
                (twice.SetUp.empty() ? std::string("one station") : twice.SetUp) + ": " +
                Length(twice.Apart, twice.Feet, decimalSeparator) + " apart (line " +
                std::to_string(twice.Line) + ")";
    }
    if (tally.ImpossibleAngles > 0) {
        text += "; " + Counted(tally.ImpossibleAngles, "angle", "angles") +
                " with 60 or more minutes or seconds: check the angle unit";
    }
    if (tally.FailedBlocks > 0) {
        text += "; ";
        if (tally.FailedBlocks == 1) {
            text += "block " + std::to_string(tally.FirstFailedBlock) + " of " +
                    std::to_string(tally.Blocks) + " failed its check: its points are marked";
        } else {
            text += std::to_string(tally.FailedBlocks) + " of " + std::to_string(tally.Blocks) +
                    " blocks failed their check (the first block " +
                    std::to_string(tally.FirstFailedBlock) + "): their points are marked";
        }
    }
    for (const char* assumption : tally.Assumptions) text += std::string("; ") + assumption;
    return text;
}

std::string BacksightText(const BacksightReport& report, char decimalSeparator) {
    return BacksightWords(report, decimalSeparator);
}

bool TallyHasNews(const LineTally& tally) {
    return TellsObservations(tally) || tally.FromStationWithoutCoordinates > 0 ||
           tally.NotRead > 0 || tally.Backsights > 0 || tally.TwiceApart > 0 ||
           tally.ImpossibleAngles > 0 || tally.FailedBlocks > 0 || !tally.Assumptions.empty();
}
