#pragma once
// RedrawMap: the whole chart onto any painter, the map window's surface on screen or a printer
// page: background picture or outline, ground units, airfields and landmarks, waypoint paths.
#include "foundation/map_projection.h"
#include "map/map_model.h"

#include <QDateTime>
#include <QImage>
#include <QSizeF>
#include <QString>

class QPainter;

namespace brisca {

class MapOutline;

enum class DrawMode { Show, Print };

// The check boxes and menu check marks the drawing reads.
struct MapOptions
{
    bool groundColour = false;  // chkGUCol
    bool groundDetails = false; // mGrDet
    bool runways = false;       // mRunways
    bool waypointColour = true; // chkWpCol
    bool seeEnemy = false;      // mCEWp
    bool seeId = false;         // mWpSId
};

// Chart colours.
namespace mapcolour {
inline constexpr QRgb friendly = qRgb(0, 0, 255);
inline constexpr QRgb enemy = qRgb(255, 0, 0);
inline constexpr QRgb groundPlain = qRgb(0, 255, 0);
inline constexpr QRgb path = qRgb(0, 0, 255);
inline constexpr QRgb playerPath = qRgb(0, 0, 128);
inline constexpr QRgb foreground = qRgb(0, 0, 0);
inline constexpr QRgb background = qRgb(255, 255, 255);
} // namespace mapcolour

// Radii of the marks as fractions of the symbol unit h (the height of a line of text).
inline constexpr double kUnitRadiusScreen = 1.0 / 16;
inline constexpr double kUnitRadiusPrint = 1.0 / 8;
inline constexpr double kWaypointRadius = 1.0 / 8;
// Small marks never shrink below this many surface units, so they stay visible.
inline constexpr double kSmallestRadius = 1.5;

// The background picture, decoded once and again only when the file changes.
class PictureCache
{
public:
    // A null image when the file cannot be read as a picture.
    const QImage &load(const QString &path);

private:
    QString m_path;
    QDateTime m_modified;
    qint64 m_size = -1;
    QImage m_image;
};

struct RedrawResult
{
    bool drawn = false; // false: the view has no width or height and nothing happened
    MapProjection projection;
    ScaleReadout scale;
    double symbolUnit = 0; // h, in surface units
    int errors = 0;
    QString lastError;
};

// Draws the chart of `state` onto `painter`, whose surface spans (0, 0) to `surface`. In Show
// mode the surface is cleared first; in Print mode the caller has begun the page. Reads the
// mission file, never writes it. Failing steps are counted, not fatal.
RedrawResult RedrawMap(QPainter &painter, const QSizeF &surface, DrawMode mode, const MapState &state,
                       MapOutline *outline, const MapOptions &options, PictureCache *pictures = nullptr);

// The line widths of the chart in surface units: 1, 2 and 3 on screen are pixels; on paper
// they are dots of a 300 dpi printer, so they keep their weight at any printer resolution.
double LineUnit(DrawMode mode, const QPainter &painter);

// The text of a RedrawMap error summary, shown in a box titled "ShowError".
QString ErrorSummary(int errors, const QString &lastError);

} // namespace brisca
