/*
 * Shows a chart of the mission's area beside a column of options, and turns mouse work on it into
 * zooms, captured waypoints and unit positions. Handlers that change the view set
 * m_state.currentView and then call redrawMap, which draws the canvas and keeps the projection
 * used. The mouse handlers depend on that projection to turn surface points into coordinates. A
 * left drag passes through press, move and release by way of m_start and m_corner, while a right
 * click acts at once. Captured waypoints are kept outside the window, in the list
 * CapturedWaypoints() returns.
 */
#include "map/map2.h"

#include "foundation/app_state.h"
#include "foundation/formats.h"
#include "foundation/profile_store.h"
#include "foundation/text.h"
#include "map/map_canvas.h"
#include "map/map_print.h"
#include "map/speed_conversion.h"
#include "ui/control_row.h"
#include "ui/dialogs.h"
#include "ui/reporting.h"
#include "ui/twips.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QRadioButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace brisca {

namespace {

// Window furniture sizes, in twips as the layout was drawn.
constexpr int kColumnWidth = twips(2700);
constexpr int kInitialWidth = twips(14400);
constexpr int kInitialHeight = twips(9900);

const QString kZoomQuestion = QStringLiteral("Zoom to selection");
const QString kZoomTitle = QStringLiteral("Brisca");
const QString kOverwriteQuestion = QStringLiteral("Overwrite existing Unit coordinates?");
const QString kErrorTitle = QStringLiteral("ShowError");

// Builds the rows' controls as children of `parent`; returns their buddy labels in row order.
std::vector<QLabel *> buildRows(std::initializer_list<ControlRow> rows, QWidget *parent)
{
    std::vector<QLabel *> labels;
    // BuildControl fills the member each row points to, so those widgets can be used only after
    // this loop. Every row adds an entry, which keeps the positions equal: waypointLabels[3]
    // belongs to the fourth row, the altitude.
    for (const ControlRow &row : rows)
        labels.push_back(BuildControl(row, parent).label);
    return labels;
}

} // namespace

Map2::Map2(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Map2"));
    // Controls and menus have to exist before load, which fills the boxes and whose redraw reads
    // the check marks of both through options().
    buildControls();
    buildMenus();
    resize(kInitialWidth, kInitialHeight);
    // Settle the layout now, so the load sequence draws onto a surface of its real size.
    if (layout())
        layout()->activate();
    load();
}

Map2::~Map2() = default;

// Builds the canvas and the column beside it. The canvas has stretch 1 and the column a fixed
// width, so a wider window gives its extra room to the chart. The signals are connected at the
// end, so the check marks set along the way run no handler of this window.
void Map2::buildControls()
{
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 4, 4);
    row->setSpacing(4);

    m_canvas = new MapCanvas(central);
    row->addWidget(m_canvas, 1);

    auto *column = new QWidget(central);
    column->setObjectName(QStringLiteral("MapColumn"));
    column->setFixedWidth(kColumnWidth);
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    row->addWidget(column, 0);

    // Frame5: the scale read-outs.
    auto *frame5 = new QGroupBox(QStringLiteral("Scale"), column);
    frame5->setObjectName(QStringLiteral("Frame5"));
    auto *g5 = new QGridLayout(frame5);
    const QString extent = QStringLiteral(" of the area shown, in metres, or in whole km above 9999 m");
    const auto scaleLabels = buildRows(
        {
            {&m_hScale,
             QStringLiteral("HScale"),
             QStringLiteral("Horiz:"),
             QStringLiteral("Width along the top edge") + extent,
             {},
             QStringLiteral("Horizontal extent")},
            {&m_vScale,
             QStringLiteral("VScale"),
             QStringLiteral("Vert:"),
             QStringLiteral("Height down the right edge") + extent,
             {},
             QStringLiteral("Vertical extent")},
        },
        frame5);
    g5->addWidget(scaleLabels[0], 0, 0);
    g5->addWidget(m_hScale, 0, 1);
    g5->addWidget(scaleLabels[1], 1, 0);
    g5->addWidget(m_vScale, 1, 1);
    g5->setColumnStretch(1, 1);
    col->addWidget(frame5);

    // Frame4: the maps of the catalogue.
    auto *frame4 = new QGroupBox(QStringLiteral("Map"), column);
    frame4->setObjectName(QStringLiteral("Frame4"));
    auto *g4 = new QVBoxLayout(frame4);
    buildRows({{&m_map,
                QStringLiteral("Map"),
                {},
                QStringLiteral("The maps of the catalogue in Brisca.ini; choosing one shows its area"),
                {},
                QStringLiteral("Map")}},
              frame4);
    g4->addWidget(m_map);
    col->addWidget(frame4);

    // Frame3: colour rule of the ground units.
    auto *frame3 = new QGroupBox(QStringLiteral("Ground Units"), column);
    frame3->setObjectName(QStringLiteral("Frame3"));
    auto *g3 = new QVBoxLayout(frame3);
    buildRows(
        {{&m_groundColour,
          QStringLiteral("chkGUCol"),
          {},
          QStringLiteral("Checked: ground units of the mission's allegiance in blue, the others in red; "
                         "unchecked: all in green"),
          QStringLiteral("Colour?"),
          QStringLiteral("Ground units in colour")}},
        frame3);
    g3->addWidget(m_groundColour);
    col->addWidget(frame3);

    // Frame2: what a right click creates.
    auto *frame2 = new QGroupBox(QStringLiteral("Create"), column);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto *g2 = new QHBoxLayout(frame2);
    buildRows(
        {
            {&m_units,
             QStringLiteral("oUnits"),
             {},
             QStringLiteral("A right click on the chart hands its position to the unit editor"),
             QStringLiteral("Units")},
            {&m_waypoints,
             QStringLiteral("oWpt"),
             {},
             QStringLiteral("A right click on the chart captures a waypoint there"),
             QStringLiteral("Waypoints")},
        },
        frame2);
    // Both radio buttons are children of frame2, which makes them exclusive. With this one checked
    // at the start, a right click captures waypoints until the user picks Units.
    m_waypoints->setChecked(true);
    g2->addWidget(m_units);
    g2->addWidget(m_waypoints);
    col->addWidget(frame2);

    // Frame1: the values captured waypoints take.
    auto *frame1 = new QGroupBox(QStringLiteral("Waypoint"), column);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto *g1 = new QGridLayout(frame1);
    const QString speed = QStringLiteral("Speed of the waypoints captured on the chart, in ");
    const QString captured = QStringLiteral(" of the waypoints captured on the chart");
    const auto waypointLabels = buildRows(
        {
            {&m_kts,
             QStringLiteral("tKts"),
             QStringLiteral("Kts"),
             speed + QStringLiteral("knots"),
             {},
             QStringLiteral("Speed in knots")},
            {&m_mph,
             QStringLiteral("tMph"),
             QStringLiteral("mls"),
             speed + QStringLiteral("miles per hour"),
             {},
             QStringLiteral("Speed in miles per hour")},
            {&m_speed,
             QStringLiteral("tSpeed"),
             QStringLiteral("km"),
             speed + QStringLiteral("km/h, rounded to whole km/h; the three boxes follow each other"),
             {},
             QStringLiteral("Speed in km/h")},
            {&m_alt, QStringLiteral("tAlt"), QStringLiteral("Alt:"),
             QStringLiteral("Altitude") + captured + QStringLiteral(", rounded to a whole number")},
            {&m_cap,
             QStringLiteral("kCap"),
             {},
             QStringLiteral("CAP flag") + captured,
             QStringLiteral("CAP")},
            {&m_mapFlag,
             QStringLiteral("kMap"),
             {},
             QStringLiteral("Map flag") + captured,
             QStringLiteral("Map")},
            {&m_action,
             QStringLiteral("kAction"),
             {},
             QStringLiteral("Action flag") + captured,
             QStringLiteral("Action")},
            {&m_waypointColour,
             QStringLiteral("chkWpCol"),
             {},
             QStringLiteral("Colour the waypoint paths by their formation: the player's in dark blue, "
                            "another side's in red"),
             QStringLiteral("Colour?"),
             QStringLiteral("Waypoint paths in colour")},
        },
        frame1);
    m_waypointColour->setChecked(true);
    g1->addWidget(new QLabel(QStringLiteral("Spd:"), frame1), 0, 0);
    g1->addWidget(m_kts, 0, 1);
    g1->addWidget(waypointLabels[0], 0, 2);
    g1->addWidget(m_mph, 1, 1);
    g1->addWidget(waypointLabels[1], 1, 2);
    g1->addWidget(m_speed, 2, 1);
    g1->addWidget(waypointLabels[2], 2, 2);
    g1->addWidget(waypointLabels[3], 3, 0);
    g1->addWidget(m_alt, 3, 1, 1, 2);
    g1->addWidget(m_cap, 4, 0, 1, 2);
    g1->addWidget(m_mapFlag, 4, 2);
    g1->addWidget(m_action, 5, 0, 1, 2);
    g1->addWidget(m_waypointColour, 5, 2);
    col->addWidget(frame1);

    // The position under the mouse; read only, so typing into them changes nothing.
    buildRows(
        {
            {&m_lat,
             QStringLiteral("tLat"),
             {},
             QStringLiteral("Latitude under the mouse"),
             {},
             QStringLiteral("Latitude under the mouse")},
            {&m_long,
             QStringLiteral("tLong"),
             {},
             QStringLiteral("Longitude under the mouse"),
             {},
             QStringLiteral("Longitude under the mouse")},
        },
        column);
    m_lat->setReadOnly(true);
    m_long->setReadOnly(true);
    col->addWidget(m_lat);
    col->addWidget(m_long);
    col->addStretch(1);

    setCentralWidget(central);

    connect(m_canvas, &MapCanvas::pressed, this, &Map2::surfacePressed);
    connect(m_canvas, &MapCanvas::moved, this, &Map2::surfaceMoved);
    connect(m_canvas, &MapCanvas::released, this, &Map2::surfaceReleased);
    // activated comes only from a choice by the user, not from setCurrentIndex. With
    // currentIndexChanged, load's own selection would run mapChosen and replace the mission's area
    // with the one in the catalogue.
    connect(m_map, &QComboBox::activated, this, &Map2::mapChosen);
    // toggled arrives for switching off as well, so the editor opens only when Units becomes the
    // choice.
    connect(m_units, &QRadioButton::toggled, this, [](bool on) {
        if (on)
            WindowRegistry::instance().show(windows::Unit);
    });
    // textChanged also fires when code sets the text. load relies on this to fill all three boxes
    // from one, and m_speedGuard keeps the boxes from answering each other.
    for (QLineEdit *box : {m_kts, m_mph, m_speed})
        connect(box, &QLineEdit::textChanged, this, [this, box] { speedChanged(box); });
}

void Map2::buildMenus()
{
    auto item = [](QMenu *menu, const char *name, const QString &caption, bool checkable = false) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(checkable);
        return a;
    };
    m_print = menuBar()->addAction(QStringLiteral("Print"));
    m_print->setObjectName(QStringLiteral("mPrint"));

    QMenu *view = menuBar()->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("mView"));
    m_refresh = item(view, "mRefresh", QStringLiteral("Refresh"));
    m_enableZoom = item(view, "mEZoom", QStringLiteral("Enable Zoom"), true);
    m_enableZoom->setChecked(true);
    // Checked but greyed out, so the user cannot switch it off from the menu and surfaceMoved
    // finds it on.
    m_enableZoom->setEnabled(false);
    m_zoomBack = item(view, "mZoomBack", QStringLiteral("Zoom Back"));
    // previousView holds nothing to go back to until surfaceReleased has stored a view there and
    // enabled this item.
    m_zoomBack->setEnabled(false);
    m_resetZoom = item(view, "mRstZm", QStringLiteral("Reset Zoom"));
    m_groundDetails = item(view, "mGrDet", QStringLiteral("Ground Unit details"), true);
    m_runways = item(view, "mRunways", QStringLiteral("Runways"), true);

    QMenu *wp = menuBar()->addMenu(QStringLiteral("Waypoints"));
    wp->setObjectName(QStringLiteral("mWaypoints"));
    m_clear = item(wp, "mWptClr", QStringLiteral("Clear"));
    m_exportLast = item(wp, "mExpLast", QStringLiteral("Export Last"));
    m_exportPath = item(wp, "mExpPath", QStringLiteral("Export Path"));
    m_seeEnemy = item(wp, "mCEWp", QStringLiteral("See Enemy"), true);
    m_seeId = item(wp, "mWpSId", QStringLiteral("See Id"), true);

    connect(m_print, &QAction::triggered, this, &Map2::print);
    connect(m_refresh, &QAction::triggered, this, &Map2::refresh);
    connect(m_zoomBack, &QAction::triggered, this, &Map2::zoomBack);
    connect(m_resetZoom, &QAction::triggered, this, &Map2::resetZoom);
    connect(m_clear, &QAction::triggered, this, &Map2::clearWaypoints);
    connect(m_exportLast, &QAction::triggered, this, &Map2::exportLast);
    connect(m_exportPath, &QAction::triggered, this, &Map2::exportPath);
    // The check mark has already changed when triggered arrives; the chart follows it.
    for (QAction *toggle : {m_groundDetails, m_runways, m_seeEnemy, m_seeId})
        connect(toggle, &QAction::triggered, this, [this] { redrawMap(DrawMode::Show); });
}

// Runs once, from the constructor: sets the defaults, reads the mission's map and draws the first
// chart. If the mission gives no area it stops early, with the boxes filled but the list of maps
// empty and nothing drawn.
void Map2::load()
{
    move(0, 0);
    // Qt delivers a hidden window's resize event when it is first shown. With the size noted here,
    // resizeEvent sees no change then and does not draw the chart a second time.
    m_lastSize = size();

    m_alt->setText(QStringLiteral("10000"));
    // Setting only this box is enough: its textChanged signal runs speedChanged, which works out
    // the knots and miles per hour.
    m_speed->setText(QStringLiteral("483"));
    m_mapFlag->setChecked(true);
    m_action->setChecked(true);

    m_state.features.clear();
    setWindowTitle(QStringLiteral("Map"));

    ReadMissionMap(m_state);
    if (IsEmptyArea(m_state.currentView))
        return;

    // Only the picture is taken from the catalogue here; the area stays the one the mission gave.
    // mapChosen, by contrast, takes both from the entry.
    if (const auto entry = LookUpMap(m_state.mapName))
        m_state.bitmapFile = entry->bitmapFile;
    // Taken before any zoom, since this is the area resetZoom returns to.
    m_state.homeView = m_state.currentView;
    // The list does not belong to this window, so it can still hold points captured in a map
    // window that was open before.
    CapturedWaypoints().forget();

    const QString outlinePath = ReadSetting(fmt::settings::section, fmt::settings::map, u"");
    const QString conversion = ReadSetting(fmt::settings::section, fmt::settings::mapwrite, u"");
    QString outline = ShortPathName(outlinePath);
    // A setting that is empty, or names a folder or a missing file, brings a message with the path
    // as it was set. Loading then goes on with an empty outline path, so the map window still
    // opens.
    if (outline.isEmpty() || !QFileInfo(outline).isFile()) {
        dialogs().message(QStringLiteral("Map File ") + outlinePath +
                              QStringLiteral(" undefined or not found!"),
                          mb::Exclamation | mb::OkOnly, AppTitle);
        outline.clear();
    }
    m_outline = MapOutline(outline, conversion);

    // Adding to an empty combo box selects its first entry, so the selection has to be set after
    // this. For a name that is not in the list findText gives -1, which leaves nothing selected.
    m_map->addItems(MapNames());
    // Show the mission's own map in the list, without it counting as a choice.
    m_map->setCurrentIndex(m_map->findText(m_state.mapName));
    // Has to come before the redraw, which receives the features as part of m_state.
    m_state.features = LoadMapFeatures();

    redrawMap(DrawMode::Show);
    dialogs().setPointer(Pointer::Normal);
}

QSizeF Map2::surfaceSize() const
{
    // The projection and the drawing both use this size, so a point under the mouse and the same
    // point on the chart agree.
    return QSizeF(m_canvas->size());
}

MapOptions Map2::options() const
{
    // Read afresh for each redraw or print and stored nowhere, so the drawing follows the check
    // marks as they stand at that moment.
    MapOptions o;
    o.groundColour = m_groundColour->isChecked();
    o.groundDetails = m_groundDetails->isChecked();
    o.runways = m_runways->isChecked();
    o.waypointColour = m_waypointColour->isChecked();
    o.seeEnemy = m_seeEnemy->isChecked();
    o.seeId = m_seeId->isChecked();
    return o;
}

WaypointControls Map2::waypointControls() const
{
    WaypointControls c;
    c.altitude = m_alt->text();
    // The km/h box alone supplies the speed. Typing knots or miles per hour still counts, because
    // speedChanged has already carried the value over. Altitude and speed are passed on as text,
    // just as they stand in the boxes.
    c.speed = m_speed->text();
    c.action = m_action->isChecked();
    c.map = m_mapFlag->isChecked();
    c.cap = m_cap->isChecked();
    return c;
}

// Draws the current view on the canvas or, in Print mode, on a chosen printer. Only drawing on the
// canvas renews m_projection and m_symbolUnit; printing leaves them alone, so mouse positions keep
// matching the chart on the screen.
void Map2::redrawMap(DrawMode mode)
{
    // A view without width or height draws nothing and changes nothing, not even the pointer.
    if (!MapProjection(m_state.currentView, surfaceSize()).isValid())
        return;

    if (mode == DrawMode::Print) {
        // Nothing to print onto: the system has no printer and the user named no PDF file.
        const QString suggested = QDir::home().filePath(
            (m_state.mapName.isEmpty() ? QStringLiteral("map") : m_state.mapName) + QStringLiteral(".pdf"));
        const auto printer = ChooseMapPrinter(suggested);
        if (!printer)
            return;
        dialogs().setPointer(Pointer::Busy);
        const PrintOutcome out = PrintChart(*printer, surfaceSize(), m_state, &m_outline, options());
        // A print that drew nothing leaves the scale read-outs as they were.
        if (out.chart.drawn) {
            m_hScale->setText(out.chart.scale.horizontal);
            m_vScale->setText(out.chart.scale.vertical);
        }
        dialogs().setPointer(Pointer::Normal);
        // A print that never started is reported alone. Drawing errors are told only for one that
        // did start, so at most one message follows a print.
        if (!out.started) {
            // An output file name is set when printing goes to a file, and the message then names
            // that file instead of the printer.
            const QString where =
                printer->outputFileName().isEmpty() ? printer->printerName() : printer->outputFileName();
            dialogs().message(QStringLiteral("Cannot print to ") + where, mb::Exclamation | mb::OkOnly,
                              AppTitle);
        } else if (out.chart.errors > 0) {
            dialogs().message(ErrorSummary(out.chart.errors, out.chart.lastError), mb::OkOnly, kErrorTitle);
        }
        return;
    }

    dialogs().setPointer(Pointer::Busy);
    m_canvas->resetImage();
    RedrawResult r;
    {
        // The block ends the painter before the canvas is asked to repaint from the image. The
        // font is set by hand because a painter on an image does not take the widget's font.
        QPainter painter(&m_canvas->image());
        painter.setFont(m_canvas->font());
        r = RedrawMap(painter, surfaceSize(), DrawMode::Show, m_state, &m_outline, options(), &m_pictures);
    }
    // Kept together with the image it was drawn with: the mouse handlers convert through this
    // projection, and the marks of a right click take their size from the symbol unit.
    m_projection = r.projection;
    m_symbolUnit = r.symbolUnit;
    m_hScale->setText(r.scale.horizontal);
    m_vScale->setText(r.scale.vertical);
    m_canvas->update();
    // The surface itself always carries the crosshair; the busy pointer ends here.
    dialogs().setPointer(Pointer::Normal);
    // Comes last because the message waits for the user; by now the read-outs are set and the
    // pointer is normal again.
    if (r.errors > 0)
        dialogs().message(ErrorSummary(r.errors, r.lastError), mb::OkOnly, kErrorTitle);
}

// --- Mouse ------------------------------------------------------------------------------------

void Map2::showPosition(const QPointF &map)
{
    // In map points x is the longitude and y the latitude. The joined text in m_positionText,
    // latitude first, is also what a right click puts on the clipboard, so a press has to call
    // this before it captures or places anything.
    m_lat->setText(FormatLatitude(float(map.y())));
    m_long->setText(FormatLongitude(float(map.x())));
    m_positionText = m_lat->text() + QLatin1Char(',') + m_long->text();
    setWindowTitle(m_state.mapName + QStringLiteral(": ") + m_positionText);
}

void Map2::surfaceMoved(const QPointF &position)
{
    // Without a chart there is no position to read.
    if (!m_projection.isValid())
        return;
    const QPointF map = m_projection.toMap(position);
    showPosition(map);
    // Set only between a left press and the end of its drag, so plain moves change the read-outs
    // and nothing else. The corner is kept in map coordinates for the zoom, while the band is
    // drawn in surface coordinates.
    if (m_startSet) {
        m_corner = map;
        m_cornerSet = true;
        if (m_enableZoom->isChecked())
            m_canvas->showBand(m_startOnSurface, position);
    }
}

void Map2::surfacePressed(Qt::MouseButton button, const QPointF &position)
{
    if (!m_projection.isValid())
        return;
    const QPointF map = m_projection.toMap(position);
    // The read-out follows the click even when no move came before it.
    showPosition(map);
    if (button == Qt::LeftButton) {
        m_start = map;
        m_startOnSurface = position;
        m_startSet = true;
        // Until a move sets the corner, the release sees a plain click and does not ask about
        // zooming.
        m_cornerSet = false;
    } else if (button == Qt::RightButton) {
        // The radio buttons are read at the click itself, so switching between them takes effect
        // with the next right click.
        if (m_waypoints->isChecked())
            captureWaypointAt(position, map);
        else
            placeUnitAt(position);
    }
}

void Map2::clearBand()
{
    // Ends the drag: with m_startSet off, later moves draw no band and a stray left release is
    // ignored.
    m_startSet = false;
    m_cornerSet = false;
    m_start = m_corner = {};
    m_canvas->hideBand();
}

// Finishes a left drag: asks whether to zoom and, on Yes, makes the dragged rectangle the new
// view. Releases of other buttons, or without a press on a valid chart before them, do nothing.
void Map2::surfaceReleased(Qt::MouseButton button, const QPointF &)
{
    if (button != Qt::LeftButton || !m_startSet)
        return;
    // A click without a drag, or a drag along one line that has no area, zooms nowhere.
    if (!m_cornerSet || m_corner.x() == m_start.x() || m_corner.y() == m_start.y()) {
        clearBand();
        return;
    }
    const int answer = dialogs().message(kZoomQuestion, mb::Question | mb::YesNo, kZoomTitle);
    // Hidden only after the answer, so the user sees the chosen area while deciding.
    m_canvas->hideBand();
    if (answer == mb::IdYes) {
        // Has to be saved before v is filled, because v refers to currentView itself.
        m_state.previousView = m_state.currentView;
        MapBounds &v = m_state.currentView;
        // The drag may run in any direction, so each pair is sorted: top gets the larger latitude
        // and right the larger longitude. Pressing at longitude 10, latitude 50 and releasing at
        // longitude 12, latitude 48 gives bottom 48, top 50, right 12 and left 10.
        if (m_corner.y() > m_start.y()) {
            v.top = m_corner.y();
            v.bottom = m_start.y();
        } else {
            v.bottom = m_corner.y();
            v.top = m_start.y();
        }
        if (m_corner.x() > m_start.x()) {
            v.right = m_corner.x();
            v.left = m_start.x();
        } else {
            v.left = m_corner.x();
            v.right = m_start.x();
        }
        CapturedWaypoints().forget();
        // Zoomed views always show the outline; the picture returns with a map choice.
        m_state.bitmapFile.clear();
        m_canvas->clear();
        m_zoomBack->setEnabled(true);
        redrawMap(DrawMode::Show);
    }
    // Reached after Yes and No alike. It has to follow the zoom, since it zeroes the two corners
    // the new view is made from.
    clearBand();
}

// Marks a waypoint on the chart, adds it to the captured list and copies its position. The marks
// are painted straight into the canvas image, so a capture needs no redraw of the whole chart.
void Map2::captureWaypointAt(const QPointF &surfacePoint, const QPointF &map)
{
    CapturedWaypointList &list = CapturedWaypoints();
    {
        QPainter p(&m_canvas->image());
        QPen pen{QColor(mapcolour::friendly)};
        pen.setCosmetic(true);
        p.setPen(pen);
        // slot(count) is the last waypoint captured, and a line joins it to the new one. This
        // works only before CaptureWaypoint below adds the new point. The first waypoint has
        // nothing to join and gets a dot.
        if (list.count > 0) {
            const CapturedWaypoint &last = list.slot(list.count);
            p.drawLine(m_projection.toSurface(last.latitude, last.longitude), surfacePoint);
        } else {
            p.drawPoint(surfacePoint);
        }
        // The ring grows with the chart's symbols but never falls below the smallest radius, so it
        // stays visible on a small scale.
        const double r = std::max(m_symbolUnit * kWaypointRadius, kSmallestRadius);
        p.drawEllipse(surfacePoint, r, r);
    }
    m_canvas->update();
    // Latitude goes first, hence y before x. The altitude, speed and flags are those in the
    // controls at this click.
    CaptureWaypoint(list, map.y(), map.x(), waypointControls());
    dialogs().setClipboardText(m_positionText);
}

// Marks the spot, opens the unit editor and hands it the position. An editor that already holds
// one is overwritten only after a Yes.
void Map2::placeUnitAt(const QPointF &surfacePoint)
{
    {
        QPainter p(&m_canvas->image());
        QPen pen{QColor(mapcolour::groundPlain)};
        pen.setCosmetic(true);
        p.setPen(pen);
        // An eighth of the symbol unit: a unit of 40 gives a radius of 5, unless the smallest
        // radius is larger.
        const double r = std::max(m_symbolUnit / 8, kSmallestRadius);
        p.drawEllipse(surfacePoint, r, r);
    }
    m_canvas->update();
    // Copied before the editor opens and the question waits for an answer, so the editor gets the
    // position of this click.
    const QString lat = m_lat->text();
    const QString lon = m_long->text();
    QWidget *unit = WindowRegistry::instance().show(windows::Unit);
    // A cast across to another base class. If the window is null or takes no position the result
    // is null, and the click still leaves its mark and its text on the clipboard.
    if (auto *target = dynamic_cast<PositionTarget *>(unit)) {
        if (!target->hasPosition() ||
            dialogs().message(kOverwriteQuestion, mb::Question | mb::YesNo, AppTitle) == mb::IdYes)
            target->setPosition(lat, lon);
    }
    dialogs().setClipboardText(m_positionText);
}

// --- Menus ------------------------------------------------------------------------------------

void Map2::print()
{
    // A chart with a picture is not printed, and the command then ends without a message. Zooming
    // empties bitmapFile, so a zoomed view of the same map does print.
    if (!m_state.bitmapFile.isEmpty())
        return;
    redrawMap(DrawMode::Print);
}

void Map2::refresh()
{
    redrawMap(DrawMode::Show);
    CapturedWaypoints().forget();
}

void Map2::zoomBack()
{
    // Goes back a single step, because each zoom overwrites previousView. After two zooms this
    // returns to the first zoomed view, and the item stays off until the next zoom.
    m_state.currentView = m_state.previousView;
    CapturedWaypoints().forget();
    m_canvas->clear();
    m_zoomBack->setEnabled(false);
    redrawMap(DrawMode::Show);
    clearBand();
}

void Map2::resetZoom()
{
    // homeView is the area load read from the mission or, after a choice from the list, that of
    // the chosen map.
    m_state.currentView = m_state.homeView;
    m_outline.emptyCache();
    redrawMap(DrawMode::Show);
}

void Map2::clearWaypoints()
{
    CapturedWaypoints().forget();
    redrawMap(DrawMode::Show);
}

void Map2::exportLast()
{
    // Without a text to export the clipboard keeps what it held, and a beep tells the user so.
    if (const auto text = ExportLastText(CapturedWaypoints(), waypointControls()))
        dialogs().setClipboardText(*text);
    else
        dialogs().beep();
}

void Map2::exportPath()
{
    if (const auto text = ExportPathText(CapturedWaypoints(), waypointControls()))
        dialogs().setClipboardText(*text);
    else
        dialogs().beep();
}

// Switches to a map of the list. The combo box reports a choice even when the same entry is picked
// again, so choosing the current map after a zoom brings back its full area and its picture.
void Map2::mapChosen(int index)
{
    const QString name = m_map->itemText(index);
    if (!name.isEmpty()) {
        m_state.mapName = name;
        setWindowTitle(name);
        // If the lookup fails, the name and title change but the area, picture and captured
        // waypoints stay.
        if (const auto entry = LookUpMap(name)) {
            m_state.currentView = entry->bounds;
            m_state.bitmapFile = entry->bitmapFile;
            // From now on resetZoom returns to this map's area and no longer to the mission's.
            m_state.homeView = m_state.currentView;
            CapturedWaypoints().forget();
        }
    }
    redrawMap(DrawMode::Show);
}

// --- Speed boxes ------------------------------------------------------------------------------

void Map2::speedChanged(QLineEdit *changed)
{
    // The setText calls below fire textChanged again for the other boxes. Without this return each
    // of them would convert its rounded value back and overwrite the others in turn.
    if (m_speedGuard)
        return;
    m_speedGuard = true;
    const SpeedTexts t = changed == m_kts   ? SpeedFromKnots(m_kts->text())
                         : changed == m_mph ? SpeedFromMph(m_mph->text())
                                            : SpeedFromKmh(m_speed->text());
    // The box being typed in is skipped, since rewriting it would move the cursor and replace
    // half-typed text. Typing in the miles box, for example, sets knots and km/h only.
    if (changed != m_kts)
        m_kts->setText(t.knots);
    if (changed != m_mph)
        m_mph->setText(t.mph);
    if (changed != m_speed)
        m_speed->setText(t.kmh);
    m_speedGuard = false;
}

// --- Window -----------------------------------------------------------------------------------

void Map2::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Leaves m_lastSize alone, so coming back from minimized at the old size draws nothing anew.
    if (isMinimized())
        return;
    const QSize now = event->size();
    if (m_lastSize.isValid() && now != m_lastSize) {
        // The layout has already given the surface the change and moved the column with it.
        redrawMap(DrawMode::Show);
        CapturedWaypoints().forget();
    }
    // Updated after every handled event, so the next one is compared with the size last seen.
    m_lastSize = now;
}

void Map2::closeEvent(QCloseEvent *event)
{
    // Closing a widget does not by itself delete it, so the cache is emptied here instead of being
    // left to the destructor.
    m_outline.emptyCache();
    QMainWindow::closeEvent(event);
}

void RegisterMapWindow()
{
    // The window is built when the registry calls this factory. Its constructor ends with load, so
    // each new window reads the mission's map afresh.
    WindowRegistry::instance().registerWindow(windows::Map2, [] { return new Map2; });
}

} // namespace brisca
