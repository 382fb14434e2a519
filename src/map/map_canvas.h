#pragma once
// Picture1, the map window's drawing surface: a backing image the chart is drawn into, the
// rubber band of a zoom, the ruler's line, and its mouse, wheel, key and size events passed
// on in surface coordinates.
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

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
    // An image the size of the surface, cleared to the chart's background unless the caller
    // paints all of it anyway.
    void resetImage(bool fill = true);
    // Clears what is drawn, keeping the size.
    void clear();

    // The rectangle that follows the mouse while the user drags out a zoom.
    void showBand(const QPointF &from, const QPointF &to);
    void hideBand();
    bool bandVisible() const;

    // The ruler's line over the chart, in surface coordinates; none hides it.
    void setRulerLine(std::optional<QLineF> line);
    std::optional<QLineF> rulerLine() const { return m_ruler; }

    // The text shown when the pointer rests at a position ("" for none).
    void setToolTipSource(std::function<QString(const QPointF &)> source) { m_toolTip = std::move(source); }

signals:
    void pressed(Qt::MouseButton button, const QPointF &position, Qt::KeyboardModifiers modifiers);
    void moved(const QPointF &position);
    void released(Qt::MouseButton button, const QPointF &position);
    // Wheel turns in notches (120ths of the usual step count as fractions); positive away
    // from the user.
    void wheeled(const QPointF &position, double notches);
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    void resized(const QSize &size);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
    QRubberBand *m_band;
    std::optional<QLineF> m_ruler;
    std::function<QString(const QPointF &)> m_toolTip;
};

// A flat button whose text wraps at word boundaries inside the width it is given, growing in
// height instead of being cut at its right edge: for a line in a narrow fixed column.
class WrappingButton final : public QPushButton
{
    Q_OBJECT
public:
    explicit WrappingButton(QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Asks for no more width than a short line, so it never widens its column; at least its
    // longest word, so no word is broken.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the text goes inside a button `width` wide.
    QRect textRect(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize chrome() const;
};

} // namespace brisca
