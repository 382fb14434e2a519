/*
 * Fits a geographic view into a drawing surface. The constructor settles the area's rectangle
 * first, because the projection is then scaled to that rectangle's size and not to the whole
 * surface.
 */
#include "map/map_frame.h"

#include <cmath>
#include <numbers>

namespace brisca {

double TrueAspect(const MapBounds &view)
{
    const double middle = (view.top + view.bottom) / 2 * std::numbers::pi / 180;
    // The cosine narrows the longitude span: at 60 degrees it is 0.5, so a view 4 degrees wide and
    // 2 high has aspect 1.
    return std::abs(view.right - view.left) * std::cos(middle) / std::abs(view.top - view.bottom);
}

ChartFrame::ChartFrame(const MapBounds &view, const QSizeF &surface, bool trueProportions)
    : m_surface(surface), m_area(QPointF(0, 0), surface), m_trueProportions(trueProportions)
{
    if (trueProportions) {
        const double aspect = TrueAspect(view);
        // Near a pole (or on a degenerate view) there is no true shape to keep.
        if (std::isfinite(aspect) && aspect > 0 && surface.width() > 0 && surface.height() > 0) {
            // Full height is tried first. With aspect 2, a 100 x 100 surface would need a width of
            // 200, so the width is capped and the area becomes 100 x 50.
            QSizeF size(surface.height() * aspect, surface.height());
            if (size.width() > surface.width())
                size = QSizeF(surface.width(), surface.width() / aspect);
            m_area = QRectF(QPointF((surface.width() - size.width()) / 2, (surface.height() - size.height()) / 2),
                            size);
        }
    }
    m_projection = MapProjection(view, m_area.size());
}

} // namespace brisca
