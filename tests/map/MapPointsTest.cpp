// Which points a map shows, and the texts it shows about them.

#include <gtest/gtest.h>

#include <string>

#include "MapPoints.h"
#include "PointList.h"
#include "TestFiles.h"

namespace {

// An SDR coordinate record in its 16-character columns.
std::string Sdr(const std::string& name, const std::string& x, const std::string& y,
                const std::string& z, const std::string& code = "") {
    auto right = [](const std::string& s) { return std::string(16 - s.size(), ' ') + s; };
    auto left = [](const std::string& s) { return s + std::string(16 - s.size(), ' '); };
    return "08TP" + right(name) + left(x) + left(y) + left(z) + left(code);
}

TEST(ReadPoints, TakesEveryLineThatHoldsAPointInOrderAndSkipsTheRest) {
    const std::string text = "00NMSDR33 V04-04.02\r\n" +
                             Sdr("N52", "29654.576", "30806.140", "178.436", "T") +
                             "\r\n09F1             ST1             N52     1.500\r\n" +
                             Sdr("BAD", "12x.5", "1.0", "2.0") + "\n" +
                             Sdr("P2", "-12.5", "2.0", "0") + "\r" + Sdr("P3", "1", "2", "3");
    const std::vector<PointRecord> points = ReadPoints(text, InstrumentKind::Sokkia, '.');
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].Name, "N52");
    EXPECT_EQ(points[0].X, 29654.576L);
    EXPECT_EQ(points[0].Code, "T");
    EXPECT_EQ(points[1].Name, "P2");
    EXPECT_EQ(points[1].X, -12.5L);
    EXPECT_EQ(points[2].Name, "P3");
    EXPECT_EQ(points[2].Z, 3.0L);

    EXPECT_TRUE(ReadPoints(text, InstrumentKind::PentaxCsv, '.').empty());
    EXPECT_TRUE(ReadPoints("", InstrumentKind::Leica, '.').empty());
}

TEST(MapPoints, LeavesOutPointsADoubleCannotHoldAsTheDrawingDoes) {
    // Leica lines: a value of 1e400 is a number, but beyond a double.
    const MapPoints points = LoadMapPoints(
        "A 1 2 3 a\nHUGE_X 1e400 2 3\nB -4 5 6 b\nHUGE_Z 1 2 -1e309\nTINY 1e-400 7 8\n",
        InstrumentKind::Leica, '.');
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points.Records[0].Name, "A");
    EXPECT_EQ(points.Records[1].Name, "B");
    EXPECT_EQ(points.Records[2].Name, "TINY");
    EXPECT_EQ(points.X, (std::vector<double>{1, -4, 0}));
    EXPECT_EQ(points.Y, (std::vector<double>{2, 5, 7}));
    EXPECT_EQ(points.Bounds.MinX, -4);
    EXPECT_EQ(points.Bounds.MaxX, 1);
    EXPECT_EQ(points.Bounds.MinY, 2);
    EXPECT_EQ(points.Bounds.MaxY, 7);
}

TEST(MapPoints, NoPointsMessageNamesTheInstrumentAsItsGroupDoes) {
    EXPECT_EQ(NoPointsMessage(InstrumentKind::Sokkia), "No points in the received lines (Sokkia)");
    EXPECT_EQ(NoPointsMessage(InstrumentKind::PentaxCsv),
              "No points in the received lines (Pentax CSV)");
    EXPECT_EQ(NoPointsMessage(InstrumentKind::ZeissR4),
              "No points in the received lines (Zeiss R4)");
    EXPECT_EQ(NoPointsMessage(InstrumentKind::Leica), "No points in the received lines (Leica)");
}

TEST(MapPoints, SummaryGivesNameCoordinatesAsTheCoordinateFileAndCode) {
    PointRecord point{"N52", 29654.576L, 30806.14L, -0.0005L, "T"};
    EXPECT_EQ(PointSummary(point, '.'), "N52\nX 29654.576\nY 30806.140\nZ -0.001\nCode T");
    EXPECT_EQ(PointSummary(point, ','), "N52\nX 29654,576\nY 30806,140\nZ -0,001\nCode T");
    // A whole line read as a name stays a short label.
    point.Name = std::string(500, 'n');
    EXPECT_EQ(LabelText(point), std::string(kMaxLabelBytes, 'n'));
    EXPECT_EQ(PointSummary(point, '.').find('\n'), kMaxLabelBytes);
}

}  // namespace

// A Trimble M5 station line gives its station and its own point of the file:
// drawn once, as the station.
TEST(MapPoints, AStationLineOfCoordinatesIsDrawnOnceAsTheStation) {
    const MapPoints points =
        LoadMapPoints(Fixture("records-trimble-m5.txt"), InstrumentKind::TrimbleM5, '.');
    std::vector<std::string> names;
    for (std::size_t i = 0; i < points.size(); ++i) names.push_back(points.Records[i].Name);
    EXPECT_EQ(names, (std::vector<std::string>{"K14", "301", "302", "303"}));
    EXPECT_TRUE(IsStation(points, 0));
    EXPECT_EQ(points.StationPoints, 1u);
    EXPECT_EQ(points.PointCount(), 4u);
}

// The stations of observations are on the map, flagged for a triangle; the
// observed points are points like those of coordinate records.
TEST(MapPoints, StationsOfObservationsAreFlaggedAndPointsCountedWithoutThem) {
    const std::string dump = Fixture("records-sdr-observations.txt");
    const MapPoints points = LoadMapPoints(dump, InstrumentKind::Sokkia, '.');
    std::vector<std::string> names;
    std::vector<std::string> stations;
    for (std::size_t i = 0; i < points.size(); ++i) {
        names.push_back(points.Records[i].Name);
        if (IsStation(points, i)) stations.push_back(points.Records[i].Name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"S1", "P1", "P2", "P3", "P4", "P4", "P5", "B1", "S2",
                                               "P6"}));
    EXPECT_EQ(stations, (std::vector<std::string>{"S1", "S2"}));
    // The stations' own points are in the file; the map draws each once, as
    // its station.
    EXPECT_EQ(points.PointCount(), 10u);
    EXPECT_EQ(points.StationPoints, 2u);
    // X is the northing in this dump, as its coordinate records give it.
    EXPECT_DOUBLE_EQ(points.X[0], 1000.0);
    EXPECT_NEAR(points.Y[1], 2100.0, 1e-9);
    // Coordinate records alone flag nothing.
    EXPECT_TRUE(
        LoadMapPoints(Sdr("P1", "1", "2", "3"), InstrumentKind::Sokkia, '.').Stations.empty());
}
