#pragma once
// Where the map's area lies on a drawing surface: the whole surface, each axis stretched on its
// own, or (true proportions) the largest centred rectangle that has the area's true shape.
// Surface positions and degrees convert through it, beyond the area's edges too, so read-outs,
// captures and placing follow the chart wherever the pointer is.
#include "geo/map_projection.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace brisca {

class ChartFrame
{
public:
    ChartFrame() = default;
    ChartFrame(const MapBounds &view, const QSizeF &surface, bool trueProportions = false);

    bool isValid() const { return m_projection.isValid(); }
    // The whole drawing surface, margins included.
    QSizeF surface() const { return m_surface; }
    // The part of the surface the area is drawn in.
    const QRectF &area() const { return m_area; }
    bool trueProportions() const { return m_trueProportions; }
    // The projection onto the area's own rectangle (its top left corner at 0, 0).
    const MapProjection &areaProjection() const { return m_projection; }
    // Surface units per degree along each axis.
    double xScale() const { return m_projection.xScale(); }
    double yScale() const { return m_projection.yScale(); }

    QPointF toSurface(double lat, double lon) const { return m_area.topLeft() + m_projection.toSurface(lat, lon); }
    // x is the longitude, y the latitude of a surface position.
    QPointF toMap(const QPointF &surfacePoint) const { return m_projection.toMap(surfacePoint - m_area.topLeft()); }

private:
    QSizeF m_surface;
    QRectF m_area;
    bool m_trueProportions = false;
    MapProjection m_projection;
};

// Width over height of the area's true shape: the longitude span times the cosine of the
// middle latitude (the mean of top and bottom), over the latitude span.
double TrueAspect(const MapBounds &view);

} // namespace brisca
