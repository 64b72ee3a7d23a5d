// What a map frame holds: the scale bar, the pointer text, which names are
// drawn where points crowd, which marks are drawn, and hover.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "MapLayout.h"

namespace {

struct ScaleCase {
    const char* label;
    double metresPerPixel;
    double maxPixels;
    char separator;
    double metres;
    const char* text;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.label; }

class NiceScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(NiceScale, IsTheLongestOneTwoOrFiveTimesAPowerOfTenThatFits) {
    const ScaleCase& c = GetParam();
    const ScaleBar bar = NiceScaleBar(c.metresPerPixel, c.maxPixels, c.separator);
    EXPECT_DOUBLE_EQ(bar.Metres, c.metres);
    EXPECT_DOUBLE_EQ(bar.Pixels, c.metres / c.metresPerPixel);
    EXPECT_LE(bar.Pixels, c.maxPixels * (1 + 1e-12));
    EXPECT_EQ(bar.Label, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, NiceScale,
    ::testing::Values(ScaleCase{"Exactly100m", 1, 100, '.', 100, "100 m"},
                      ScaleCase{"Just below 200", 1.99, 100, '.', 100, "100 m"},
                      ScaleCase{"Two", 0.025, 120, '.', 2, "2 m"},
                      ScaleCase{"Five", 0.05, 120, '.', 5, "5 m"},
                      ScaleCase{"Kilometres", 100, 120, '.', 10000, "10000 m"},
                      ScaleCase{"Millimetres", 1e-4, 120, '.', 0.01, "0.01 m"},
                      ScaleCase{"DecimalComma", 2e-5, 120, ',', 0.002, "0,002 m"},
                      ScaleCase{"Micrometres", 1e-6, 120, '.', 1e-4, "0.0001 m"},
                      ScaleCase{"Huge", 1e300, 120, '.', 1e302, "1e302 m"},
                      ScaleCase{"BeyondDouble", 1e307, 120, '.', 1e308, "1e308 m"}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) {
        std::string name = info.param.label;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST(PointerText, HasAsManyDecimalsAsAPixelIsFine) {
    EXPECT_EQ(PointerText({29654.5764, 30806.14}, 0.05, '.'), "X 29654.58  Y 30806.14");
    EXPECT_EQ(PointerText({29654.5764, -30806.14}, 2, ','), "X 29655  Y -30806");
    EXPECT_EQ(PointerText({1, 2}, 1e-9, '.'), "X 1.000000  Y 2.000000");
}

// A scene of points given in pixels: a 200 by 100 view at one metre per
// pixel, whose top-left corner is world 0, 100. Names are 6 pixels a byte.
class Scene : public ::testing::Test {
  protected:
    Scene() : scene(LabelStyle{10, 8, 5}, Measure(), '.', true) {}

    MeasureText Measure() {
        return [this](std::string_view text) {
            ++measured;
            return 6.0 * static_cast<double>(text.size());
        };
    }
    // `stations` flags the points drawn as stations, none when empty.
    void Put(const std::vector<std::tuple<std::string, double, double>>& points,
             std::vector<bool> stations = {}) {
        std::vector<PointRecord> records;
        for (const auto& [name, x, y] : points) records.push_back({name, x, 100 - y, 0, ""});
        scene.SetPoints(MakeMapPoints(records, std::move(stations)));
        scene.Viewport().SetSize(200, 100);
        scene.Viewport().Fit({0, 200, 0, 100});
        // The fit leaves a margin; this test wants plain pixels.
        scene.Viewport().ZoomAbout({100, 50}, scene.Viewport().MetresPerPixel());
        ASSERT_DOUBLE_EQ(scene.Viewport().MetresPerPixel(), 1);
    }
    std::vector<std::string> LabelNames() {
        std::vector<std::string> names;
        for (const MapLabel& label : scene.Frame().Labels)
            names.push_back(scene.Points().Records[label.Point].Name);
        return names;
    }

    int measured = 0;
    MapScene scene;
};

TEST_F(Scene, NamesSitRightOfTheirPointsWhereTheyFit) {
    Put({{"A", 10.5, 20.5}, {"LONGNAME", 100.5, 50.5}});
    const MapFrame& frame = scene.Frame();
    ASSERT_EQ(frame.Labels.size(), 2u);
    EXPECT_DOUBLE_EQ(frame.Labels[0].Left, 15.5);
    EXPECT_DOUBLE_EQ(frame.Labels[0].Baseline, 20.5 - 5 + 8);
    EXPECT_DOUBLE_EQ(frame.Labels[0].Width, 6);
    EXPECT_DOUBLE_EQ(frame.Labels[1].Left, 105.5);
    EXPECT_DOUBLE_EQ(frame.Labels[1].Width, 48);
}

TEST_F(Scene, OfNamesThatWouldOverlapTheEarlierLinesIsDrawn) {
    // Points 8 pixels apart down the right edge: a name fits only left of
    // its point, and there each overlaps the one before and after it.
    const std::vector<std::tuple<std::string, double, double>> column = {
        {"ONE", 195.5, 40.5}, {"TWO", 195.5, 48.5}, {"THREE", 195.5, 56.5}, {"FOUR", 195.5, 64.5}};
    Put(column);
    EXPECT_EQ(LabelNames(), (std::vector<std::string>{"ONE", "THREE"}));
    // Every point keeps its mark.
    EXPECT_EQ(scene.Frame().Marks.size(), 4u);
    Put({column.rbegin(), column.rend()});
    EXPECT_EQ(LabelNames(), (std::vector<std::string>{"FOUR", "TWO"}));
}

TEST_F(Scene, CrowdedPointsShowFewNamesAndMeasureFewerThanAllOfThem) {
    std::vector<std::tuple<std::string, double, double>> points;
    for (int i = 0; i < 10000; ++i)
        points.emplace_back("P" + std::to_string(i), 20 + (i % 100) * 0.3, 20 + (i / 100) * 0.3);
    Put(points);
    const MapFrame& frame = scene.Frame();
    EXPECT_EQ(frame.Visible.size(), 10000u);
    // 30 by 30 pixels of points: one mark per pixel.
    EXPECT_EQ(frame.Marks.size(), 900u);
    ASSERT_FALSE(frame.Labels.empty());
    EXPECT_EQ(scene.Points().Records[frame.Labels[0].Point].Name, "P0");
    for (std::size_t i = 0; i < frame.Labels.size(); ++i)
        for (std::size_t j = i + 1; j < frame.Labels.size(); ++j) {
            const MapLabel& a = frame.Labels[i];
            const MapLabel& b = frame.Labels[j];
            const bool apart = a.Left + a.Width <= std::floor(b.Left) ||
                               b.Left + b.Width <= std::floor(a.Left) ||
                               std::abs(a.Baseline - b.Baseline) >= 10;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    EXPECT_LT(measured, 1000);
    // The widths are kept: a redraw of the same view measures nothing.
    const int before = measured;
    scene.Viewport().Pan(1, 0);
    scene.Frame();
    EXPECT_EQ(measured, before);
}

// A point of a place-name table: name, x, y in pixels, and whether it is a station.
struct TablePoint {
    const char* name;
    double x, y;
    bool station = false;
};

// A name drawn: the place it took and where its text starts.
struct PlacedName {
    const char* name;
    LabelPlace place;
    double left, baseline;
};

struct PlaceCase {
    const char* label;
    std::vector<TablePoint> points;
    std::vector<PlacedName> names;  // in the order of the points
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.label; }

const char* PlaceWord(LabelPlace place) {
    switch (place) {
        case LabelPlace::Right:
            return "right";
        case LabelPlace::Left:
            return "left";
        case LabelPlace::Above:
            return "above";
        case LabelPlace::Below:
            break;
    }
    return "below";
}

class LabelPlaces : public Scene, public ::testing::WithParamInterface<PlaceCase> {};

// Names are 6 pixels a byte, 10 high, 5 from their point; the view is 200 by
// 100. Right of a point at x, y a name starts at x + 5 with its baseline at
// y + 3; left of it, it ends at x - 5; above and below, it is centred on x
// with its box's bottom at y - 5 or its top at y + 5.
TEST_P(LabelPlaces, EachNameTakesTheFirstPlaceThatIsClearAndInside) {
    const PlaceCase& c = GetParam();
    std::vector<std::tuple<std::string, double, double>> points;
    std::vector<bool> stations;
    for (const TablePoint& point : c.points) {
        points.emplace_back(point.name, point.x, point.y);
        stations.push_back(point.station);
    }
    Put(points, stations);
    const MapFrame& frame = scene.Frame();
    ASSERT_EQ(frame.Labels.size(), c.names.size()) << ::testing::PrintToString(LabelNames());
    for (std::size_t i = 0; i < c.names.size(); ++i) {
        const PlacedName& expected = c.names[i];
        const MapLabel& label = frame.Labels[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(scene.Points().Records[label.Point].Name, expected.name);
        EXPECT_STREQ(PlaceWord(label.Place), PlaceWord(expected.place));
        EXPECT_DOUBLE_EQ(label.Left, expected.left);
        EXPECT_DOUBLE_EQ(label.Baseline, expected.baseline);
        EXPECT_DOUBLE_EQ(label.Width, 6.0 * std::string(expected.name).size());
    }
}

using enum LabelPlace;

INSTANTIATE_TEST_SUITE_P(
    Names, LabelPlaces,
    ::testing::Values(
        PlaceCase{"RightWhereItFits", {{"A", 10.5, 20.5}}, {{"A", Right, 15.5, 23.5}}},
        PlaceCase{"LeftAtTheRightEdge", {{"EAST", 190.5, 50.5}}, {{"EAST", Left, 161.5, 53.5}}},
        PlaceCase{"AboveInTheBottomRightCorner",
                  {{"CORNER", 180.5, 95.5}},
                  {{"CORNER", Above, 162.5, 88.5}}},
        PlaceCase{"BelowInTheTopRightCorner", {{"NE", 190.5, 3.5}}, {{"NE", Below, 184.5, 16.5}}},
        // Points hugging the right and the bottom edge: every name is drawn.
        PlaceCase{
            "AlongTheRightAndBottomEdges",
            {{"R1", 195.5, 30.5}, {"R2", 195.5, 60.5}, {"B1", 40.5, 96.5}, {"B2", 100.5, 96.5}},
            {{"R1", Left, 178.5, 33.5},
             {"R2", Left, 178.5, 63.5},
             {"B1", Above, 34.5, 89.5},
             {"B2", Above, 94.5, 89.5}}},
        // SECOND's name would overlap FIRST's right, left and above it.
        PlaceCase{"AnEarlierNameKeepsItsPlace",
                  {{"FIRST", 50.5, 50.5}, {"SECOND", 60.5, 60.5}},
                  {{"FIRST", Right, 55.5, 53.5}, {"SECOND", Below, 42.5, 73.5}}},
        PlaceCase{"ClearOfAnotherPointsMark",
                  {{"AB", 100.5, 50.5}, {"Q", 112.5, 50.5}},
                  {{"AB", Left, 83.5, 53.5}, {"Q", Right, 117.5, 53.5}}},
        // A station's triangle is a pixel wider each side than a cross.
        PlaceCase{"ClearOfAStationsTriangle",
                  {{"PT", 59.5, 50.5}, {"S", 80.5, 50.5, true}},
                  {{"PT", Left, 42.5, 53.5}, {"S", Right, 85.5, 53.5}}},
        PlaceCase{"BesideACrossWhereATriangleWouldBe",
                  {{"PT", 59.5, 50.5}, {"S", 80.5, 50.5}},
                  {{"PT", Right, 64.5, 53.5}, {"S", Right, 85.5, 53.5}}},
        PlaceCase{"StationsNamedAsPoints",
                  {{"S1", 100.5, 50.5, true}, {"P1", 100.5, 20.5}},
                  {{"S1", Right, 105.5, 53.5}, {"P1", Right, 105.5, 23.5}}},
        PlaceCase{"LeftOutWhenWiderThanTheView",
                  {{"A_NAME_OF_FORTY_BYTES_THAT_NO_VIEW_HOLDS", 100.5, 50.5}},
                  {}},
        // Nameless points whose marks cover each of C's four places.
        PlaceCase{"LeftOutWhereMarksFillEveryPlace",
                  {{"C", 100.5, 50.5},
                   {"", 108.5, 50.5},
                   {"", 92.5, 50.5},
                   {"", 100.5, 40.5},
                   {"", 100.5, 60.5}},
                  {}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.label); });

TEST_F(Scene, OnlyPointsWhoseMarkReachesIntoTheViewAreLaidOut) {
    Put({{"IN", 100, 50}, {"LEFT", -2, 50}, {"FAR_LEFT", -5, 50}, {"BELOW", 100, 110}});
    std::vector<std::string> visible;
    for (const MapMark& mark : scene.Frame().Visible)
        visible.push_back(scene.Points().Records[mark.Point].Name);
    EXPECT_EQ(visible, (std::vector<std::string>{"IN", "LEFT"}));
}

TEST_F(Scene, HoverFindsTheNearestPointWithinTheRadiusTheEarlierOfEquals) {
    Put({{"A", 50.5, 50.5}, {"B", 56.5, 50.5}, {"TWIN_A", 150.5, 20.5}, {"TWIN_B", 150.5, 20.5}});
    auto at = [&](double x, double y) -> std::string {
        const auto point = scene.PointAt({x, y}, 6);
        return point ? scene.Points().Records[*point].Name : "";
    };
    EXPECT_EQ(at(50.5, 50.5), "A");
    EXPECT_EQ(at(52, 52), "A");
    EXPECT_EQ(at(55, 50), "B");
    EXPECT_EQ(at(150, 21), "TWIN_A");
    EXPECT_EQ(at(50.5, 57), "");
    EXPECT_EQ(at(-100, -100), "");
    // After a pan the index follows the drawing.
    scene.Viewport().Pan(20, 0);
    EXPECT_EQ(at(70.5, 50.5), "A");
    EXPECT_EQ(at(50.5, 50.5), "");
}

}  // namespace
