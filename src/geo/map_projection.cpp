/*
 * Converts surface positions to map degrees with one linear scale per axis, fixed at construction,
 * and words a view's width and height as distance texts.
 */
#include "geo/map_projection.h"

#include "geo/geodesy.h"

#include <algorithm>
#include <cmath>

namespace brisca {

MapProjection::MapProjection(const MapBounds &view, const QSizeF &surface) : m_surface(surface)
{
    const double dLon = view.right - view.left;
    const double dLat = view.top - view.bottom;
    // Edges may come in swapped order; sorting them here keeps the spans positive. With left -10,
    // right 10 and width 400 the scale is 20 per degree, so x 100 is longitude -5.
    m_west = std::min(view.left, view.right);
    m_north = std::max(view.top, view.bottom);
    m_spanLon = std::abs(dLon);
    m_spanLat = std::abs(dLat);
    // NaN also differs from 0, so the finite tests are needed to catch it before the divisions.
    m_valid = dLon != 0 && dLat != 0 && std::isfinite(dLon) && std::isfinite(dLat) && surface.width() > 0 &&
              surface.height() > 0;
    if (m_valid) {
        m_xScale = surface.width() / m_spanLon;
        m_yScale = surface.height() / m_spanLat;
    }
}

QPointF MapProjection::toMap(const QPointF &p) const
{
    if (!m_valid)
        return {};
    return {m_west + p.x() / m_xScale, m_north - p.y() / m_yScale};
}

QString ScaleText(double metres)
{
    // A view with impossible latitudes has no distance; show nothing rather than a number.
    if (!std::isfinite(metres) || metres < 0 || metres > 1e12)
        return QString();
    // 9999 still reads "9999 m"; 12700 reads "12 km", cut and not rounded.
    if (metres > 9999)
        return QString::number(static_cast<long long>(std::trunc(metres / 1000))) + QStringLiteral(" km");
    return QString::number(static_cast<long long>(std::trunc(metres))) + QStringLiteral(" m");
}

ScaleReadout MapScaleReadout(const MapBounds &v)
{
    const double vertical = gcDistMtrs(v.top, v.right, v.bottom, v.right);
    // The horizontal extent is rounded to whole metres first, the vertical one only cut.
    const double horizontal = std::nearbyint(gcDistMtrs(v.top, v.right, v.top, v.left));
    return {ScaleText(horizontal), ScaleText(vertical)};
}

} // namespace brisca
