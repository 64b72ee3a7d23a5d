// The map's view: fit, axis swap, zoom about a point, pan, and the scales
// that bad input would otherwise give.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>

#include "MapViewport.h"

namespace {

MapViewport View(double width, double height, bool swap = false) {
    MapViewport view;
    view.SetSize(width, height);
    view.SetSwapAxes(swap);
    return view;
}

TEST(MapViewport, FitCentresThePointsNorthUpEastRightWithTheMarginFree) {
    // 200 m east-west by 50 m north-south in a 464 by 364 view: the width
    // decides, 200 m over 464 - 2 * 32 = 400 pixels.
    MapViewport view = View(464, 364);
    view.Fit({1000, 1200, 5000, 5050});
    EXPECT_DOUBLE_EQ(view.MetresPerPixel(), 0.5);
    const ScreenPoint westSouth = view.ToScreen(1000, 5000);
    EXPECT_DOUBLE_EQ(westSouth.x, 32);
    EXPECT_DOUBLE_EQ(westSouth.y, 182 + 50);
    const ScreenPoint eastNorth = view.ToScreen(1200, 5050);
    EXPECT_DOUBLE_EQ(eastNorth.x, 432);
    EXPECT_DOUBLE_EQ(eastNorth.y, 182 - 50);

    // Taller than wide: the height decides.
    view.Fit({0, 10, 0, 600});
    EXPECT_DOUBLE_EQ(view.MetresPerPixel(), 2);
    EXPECT_DOUBLE_EQ(view.ToScreen(0, 600).y, 32);
    EXPECT_DOUBLE_EQ(view.ToScreen(10, 0).x, 232 + 2.5);
}

TEST(MapViewport, SwappedAxesPutXNorthAndYEastMirroringTheDrawing) {
    const MapBounds square{0, 100, 0, 100};
    MapViewport plain = View(400, 400);
    plain.Fit(square);
    MapViewport swapped = View(400, 400, true);
    swapped.Fit(square);
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {30.0, 70.0}, {55.5, 12.25}}) {
        // The swapped drawing is the plain one mirrored in the diagonal from
        // the bottom-left to the top-right corner.
        const ScreenPoint a = plain.ToScreen(x, y);
        const ScreenPoint b = swapped.ToScreen(x, y);
        EXPECT_DOUBLE_EQ(b.x - 200, -(a.y - 200)) << x << ", " << y;
        EXPECT_DOUBLE_EQ(b.y - 200, -(a.x - 200)) << x << ", " << y;
        const WorldPoint back = swapped.ToWorld(b);
        EXPECT_NEAR(back.X, x, 1e-9);
        EXPECT_NEAR(back.Y, y, 1e-9);
    }
}

TEST(MapViewport, ZoomKeepsThePointUnderThePointerAndPanMovesTheDrawing) {
    MapViewport view = View(640, 480);
    view.Fit({29654.576, 29702.118, 30774.285, 30821.330});
    const double before = view.MetresPerPixel();
    const ScreenPoint anchor = view.ToScreen(29671.204, 30812.957);
    view.ZoomAbout(anchor, 4);
    EXPECT_DOUBLE_EQ(view.MetresPerPixel(), before / 4);
    const ScreenPoint after = view.ToScreen(29671.204, 30812.957);
    EXPECT_NEAR(after.x, anchor.x, 1e-6);
    EXPECT_NEAR(after.y, anchor.y, 1e-6);

    const ScreenPoint other = view.ToScreen(29660, 30790);
    view.Pan(25, -10);
    const ScreenPoint moved = view.ToScreen(29660, 30790);
    EXPECT_NEAR(moved.x, other.x + 25, 1e-6);
    EXPECT_NEAR(moved.y, other.y - 10, 1e-6);

    // The zoom stops at its limits rather than at zero or infinity.
    for (int i = 0; i < 400; ++i) view.ZoomAbout({1, 1}, 10);
    EXPECT_EQ(view.MetresPerPixel(), kMinMetresPerPixel);
    for (int i = 0; i < 400; ++i) view.ZoomAbout({1, 1}, 0.1);
    EXPECT_EQ(view.MetresPerPixel(), kMaxMetresPerPixel);
    for (int i = 0; i < 400; ++i) view.Pan(1e6, 1e6);
    const ScreenPoint far = view.ToScreen(-DBL_MAX, DBL_MAX);
    EXPECT_TRUE(std::isfinite(far.x) && std::isfinite(far.y));
}

struct DegenerateCase {
    const char* label;
    MapBounds bounds;
    double minMetresPerPixel;  // at least this: a scale that can be read
    double maxMetresPerPixel;
};

void PrintTo(const DegenerateCase& c, std::ostream* out) { *out << c.label; }

class FitOfBadInput : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(FitOfBadInput, ShowsThePointsAtASensibleFiniteScale) {
    const DegenerateCase& c = GetParam();
    MapViewport view = View(400, 300);
    view.Fit(c.bounds);
    EXPECT_GE(view.MetresPerPixel(), c.minMetresPerPixel * (1 - 1e-12));
    EXPECT_LE(view.MetresPerPixel(), c.maxMetresPerPixel * (1 + 1e-12));
    for (const auto& [x, y] :
         {std::pair{c.bounds.MinX, c.bounds.MinY}, {c.bounds.MaxX, c.bounds.MaxY}}) {
        const ScreenPoint s = view.ToScreen(x, y);
        EXPECT_GE(s.x, 32 - 1e-6);
        EXPECT_LE(s.x, 368 + 1e-6);
        EXPECT_GE(s.y, 32 - 1e-6);
        EXPECT_LE(s.y, 268 + 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, FitOfBadInput,
    ::testing::Values(
        // One place: the least span, 10 m across the smaller side of 300 pixels.
        DegenerateCase{
            "OnePlace", {29654.576, 29654.576, 30806.14, 30806.14}, 10.0 / 300, 10.0 / 300},
        DegenerateCase{"OnePlaceAtZero", {0, 0, 0, 0}, 10.0 / 300, 10.0 / 300},
        // Differing only in the 12th digit: shown as one place, not as noise.
        DegenerateCase{"BeyondTheTenthDigit",
                       {1234567.8901, 1234567.8901001, 7654321.0987, 7654321.0987002},
                       10.0 / 300,
                       10.0 / 300},
        // At 10^15 the least span grows with the coordinates.
        DegenerateCase{
            "FarBeyondTheTenthDigit", {1e15, 1e15 + 0.5, 2e15, 2e15 + 0.25}, 2e6 / 300, 2e6 / 300},
        DegenerateCase{"WholeRangeOfDouble", {-DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX}, 1e305, 1e307},
        DegenerateCase{"OneAxisFlat", {0, 100, 5, 5}, 100.0 / 336, 100.0 / 336}),
    [](const ::testing::TestParamInfo<DegenerateCase>& info) { return info.param.label; });

}  // namespace
