#pragma once
// What a map draws for one view: the marks of the points in the view, the
// names that fit beside them without overlapping, and the scale bar; and
// which point lies under the pointer. The window and the SVG writer draw
// what this lays out, each measuring names in its own font.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MapPoints.h"
#include "MapViewport.h"

// A scale bar `Metres` long, drawn `Pixels` wide, captioned `Label` ("20 m").
struct ScaleBar {
    double Metres = 0;
    double Pixels = 0;
    std::string Label;
};

// The longest bar of 1, 2 or 5 times a power of ten metres that is at most
// `maxPixels` wide at `metresPerPixel`. The label writes the length in plain
// digits ("500 m", "0.002 m", "20000 m"), and from 10^16 or below 10^-15 as
// digit, "e" and exponent ("1e300 m").
ScaleBar NiceScaleBar(double metresPerPixel, double maxPixels, char decimalSeparator);

// The coordinates under the pointer, "X 29654.58  Y 30806.14", with as many
// decimals as a pixel is fine (0 to 6).
std::string PointerText(WorldPoint world, double metresPerPixel, char decimalSeparator);

// How labels sit: a label's box is `Height` pixels high and as wide as its
// text; its text's baseline lies `Ascent` below the box's top. Beside a mark
// the box keeps `Gap` pixels from the point (see LabelPlace); a gap of at
// least kMarkArm + 2 keeps it off the point's own mark.
struct LabelStyle {
    double Height = 13;
    double Ascent = 10;
    double Gap = 5;
};

// A name narrower than this, pixels, shows nothing and is left out.
constexpr double kMinLabelWidth = 1;

// Half the length of a mark's arm, pixels: a mark is a cross of two lines
// 2 * kMarkArm + 1 pixels long through the point's pixel.
constexpr int kMarkArm = 3;
// The widest the scale bar is drawn, pixels, and its distance from the
// view's left and bottom edges.
constexpr double kScaleBarMaxPixels = 120;
constexpr double kScaleBarInset = 12;
// The bar's label stands right of it, on the bar's line: the fit's margin
// keeps the points clear of both.
constexpr double kScaleLabelGap = 6;

// What the map shows and how it is turned: "Sokkia: 7 points, X east, Y north"
// ("1 point"; with the axes swapped "Y east, X north").
std::string MapCaption(InstrumentKind kind, std::size_t pointCount, bool swapAxes);

// Width in pixels of a label's text (LabelText of a point) in the drawing's font.
using MeasureText = std::function<double(std::string_view text)>;

struct MapMark {
    std::uint32_t Point;  // index in MapPoints
    double X, Y;          // screen position
};

// Where a name stands, in the order the places are tried: right of its
// point or left of it, centred on the point's row; above or below it,
// centred on the point's column.
enum class LabelPlace : std::uint8_t { Right, Left, Above, Below };

struct MapLabel {
    std::uint32_t Point;    // index in MapPoints
    double Left, Baseline;  // where the text starts
    double Width;
    LabelPlace Place = LabelPlace::Right;
};

struct MapFrame {
    // Every point whose mark reaches into the view, in the order of the points.
    std::vector<MapMark> Visible;
    // Indices into Visible of the marks to draw. With OnePerPixel only the
    // first point of each pixel, since a second cross there draws nothing new.
    std::vector<std::uint32_t> Marks;
    // The labels to draw, stations' names among them. Labels are taken in
    // the order of the points; each takes the first place (right, left,
    // above, below) where its box lies wholly inside the view and clear of
    // every drawn mark and of the labels already taken, and is left out
    // where none is: of two points whose names collide, the earlier line's
    // name keeps its place.
    std::vector<MapLabel> Labels;
    ScaleBar Scale;
};

class MapScene {
  public:
    // `onePerPixel`: see MapFrame::Marks; off where a mark's exact place is
    // kept (the SVG).
    MapScene(LabelStyle style, MeasureText measure, char decimalSeparator, bool onePerPixel);

    const LabelStyle& Style() const { return m_style; }
    // A new font: names are measured again.
    void SetLabelStyle(LabelStyle style, MeasureText measure);

    // Takes the points; the view is left as it was (Fit() shows them).
    void SetPoints(MapPoints points);
    const MapPoints& Points() const { return m_points; }

    MapViewport& Viewport() { return m_viewport; }
    const MapViewport& Viewport() const { return m_viewport; }
    // Fits the view to the points; with none, leaves it.
    void Fit();

    // The frame for the current points and view, laid out again only when
    // either changed since the last call.
    const MapFrame& Frame();

    // The point nearest to `screen` within `radius` pixels in the current
    // frame; of points equally near, the earlier one.
    std::optional<std::size_t> PointAt(ScreenPoint screen, double radius);

  private:
    void LayOut();
    double LabelWidth(std::uint32_t point);

    LabelStyle m_style;
    MeasureText m_measure;
    char m_decimalSeparator;
    bool m_onePerPixel;
    MapPoints m_points;
    MapViewport m_viewport;
    std::vector<float> m_widths;  // measured label widths, negative until measured

    bool m_laidOut = false;
    MapViewport m_laidOutFor;
    MapFrame m_frame;
    // Visible points bucketed by screen cells of kHitCell pixels: the entries
    // of cell c are m_hitItems[m_hitStart[c] .. m_hitStart[c + 1]).
    static constexpr int kHitCell = 16;
    int m_hitColumns = 0, m_hitRows = 0;
    std::vector<std::uint32_t> m_hitStart;
    std::vector<std::uint32_t> m_hitItems;
};
