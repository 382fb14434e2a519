#pragma once
// Picture1, the map window's drawing surface: a backing image the chart is drawn into, the
// rubber band of a zoom, and its mouse events passed on in surface coordinates.
#include <QImage>
#include <QPointF>
#include <QWidget>

class QRubberBand;

namespace brisca {

class MapCanvas final : public QWidget
{
    Q_OBJECT
public:
    explicit MapCanvas(QWidget *parent = nullptr);

    // What the surface shows; RedrawMap draws into it and click marks are added on top.
    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }
    // A fresh image the size of the surface, cleared to the chart's background.
    void resetImage();
    // Clears what is drawn, keeping the size.
    void clear();

    // The rectangle that follows the mouse while the user drags out a zoom.
    void showBand(const QPointF &from, const QPointF &to);
    void hideBand();
    bool bandVisible() const;

signals:
    void pressed(Qt::MouseButton button, const QPointF &position);
    void moved(const QPointF &position);
    void released(Qt::MouseButton button, const QPointF &position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    QRubberBand *m_band;
};

} // namespace brisca
