#pragma once
// The shape of a format's test table: a small dump with the points it must
// give, worked by hand, and words its status line must and must not hold.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Instruments.h"
#include "PointList.h"
#include "ReadAs.h"
#include "TextLines.h"

// A point as the coordinate file writes it: X the easting, Y the northing.
struct ExpectedPoint {
    std::string Name;
    double X, Y, Z;
};

struct DumpCase {
    const char* Name;
    std::string Dump;
    std::vector<ExpectedPoint> Points;
    std::vector<std::string> Words;  // each found in the status line
    std::vector<std::string> Absent = {};
};

// A failure names the case, not its bytes.
inline void PrintTo(const DumpCase& c, std::ostream* out) { *out << c.Name; }

inline std::string DumpCaseName(const testing::TestParamInfo<DumpCase>& info) {
    return info.param.Name;
}

// What `kind` reads from the case's dump: its points, in order, to half a
// millimetre, and its status line.
inline void ExpectDumpGives(const DumpCase& c, InstrumentKind kind) {
    const std::vector<PointRecord> points = ReadPoints(c.Dump, kind, '.');
    ASSERT_EQ(points.size(), c.Points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(c.Points[i].Name);
        EXPECT_EQ(points[i].Name, c.Points[i].Name);
        EXPECT_NEAR(static_cast<double>(points[i].X), c.Points[i].X, 5e-4);
        EXPECT_NEAR(static_cast<double>(points[i].Y), c.Points[i].Y, 5e-4);
        EXPECT_NEAR(static_cast<double>(points[i].Z), c.Points[i].Z, 5e-4);
    }
    const std::string status =
        PointsStatusText(TallyPoints(c.Dump, kind, '.'), kind, std::nullopt, '.');
    for (const std::string& words : c.Words)
        EXPECT_NE(status.find(words), std::string::npos) << words << " in " << status;
    for (const std::string& words : c.Absent)
        EXPECT_EQ(status.find(words), std::string::npos) << words << " in " << status;
}

// A dump read from any line on, by a reader advanced over the lines before
// it, gives the points the whole reading gives from that line on: as a dump
// read in blocks is.
inline void ExpectSameFromAnyLine(const std::string& dump, InstrumentKind kind) {
    const std::vector<std::string_view> lines = SplitLines(dump);
    auto pointsOf = [](LineReader& reader, std::string_view line, std::vector<std::string>& out) {
        for (const LinePoint& p : reader.Read(line).Points) {
            Real x = 0, y = 0, z = 0;
            if (PointValues(p, '.', x, y, z))
                out.push_back(std::string(p.Name) + " " + std::to_string(static_cast<double>(x)) +
                              " " + std::to_string(static_cast<double>(y)) + " " +
                              std::to_string(static_cast<double>(z)) + " " + std::string(p.Code));
        }
    };
    for (std::size_t from = 0; from <= lines.size(); ++from) {
        SCOPED_TRACE(from);
        std::vector<std::string> whole, before, after;
        const auto reader = MakeLineReader(kind, '.');
        for (std::size_t i = 0; i < lines.size(); ++i)
            pointsOf(*reader, lines[i], i < from ? before : whole);
        const auto advanced = MakeLineReader(kind, '.');
        for (std::size_t i = 0; i < from; ++i)
            if (advanced->MayChangeState(lines[i])) advanced->Advance(lines[i]);
        const auto copy = advanced->Clone();
        for (std::size_t i = from; i < lines.size(); ++i) pointsOf(*copy, lines[i], after);
        EXPECT_EQ(after, whole);
    }
}

// The points of `dump` read by `kind`'s reader made with `choices`, and the
// assumptions its lines made.
inline std::vector<PointRecord> ReadWith(const std::string& dump, InstrumentKind kind,
                                         const ReadChoices& choices,
                                         std::vector<std::string>& assumptions) {
    std::vector<PointRecord> out;
    const auto reader = MakeLineReader(kind, '.', choices);
    for (const std::string_view line : SplitLines(dump)) {
        const LineResult result = reader->Read(line);
        if (result.Outcome.Assumption != nullptr) assumptions.push_back(result.Outcome.Assumption);
        for (const LinePoint& p : result.Points) {
            PointRecord record;
            if (PointValues(p, '.', record.X, record.Y, record.Z)) {
                record.Name = p.Name;
                out.push_back(record);
            }
        }
    }
    return out;
}
