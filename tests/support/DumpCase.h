#pragma once
// The shape of a format's test table: a small dump with the points it must
// give, worked by hand, and words its status line must and must not hold.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Instruments.h"
#include "PointList.h"
#include "ReadAs.h"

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
