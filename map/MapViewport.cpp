#include "MapViewport.h"

#include <algorithm>
#include <cmath>

namespace {

// Halves first, so that bounds from -1e308 to 1e308 give no infinity.
double Middle(double min, double max) { return min / 2 + max / 2; }
double HalfSpan(double min, double max) { return max / 2 - min / 2; }

// A centre panned or zoomed far out stays a finite number.
double ClampCentre(double value) {
    constexpr double kLimit = 1e307;
    return std::clamp(value, -kLimit, kLimit);
}

}  // namespace

void MapViewport::SetSize(double width, double height) {
    m_width = std::max(width, 1.0);
    m_height = std::max(height, 1.0);
}

void MapViewport::Fit(const MapBounds& bounds) {
    const double minEast = m_swap ? bounds.MinY : bounds.MinX;
    const double maxEast = m_swap ? bounds.MaxY : bounds.MaxX;
    const double minNorth = m_swap ? bounds.MinX : bounds.MinY;
    const double maxNorth = m_swap ? bounds.MaxX : bounds.MaxY;
    m_centreEast = Middle(minEast, maxEast);
    m_centreNorth = Middle(minNorth, maxNorth);

    const double halfWidth = std::max(m_width / 2 - kFitMargin, 1.0);
    const double halfHeight = std::max(m_height / 2 - kFitMargin, 1.0);
    // The far digits of large coordinates are noise at a fine scale: the
    // least span grows with the coordinates' size.
    const double magnitude = std::max(
        {std::fabs(minEast), std::fabs(maxEast), std::fabs(minNorth), std::fabs(maxNorth)});
    const double minHalfSpan = std::max(kMinFitSpan, magnitude * 1e-9) / 2;
    const double metresPerPixel =
        std::max({HalfSpan(minEast, maxEast) / halfWidth, HalfSpan(minNorth, maxNorth) / halfHeight,
                  minHalfSpan / std::min(halfWidth + kFitMargin, halfHeight + kFitMargin)});
    m_metresPerPixel = std::clamp(metresPerPixel, kMinMetresPerPixel, kMaxMetresPerPixel);
}

ScreenPoint MapViewport::ToScreen(double x, double y) const {
    const double east = m_swap ? y : x;
    const double north = m_swap ? x : y;
    return {m_width / 2 + (east - m_centreEast) / m_metresPerPixel,
            m_height / 2 - (north - m_centreNorth) / m_metresPerPixel};
}

WorldPoint MapViewport::ToWorld(ScreenPoint screen) const {
    const double east = m_centreEast + (screen.x - m_width / 2) * m_metresPerPixel;
    const double north = m_centreNorth - (screen.y - m_height / 2) * m_metresPerPixel;
    return m_swap ? WorldPoint{north, east} : WorldPoint{east, north};
}

void MapViewport::ZoomAbout(ScreenPoint anchor, double factor) {
    if (!(factor > 0) || !std::isfinite(factor)) return;
    const double metresPerPixel =
        std::clamp(m_metresPerPixel / factor, kMinMetresPerPixel, kMaxMetresPerPixel);
    // The world point under the anchor before and after must be the same.
    const double dx = anchor.x - m_width / 2;
    const double dy = anchor.y - m_height / 2;
    m_centreEast = ClampCentre(m_centreEast + dx * (m_metresPerPixel - metresPerPixel));
    m_centreNorth = ClampCentre(m_centreNorth - dy * (m_metresPerPixel - metresPerPixel));
    m_metresPerPixel = metresPerPixel;
}

void MapViewport::Pan(double dx, double dy) {
    m_centreEast = ClampCentre(m_centreEast - dx * m_metresPerPixel);
    m_centreNorth = ClampCentre(m_centreNorth + dy * m_metresPerPixel);
}
