#pragma once
// RedrawMap: the whole chart onto any painter, the map window's surface on screen or a printer
// page: background picture or outline, grid, ground units, airfields and landmarks, waypoint
// paths and the scale bar. The mission's objects come from a scene gathered once per change
// (map_scene.h), so a redraw for another view reads nothing from the file.
#include "geo/map_projection.h"
#include "map/map_frame.h"
#include "map/map_model.h"
#include "map/map_scene.h"

#include <QDateTime>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace brisca {

class MapOutline;

enum class DrawMode { Show, Print };

// Where the outline comes from: the file, or the cache where it holds the view (as the map
// reads it at loading, a map choice, Refresh and Reset Zoom), or the whole outline kept in
// memory (every other redraw: zooming, panning, dragging, resizing).
enum class OutlineSource { FileOrCache, Memory };

// The check boxes and menu check marks the drawing reads.
struct MapOptions
{
    bool groundColour = false;    // chkGUCol
    bool groundDetails = false;   // mGrDet
    bool runways = false;         // mRunways
    bool waypointColour = true;   // chkWpCol
    bool seeEnemy = false;        // mCEWp
    bool seeId = false;           // mWpSId
    bool trueProportions = false; // mTrueProp
    bool grid = false;            // mGrid
    bool scaleBar = false;        // mScaleBar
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
// The surface outside the area when it keeps its true proportions.
inline constexpr QRgb margin = qRgb(216, 216, 216);
inline constexpr QRgb grid = qRgb(160, 184, 214);
inline constexpr QRgb gridText = qRgb(64, 96, 140);
inline constexpr QRgb ruler = qRgb(200, 0, 160);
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

// A symbol drawn on the chart, for tooltips and for picking it up with the pointer.
struct ChartTarget
{
    enum class Kind { Unit, Waypoint, Airfield, Landmark };
    Kind kind = Kind::Unit;
    int item = 0;     // index into the scene's units or paths, or the state's features
    int waypoint = 0; // index into the path's waypoints
    QPointF at;       // surface position of the symbol's centre
    double radius = 0;
    QRectF box;       // what the symbol covers on the surface; labels keep off it
};

// A label that found no free side, so the chart left it out.
struct LeftOutLabel
{
    int target = -1; // index into RedrawResult::targets of the symbol it belongs to, -1 for none
    QString text;
};

struct RedrawResult
{
    bool drawn = false; // false: the view has no width or height and nothing happened
    ChartFrame projection;
    ScaleReadout scale;
    double symbolUnit = 0; // h, in surface units
    int errors = 0;
    QString lastError;
    std::vector<ChartTarget> targets; // in drawing order
    std::vector<QRectF> labels;       // where the labels went, in drawing order
    int labelsLeftOut = 0;            // labels that found no free side
    std::vector<LeftOutLabel> leftOut; // those labels, in drawing order
    QString gridStep;                 // "10'" or "1°" when the grid was drawn
    QString scaleKm, scaleNm;         // the scale bar's lengths when it was drawn
};

// Draws the chart of `state` and `scene` onto `painter`, whose surface spans (0, 0) to
// `surface`. In Show mode the surface is cleared first; in Print mode the caller has begun the
// page. Failing steps are counted, not fatal.
RedrawResult PaintMap(QPainter &painter, const QSizeF &surface, DrawMode mode, const MapState &state,
                      const MapScene &scene, MapOutline *outline, OutlineSource source, const MapOptions &options,
                      PictureCache *pictures = nullptr);

// Gathers the mission's scene and paints it, reading the outline file or its cache.
RedrawResult RedrawMap(QPainter &painter, const QSizeF &surface, DrawMode mode, const MapState &state,
                       const MissionDocument &mission, MapOutline *outline, const MapOptions &options,
                       PictureCache *pictures = nullptr);

// The line widths of the chart in surface units: 1, 2 and 3 on screen are pixels; on paper
// they are dots of a 300 dpi printer, so they keep their weight at any printer resolution.
double LineUnit(DrawMode mode, const QPainter &painter);

// The text of a RedrawMap error summary, shown in a box titled "ShowError".
QString ErrorSummary(int errors, const QString &lastError);

// A grid line's label: the coordinate in the mission file's form with its minutes as short as
// they go ("N55 30", "W6 0").
QString GridLabel(double degrees, bool latitude);

// The grid's step in minutes for a projection: the finest of 5, 10 and 30 minutes and whole
// degrees (1, 2, 5, 10) whose lines lie at least `spacing` surface units apart.
int GridStepMinutes(double xScale, double yScale, double spacing = 64);

// The part of the segment from `a` to `b` inside the box xMin..xMax, yMin..yMax (edges
// included), by Liang-Barsky; none when the segment misses the box or the box is inverted
// (xMin > xMax or yMin > yMax). An end inside the box is returned exactly as given; an end
// outside is moved along the segment to where it crosses the box's edge. A segment that only
// touches the box gives that single point.
std::optional<QLineF> ClipSegment(const QPointF &a, const QPointF &b, double xMin, double yMin, double xMax,
                                  double yMax);

// The "label not shown" line of a symbol's tooltip for the labels the chart left out beside
// it: "1 label not shown: Flak"; "" for none.
QString LeftOutLabelsText(const QStringList &texts);

// Where the chart's labels and symbols are, so no label is drawn over another label or over a
// symbol: a label is added only where isFree finds neither (the chart tries each label's
// sides in turn). The symbols are given all at once, before the first label is placed.
class LabelPlacer
{
public:
    explicit LabelPlacer(const QSizeF &surface);
    bool isFree(const QRectF &r) const;
    void add(const QRectF &r);
    // Replaces the symbols labels keep off.
    void setSymbols(const std::vector<ChartTarget> &symbols);

private:
    static constexpr double kCell = 64;
    // Symbols are small and many, so they get a finer grid of their own, filled in one pass.
    static constexpr double kSymbolCell = 16;
    std::vector<int> cellsOf(const QRectF &r) const;
    bool hitsSymbol(const QRectF &r) const;
    int m_columns = 1, m_rows = 1;
    std::vector<std::vector<int>> m_cells;
    std::vector<QRectF> m_rects;
    int m_symbolColumns = 1, m_symbolRows = 1;
    std::vector<int> m_symbolStart; // per cell: where its symbols begin in m_symbolIndex
    std::vector<int> m_symbolIndex;
    std::vector<QRectF> m_symbols;
};

} // namespace brisca
