#include "map/map_drawing.h"

#include "foundation/formats.h"
#include "foundation/geodesy.h"
#include "foundation/outline.h"
#include "foundation/profile_store.h"
#include "foundation/text.h"
#include "ui/dialogs.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>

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

namespace {

namespace f = fmt;

// Draws polylines of the outline in the pen the painter holds.
class PainterSink final : public OutlineSink
{
public:
    explicit PainterSink(QPainter &p) : m_painter(p) {}
    void polyline(const QPointF *points, int count) override { m_painter.drawPolyline(points, count); }

private:
    QPainter &m_painter;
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

// One redraw: its target, projection, counters and the look-ups it repeats.
class Redraw
{
public:
    Redraw(QPainter &painter, DrawMode mode, const MapState &state, const MapOptions &options,
           RedrawResult &result)
        : m_p(painter), m_mode(mode), m_state(state), m_options(options), m_result(result),
          m_projection(result.projection), m_unit(LineUnit(mode, painter))
    {
        const QFontMetricsF metrics(painter.font(), painter.device());
        m_h = metrics.height();
        m_ascent = metrics.ascent();
        m_plusWidth = metrics.horizontalAdvance(QLatin1Char('+'));
        m_oWidth = metrics.horizontalAdvance(QLatin1Char('o'));
        m_result.symbolUnit = m_h;
        m_missionAllegiance = ReadMissionKey(f::mission::section, f::mission::allegiance);
    }

    void error(const QString &message)
    {
        ++m_result.errors;
        m_result.lastError = message;
    }

    QPointF at(double lat, double lon) const { return m_projection.toSurface(lat, lon); }

    // Text with its top left corner at `topLeft`.
    void text(const QPointF &topLeft, const QString &s)
    {
        m_p.drawText(QPointF(topLeft.x(), topLeft.y() + m_ascent), s);
    }

    void circle(const QPointF &centre, double radius)
    {
        radius = std::max(radius, kSmallestRadius * m_unit);
        m_p.drawEllipse(centre, radius, radius);
    }

    void setPen(QRgb colour, double width) { m_p.setPen(pen(colour, width * m_unit)); }

    void background(MapOutline *outline, PictureCache *pictures, const QSizeF &surface)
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
            // The picture spans the map's area, as the chart does, so it is stretched with it.
            m_p.drawImage(QRectF(QPointF(0, 0), surface), image);
            return;
        }
        if (!outline || outline->file().isEmpty() || !QFileInfo(outline->file()).isFile())
            return;
        setPen(mapcolour::foreground, 1);
        PainterSink sink(m_p);
        const OutlineResult r = outline->draw(m_state.currentView, m_projection, sink);
        // Giving up the cache costs only speed; the beep tells the user why redraws stay slow.
        if (r.cacheAbandoned)
            dialogs().beep();
        m_result.errors += r.errors;
        if (r.errors > 0)
            m_result.lastError = r.lastError;
    }

    void groundUnits()
    {
        const bool colour = m_options.groundColour;
        const bool details = m_options.groundDetails;
        m_p.setBrush(Qt::NoBrush);
        for (int n = 0;; ++n) {
            const QString section = f::sectionName(f::unit::prefix, n);
            const QString type = ReadMissionKey(section, f::unit::typeId);
            if (type.isEmpty())
                break;
            if (!f::unit::isGroundTypeId(type))
                continue;
            const double lat = ParseLatitude(ReadMissionKey(section, f::unit::positionLat));
            const double lon = ParseLongitude(ReadMissionKey(section, f::unit::positionLon));
            if (!m_state.currentView.contains(lat, lon))
                continue;
            QRgb c = mapcolour::groundPlain;
            if (colour)
                c = unitTypeAllegiance(type) != m_missionAllegiance ? mapcolour::enemy : mapcolour::friendly;
            else if (m_mode == DrawMode::Print)
                c = mapcolour::foreground; // white would not show on paper
            setPen(c, 1);
            const QPointF p = at(lat, lon);
            circle(p, m_h * (m_mode == DrawMode::Show ? kUnitRadiusScreen : kUnitRadiusPrint));
            if (details) {
                const QString name = ReadMissionKey(section, f::unit::name);
                setPen(mapcolour::foreground, 1);
                text(p, m_mode == DrawMode::Show
                            ? QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ') + name
                            : QLatin1Char(' ') + name);
            }
        }
    }

    void features()
    {
        m_p.setBrush(Qt::NoBrush);
        for (const MapFeature &feature : m_state.features) {
            if (!m_state.currentView.contains(feature.lat, feature.lon))
                continue;
            const QPointF p = at(feature.lat, feature.lon);
            const bool airfield = feature.isAirfield();
            const double symbolWidth = airfield ? m_plusWidth : m_oWidth;
            setPen(mapcolour::foreground, 1);
            text(QPointF(p.x() - symbolWidth / 2, p.y() - m_h / 2),
                 (airfield ? QStringLiteral("+") : QStringLiteral("o")) + feature.name);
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
        for (int n = 0;; ++n) {
            const QString section = f::sectionName(f::waypointPath::prefix, n);
            const QString id = ReadMissionKey(section, f::waypointPath::id);
            if (id.isEmpty())
                break;
            double width = m_mode == DrawMode::Show ? 1 : 2;
            QRgb c = mapcolour::path;
            if (colour || !seeEnemy) {
                const QString formation =
                    FindSectionIndexContaining(f::formation::prefix, f::formation::waypointPathId, id);
                if (!formation.isEmpty()) {
                    const QString fs = f::sectionName(f::formation::prefix, formation);
                    if (ReadMissionKey(fs, f::formation::playersFormation) == f::flag::yes) {
                        width = m_mode == DrawMode::Show ? 2 : 3;
                        c = mapcolour::playerPath;
                    } else {
                        QString row = ReadMissionKey(fs, f::numberedKey(f::formation::unitIdPosition, 0));
                        const QString leader = NextToken(row, f::catalogue::fieldDelimiter);
                        if (leaderAllegiance(leader) != m_missionAllegiance) {
                            if (!seeEnemy)
                                continue;
                            c = mapcolour::enemy;
                        }
                    }
                }
            } else if (m_mode == DrawMode::Print) {
                c = mapcolour::foreground; // white would not show on paper
            }
            setPen(c, width);
            bool penDown = false;
            QPointF previous;
            for (int k = 0;; ++k) {
                const QString value = ReadMissionKey(section, f::numberedKey(f::waypointPath::waypoint, k));
                if (value.isEmpty())
                    break;
                const f::Waypoint w = f::parseWaypoint(value);
                const double lat = ParseLatitude(w.latitude);
                const double lon = ParseLongitude(w.longitude);
                // A waypoint outside the view is passed over: the next visible one joins the
                // last visible one.
                if (!m_state.currentView.contains(lat, lon))
                    continue;
                const QPointF p = at(lat, lon);
                if (!penDown) {
                    if (seeId)
                        text(p, id);
                    penDown = true;
                } else {
                    m_p.drawLine(previous, p);
                }
                circle(p, m_h * kWaypointRadius);
                previous = p;
            }
        }
        setPen(mapcolour::foreground, 1);
    }

private:
    // The allegiance of a unit type, "" for a type no unit type section holds. The mission
    // cannot change during one redraw, so each type is looked up once.
    QString unitTypeAllegiance(const QString &type)
    {
        const auto it = m_typeAllegiance.constFind(type);
        if (it != m_typeAllegiance.constEnd())
            return it.value();
        const QString index = FindSectionIndex(f::unitType::prefix, f::unitType::typeId, type);
        const QString a = ReadMissionKey(f::sectionName(f::unitType::prefix, index), f::unitType::allegiance);
        m_typeAllegiance.insert(type, a);
        return a;
    }

    // The allegiance of the unit with this id, through its unit type.
    QString leaderAllegiance(const QString &unitId)
    {
        const auto it = m_leaderAllegiance.constFind(unitId);
        if (it != m_leaderAllegiance.constEnd())
            return it.value();
        const QString index = FindSectionIndex(f::unit::prefix, f::unit::id, unitId);
        const QString type = ReadMissionKey(f::sectionName(f::unit::prefix, index), f::unit::typeId);
        const QString a = unitTypeAllegiance(type);
        m_leaderAllegiance.insert(unitId, a);
        return a;
    }

    QPainter &m_p;
    DrawMode m_mode;
    const MapState &m_state;
    const MapOptions &m_options;
    RedrawResult &m_result;
    const MapProjection &m_projection;
    double m_unit;
    double m_h = 0, m_ascent = 0, m_plusWidth = 0, m_oWidth = 0;
    QString m_missionAllegiance;
    QHash<QString, QString> m_typeAllegiance;
    QHash<QString, QString> m_leaderAllegiance;
};

} // namespace

RedrawResult RedrawMap(QPainter &painter, const QSizeF &surface, DrawMode mode, const MapState &state,
                       MapOutline *outline, const MapOptions &options, PictureCache *pictures)
{
    RedrawResult result;
    result.projection = MapProjection(state.currentView, surface);
    if (!result.projection.isValid())
        return result;
    result.drawn = true;
    result.scale = MapScaleReadout(state.currentView);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (mode == DrawMode::Show) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.fillRect(QRectF(QPointF(0, 0), surface), QColor(mapcolour::background));
    }
    painter.setClipRect(QRectF(QPointF(0, 0), surface));

    Redraw r(painter, mode, state, options, result);
    // A step that fails (memory running out on a huge outline, say) is counted and skipped;
    // the other steps still draw.
    auto step = [&](auto &&draw) {
        try {
            draw();
        } catch (const std::exception &e) {
            r.error(QString::fromLocal8Bit(e.what()));
        }
    };
    step([&] { r.background(outline, pictures, surface); });
    step([&] { r.groundUnits(); });
    step([&] { r.features(); });
    step([&] { r.waypointPaths(); });
    painter.restore();
    return result;
}

} // namespace brisca
