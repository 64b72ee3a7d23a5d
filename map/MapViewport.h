#pragma once
// Where the map's points fall on the screen: north up, east to the right.
// East is the records' X and north their Y; with the axes swapped, north is X
// and east is Y. Screen coordinates are pixels from the view's top-left
// corner, y growing downwards; pixel (i, j) covers [i, i+1) x [j, j+1).

#include "MapPoints.h"

struct ScreenPoint {
    double x = 0, y = 0;
};

// A place in the records' coordinates: X and Y as the lines give them.
struct WorldPoint {
    double X = 0, Y = 0;
};

// The margin, in pixels, that a fit leaves free on each side of the points.
constexpr double kFitMargin = 32;
// A fit never shows less than this many metres across the view's smaller
// side, so that a single point, or points that differ only in far digits,
// appear at a scale a surveyor can read.
constexpr double kMinFitSpan = 10;
// Zoom stops at these scales: a micrometre per pixel at the near end, and at
// the far end where the whole range of a double still fits a small view.
constexpr double kMinMetresPerPixel = 1e-6;
constexpr double kMaxMetresPerPixel = 1e307;

class MapViewport {
  public:
    // A view of 1 by 1 pixels centred on 0, 0 at one metre per pixel.
    MapViewport() = default;

    // The view's size in pixels; the world point at the view's centre stays.
    void SetSize(double width, double height);
    double Width() const { return m_width; }
    double Height() const { return m_height; }

    // North is X and east Y when `swap` is set. The view's centre stays on
    // the same world point.
    void SetSwapAxes(bool swap) { m_swap = swap; }
    bool SwapAxes() const { return m_swap; }

    // Centres `bounds` and picks the largest scale at which they fit the view
    // less kFitMargin on every side (and at least kMinFitSpan metres across).
    void Fit(const MapBounds& bounds);

    ScreenPoint ToScreen(double x, double y) const;
    WorldPoint ToWorld(ScreenPoint screen) const;

    // Enlarges the drawing by `factor` (above 1 zooms in), keeping the world
    // point under `anchor` where it is; the scale stops at the limits above.
    void ZoomAbout(ScreenPoint anchor, double factor);
    // Moves the drawing by dx, dy pixels.
    void Pan(double dx, double dy);

    double MetresPerPixel() const { return m_metresPerPixel; }

    bool operator==(const MapViewport&) const = default;

  private:
    double m_width = 1, m_height = 1;
    bool m_swap = false;
    // The world point at the view's centre, in east and north.
    double m_centreEast = 0, m_centreNorth = 0;
    double m_metresPerPixel = 1;
};
