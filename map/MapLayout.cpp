/*
 * Turns a set of points and a viewport into what a map view draws: marks, placed names and a scale
 * bar, plus an index that finds the point under the pointer. MapScene works lazily: setters only
 * mark the frame stale, and Frame() runs LayOut() when it is stale or the viewport has changed.
 * LayOut() filters the points to the visible ones, thins the marks, places names on a bitmap of
 * covered pixels, then sorts the visible points into cells. PointAt() asks for the frame first, so
 * the cells it searches match the current viewport.
 */
#include "MapLayout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

#include "Instruments.h"
#include "NumberText.h"

namespace {

// Pixels as bits, a row of 64-bit words per pixel row: which pixels a mark
// or a label already covers.
class PixelBits {
  public:
    PixelBits(int width, int height)
        : m_width(std::max(width, 0)),
          m_height(std::max(height, 0)),
          m_words((m_width + 63) / 64),
          m_bits(static_cast<std::size_t>(m_words) * static_cast<std::size_t>(m_height)) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Sets pixel x, y; returns whether it was clear.
    bool TestAndSet(int x, int y) {
        // Neither x nor y is checked here, so the caller must shift and clip to the bitmap first.
        std::uint64_t& word = m_bits[Index(x, y)];
        const std::uint64_t bit = std::uint64_t{1} << (x % 64);
        const bool clear = (word & bit) == 0;
        word |= bit;
        return clear;
    }

    // Whether any pixel of [x0, x1) x [y0, y1) is set; the range lies inside.
    bool Any(int x0, int x1, int y0, int y1) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1;) {
                // Goes a word at a time instead of a pixel at a time: x from 60 to 130 is tested
                // as 60-64, 64-128 and 128-130.
                const int end = std::min(x1, (x / 64 + 1) * 64);
                if (m_bits[Index(x, y)] & Mask(x % 64, end - x)) return true;
                x = end;
            }
        return false;
    }

    // Sets every pixel of [x0, x1) x [y0, y1), which must lie inside; an empty range sets nothing.
    void Set(int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1;) {
                const int end = std::min(x1, (x / 64 + 1) * 64);
                m_bits[Index(x, y)] |= Mask(x % 64, end - x);
                x = end;
            }
    }

  private:
    // Rows start on a word boundary. With a width of 130 a row has 3 words, so pixel (70, 2) is in
    // word 2 * 3 + 1 = 7, at bit 6.
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_words) +
               static_cast<std::size_t>(x / 64);
    }
    // `count` bits from bit `first` up; their sum must not pass 64. A full word is a case of its
    // own because shifting a 64-bit value by 64 is undefined.
    static std::uint64_t Mask(int first, int count) {
        const std::uint64_t ones =
            count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
        return ones << first;
    }

    // The order of these members matters: m_words is computed from m_width, and m_bits is sized
    // from m_words and m_height, in order of declaration.
    int m_width, m_height, m_words;
    std::vector<std::uint64_t> m_bits;
};

// A screen coordinate as a pixel index, for positions already known to lie
// within a view (whose size fits an int).
int PixelOf(double coordinate) { return static_cast<int>(std::floor(coordinate)); }

// Writes digit * 10^exponent from its digits, so no rounding shows: 5 and 2 give "500", 5 and -3
// give "0.005" with a point as separator, 2 and 16 give "2e16".
void AppendPowerOfTen(std::string& out, int digit, int exponent, char decimalSeparator) {
    if (exponent >= 0 && exponent <= 15) {
        out += static_cast<char>('0' + digit);
        out.append(static_cast<std::size_t>(exponent), '0');
    } else if (exponent < 0 && exponent >= -15) {
        out += '0';
        out += decimalSeparator;
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += static_cast<char>('0' + digit);
    } else {
        out += static_cast<char>('0' + digit);
        out += 'e';
        out += std::to_string(exponent);
    }
}

// A label's box: its top-left corner, in screen coordinates.
struct LabelBox {
    double Left, Top;
};

// A label's box and the pixels [x0, x1) x [y0, y1) it covers.
struct PixelBox {
    LabelBox box;
    int x0, x1, y0, y1;
};

// Side places centre the box on the mark vertically, the others horizontally; Gap is kept between
// the mark's centre and the box. Below leaves the switch and is the final return.
LabelBox PlaceLabel(LabelPlace place, const MapMark& mark, double width, const LabelStyle& style) {
    switch (place) {
        case LabelPlace::Right:
            return {mark.X + style.Gap, mark.Y - style.Height / 2};
        case LabelPlace::Left:
            return {mark.X - style.Gap - width, mark.Y - style.Height / 2};
        case LabelPlace::Above:
            return {mark.X - width / 2, mark.Y - style.Gap - style.Height};
        case LabelPlace::Below:
            break;
    }
    return {mark.X - width / 2, mark.Y + style.Gap};
}

}  // namespace

// The longest bar of 1, 2 or 5 times a power of ten metres that fits in maxPixels. At 0.5 m per
// pixel and 150 pixels, at most 75 m fit: the power is 10, the digit 5, and the bar is 50 m, 100
// pixels long. A scale or width that is zero, negative or NaN gives an empty bar.
ScaleBar NiceScaleBar(double metresPerPixel, double maxPixels, char decimalSeparator) {
    if (!(metresPerPixel > 0) || !(maxPixels > 0)) return {};
    // Beyond the range of a double the bar is the largest power of ten.
    const double maxMetres = std::min(metresPerPixel * maxPixels, DBL_MAX);
    int exponent = static_cast<int>(std::floor(std::log10(maxMetres)));
    // log10 and pow may be a unit off in the last place: settle on the power
    // of ten that really is at most maxMetres.
    while (exponent > -320 && std::pow(10.0, exponent) > maxMetres) --exponent;
    while (exponent < 308 && std::pow(10.0, exponent + 1) <= maxMetres) ++exponent;
    const double power = std::pow(10.0, exponent);
    // The largest digit is tried first. Near the top of the double range 5 * power becomes
    // infinite, fails the comparison and leaves a smaller digit.
    const int digit = 5 * power <= maxMetres ? 5 : 2 * power <= maxMetres ? 2 : 1;
    ScaleBar bar;
    bar.Metres = digit * power;
    bar.Pixels = bar.Metres / metresPerPixel;
    AppendPowerOfTen(bar.Label, digit, exponent, decimalSeparator);
    bar.Label += " m";
    return bar;
}

std::string MapCaption(InstrumentKind kind, std::size_t pointCount, bool swapAxes) {
    std::string text = InstrumentCaption(kind);
    text += ": ";
    text += std::to_string(pointCount);
    text += pointCount == 1 ? " point, " : " points, ";
    text += swapAxes ? "Y east, X north" : "X east, Y north";
    return text;
}

// Shows enough decimals that the last one is no coarser than a pixel, up to 6: 0.05 m per pixel
// gives ceil(1.3) = 2, and 1 m or more gives none.
std::string PointerText(WorldPoint world, double metresPerPixel, char decimalSeparator) {
    int decimals = 0;
    if (metresPerPixel > 0 && metresPerPixel < 1)
        decimals = std::min(6, static_cast<int>(std::ceil(-std::log10(metresPerPixel))));
    std::string text = "X ";
    AppendFixed(text, world.X, decimals, decimalSeparator);
    text += "  Y ";
    AppendFixed(text, world.Y, decimals, decimalSeparator);
    return text;
}

MapScene::MapScene(LabelStyle style, MeasureText measure, char decimalSeparator, bool onePerPixel)
    : m_style(style),
      m_measure(std::move(measure)),
      m_decimalSeparator(decimalSeparator),
      m_onePerPixel(onePerPixel) {}

// Widths measured in the old style no longer hold, so all go back to -1, which means not yet
// measured.
void MapScene::SetLabelStyle(LabelStyle style, MeasureText measure) {
    m_style = style;
    m_measure = std::move(measure);
    m_widths.assign(m_points.size(), -1.0f);
    m_laidOut = false;
}

// m_widths runs parallel to m_points and must be resized with it, as LabelWidth() indexes both by
// the same point.
void MapScene::SetPoints(MapPoints points) {
    m_points = std::move(points);
    m_widths.assign(m_points.size(), -1.0f);
    m_laidOut = false;
}

// Without points the viewport stays as it is. The layout is not marked stale here, since Frame()
// compares viewports itself.
void MapScene::Fit() {
    if (!m_points.empty()) m_viewport.Fit(m_points.Bounds);
}

// The reference is to the scene's own frame, which the next layout overwrites in place.
const MapFrame& MapScene::Frame() {
    if (!m_laidOut || !(m_laidOutFor == m_viewport)) {
        LayOut();
        m_laidOut = true;
        m_laidOutFor = m_viewport;
    }
    return m_frame;
}

// Measures a name when it is first needed and keeps the result, so panning and zooming do not
// measure it again.
double MapScene::LabelWidth(std::uint32_t point) {
    float& width = m_widths[point];
    if (width < 0) width = static_cast<float>(m_measure(LabelText(m_points.Records[point])));
    return width;
}

void MapScene::LayOut() {
    MapFrame& frame = m_frame;
    frame.Visible.clear();
    frame.Marks.clear();
    frame.Labels.clear();
    const double width = m_viewport.Width();
    const double height = m_viewport.Height();
    frame.Scale = NiceScaleBar(m_viewport.MetresPerPixel(), std::min(kScaleBarMaxPixels, width / 3),
                               m_decimalSeparator);

    // A mark whose point lies just outside still shows an arm.
    constexpr int kReach = kMarkArm + 1;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const ScreenPoint s = m_viewport.ToScreen(m_points.X[i], m_points.Y[i]);
        // A NaN coordinate fails these comparisons, so such a point is never visible and never
        // reaches PixelOf().
        if (s.x >= -kReach && s.x < width + kReach && s.y >= -kReach && s.y < height + kReach)
            frame.Visible.push_back({static_cast<std::uint32_t>(i), s.x, s.y});
    }

    // The bitmap covers the view plus kReach on each side. Adding kReach to a visible point's
    // pixel therefore gives an index from 0 to columns - 1.
    const int columns = static_cast<int>(std::ceil(width)) + 2 * kReach;
    const int rows = static_cast<int>(std::ceil(height)) + 2 * kReach;
    if (m_onePerPixel) {
        PixelBits drawn(columns, rows);
        // The first point in a pixel gets the mark, later ones there get none. Marks holds indices
        // into Visible, not point numbers.
        for (std::size_t v = 0; v < frame.Visible.size(); ++v) {
            const MapMark& mark = frame.Visible[v];
            if (drawn.TestAndSet(PixelOf(mark.X) + kReach, PixelOf(mark.Y) + kReach))
                frame.Marks.push_back(static_cast<std::uint32_t>(v));
        }
    } else {
        frame.Marks.resize(frame.Visible.size());
        for (std::size_t v = 0; v < frame.Visible.size(); ++v)
            frame.Marks[v] = static_cast<std::uint32_t>(v);
    }

    // Names, first come first served, kept off the marks and off each other.
    PixelBits taken(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    for (const std::uint32_t v : frame.Marks) {
        const MapMark& mark = frame.Visible[v];
        // The cross, or the station's wider triangle, as both drawings draw it.
        const int arm = IsStation(m_points, mark.Point) ? kMarkArm + 1 : kMarkArm;
        const int x = PixelOf(mark.X), y = PixelOf(mark.Y);
        const int x0 = std::max(0, x - arm), x1 = std::min(taken.Width(), x + arm + 1);
        // Only the upper edge uses the station's longer arm; the lower edge is the same for both
        // shapes.
        const int y0 = std::max(0, y - arm), y1 = std::min(taken.Height(), y + kMarkArm + 1);
        // A mark in the margin may have no pixel inside the view; its clipped range is then empty
        // or reversed and is skipped.
        if (x0 < x1 && y0 < y1) taken.Set(x0, x1, y0, y1);
    }
    // The pixels of a name `labelWidth` wide at `place`, where they lie
    // inside the view and clear; none otherwise.
    auto clearBox = [&](const MapMark& mark, LabelPlace place,
                        double labelWidth) -> std::optional<PixelBox> {
        const LabelBox box = PlaceLabel(place, mark, labelWidth, m_style);
        const double right = box.Left + labelWidth, bottom = box.Top + m_style.Height;
        // Written as a negation so that a NaN width or position is refused too.
        if (!(box.Left >= 0 && right <= width && box.Top >= 0 && bottom <= height))
            return std::nullopt;
        // Rounded outwards, so partly covered pixels count: a box from 10.4 to 30.4 takes pixels
        // 10 to 30, with x1 = 31.
        const PixelBox pixels{box, PixelOf(box.Left), static_cast<int>(std::ceil(right)),
                              PixelOf(box.Top), static_cast<int>(std::ceil(bottom))};
        if (pixels.x0 >= pixels.x1 || pixels.y0 >= pixels.y1 ||
            taken.Any(pixels.x0, pixels.x1, pixels.y0, pixels.y1))
            return std::nullopt;
        return pixels;
    };
    constexpr LabelPlace kPlaces[] = {LabelPlace::Right, LabelPlace::Left, LabelPlace::Above,
                                      LabelPlace::Below};
    // Runs over Visible rather than Marks, so a point whose mark was dropped for sharing a pixel
    // can still get a name.
    for (const MapMark& mark : frame.Visible) {
        // Before a name is measured, the narrowest name is tried: every wider
        // one covers its box, and where points crowd most names end there.
        if (std::none_of(std::begin(kPlaces), std::end(kPlaces), [&](LabelPlace place) {
                return clearBox(mark, place, kMinLabelWidth).has_value();
            }))
            continue;
        const double labelWidth = LabelWidth(mark.Point);
        // Narrower names, and a NaN width, get no label. This also keeps the trial above valid, as
        // it tests only boxes of at least kMinLabelWidth.
        if (!(labelWidth >= kMinLabelWidth)) continue;
        for (const LabelPlace place : kPlaces) {
            const auto pixels = clearBox(mark, place, labelWidth);
            if (!pixels) continue;
            // Claimed at once, so that names of later points keep clear of this one.
            taken.Set(pixels->x0, pixels->x1, pixels->y0, pixels->y1);
            frame.Labels.push_back({mark.Point, pixels->box.Left, pixels->box.Top + m_style.Ascent,
                                    labelWidth, place});
            break;
        }
    }

    // The hover index: visible points by cell, in their order within a cell.
    m_hitColumns = (columns + kHitCell - 1) / kHitCell;
    m_hitRows = (rows + kHitCell - 1) / kHitCell;
    const std::size_t cells = static_cast<std::size_t>(m_hitColumns) * m_hitRows;
    auto cellOf = [&](const MapMark& mark) {
        const int cx = std::clamp((PixelOf(mark.X) + kReach) / kHitCell, 0, m_hitColumns - 1);
        const int cy = std::clamp((PixelOf(mark.Y) + kReach) / kHitCell, 0, m_hitRows - 1);
        return static_cast<std::size_t>(cy) * m_hitColumns + cx;
    };
    m_hitStart.assign(cells + 1, 0);
    // A counting sort: each count goes one slot past its cell, so the running sum turns counts 2,
    // 0, 3 into starts 0, 2, 2, 5. Cell c then holds items m_hitStart[c] up to m_hitStart[c + 1].
    for (const MapMark& mark : frame.Visible) ++m_hitStart[cellOf(mark) + 1];
    for (std::size_t c = 0; c < cells; ++c) m_hitStart[c + 1] += m_hitStart[c];
    m_hitItems.resize(frame.Visible.size());
    // A copy of the starts serves as write positions, because m_hitStart itself must stay intact
    // for PointAt().
    std::vector<std::uint32_t> next(m_hitStart.begin(), m_hitStart.end() - 1);
    for (std::size_t v = 0; v < frame.Visible.size(); ++v)
        m_hitItems[next[cellOf(frame.Visible[v])]++] = static_cast<std::uint32_t>(v);
}

// The nearest visible point within `radius` pixels, as an index into the scene's points. A
// negative or NaN radius finds none.
std::optional<std::size_t> MapScene::PointAt(ScreenPoint screen, double radius) {
    const MapFrame& frame = Frame();
    if (frame.Visible.empty() || !(radius >= 0)) return std::nullopt;
    constexpr int kReach = kMarkArm + 1;
    // The same shift by kReach as when the cells were filled. Clamping is done before the cast, as
    // a far-off coordinate might not fit an int.
    auto cell = [](double coordinate, double offset, int count) {
        const double c = std::floor((coordinate + kReach + offset) / kHitCell);
        return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(count - 1)));
    };
    const int cx0 = cell(screen.x, -radius, m_hitColumns),
              cx1 = cell(screen.x, radius, m_hitColumns);
    const int cy0 = cell(screen.y, -radius, m_hitRows), cy1 = cell(screen.y, radius, m_hitRows);
    std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
    // A point exactly at the radius still counts: at 3, 4 with radius 5 the distance equals 25,
    // and its index is below the initial `best`. Later ties go to the lower index, whatever the
    // order of the cells.
    double bestDistance = radius * radius;
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) {
            const std::size_t c = static_cast<std::size_t>(cy) * m_hitColumns + cx;
            for (std::uint32_t i = m_hitStart[c]; i < m_hitStart[c + 1]; ++i) {
                const std::uint32_t v = m_hitItems[i];
                const double dx = frame.Visible[v].X - screen.x;
                const double dy = frame.Visible[v].Y - screen.y;
                const double distance = dx * dx + dy * dy;
                if (distance < bestDistance || (distance == bestDistance && v < best)) {
                    bestDistance = distance;
                    best = v;
                }
            }
        }
    if (best == std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return frame.Visible[best].Point;
}
