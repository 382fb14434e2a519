#include "map/map_canvas.h"

#include "map/map_drawing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

namespace brisca {

MapCanvas::MapCanvas(QWidget *parent) : QWidget(parent), m_band(new QRubberBand(QRubberBand::Rectangle, this))
{
    setObjectName(QStringLiteral("Picture1"));
    setAccessibleName(QStringLiteral("Map chart"));
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(120, 120);
    m_band->setObjectName(QStringLiteral("ZoomBand"));
}

void MapCanvas::resetImage()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1));
    if (m_image.size() != pixels || m_image.devicePixelRatio() != ratio) {
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
    }
    m_image.fill(QColor(mapcolour::background));
}

void MapCanvas::clear()
{
    if (m_image.isNull())
        resetImage();
    else
        m_image.fill(QColor(mapcolour::background));
    update();
}

void MapCanvas::showBand(const QPointF &from, const QPointF &to)
{
    m_band->setGeometry(QRectF(from, to).normalized().toAlignedRect());
    m_band->show();
}

void MapCanvas::hideBand()
{
    m_band->hide();
}

bool MapCanvas::bandVisible() const
{
    return m_band->isVisible();
}

void MapCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The surface may have grown since the last redraw; the rest shows the chart's background.
    p.fillRect(rect(), QColor(mapcolour::background));
    if (!m_image.isNull())
        p.drawImage(QPointF(0, 0), m_image);
}

void MapCanvas::mousePressEvent(QMouseEvent *event)
{
    emit pressed(event->button(), event->position());
}

void MapCanvas::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(event->position());
}

void MapCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    emit released(event->button(), event->position());
}

} // namespace brisca
