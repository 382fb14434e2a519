#pragma once
// Map2, the map window: the chart of the current mission with its right-hand column of
// controls, the menus, zooming, the position read-out, and capturing waypoints or a unit
// position by right-clicking. The view state, the projection and the drawing live outside this
// class (map_model.h, map_projection.h, map_drawing.h); the window only wires them to controls.
#include "foundation/captured_waypoints.h"
#include "foundation/outline.h"
#include "map/map_drawing.h"
#include "map/map_model.h"

#include <QMainWindow>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace brisca {

class MapCanvas;

class Map2 final : public QMainWindow
{
    Q_OBJECT
public:
    explicit Map2(QWidget *parent = nullptr);
    ~Map2() override;

    // RedrawMap onto the surface (Show) or the printer (Print), with the pointer, the scale
    // read-outs and the error summary around it.
    void redrawMap(DrawMode mode);

    const MapState &state() const { return m_state; }
    const MapOutline &outline() const { return m_outline; }
    const MapProjection &projection() const { return m_projection; }
    MapCanvas *surface() const { return m_canvas; }
    // The position text of the last mouse position: latitude "," longitude.
    const QString &positionText() const { return m_positionText; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void load();

    // Mouse events of the surface, in surface coordinates.
    void surfacePressed(Qt::MouseButton button, const QPointF &position);
    void surfaceMoved(const QPointF &position);
    void surfaceReleased(Qt::MouseButton button, const QPointF &position);
    void showPosition(const QPointF &map);
    void captureWaypointAt(const QPointF &surfacePoint, const QPointF &map);
    void placeUnitAt(const QPointF &surfacePoint);
    void clearBand();

    // Menu commands.
    void print();
    void refresh();
    void zoomBack();
    void resetZoom();
    void clearWaypoints();
    void exportLast();
    void exportPath();
    void mapChosen(int index);

    void speedChanged(QLineEdit *changed);
    MapOptions options() const;
    WaypointControls waypointControls() const;
    QSizeF surfaceSize() const;

    MapState m_state;
    MapOutline m_outline;
    PictureCache m_pictures;
    MapProjection m_projection;
    double m_symbolUnit = 0;
    QString m_positionText;
    QSize m_lastSize;

    // The zoom rectangle: start and current corner in map coordinates (x longitude, y latitude)
    // and where they lie on the surface.
    bool m_startSet = false;
    bool m_cornerSet = false;
    QPointF m_start, m_corner;
    QPointF m_startOnSurface;

    bool m_speedGuard = false;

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

    QAction *m_print = nullptr;
    QAction *m_refresh = nullptr;
    QAction *m_enableZoom = nullptr;
    QAction *m_zoomBack = nullptr;
    QAction *m_resetZoom = nullptr;
    QAction *m_groundDetails = nullptr;
    QAction *m_runways = nullptr;
    QAction *m_clear = nullptr;
    QAction *m_exportLast = nullptr;
    QAction *m_exportPath = nullptr;
    QAction *m_seeEnemy = nullptr;
    QAction *m_seeId = nullptr;
};

// Makes the map window known to the window registry under windows::Map2.
void RegisterMapWindow();

} // namespace brisca
