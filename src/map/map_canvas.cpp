/*
 * Shows an off-screen chart image on the widget and passes mouse, wheel, key and size events on as
 * signals, in widget coordinates. Drawing goes into the image, which resetImage sizes and clear
 * wipes. paintEvent copies the exposed part to the screen and draws the ruler line over it, while
 * the zoom band is a child widget on top. Apart from that, a push button wraps its text, using one
 * set of text flags for measuring and painting so the two agree.
 */
#include "map/map_canvas.h"

#include "map/map_drawing.h"

#include <QHelpEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QRubberBand>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace brisca {

MapCanvas::MapCanvas(QWidget *parent) : QWidget(parent), m_band(new QRubberBand(QRubberBand::Rectangle, this))
{
    setObjectName(QStringLiteral("Picture1"));
    setAccessibleName(QStringLiteral("Map chart"));
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    // Qt no longer erases the widget before painting, so paintEvent must cover every exposed pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(120, 120);
    // Keys pan the chart and end a drag, so the chart takes the focus when clicked.
    setFocusPolicy(Qt::StrongFocus);
    m_band->setObjectName(QStringLiteral("ZoomBand"));
}

void MapCanvas::setRulerLine(std::optional<QLineF> line)
{
    m_ruler = line;
    update();
}

void MapCanvas::resetImage(bool fill)
{
    const qreal ratio = devicePixelRatioF();
    // The image is held in device pixels: 401 units at ratio 1.5 make 601.5, rounded to 602. The
    // lower bound of 1 by 1 keeps a widget of zero size from getting a null image.
    const QSize pixels = (QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1));
    if (m_image.size() != pixels || m_image.devicePixelRatio() != ratio) {
        // Opaque: the chart has no transparency, and an opaque image goes to the screen as a copy.
        m_image = QImage(pixels, QImage::Format_RGB32);
        m_image.setDevicePixelRatio(ratio);
    }
    // Without the fill, a newly allocated image holds undefined pixels, so the caller must then
    // paint all of it.
    if (fill)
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
    // A drag may run up or left, so the corners are put in order first; the box then rounds
    // outward, 10.4 to 20.2 becoming 10 to 21.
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

void MapCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect dirty = event->rect();
    // The surface may have grown since the last redraw; the rest shows the chart's background.
    const QRect covered = m_image.isNull() ? QRect() : QRect(QPoint(0, 0), m_image.deviceIndependentSize().toSize());
    for (const QRect &r : QRegion(dirty).subtracted(QRegion(covered)))
        p.fillRect(r, QColor(mapcolour::background));
    if (!m_image.isNull()) {
        const QRect part = dirty.intersected(covered);
        const qreal ratio = m_image.devicePixelRatio();
        // The target is in widget units but the source in image pixels: at ratio 2, a part at (10,
        // 20) is read from (20, 40).
        p.drawImage(part, m_image,
                    QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
    }
    // The ruler never enters the image, so moving it needs a repaint but no redraw of the chart.
    if (m_ruler) {
        QPen pen{QColor(mapcolour::ruler)};
        pen.setWidth(2);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawLine(*m_ruler);
        p.drawEllipse(m_ruler->p1(), 3, 3);
        p.drawEllipse(m_ruler->p2(), 3, 3);
    }
}

bool MapCanvas::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = m_toolTip ? m_toolTip(QPointF(help->pos())) : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void MapCanvas::mousePressEvent(QMouseEvent *event)
{
    emit pressed(event->button(), event->position(), event->modifiers());
}

void MapCanvas::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(event->position());
}

void MapCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    emit released(event->button(), event->position());
}

void MapCanvas::wheelEvent(QWheelEvent *event)
{
    // Qt reports 120 for one usual wheel step, so -240 gives -2 and 30 gives 0.25. A purely
    // horizontal turn gives 0 and emits nothing, yet is still accepted.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0)
        emit wheeled(event->position(), notches);
    event->accept();
}

void MapCanvas::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Escape:
        emit keyPressed(event->key(), event->modifiers());
        event->accept();
        return;
    default:
        // The base class ignores keys it has no use for, which lets them reach the parent.
        QWidget::keyPressEvent(event);
    }
}

void MapCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The image keeps its old size here; until resetImage runs, paintEvent fills any added area.
    emit resized(event->size());
}

// --- WrappingButton ---------------------------------------------------------------------------

namespace {
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
} // namespace

WrappingButton::WrappingButton(QWidget *parent) : QPushButton(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Asks the style for the size of a button with empty contents, leaving just the frame and padding
// that text needs around it.
QSize WrappingButton::chrome() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    return style()->sizeFromContents(QStyle::CT_PushButton, &opt, QSize(0, 0), this);
}

QRect WrappingButton::textRect(int width) const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Before layout the height may be too small for a line, so at least one line's height is
    // assumed.
    opt.rect = QRect(0, 0, width, std::max(height(), fontMetrics().height()));
    return style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
}

int WrappingButton::heightForWidth(int width) const
{
    const int inner = std::max(1, textRect(width).width());
    // The huge height leaves width as the sole limit on wrapping. Text measuring 48 high with 10
    // of chrome gives 58.
    const QRect needed = fontMetrics().boundingRect(QRect(0, 0, inner, 1 << 20), kTextFlags, text());
    return std::max(needed.height(), fontMetrics().height()) + chrome().height();
}

QSize WrappingButton::sizeHint() const
{
    const QFontMetrics m = fontMetrics();
    const int line = std::min(m.horizontalAdvance(text()), 24 * m.averageCharWidth());
    // With text 300 wide, average characters of 6, a longest word of 160 and chrome of 12, the
    // line is capped at 144, the word raises it to 160, and the hint is 172.
    const int w = std::max(line, minimumSizeHint().width() - chrome().width()) + chrome().width();
    return {w, heightForWidth(w)};
}

QSize WrappingButton::minimumSizeHint() const
{
    const QFontMetrics m = fontMetrics();
    int longest = 0;
    for (const QString &word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longest = std::max(longest, m.horizontalAdvance(word));
    const int w = longest + chrome().width();
    return {w, heightForWidth(w)};
}

void WrappingButton::paintEvent(QPaintEvent *)
{
    // The button's own frame (none while flat and idle), then the text wrapped in its place.
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString shown = opt.text;
    // The style draws the frame without text, since it would not wrap it; the saved text is drawn
    // separately.
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);
    p.drawItemText(textRect(width()).intersected(rect()), kTextFlags, opt.palette, isEnabled(), shown,
                   QPalette::ButtonText);
}

} // namespace brisca
