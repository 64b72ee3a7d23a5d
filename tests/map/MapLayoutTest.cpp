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
    void Put(const std::vector<std::tuple<std::string, double, double>>& points) {
        std::vector<PointRecord> records;
        for (const auto& [name, x, y] : points) records.push_back({name, x, 100 - y, 0, ""});
        scene.SetPoints(MakeMapPoints(records));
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
    // FIRST's box: x 15..51, y 15..25. SECOND starts inside it; THIRD
    // overlaps only its far end; FOURTH touches it from below, FIFTH lies
    // clear to the right. ZLAST overlaps FOURTH, which was taken.
    Put({{"FIRST_", 10, 20},
         {"SECOND", 12, 22},
         {"THIRD", 45, 28},
         {"FOURTH", 10, 30},
         {"FIFTH", 60, 20},
         {"ZLAST", 20, 33}});
    EXPECT_EQ(LabelNames(), (std::vector<std::string>{"FIRST_", "FOURTH", "FIFTH"}));
    // Every point keeps its mark.
    EXPECT_EQ(scene.Frame().Marks.size(), 6u);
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
