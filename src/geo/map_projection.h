#pragma once
// The map's coordinate system: an area in degrees, and the linear mapping of that area onto a
// drawing surface, north up and west left, each axis stretched on its own.
#include <QPointF>
#include <QSizeF>
#include <QString>

namespace brisca {

// An area as the mission and the maps catalogue store it. Nothing orders the edges: the
// projection sorts them, while the visibility test below uses them as stored.
struct MapBounds
{
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    // The test units, features, waypoints and outline points pass to be drawn. Written so that
    // a NaN coordinate fails it too, as it can never be placed on the surface.
    bool contains(double lat, double lon) const
    {
        return lon >= left && lon <= right && lat >= bottom && lat <= top;
    }
    // Whether every point `inner` would pass also passes here.
    bool covers(const MapBounds &inner) const
    {
        return inner.left >= left && inner.right <= right && inner.bottom >= bottom && inner.top <= top;
    }
    bool operator==(const MapBounds &) const = default;
};

// Degrees to surface coordinates and back, for one view on one surface size.
class MapProjection
{
public:
    MapProjection() = default;
    MapProjection(const MapBounds &view, const QSizeF &surface);

    // False when the view has no width or no height (or the surface is empty): nothing is drawn.
    bool isValid() const { return m_valid; }

    double west() const { return m_west; }
    double north() const { return m_north; }
    double spanLongitude() const { return m_spanLon; }
    double spanLatitude() const { return m_spanLat; }
    QSizeF surface() const { return m_surface; }
    // Surface units per degree along each axis.
    double xScale() const { return m_xScale; }
    double yScale() const { return m_yScale; }

    QPointF toSurface(double lat, double lon) const
    {
        return {(lon - m_west) * m_xScale, (m_north - lat) * m_yScale};
    }
    // x is the longitude, y the latitude of a surface position.
    QPointF toMap(const QPointF &surfacePoint) const;

private:
    bool m_valid = false;
    double m_west = 0, m_north = 0, m_spanLon = 0, m_spanLat = 0;
    double m_xScale = 0, m_yScale = 0;
    QSizeF m_surface;
};

// The scale read-outs: the extents along the right edge (vertical) and the top edge
// (horizontal) of the raw view.
struct ScaleReadout
{
    QString horizontal;
    QString vertical;
};
ScaleReadout MapScaleReadout(const MapBounds &view);
// Metres above 9999 as whole kilometres ("10 km"), otherwise whole metres ("9999 m").
QString ScaleText(double metres);

} // namespace brisca
