#include "map/map_drawing.h"

#include "format/formats.h"
#include "geo/geodesy.h"
#include "geo/outline.h"
#include "store/profile_store.h"
#include "base/text.h"
#include "ui/dialogs.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>

namespace brisca {

const QImage &PictureCache::load(const QString &path)
{
    const QFileInfo info(path);
    if (path != m_path || info.lastModified() != m_modified || info.size() != m_size) {
        m_path = path;
        m_modified = info.lastModified();
        m_size = info.size();
        QImageReader reader(path);
        m_image = reader.read();
    }
    return m_image;
}

double LineUnit(DrawMode mode, const QPainter &painter)
{
    if (mode == DrawMode::Show || !painter.device())
        return 1;
    return std::max(1.0, painter.device()->logicalDpiX() / 300.0);
}

QString ErrorSummary(int errors, const QString &lastError)
{
    return QString::number(errors) + QStringLiteral(" Errors, last:") + lastError;
}

QString GridLabel(double degrees, bool latitude)
{
    QString s = latitude ? FormatLatitude(float(degrees)) : FormatLongitude(float(degrees));
    // "N55 30.000" -> "N55 30": the minutes as short as the value allows.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

int GridStepMinutes(double xScale, double yScale, double spacing)
{
    static constexpr int steps[] = {5, 10, 30, 60, 120, 300, 600};
    // The axis with fewer surface units to the degree decides: lines keep apart along both.
    const double sparser = std::min(std::abs(xScale), std::abs(yScale));
    for (int s : steps)
        if (s / 60.0 * sparser >= spacing)
            return s;
    return steps[std::size(steps) - 1];
}

// --- Labels -----------------------------------------------------------------------------------

LabelPlacer::LabelPlacer(const QSizeF &surface)
{
    m_columns = std::max(1, int(std::ceil(surface.width() / kCell)));
    m_rows = std::max(1, int(std::ceil(surface.height() / kCell)));
    m_cells.resize(size_t(m_columns) * size_t(m_rows));
}

std::vector<int> LabelPlacer::cellsOf(const QRectF &r) const
{
    // Labels off the surface share the border cells; they still collide with each other.
    auto col = [&](double x) { return std::clamp(int(std::floor(x / kCell)), 0, m_columns - 1); };
    auto row = [&](double y) { return std::clamp(int(std::floor(y / kCell)), 0, m_rows - 1); };
    std::vector<int> cells;
    for (int y = row(r.top()); y <= row(r.bottom()); ++y)
        for (int x = col(r.left()); x <= col(r.right()); ++x)
            cells.push_back(y * m_columns + x);
    return cells;
}

bool LabelPlacer::isFree(const QRectF &r) const
{
    auto col = [&](double x) { return std::clamp(int(std::floor(x / kCell)), 0, m_columns - 1); };
    auto row = [&](double y) { return std::clamp(int(std::floor(y / kCell)), 0, m_rows - 1); };
    for (int y = row(r.top()); y <= row(r.bottom()); ++y)
        for (int x = col(r.left()); x <= col(r.right()); ++x)
            for (int i : m_cells[size_t(y * m_columns + x)])
                if (m_rects[size_t(i)].intersects(r))
                    return false;
    return !hitsSymbol(r);
}

void LabelPlacer::setSymbols(const std::vector<ChartTarget> &symbols)
{
    const double width = m_columns * kCell, height = m_rows * kCell;
    m_symbolColumns = std::max(1, int(std::ceil(width / kSymbolCell)));
    m_symbolRows = std::max(1, int(std::ceil(height / kSymbolCell)));
    m_symbols.clear();
    m_symbols.reserve(symbols.size());
    for (const ChartTarget &t : symbols)
        m_symbols.push_back(t.box);
    // Each symbol in every cell its box touches, as one array sorted by cell: a count per
    // cell, then the starts, then the symbols.
    const size_t cells = size_t(m_symbolColumns) * size_t(m_symbolRows);
    m_symbolStart.assign(cells + 1, 0);
    auto col = [&](double x) { return std::clamp(int(std::floor(x / kSymbolCell)), 0, m_symbolColumns - 1); };
    auto row = [&](double y) { return std::clamp(int(std::floor(y / kSymbolCell)), 0, m_symbolRows - 1); };
    auto forCells = [&](const QRectF &b, auto &&f) {
        const int x0 = col(b.left()), x1 = col(b.right()), y0 = row(b.top()), y1 = row(b.bottom());
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                f(size_t(y) * size_t(m_symbolColumns) + size_t(x));
    };
    for (const QRectF &b : m_symbols)
        forCells(b, [&](size_t cell) { ++m_symbolStart[cell + 1]; });
    for (size_t c = 0; c < cells; ++c)
        m_symbolStart[c + 1] += m_symbolStart[c];
    m_symbolIndex.assign(size_t(m_symbolStart[cells]), 0);
    std::vector<int> next(m_symbolStart.begin(), m_symbolStart.end() - 1);
    for (size_t i = 0; i < m_symbols.size(); ++i)
        forCells(m_symbols[i], [&](size_t cell) { m_symbolIndex[size_t(next[cell]++)] = int(i); });
}

bool LabelPlacer::hitsSymbol(const QRectF &r) const
{
    if (m_symbols.empty())
        return false;
    auto col = [&](double x) { return std::clamp(int(std::floor(x / kSymbolCell)), 0, m_symbolColumns - 1); };
    auto row = [&](double y) { return std::clamp(int(std::floor(y / kSymbolCell)), 0, m_symbolRows - 1); };
    const int x0 = col(r.left()), x1 = col(r.right()), y0 = row(r.top()), y1 = row(r.bottom());
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const size_t cell = size_t(y) * size_t(m_symbolColumns) + size_t(x);
            for (int k = m_symbolStart[cell]; k < m_symbolStart[cell + 1]; ++k)
                if (m_symbols[size_t(m_symbolIndex[size_t(k)])].intersects(r))
                    return true;
        }
    return false;
}

namespace {

// Liang-Barsky: narrows [t0, t1] of the segment from (x, y) by (dx, dy) to the part inside the
// box; false when no part is inside.
bool clipParameters(double x, double y, double dx, double dy, double xMin, double yMin, double xMax,
                    double yMax, double &t0, double &t1)
{
    // One edge: p is the segment's pace away from the inside, q the start's distance inside.
    auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0; // parallel to the edge: inside it or never
        const double r = q / p;
        if (p < 0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    return edge(-dx, x - xMin) && edge(dx, xMax - x) && edge(-dy, y - yMin) && edge(dy, yMax - y);
}

} // namespace

std::optional<QLineF> ClipSegment(const QPointF &a, const QPointF &b, double xMin, double yMin, double xMax,
                                  double yMax)
{
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
        return std::nullopt;
    if (!(xMin <= xMax) || !(yMin <= yMax))
        return std::nullopt;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    // One edge: p is the segment's pace away from the inside, q the start's distance inside.
    if (!clipParameters(a.x(), a.y(), dx, dy, xMin, yMin, xMax, yMax, t0, t1))
        return std::nullopt;
    // A crossing lands on the edge, never a rounding step beyond it.
    auto onBox = [&](double t) {
        return QPointF(std::clamp(a.x() + t * dx, xMin, xMax), std::clamp(a.y() + t * dy, yMin, yMax));
    };
    return QLineF(t0 == 0 ? a : onBox(t0), t1 == 1 ? b : onBox(t1));
}

QString LeftOutLabelsText(const QStringList &texts)
{
    if (texts.isEmpty())
        return {};
    QStringList shown;
    for (const QString &t : texts)
        shown.append(t.trimmed()); // a unit's label begins with a blank that only spaces it on the chart
    return QString::number(texts.size()) +
           (texts.size() == 1 ? QStringLiteral(" label not shown: ") : QStringLiteral(" labels not shown: ")) +
           shown.join(QStringLiteral("; "));
}

void LabelPlacer::add(const QRectF &r)
{
    const int index = int(m_rects.size());
    m_rects.push_back(r);
    for (int cell : cellsOf(r))
        m_cells[size_t(cell)].push_back(index);
}

namespace {

namespace f = fmt;

// Lines one pixel wide written straight into the chart's image. A small-scale chart is
// hundreds of thousands of lines a few pixels long, which the general path of QPainter draws
// several times slower than they take to set. Used only where the result is the same: an
// unshared 32-bit image, an opaque solid pen one device pixel wide without antialiasing, and a
// transform that only moves and scales.
// floor and ceil for values well inside the int range, without a library call per pixel.
inline int floorInt(double v)
{
    const int i = int(v);
    return i - (v < i);
}
inline int ceilInt(double v)
{
    return -floorInt(-v);
}

class ImageLineWriter
{
public:
    static std::optional<ImageLineWriter> forPainter(QPainter &p)
    {
        QPaintDevice *device = p.device();
        if (!device || device->devType() != QInternal::Image)
            return std::nullopt;
        auto *image = static_cast<QImage *>(device);
        const QImage::Format f = image->format();
        if ((f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_RGB32 && f != QImage::Format_ARGB32) ||
            !image->isDetached() || image->isNull())
            return std::nullopt;
        const QPen &pen = p.pen();
        if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255 ||
            !pen.isCosmetic() || pen.widthF() > 1 || p.testRenderHint(QPainter::Antialiasing) ||
            p.compositionMode() != QPainter::CompositionMode_SourceOver)
            return std::nullopt;
        const QTransform t = p.deviceTransform();
        if (t.type() > QTransform::TxScale)
            return std::nullopt;
        ImageLineWriter w;
        w.m_bits = image->bits();
        w.m_stride = image->bytesPerLine();
        w.m_colour = pen.color().rgba();
        w.m_sx = t.m11();
        w.m_sy = t.m22();
        w.m_dx = t.dx();
        w.m_dy = t.dy();
        QRectF clip(0, 0, image->width(), image->height());
        if (p.hasClipping())
            clip = clip.intersected(t.mapRect(p.clipBoundingRect()));
        w.m_left = std::max(0, ceilInt(clip.left() - 0.5));
        w.m_top = std::max(0, ceilInt(clip.top() - 0.5));
        w.m_right = std::min(image->width() - 1, floorInt(clip.right() - 0.5));
        w.m_bottom = std::min(image->height() - 1, floorInt(clip.bottom() - 0.5));
        return w;
    }

    void line(const QPointF &a, const QPointF &b)
    {
        deviceLine(a.x() * m_sx + m_dx, a.y() * m_sy + m_dy, b.x() * m_sx + m_dx, b.y() * m_sy + m_dy);
    }

    void polyline(const QPointF *points, int count)
    {
        double x0 = points[0].x() * m_sx + m_dx, y0 = points[0].y() * m_sy + m_dy;
        for (int i = 1; i < count; ++i) {
            const double x1 = points[i].x() * m_sx + m_dx, y1 = points[i].y() * m_sy + m_dy;
            deviceLine(x0, y0, x1, y1);
            x0 = x1;
            y0 = y1;
        }
    }

    // A line between two positions in device pixels.
    void deviceLine(double x0, double y0, double x1, double y1)
    {
        // Most lines of a small-scale chart lie inside one pixel: that pixel is the line.
        if (x0 >= 0 && y0 >= 0 && int(x0) == int(x1) && int(y0) == int(y1) && x1 >= 0 && y1 >= 0) {
            plot(int(x0), int(y0));
            return;
        }
        if (!clip(x0, y0, x1, y1))
            return;
        const double dx = x1 - x0, dy = y1 - y0;
        // Each column (or row) the line passes through gets one pixel: the one the line crosses
        // at the column's centre, or at its end point in the end columns. Inside the clip every
        // coordinate is at least 0, so truncation is floor.
        if (std::abs(dx) >= std::abs(dy)) {
            if (dx < 0) {
                std::swap(x0, x1);
                std::swap(y0, y1);
            }
            const double slope = dx == 0 ? 0 : (y1 - y0) / (x1 - x0);
            const int first = std::max(m_left, int(x0));
            const int last = std::min(m_right, int(x1));
            if (first > last)
                return;
            plot(first, int(y0 + (std::clamp(first + 0.5, x0, x1) - x0) * slope));
            double y = y0 + (first + 1.5 - x0) * slope;
            for (int x = first + 1; x < last; ++x, y += slope)
                plotInside(x, int(y));
            if (last > first)
                plot(last, int(y0 + (std::clamp(last + 0.5, x0, x1) - x0) * slope));
        } else {
            if (dy < 0) {
                std::swap(x0, x1);
                std::swap(y0, y1);
            }
            const double slope = (x1 - x0) / (y1 - y0);
            const int first = std::max(m_top, int(y0));
            const int last = std::min(m_bottom, int(y1));
            if (first > last)
                return;
            plot(int(x0 + (std::clamp(first + 0.5, y0, y1) - y0) * slope), first);
            double x = x0 + (first + 1.5 - y0) * slope;
            for (int y = first + 1; y < last; ++y, x += slope)
                plotInside(int(x), y);
            if (last > first)
                plot(int(x0 + (std::clamp(last + 0.5, y0, y1) - y0) * slope), last);
        }
    }

private:
    void plot(int x, int y)
    {
        if (x < m_left || x > m_right || y < m_top || y > m_bottom)
            return;
        plotInside(x, y);
    }
    // Between the end columns the line stays inside the clip (up to rounding at its edge).
    void plotInside(int x, int y)
    {
        if (unsigned(y - m_top) > unsigned(m_bottom - m_top) || unsigned(x - m_left) > unsigned(m_right - m_left))
            return;
        reinterpret_cast<QRgb *>(m_bits + qsizetype(y) * m_stride)[x] = m_colour;
    }

    // The part of the line inside the clip, widened by half a pixel.
    bool clip(double &x0, double &y0, double &x1, double &y1) const
    {
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
            return false;
        const double left = m_left, right = m_right + 1.0, top = m_top, bottom = m_bottom + 1.0;
        if (x0 >= left && x0 <= right && x1 >= left && x1 <= right && y0 >= top && y0 <= bottom && y1 >= top &&
            y1 <= bottom)
            return true;
        double t0 = 0, t1 = 1;
        const double dx = x1 - x0, dy = y1 - y0;
        if (!clipParameters(x0, y0, dx, dy, left, top, right, bottom, t0, t1))
            return false;
        const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
        x1 = x0 + t1 * dx;
        y1 = y0 + t1 * dy;
        x0 = ax;
        y0 = ay;
        return true;
    }

    uchar *m_bits = nullptr;
    qsizetype m_stride = 0;
    QRgb m_colour = 0;
    double m_sx = 1, m_sy = 1, m_dx = 0, m_dy = 0;
    int m_left = 0, m_top = 0, m_right = -1, m_bottom = -1;
};

// Draws the outline in the pen the painter holds.
class PainterSink final : public OutlineSink
{
public:
    explicit PainterSink(QPainter &p) : m_painter(p), m_writer(ImageLineWriter::forPainter(p)) {}
    bool takesShortPolylines() const override { return m_writer.has_value(); }
    void polyline(const QPointF *points, int count) override
    {
        if (!m_writer) {
            m_painter.drawPolyline(points, count);
            return;
        }
        m_writer->polyline(points, count);
    }
    void lines(const QPointF *pairs, int lineCount) override
    {
        if (!m_writer) {
            m_painter.drawLines(pairs, lineCount);
            return;
        }
        for (int i = 0; i < lineCount; ++i)
            m_writer->line(pairs[2 * i], pairs[2 * i + 1]);
    }

private:
    QPainter &m_painter;
    std::optional<ImageLineWriter> m_writer;
};

QPen pen(QRgb colour, double width)
{
    QPen p{QColor(colour)};
    p.setWidthF(width);
    p.setCosmetic(true);
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// A nice length for a scale bar: 1, 2 or 5 times a power of ten, at most `most`.
double niceLength(double most)
{
    if (!(most > 0) || !std::isfinite(most))
        return 0;
    const double power = std::pow(10.0, std::floor(std::log10(most)));
    for (double m : {5.0, 2.0, 1.0})
        if (m * power <= most)
            return m * power;
    return power;
}

// Clears a screen surface for a redraw, each pixel once: the area in the background colour and
// the margins beside it (when it keeps its true proportions) in theirs. The strips and the area
// share their edges, so they meet without a gap or an overlap.
void clearSurface(QPainter &p, const QRectF &all, const QRectF &area)
{
    if (area != all) {
        const QRectF strips[] = {
            QRectF(all.topLeft(), QPointF(all.right(), area.top())),
            QRectF(QPointF(all.left(), area.bottom()), all.bottomRight()),
            QRectF(QPointF(all.left(), area.top()), area.bottomLeft()),
            QRectF(area.topRight(), QPointF(all.right(), area.bottom())),
        };
        for (const QRectF &strip : strips)
            if (!strip.isEmpty())
                p.fillRect(strip, QColor(mapcolour::margin));
    }
    p.fillRect(area, QColor(mapcolour::background));
}

// One redraw: its target, frame, counters and the labels placed so far.
class Redraw
{
public:
    Redraw(QPainter &painter, DrawMode mode, const MapState &state, const MapScene &scene,
           const MapOptions &options, RedrawResult &result)
        : m_p(painter), m_mode(mode), m_state(state), m_scene(scene), m_options(options), m_result(result),
          m_frame(result.projection), m_unit(LineUnit(mode, painter)), m_metrics(painter.font(), painter.device()),
          m_labels(result.projection.surface())
    {
        m_h = m_metrics.height();
        m_ascent = m_metrics.ascent();
        m_plusWidth = m_metrics.horizontalAdvance(QLatin1Char('+'));
        m_oWidth = m_metrics.horizontalAdvance(QLatin1Char('o'));
        m_result.symbolUnit = m_h;
    }

    void error(const QString &message)
    {
        ++m_result.errors;
        m_result.lastError = message;
    }

    QPointF at(double lat, double lon) const { return m_frame.toSurface(lat, lon); }

    // Text with its top left corner at `topLeft`.
    void text(const QPointF &topLeft, const QString &s)
    {
        m_p.drawText(QPointF(topLeft.x(), topLeft.y() + m_ascent), s);
    }

    // A label is placed only when every symbol is known, so no label lands on a symbol drawn
    // after it: `sides` are the top left corners to try, in order; `target` is the symbol it
    // belongs to (-1 for none), whose tooltip counts it when it finds no free side.
    void label(const QString &s, double width, const std::array<QPointF, 4> &sides, int target)
    {
        m_pending.push_back({s, width, sides, target});
    }

    // The four sides of a symbol covering `box`, for a label `width` wide whose row beside the
    // symbol has its top at `rowTop`: right, left, above, and below that row.
    std::array<QPointF, 4> sidesOf(const QRectF &box, double rowTop, double width) const
    {
        const double x = box.center().x() - width / 2;
        return {QPointF(box.right(), rowTop), QPointF(box.left() - width, rowTop), QPointF(x, box.top() - m_h),
                QPointF(x, std::max(box.bottom(), rowTop + m_h))};
    }

    // A label beside a point symbol (or a bare point, with an empty box): its first choice has
    // its top left corner at the point, just clear of the symbol.
    void labelAtPoint(const QString &s, const QPointF &p, const QRectF &box, int target)
    {
        const double w = m_metrics.horizontalAdvance(s);
        const QRectF around = box.isNull() ? QRectF(p, QSizeF(0, 0)) : box;
        label(s, w, sidesOf(around, p.y(), w), target);
    }

    // Every label on the first side that covers no other label and no symbol and lies wholly
    // inside the area (the area's edge would cut a label to other words, or hide it); a label
    // with no free side is left out.
    void placeLabels()
    {
        if (m_pending.empty() && !m_options.grid)
            return;
        m_labels.setSymbols(m_result.targets);
        setPen(mapcolour::foreground, 1);
        // A hundredth of a unit of slack: a point on the area's edge may come out a rounding
        // step beyond it, and a label beside it is still whole.
        const QRectF area = m_frame.area().adjusted(-0.01, -0.01, 0.01, 0.01);
        for (PendingLabel &l : m_pending) {
            const QSizeF size(l.width, m_h);
            std::optional<QRectF> chosen;
            for (const QPointF &topLeft : l.sides) {
                const QRectF r(topLeft, size);
                if (area.contains(r) && m_labels.isFree(r)) {
                    chosen = r;
                    break;
                }
            }
            if (!chosen) {
                ++m_result.labelsLeftOut;
                m_result.leftOut.push_back({l.target, std::move(l.text)});
                continue;
            }
            m_labels.add(*chosen);
            m_result.labels.push_back(*chosen);
            text(chosen->topLeft(), l.text);
        }
        m_pending.clear();
    }

    // What a ring of radius r drawn with a pen `penWidth` line units wide covers.
    QRectF ringBox(const QPointF &centre, double r, double penWidth) const
    {
        const double half = r + (penWidth / 2 + 0.5) * m_unit;
        return QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half);
    }

    double circle(const QPointF &centre, double radius)
    {
        radius = std::max(radius, kSmallestRadius * m_unit);
        if (m_mode == DrawMode::Show) {
            // On screen the circle's box is snapped to whole pixels (its centre moves less than
            // half a pixel): the raster engine draws such a circle directly, several times
            // faster than one at fractional edges, which a chart of many symbols notices.
            const double size = std::max(1.0, std::round(2 * radius));
            const QPointF corner(std::round(centre.x() - size / 2), std::round(centre.y() - size / 2));
            m_p.drawEllipse(QRectF(corner, QSizeF(size, size)));
        } else {
            m_p.drawEllipse(centre, radius, radius);
        }
        return radius;
    }

    void setPen(QRgb colour, double width) { m_p.setPen(pen(colour, width * m_unit)); }

    // Records a symbol; returns its index among the targets.
    int target(ChartTarget::Kind kind, int item, int waypoint, const QPointF &p, double radius, const QRectF &box)
    {
        m_result.targets.push_back({kind, item, waypoint, p, radius, box});
        return int(m_result.targets.size()) - 1;
    }

    void background(MapOutline *outline, OutlineSource source, PictureCache *pictures)
    {
        const QString &bitmap = m_state.bitmapFile;
        if (!bitmap.isEmpty() && QFileInfo(bitmap).isFile()) {
            // The picture belongs to the screen surface; a printed chart never carries it.
            if (m_mode != DrawMode::Show)
                return;
            PictureCache local;
            const QImage &image = (pictures ? pictures : &local)->load(bitmap);
            if (image.isNull()) {
                error(QStringLiteral("Cannot load picture ") + bitmap);
                return;
            }
            // The picture spans its map's area, so it follows the chart when that is zoomed or
            // moved; without a known area it spans the whole chart.
            QRectF where = m_frame.area();
            const MapBounds &b = m_state.pictureBounds;
            if (!IsEmptyArea(b))
                where = QRectF(at(std::max(b.top, b.bottom), std::min(b.left, b.right)),
                               at(std::min(b.top, b.bottom), std::max(b.left, b.right)))
                            .normalized();
            m_p.drawImage(where, image);
            return;
        }
        if (!outline || outline->file().isEmpty() || !QFileInfo(outline->file()).isFile())
            return;
        setPen(mapcolour::foreground, 1);
        m_p.save();
        m_p.translate(m_frame.area().topLeft());
        PainterSink sink(m_p);
        const OutlineResult r = source == OutlineSource::Memory
                                    ? outline->drawWhole(m_state.currentView, m_frame.areaProjection(), sink)
                                    : outline->draw(m_state.currentView, m_frame.areaProjection(), sink);
        m_p.restore();
        // Giving up the cache costs only speed; the beep tells the user why redraws stay slow.
        if (r.cacheAbandoned)
            dialogs().beep();
        m_result.errors += r.errors;
        if (r.lastError)
            m_result.lastError = r.lastError->reason;
    }

    // The graticule lines; their labels come after the objects, where they find room.
    void gridLines()
    {
        if (!m_options.grid)
            return;
        const QRectF &area = m_frame.area();
        m_step = GridStepMinutes(m_frame.xScale(), m_frame.yScale());
        const double step = m_step / 60.0;
        const QPointF nw = m_frame.toMap(area.topLeft());
        const QPointF se = m_frame.toMap(area.bottomRight());
        // A view far larger than the world has no useful graticule.
        if ((se.x() - nw.x()) / step > 2000 || (nw.y() - se.y()) / step > 2000)
            return;
        setPen(mapcolour::grid, 1);
        // Whole multiples of the step, counted in minutes so no line drifts off its value.
        for (long long m = std::llround(std::ceil(nw.x() / step)); m * step <= se.x(); ++m) {
            const double x = at(0, m * step).x();
            m_p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
            m_lonLines.push_back(m * step);
        }
        for (long long m = std::llround(std::ceil(se.y() / step)); m * step <= nw.y(); ++m) {
            const double y = at(m * step, 0).y();
            m_p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
            m_latLines.push_back(m * step);
        }
        m_result.gridStep = m_step % 60 == 0 ? QString::number(m_step / 60) + QChar(0x00B0)
                                             : QString::number(m_step) + QLatin1Char('\'');
    }

    void gridLabels()
    {
        if (!m_options.grid)
            return;
        const QRectF &area = m_frame.area();
        setPen(mapcolour::gridText, 1);
        // Longitudes along the top edge, right of their line; latitudes along the left edge,
        // above theirs. A label that would cover another is left out.
        for (double lon : m_lonLines) {
            const QString s = GridLabel(lon, false);
            const QRectF r(QPointF(at(0, lon).x() + 2, area.top() + 1), QSizeF(m_metrics.horizontalAdvance(s), m_h));
            if (r.right() <= area.right() && m_labels.isFree(r)) {
                m_labels.add(r);
                text(r.topLeft(), s);
            }
        }
        for (double lat : m_latLines) {
            const QString s = GridLabel(lat, true);
            const QRectF r(QPointF(area.left() + 2, at(lat, 0).y() - m_h - 1), QSizeF(m_metrics.horizontalAdvance(s), m_h));
            if (r.top() >= area.top() && m_labels.isFree(r)) {
                m_labels.add(r);
                text(r.topLeft(), s);
            }
        }
    }

    // Bars of a round number of kilometres and of nautical miles at the bottom left corner,
    // measured along the parallel there.
    void scaleBar()
    {
        if (!m_options.scaleBar)
            return;
        const QRectF &area = m_frame.area();
        const double margin = 8 * m_unit;
        const double probe = std::min(100.0 * m_unit, area.width() / 2);
        const QPointF a = m_frame.toMap(QPointF(area.left() + margin, area.bottom() - margin));
        const QPointF b = m_frame.toMap(QPointF(area.left() + margin + probe, area.bottom() - margin));
        const double metresPerUnit = gcDistMtrs(a.y(), a.x(), b.y(), b.x()) / probe;
        if (!(metresPerUnit > 0) || !std::isfinite(metresPerUnit))
            return;
        const double longest = std::min(area.width() / 4, 200.0 * m_unit);
        const double km = niceLength(longest * metresPerUnit / 1000);
        const double nm = niceLength(longest * metresPerUnit / 1852);
        const QString kmText = QString::number(km, 'g', 6) + QStringLiteral(" km");
        const QString nmText = QString::number(nm, 'g', 6) + QStringLiteral(" nm");
        const double kmLength = km * 1000 / metresPerUnit;
        const double nmLength = nm * 1852 / metresPerUnit;
        const double tick = m_h / 3;
        const double x0 = area.left() + margin;
        const double nmY = area.bottom() - margin;
        const double kmY = nmY - m_h - tick;
        const double textWidth = std::max(m_metrics.horizontalAdvance(kmText), m_metrics.horizontalAdvance(nmText));
        const QRectF box(QPointF(x0 - margin / 2, kmY - m_h / 2 - tick),
                         QPointF(x0 + std::max(kmLength, nmLength) + 4 * m_unit + textWidth + margin / 2,
                                 nmY + margin / 2));
        m_p.fillRect(box, QColor(255, 255, 255, 210));
        m_labels.add(box);
        setPen(mapcolour::foreground, m_mode == DrawMode::Print ? 2 : 1);
        auto bar = [&](double y, double length, const QString &s) {
            m_p.drawLine(QPointF(x0, y), QPointF(x0 + length, y));
            m_p.drawLine(QPointF(x0, y), QPointF(x0, y - tick));
            m_p.drawLine(QPointF(x0 + length, y), QPointF(x0 + length, y - tick));
            m_p.drawText(QPointF(x0 + length + 4 * m_unit, y), s);
        };
        bar(kmY, kmLength, kmText);
        bar(nmY, nmLength, nmText);
        m_result.scaleKm = kmText;
        m_result.scaleNm = nmText;
    }

    void groundUnits()
    {
        const bool colour = m_options.groundColour;
        const bool details = m_options.groundDetails;
        m_p.setBrush(Qt::NoBrush);
        for (size_t i = 0; i < m_scene.units.size(); ++i) {
            const SceneUnit &u = m_scene.units[i];
            if (!m_state.currentView.contains(u.lat, u.lon))
                continue;
            QRgb c = mapcolour::groundPlain;
            if (colour)
                c = u.enemy ? mapcolour::enemy : mapcolour::friendly;
            else if (m_mode == DrawMode::Print)
                c = mapcolour::foreground; // white would not show on paper
            setPen(c, 1);
            const QPointF p = at(u.lat, u.lon);
            const double r = circle(p, m_h * (m_mode == DrawMode::Show ? kUnitRadiusScreen : kUnitRadiusPrint));
            const QRectF box = ringBox(p, r, 1);
            const int t = target(ChartTarget::Kind::Unit, int(i), 0, p, r, box);
            if (details)
                labelAtPoint(m_mode == DrawMode::Show
                                 ? QLatin1Char(' ') + QString::number(u.index) + QLatin1Char(' ') + u.name
                                 : QLatin1Char(' ') + u.name,
                             p, box, t);
        }
    }

    void features()
    {
        m_p.setBrush(Qt::NoBrush);
        for (size_t i = 0; i < m_state.features.size(); ++i) {
            const MapFeature &feature = m_state.features[i];
            if (!m_state.currentView.contains(feature.lat, feature.lon))
                continue;
            const QPointF p = at(feature.lat, feature.lon);
            const bool airfield = feature.isAirfield();
            const double symbolWidth = airfield ? m_plusWidth : m_oWidth;
            setPen(mapcolour::foreground, 1);
            // The symbol is centred on the position and always drawn; the name follows it on
            // the first free side.
            const QRectF box(QPointF(p.x() - symbolWidth / 2, p.y() - m_h / 2), QSizeF(symbolWidth, m_h));
            text(box.topLeft(), airfield ? QStringLiteral("+") : QStringLiteral("o"));
            const int t = target(airfield ? ChartTarget::Kind::Airfield : ChartTarget::Kind::Landmark, int(i), 0, p,
                                 symbolWidth / 2, box);
            if (!feature.name.isEmpty()) {
                const double w = m_metrics.horizontalAdvance(feature.name);
                label(feature.name, w, sidesOf(box, box.top(), w), t);
            }
            if (airfield && m_options.runways)
                runwayOutlines(feature);
        }
    }

    void runwayOutlines(const MapFeature &feature)
    {
        setPen(mapcolour::foreground, m_mode == DrawMode::Print ? 2 : 1);
        if (const auto corners = f::parseRunwayCorners(feature.corners)) {
            QPointF quad[5];
            bool ok = true;
            for (int i = 0; i < 4; ++i) {
                quad[i] = at(ParseLatitude((*corners)[size_t(i)].latitude),
                             ParseLongitude((*corners)[size_t(i)].longitude));
                ok = ok && finite(quad[i]);
            }
            quad[4] = quad[0];
            if (ok)
                m_p.drawPolyline(quad, 5);
            else
                error(QStringLiteral("Bad runway corner of ") + feature.name);
        }
        // The 100 m by 3000 m rectangle along the heading, carried in single precision.
        auto corner = [&](int side, double along) {
            float lat = float(feature.lat);
            float lon = float(feature.lon);
            AddVectorToCoord(50, AddAngles(feature.heading, side), lat, lon);
            AddVectorToCoord(along, feature.heading, lat, lon);
            return at(lat, lon);
        };
        const QPointF a = corner(-90, 1500);
        const QPointF b = corner(-90, -1500);
        const QPointF c = corner(90, -1500);
        const QPointF d = corner(90, 1500);
        const QPointF rect[5] = {a, b, c, d, a};
        if (std::all_of(std::begin(rect), std::end(rect), finite))
            m_p.drawPolyline(rect, 5);
        setPen(mapcolour::foreground, 1);
    }

    void waypointPaths()
    {
        const bool colour = m_options.waypointColour;
        const bool seeEnemy = m_options.seeEnemy;
        const bool seeId = m_options.seeId;
        m_p.setBrush(Qt::NoBrush);
        for (size_t n = 0; n < m_scene.paths.size(); ++n) {
            const ScenePath &path = m_scene.paths[n];
            double width = m_mode == DrawMode::Show ? 1 : 2;
            QRgb c = mapcolour::path;
            // The owner decides the colour unless the colour option is off and enemies are shown.
            if (colour || !seeEnemy) {
                if (path.owner == ScenePath::Owner::Player) {
                    width = m_mode == DrawMode::Show ? 2 : 3;
                    c = mapcolour::playerPath;
                } else if (path.owner == ScenePath::Owner::Enemy) {
                    if (!seeEnemy)
                        continue;
                    c = mapcolour::enemy;
                }
            } else if (m_mode == DrawMode::Print) {
                c = mapcolour::foreground; // white would not show on paper
            }
            setPen(c, width);
            // One-pixel legs go straight into the chart's image, as the outline's lines do.
            std::optional<ImageLineWriter> writer = ImageLineWriter::forPainter(m_p);
            auto leg = [&](const QPointF &a, const QPointF &b) {
                if (writer)
                    writer->line(a, b);
                else
                    m_p.drawLine(a, b);
            };
            // Each leg is drawn along itself as far as it lies in the view, so a leg with an end
            // outside ends at the view's edge and waypoints outside are never joined across it.
            const MapBounds &v = m_state.currentView;
            int firstTarget = -1;
            std::optional<QPointF> entry; // where the path first enters the view
            QPointF previous;
            bool previousInside = false;
            for (size_t k = 0; k < path.waypoints.size(); ++k) {
                const SceneWaypoint &w = path.waypoints[k];
                const bool inside = v.contains(w.lat, w.lon);
                const QPointF p = at(w.lat, w.lon);
                if (k > 0) {
                    const SceneWaypoint &from = path.waypoints[k - 1];
                    if (previousInside && inside) {
                        leg(previous, p);
                    } else if (const auto part = ClipSegment(QPointF(from.lon, from.lat), QPointF(w.lon, w.lat),
                                                             v.left, v.bottom, v.right, v.top)) {
                        const QPointF a = at(part->y1(), part->x1()), b = at(part->y2(), part->x2());
                        leg(a, b);
                        if (!entry)
                            entry = a;
                    }
                }
                if (inside) {
                    const double r = circle(p, m_h * kWaypointRadius);
                    const QRectF box = ringBox(p, r, width);
                    const int t = target(ChartTarget::Kind::Waypoint, int(n), int(k), p, r, box);
                    if (firstTarget < 0)
                        firstTarget = t;
                }
                previous = p;
                previousInside = inside;
            }
            // The id at the path's first waypoint in the view; a path that only crosses the view
            // has it where it first enters.
            if (seeId && firstTarget >= 0) {
                const ChartTarget &first = m_result.targets[size_t(firstTarget)];
                labelAtPoint(path.id, first.at, first.box, firstTarget);
            } else if (seeId && entry) {
                labelAtPoint(path.id, *entry, QRectF(), -1);
            }
        }
        setPen(mapcolour::foreground, 1);
    }

private:
    QPainter &m_p;
    DrawMode m_mode;
    const MapState &m_state;
    const MapScene &m_scene;
    const MapOptions &m_options;
    RedrawResult &m_result;
    const ChartFrame &m_frame;
    double m_unit;
    QFontMetricsF m_metrics;
    double m_h = 0, m_ascent = 0, m_plusWidth = 0, m_oWidth = 0;
    LabelPlacer m_labels;
    struct PendingLabel
    {
        QString text;
        double width = 0;
        std::array<QPointF, 4> sides;
        int target = -1;
    };
    std::vector<PendingLabel> m_pending;
    int m_step = 0;
    std::vector<double> m_lonLines, m_latLines;
};

} // namespace

RedrawResult PaintMap(QPainter &painter, const QSizeF &surface, DrawMode mode, const MapState &state,
                      const MapScene &scene, MapOutline *outline, OutlineSource source, const MapOptions &options,
                      PictureCache *pictures)
{
    RedrawResult result;
    result.projection = ChartFrame(state.currentView, surface, options.trueProportions);
    if (!result.projection.isValid())
        return result;
    result.drawn = true;
    result.scale = MapScaleReadout(state.currentView);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (mode == DrawMode::Show) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        clearSurface(painter, QRectF(QPointF(0, 0), surface), result.projection.area());
    }

    Redraw r(painter, mode, state, scene, options, result);
    painter.setClipRect(result.projection.area());
    // A step that fails (memory running out on a huge outline, say) is counted and skipped;
    // the other steps still draw.
    auto step = [&](auto &&draw) {
        try {
            draw();
        } catch (const std::exception &e) {
            r.error(QString::fromLocal8Bit(e.what()));
        }
    };
    step([&] { r.background(outline, source, pictures); });
    step([&] { r.gridLines(); });
    // The scale bar goes under the objects, so no symbol is hidden, and labels keep off it.
    step([&] { r.scaleBar(); });
    step([&] { r.groundUnits(); });
    step([&] { r.features(); });
    step([&] { r.waypointPaths(); });
    // Labels after every symbol, so none covers a symbol drawn after it.
    step([&] { r.placeLabels(); });
    step([&] { r.gridLabels(); });
    painter.restore();
    return result;
}

RedrawResult RedrawMap(QPainter &painter, const QSizeF &surface, DrawMode mode, const MapState &state,
                       const MissionDocument &mission, MapOutline *outline, const MapOptions &options,
                       PictureCache *pictures)
{
    // Nothing is read for a view that draws nothing.
    if (!ChartFrame(state.currentView, surface, options.trueProportions).isValid()) {
        RedrawResult none;
        none.projection = ChartFrame(state.currentView, surface, options.trueProportions);
        return none;
    }
    return PaintMap(painter, surface, mode, state, GatherScene(mission), outline, OutlineSource::FileOrCache, options,
                    pictures);
}

} // namespace brisca
