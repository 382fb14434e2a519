#pragma once
// MapWindow, the map window: the chart of the current mission with its right-hand column of
// controls, the menus, zooming (rubber band, wheel), panning, the position read-out, the
// ruler, capturing waypoints or a unit position by right-clicking, and moving units and
// waypoints by dragging them. The view state, the projection, the scene and the drawing live
// outside this class (map_model.h, map_frame.h, map_scene.h, map_drawing.h); the window wires
// them to controls.
#include "route/captured_waypoints.h"
#include "geo/outline.h"
#include "map/map_drawing.h"
#include "map/map_model.h"
#include "map/map_scene.h"
#include "ui/window_links.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace brisca {

class MapCanvas;
struct PrintTarget;

class MapWindow final : public QMainWindow, public DocumentWindow
{
    Q_OBJECT
public:
    // The chart of `document` (none: an empty, inert chart until a mission is given).
    explicit MapWindow(std::shared_ptr<MissionDocument> document, QWidget *parent = nullptr);
    ~MapWindow() override;

    // Another mission became current: the chart follows it (missionChanged).
    void setDocument(const std::shared_ptr<MissionDocument> &document) override;
    const std::shared_ptr<MissionDocument> &document() const { return m_document; }

    // RedrawMap onto the surface (Show) or the printer (Print), with the pointer, the scale
    // read-outs and the error summary around it. The outline comes from the file or its cache
    // (FileOrCache) or from the whole outline in memory.
    void redrawMap(DrawMode mode, OutlineSource source = OutlineSource::Memory);

    const MapState &state() const { return m_state; }
    const MapOutline &outline() const { return m_outline; }
    const MapScene &scene() const { return m_scene; }
    // The chart's frame of the last redraw: degrees to surface positions and back.
    const ChartFrame &projection() const { return m_lastRedraw.projection; }
    const RedrawResult &lastRedraw() const { return m_lastRedraw; }
    MapCanvas *surface() const { return m_canvas; }
    // The position text of the last mouse position: latitude "," longitude.
    const QString &positionText() const { return m_positionText; }
    // The tooltip of whatever symbol lies at a surface position, "" for none.
    QString toolTipAt(const QPointF &surfacePoint) const;
    // The ruler's read-out, "" while nothing is measured.
    QString rulerText() const;

public slots:
    // The mission's area, objects and chart read afresh, as when the window loads: after
    // another mission became current.
    void missionChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Hears the document's changes; the map's own (a drop, its undo keys) it handles itself.
    void watchDocument();
    // The mission's file changed (a save elsewhere, an undo, another program): the chart follows.
    void followFile();
    // Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y) take back and do again the mission's newest step.
    void undoKey(bool redo);
    // A key of the mission, "" without one; the mission's path, "" without one.
    QString read(QStringView section, QStringView key) const;
    QString missionPath() const;

    void buildControls();
    void buildMenus();
    void load();
    // The load steps of a mission with an area: picture, home view, and on the first time the
    // outline file, the maps list and the features.
    void loadChart();
    void firstDraw();
    // The first drawing at the chart's laid-out size, then again at every size change.
    void surfaceResized(const QSize &size);
    // Gathers the current mission's objects again and shows what could not be placed.
    void gatherScene();
    // Redraws for a new view within a burst of wheel, pan or key moves: the outline from
    // memory, the captured waypoints drawn again from their list.
    void redrawFrame();
    void drawCapturedWaypoints();

    // Mouse events of the surface, in surface coordinates.
    void surfacePressed(Qt::MouseButton button, const QPointF &position, Qt::KeyboardModifiers modifiers);
    void surfaceMoved(const QPointF &position);
    void surfaceReleased(Qt::MouseButton button, const QPointF &position);
    void surfaceWheeled(const QPointF &position, double notches);
    void surfaceKey(int key, Qt::KeyboardModifiers modifiers);
    void showPosition(const QPointF &map);
    void captureWaypointAt(const QPointF &surfacePoint, const QPointF &map);
    void placeUnitAt(const QPointF &surfacePoint);
    void clearBand();

    // Wheel zoom, panning and arrow keys: a burst of them sets previousView once.
    void beginViewMove();
    void endBurst();
    void setView(const MapBounds &view);

    // The symbol at a surface position, for a tooltip (any symbol) or to be picked up and
    // dragged with Ctrl held (a unit or waypoint).
    enum class Reach { Hover, Pick };
    const ChartTarget *targetAt(const QPointF &surfacePoint, Reach reach) const;

    // The dragged record as the file holds it now: its section and key, and what says it is
    // still the record that was picked up (a unit's id and position, a path's id and the
    // waypoint's position fields). Empty `held` when the record is no longer in the file.
    struct DragRecord
    {
        QString section;
        QString key; // the waypoint line's key; "" for a unit
        QStringList held;
    };
    DragRecord dragRecord(const ChartTarget &target, const MapScene &scene) const;
    void dragTo(const QPointF &surfacePoint);
    void finishDrag(const QPointF &surfacePoint);
    void cancelDrag();

    // The ruler.
    void rulerToggled(bool on);
    void updateRuler();

    // Menu commands.
    void print();
    // Print to PDF: Browse…: Print into the PDF file chosen in the platform's save dialog,
    // which opens in the listed folder, whether the system has a printer or not.
    void printBrowse();
    void printTo(const PrintTarget &target);
    // The PDF file name offered: the map's name.
    QString pdfName() const;
    void refresh();
    void zoomBack();
    void resetZoom();
    void clearWaypoints();
    void exportLast();
    void exportPath();
    void exportForMapTools();
    // Export: Browse…: the same into the file chosen in the platform's save dialog.
    void exportBrowse();
    void exportTo(const QString &target);
    void mapChosen(int index);
    void notDrawnClicked();

    void speedChanged(QLineEdit *changed);
    MapOptions options() const;
    WaypointControls waypointControls() const;
    QSizeF surfaceSize() const;

    MapState m_state;
    MapScene m_scene;
    MapOutline m_outline;
    PictureCache m_pictures;
    RedrawResult m_lastRedraw;
    QString m_positionText;
    std::shared_ptr<MissionDocument> m_document; // the mission the chart shows
    bool m_loaded = false;      // the mission has an area to chart
    bool m_chartReady = false;  // outline file, maps list and features are set up
    bool m_firstDrawn = false;  // the chart has been drawn at its laid-out size
    bool m_inFrame = false;     // redrawing a frame of a zoom, pan or drag

    // What the left button is doing on the chart, from its press to its release: one gesture
    // at a time, each with its own data, so no two can be half set at once.
    //  - ZoomBand: a zoom rectangle being dragged out; its start and current corner in map
    //    coordinates (x longitude, y latitude) and where the start lies on the surface.
    //  - RulerDrag: the ruler measuring from the position pressed.
    //  - MoveDrag: a unit or waypoint picked up with Ctrl held: what, the pointer's offset from
    //    the symbol's centre, the scene as it was before the drag, the record as the file held
    //    it when it was picked up, and whether another writer changed the file meanwhile.
    // Right clicks (capturing a waypoint, placing a unit) act at once and hold no state.
    struct ZoomBand
    {
        QPointF start;
        std::optional<QPointF> corner;
        QPointF startOnSurface;
    };
    struct RulerDrag
    {
        QPointF press;
    };
    struct MoveDrag
    {
        ChartTarget target;
        QPointF offset;
        QPointF pressedAt;
        bool moved = false;
        MapScene before;
        DragRecord grabbed;
        bool fileChanged = false;
    };
    using Gesture = std::variant<std::monostate, ZoomBand, RulerDrag, MoveDrag>;
    Gesture m_gesture;
    ZoomBand *band() { return std::get_if<ZoomBand>(&m_gesture); }
    MoveDrag *moveDrag() { return std::get_if<MoveDrag>(&m_gesture); }
    bool dragging() const { return std::holds_alternative<MoveDrag>(m_gesture); }

    // Panning with the middle button: the view and the map position grabbed at the press. The
    // middle button pans beside whatever the left button does, so it is a state of its own.
    struct Pan
    {
        MapBounds view;
        ChartFrame frame;
        QPointF from;
    };
    std::optional<Pan> m_pan;

    // A burst of view moves ends after half a second without one.
    QElapsedTimer m_burst;

    // The ruler's ends in map coordinates; kept after the drag until the next or until off.
    std::optional<QPointF> m_rulerFrom, m_rulerTo;

    MapCanvas *m_canvas = nullptr;
    QLabel *m_hScale = nullptr;
    QLabel *m_vScale = nullptr;
    QComboBox *m_map = nullptr;
    QCheckBox *m_groundColour = nullptr;
    QRadioButton *m_units = nullptr;
    QRadioButton *m_waypoints = nullptr;
    QLineEdit *m_kts = nullptr;
    QLineEdit *m_mph = nullptr;
    QLineEdit *m_speed = nullptr;
    QLineEdit *m_alt = nullptr;
    QCheckBox *m_cap = nullptr;
    QCheckBox *m_mapFlag = nullptr;
    QCheckBox *m_action = nullptr;
    QCheckBox *m_waypointColour = nullptr;
    QLineEdit *m_lat = nullptr;
    QLineEdit *m_long = nullptr;
    QPushButton *m_notDrawn = nullptr;
    QLabel *m_ruler = nullptr;

    QAction *m_print = nullptr;
    QAction *m_printBrowse = nullptr; // mPrintBrowse
    QAction *m_refresh = nullptr;
    QAction *m_enableZoom = nullptr;
    QAction *m_zoomBack = nullptr;
    QAction *m_resetZoom = nullptr;
    QAction *m_groundDetails = nullptr;
    QAction *m_runways = nullptr;
    QAction *m_trueProportions = nullptr;
    QAction *m_grid = nullptr;
    QAction *m_scaleBar = nullptr;
    QAction *m_rulerItem = nullptr;
    QAction *m_clear = nullptr;
    QAction *m_exportLast = nullptr;
    QAction *m_exportPath = nullptr;
    QAction *m_exportMission = nullptr; // mExport
    QAction *m_exportBrowse = nullptr;  // mExportBrowse
    QAction *m_seeEnemy = nullptr;
    QAction *m_seeId = nullptr;
};

// Makes the map window known to the window registry under windows::Map2.
void RegisterMapWindow();

// The ruler's read-out between two positions: "Ruler: 41.7 km, 22.5 nm, 25.9 mi, bearing 044°"
// (geodesic distance and initial bearing on WGS84).
QString RulerText(double lat1, double lon1, double lat2, double lon2);

// The user's own map preferences (View menu check marks), kept in the user's settings.
namespace mapsettings {
inline const QString trueProportions = QStringLiteral("Map/TrueProportions");
inline const QString grid = QStringLiteral("Map/Grid");
inline const QString scaleBar = QStringLiteral("Map/ScaleBar");
} // namespace mapsettings

} // namespace brisca
