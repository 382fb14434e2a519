#include "map/map_window.h"
#include "ui/status_events.h" // PostStatus

#include "base/app_state.h"
#include "base/file_safety.h"
#include "format/formats.h"
#include "geo/geodesy.h"
#include "store/mission_document.h"
#include "store/profile_store.h"
#include "base/text.h"
#include "format/waypoint_line.h"
#include "route/route_exchange.h"
#include "route/route_reader.h"
#include "mission/startup.h"
#include "mainwin/check_window.h"
#include "map/map_canvas.h"
#include "map/map_print.h"
#include "map/speed_conversion.h"
#include "ui/control_row.h"
#include "ui/dialogs.h"
#include "ui/listed_folder.h"
#include "ui/reporting.h"
#include "ui/twips.h"
#include "ui/undo_keys.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

#include <QKeySequence>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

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
const QString kExportPrompt = QStringLiteral("Export the mission for map tools to (a .geojson, .kml or .gpx file):");

// One wheel notch zooms by this factor; half a second without a move ends a burst.
constexpr double kWheelFactor = 1.25;
constexpr qint64 kBurstPause = 500;
// How far from a symbol's edge the pointer may be and still pick it up.
constexpr double kPickSlack = 3;
// A tooltip finds even the smallest symbol as if it were drawn at least this large.
constexpr double kHoverRadius = 4;

// Builds the rows' controls as children of `parent`; returns their buddy labels in row order.
std::vector<QLabel *> buildRows(std::initializer_list<ControlRow> rows, QWidget *parent)
{
    std::vector<QLabel *> labels;
    for (const ControlRow &row : rows)
        labels.push_back(BuildControl(row, parent).label);
    return labels;
}

// A read-out shows its value and gives the same text to assistive technology as its
// description, so a screen reader hears the figures after the read-out's name.
void showValue(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleDescription(text);
}
void showValue(QAbstractButton *button, const QString &text)
{
    button->setText(text);
    button->setAccessibleDescription(text);
}

// The user's own settings (not Brisca.ini): the check marks the map remembers.
QSettings userSettings()
{
    return QSettings(QSettings::UserScope, QStringLiteral("Brisca"), QStringLiteral("Brisca"));
}

} // namespace

QString RulerText(double lat1, double lon1, double lat2, double lon2)
{
    const double metres = gcDistMtrs(lat1, lon1, lat2, lon2);
    const int bearing = int(std::lround(gcBearing(lat1, lon1, lat2, lon2))) % 360;
    return QStringLiteral("Ruler: %1 km, %2 nm, %3 mi, bearing %4")
               .arg(metres / 1000, 0, 'f', 1)
               .arg(metres / 1852, 0, 'f', 1)
               .arg(metres / 1609.344, 0, 'f', 1)
               .arg(bearing, 3, 10, QLatin1Char('0')) +
           QChar(0x00B0);
}

MapWindow::MapWindow(std::shared_ptr<MissionDocument> document, QWidget *parent)
    : QMainWindow(parent), m_document(std::move(document))
{
    // The chart follows every change of its mission's file, and the current mission
    // (setDocument).
    watchDocument();
    AddUndoRedoKeys(this, [this] { undoKey(false); }, [this] { undoKey(true); });

    setObjectName(QStringLiteral("Map2"));
    buildControls();
    buildMenus();
    resize(kInitialWidth, kInitialHeight);
    load();
}

MapWindow::~MapWindow() = default;

void MapWindow::setDocument(const std::shared_ptr<MissionDocument> &document)
{
    if (document != m_document) {
        if (m_document)
            disconnect(m_document.get(), nullptr, this, nullptr);
        m_document = document;
        watchDocument();
    }
    // Made current again or anew, the chart starts afresh on it.
    missionChanged();
}

void MapWindow::watchDocument()
{
    if (!m_document)
        return;
    connect(m_document.get(), &MissionDocument::changed, this, [this](const QObject *origin) {
        // A drop has gathered or read back its own move, and the undo keys follow their own step.
        if (origin != this)
            followFile();
    });
}

QString MapWindow::read(QStringView section, QStringView key) const
{
    return m_document ? m_document->read(section, key) : QString();
}

QString MapWindow::missionPath() const
{
    return m_document ? m_document->path() : QString();
}

void MapWindow::undoKey(bool redo)
{
    // An undo in the middle of a drag would change the file under the record being moved; the
    // keys wait until the drop or Escape.
    if (dragging()) {
        dialogs().beep();
        return;
    }
    if (!m_document)
        return;
    // The step is announced as the map's own; the chart follows once whatever the store
    // announced meanwhile (the step, or another program's change found on the way).
    if (m_document->changesDuring([&] { UndoMission(*m_document, redo, this); }))
        followFile();
}

void MapWindow::buildControls()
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
    m_waypoints->setChecked(true);
    g2->addWidget(m_units);
    g2->addWidget(m_waypoints);
    col->addWidget(frame2);

    // Frame1: the values captured waypoints take.
    auto *frame1 = new QGroupBox(QStringLiteral("Waypoint"), column);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto *g1 = new QGridLayout(frame1);
    // The km/h box is the speed captured waypoints take and Export Last and Export Path write;
    // the knots and mph boxes are the same speed in other units, and typing in any box sets the
    // other two to its whole-number conversion.
    const QString speed = QStringLiteral("Speed of the waypoints captured on the chart, in ");
    const QString captured = QStringLiteral(" of the waypoints captured on the chart");
    const auto waypointLabels = buildRows(
        {
            {&m_kts,
             QStringLiteral("tKts"),
             QStringLiteral("Kts"),
             speed + QStringLiteral("knots (nautical miles per hour); typing here sets the mph and km/h "
                                    "boxes, and the km/h value is the one captured"),
             {},
             QStringLiteral("Speed in knots")},
            {&m_mph,
             QStringLiteral("tMph"),
             QStringLiteral("mls"),
             speed + QStringLiteral("miles per hour (mph, statute miles); typing here sets the knots and km/h "
                                    "boxes, and the km/h value is the one captured"),
             {},
             QStringLiteral("Speed in miles per hour")},
            {&m_speed,
             QStringLiteral("tSpeed"),
             QStringLiteral("km"),
             speed + QStringLiteral("km/h, rounded to whole km/h; the three boxes follow each other. Kilometres "
                                    "per hour: the value captured and exported; typing here sets the knots "
                                    "and mph boxes"),
             {},
             QStringLiteral("Speed in km/h")},
            {&m_alt, QStringLiteral("tAlt"), QStringLiteral("Alt:"),
             QStringLiteral("Altitude") + captured + QStringLiteral(", rounded to a whole number; in feet; "
                                                                   "Export Last and Export Path write its value now")},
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
    auto *speedLabel = new QLabel(QStringLiteral("Spd:"), frame1);
    speedLabel->setToolTip(QStringLiteral("Speed of the captured waypoints, one speed in three units that follow "
                                          "each other: knots, mph and km/h (the km/h value is the one captured)"));
    g1->addWidget(speedLabel, 0, 0);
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

    // Ground units and waypoints the chart cannot place; a click lists them in the Check window.
    // Its text wraps inside the column rather than being cut at the column's edge.
    m_notDrawn = new WrappingButton(column);
    m_notDrawn->setObjectName(QStringLiteral("cNotDrawn"));
    m_notDrawn->setFlat(true);
    m_notDrawn->setStyleSheet(QStringLiteral("text-align: left; color: #a00000;"));
    m_notDrawn->setToolTip(QStringLiteral("Show these records in the Check window"));
    // Its name stays put; what it counts is its description, as for the other read-outs.
    m_notDrawn->setAccessibleName(QStringLiteral("Records not drawn"));
    m_notDrawn->hide();
    col->addWidget(m_notDrawn);

    // The ruler's distance and bearing while View, Ruler measures.
    m_ruler = new QLabel(column);
    m_ruler->setObjectName(QStringLiteral("lRuler"));
    m_ruler->setAccessibleName(QStringLiteral("Ruler measurement"));
    m_ruler->setWordWrap(true);
    m_ruler->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_ruler->hide();
    col->addWidget(m_ruler);
    col->addStretch(1);

    setCentralWidget(central);

    connect(m_canvas, &MapCanvas::pressed, this, &MapWindow::surfacePressed);
    connect(m_canvas, &MapCanvas::moved, this, &MapWindow::surfaceMoved);
    connect(m_canvas, &MapCanvas::released, this, &MapWindow::surfaceReleased);
    connect(m_canvas, &MapCanvas::wheeled, this, &MapWindow::surfaceWheeled);
    connect(m_canvas, &MapCanvas::keyPressed, this, &MapWindow::surfaceKey);
    connect(m_canvas, &MapCanvas::resized, this, &MapWindow::surfaceResized);
    connect(m_notDrawn, &QPushButton::clicked, this, &MapWindow::notDrawnClicked);
    m_canvas->setToolTipSource([this](const QPointF &p) { return toolTipAt(p); });
    connect(m_map, &QComboBox::activated, this, &MapWindow::mapChosen);
    connect(m_units, &QRadioButton::toggled, this, [](bool on) {
        if (on)
            WindowRegistry::instance().show(windows::Unit);
    });
    for (QLineEdit *box : {m_kts, m_mph, m_speed})
        connect(box, &QLineEdit::textChanged, this, [this, box] { speedChanged(box); });
}

void MapWindow::buildMenus()
{
    auto item = [](QMenu *menu, const char *name, const QString &caption, bool checkable = false) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(checkable);
        return a;
    };
    m_print = menuBar()->addAction(QStringLiteral("Print"));
    m_print->setObjectName(QStringLiteral("mPrint"));
    // Beside the typed name Print asks for, the platform's file dialog.
    m_printBrowse = menuBar()->addAction(QStringLiteral("Print to PDF: Browse\u2026"));
    m_printBrowse->setObjectName(QStringLiteral("mPrintBrowse"));
    m_printBrowse->setToolTip(QStringLiteral("Prints the map into a PDF file chosen in a file dialog, starting in "
                                             "the mission's folder"));

    QMenu *view = menuBar()->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("mView"));
    m_refresh = item(view, "mRefresh", QStringLiteral("Refresh"));
    m_enableZoom = item(view, "mEZoom", QStringLiteral("Enable Zoom"), true);
    m_enableZoom->setChecked(true);
    m_enableZoom->setEnabled(false);
    m_zoomBack = item(view, "mZoomBack", QStringLiteral("Zoom Back"));
    m_zoomBack->setEnabled(false);
    m_resetZoom = item(view, "mRstZm", QStringLiteral("Reset Zoom"));
    m_groundDetails = item(view, "mGrDet", QStringLiteral("Ground Unit details"), true);
    m_runways = item(view, "mRunways", QStringLiteral("Runways"), true);
    view->addSeparator();
    // The chart's furniture, remembered in the user's own settings.
    const QSettings settings = userSettings();
    m_trueProportions = item(view, "mTrueProp", QStringLiteral("True Proportions"), true);
    m_trueProportions->setChecked(settings.value(mapsettings::trueProportions, false).toBool());
    m_grid = item(view, "mGrid", QStringLiteral("Grid"), true);
    m_grid->setChecked(settings.value(mapsettings::grid, true).toBool());
    m_scaleBar = item(view, "mScaleBar", QStringLiteral("Scale Bar"), true);
    m_scaleBar->setChecked(settings.value(mapsettings::scaleBar, true).toBool());
    m_rulerItem = item(view, "mRuler", QStringLiteral("Ruler"), true);
    m_rulerItem->setShortcut(QKeySequence(Qt::Key_R));

    QMenu *wp = menuBar()->addMenu(QStringLiteral("Waypoints"));
    wp->setObjectName(QStringLiteral("mWaypoints"));
    m_clear = item(wp, "mWptClr", QStringLiteral("Clear"));
    m_exportLast = item(wp, "mExpLast", QStringLiteral("Export Last"));
    m_exportPath = item(wp, "mExpPath", QStringLiteral("Export Path"));
    m_exportMission = item(wp, "mExport", QStringLiteral("Export\u2026"));
    m_exportBrowse = item(wp, "mExportBrowse", QStringLiteral("Export: Browse\u2026"));
    m_exportBrowse->setToolTip(QStringLiteral("Exports the mission for map tools into a .geojson, .kml or .gpx file "
                                              "chosen in a file dialog, starting in the mission's folder"));
    m_seeEnemy = item(wp, "mCEWp", QStringLiteral("See Enemy"), true);
    m_seeId = item(wp, "mWpSId", QStringLiteral("See Id"), true);

    connect(m_print, &QAction::triggered, this, &MapWindow::print);
    connect(m_printBrowse, &QAction::triggered, this, &MapWindow::printBrowse);
    connect(m_exportBrowse, &QAction::triggered, this, &MapWindow::exportBrowse);
    connect(m_refresh, &QAction::triggered, this, &MapWindow::refresh);
    connect(m_zoomBack, &QAction::triggered, this, &MapWindow::zoomBack);
    connect(m_resetZoom, &QAction::triggered, this, &MapWindow::resetZoom);
    connect(m_clear, &QAction::triggered, this, &MapWindow::clearWaypoints);
    connect(m_exportLast, &QAction::triggered, this, &MapWindow::exportLast);
    connect(m_exportMission, &QAction::triggered, this, &MapWindow::exportForMapTools);
    connect(m_exportPath, &QAction::triggered, this, &MapWindow::exportPath);
    // The check mark has already changed when triggered arrives; the chart follows it.
    for (QAction *toggle : {m_groundDetails, m_runways, m_seeEnemy, m_seeId})
        connect(toggle, &QAction::triggered, this, [this] { redrawMap(DrawMode::Show); });
    const std::pair<QAction *, const QString *> remembered[] = {
        {m_trueProportions, &mapsettings::trueProportions},
        {m_grid, &mapsettings::grid},
        {m_scaleBar, &mapsettings::scaleBar},
    };
    for (const auto &[action, key] : remembered)
        connect(action, &QAction::triggered, this, [this, key = *key](bool on) {
            userSettings().setValue(key, on);
            redrawMap(DrawMode::Show);
        });
    connect(m_rulerItem, &QAction::toggled, this, &MapWindow::rulerToggled);
}

void MapWindow::load()
{
    move(0, 0);

    m_alt->setText(QStringLiteral("10000"));
    m_speed->setText(QStringLiteral("483"));
    m_mapFlag->setChecked(true);
    m_action->setChecked(true);

    m_state.features.clear();
    setWindowTitle(QStringLiteral("Map"));

    if (m_document)
        ReadMissionMap(m_state, *m_document);
    if (IsEmptyArea(m_state.currentView))
        return;
    loadChart();
}

void MapWindow::loadChart()
{
    if (const auto entry = LookUpMap(m_state.mapName)) {
        m_state.bitmapFile = entry->bitmapFile;
        m_state.pictureBounds = m_state.currentView;
    }
    m_state.homeView = m_state.currentView;
    CapturedWaypoints().forget();

    if (!m_chartReady) {
        const QString outlinePath = ReadSetting(fmt::settings::section, fmt::settings::map, u"");
        // A mission folder's own settings may not have the packed copy written outside it.
        const Result<QString> conversion = CheckSettingsWritePath(
            fmt::settings::mapwrite, ReadSetting(fmt::settings::section, fmt::settings::mapwrite, u""));
        if (!conversion)
            PostStatus(conversion.reason());
        QString outline = ShortPathName(outlinePath);
        if (outline.isEmpty() || !QFileInfo(outline).isFile()) {
            dialogs().message(QStringLiteral("Map File ") + outlinePath +
                                  QStringLiteral(" undefined or not found!"),
                              mb::Exclamation | mb::OkOnly, AppTitle);
            outline.clear();
        }
        m_outline = MapOutline(outline, conversion.valueOr(QString()));
        m_map->addItems(MapNames());
        m_state.features = LoadMapFeatures();
        m_chartReady = true;
    }
    // Show the mission's own map in the list, without it counting as a choice.
    m_map->setCurrentIndex(m_map->findText(m_state.mapName));
    m_loaded = true;
    gatherScene();
}

void MapWindow::surfaceResized(const QSize &)
{
    // Before the window shows, its layout has not given the chart its size yet.
    if (!m_loaded || !isVisible() || isMinimized())
        return;
    if (!m_firstDrawn) {
        firstDraw();
        return;
    }
    redrawMap(DrawMode::Show);
    CapturedWaypoints().forget();
}

void MapWindow::firstDraw()
{
    m_firstDrawn = true;
    redrawMap(DrawMode::Show, OutlineSource::FileOrCache);
    dialogs().setPointer(Pointer::Normal);
    // The simplified copies of the outline as soon as the chart is on the screen, so no zoom
    // waits for them.
    QTimer::singleShot(0, this, [this] { m_outline.whole().prepare(); });
}

void MapWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_loaded && !m_firstDrawn)
        firstDraw();
}

void MapWindow::gatherScene()
{
    m_scene = m_document ? GatherScene(*m_document) : MapScene{};
    // The symbols of the last drawing index into the scene just replaced; until the next
    // drawing (which a view without area never makes) there is nothing to hover or pick up.
    m_lastRedraw.targets.clear();
    const QString text = NotDrawnText(m_scene);
    showValue(m_notDrawn, text);
    m_notDrawn->setVisible(!text.isEmpty());
}

void MapWindow::missionChanged()
{
    cancelDrag();
    endBurst();
    clearBand();
    m_pan.reset();
    BeginAction();
    if (m_document)
        ReadMissionMap(m_state, *m_document);
    else {
        // No mission: no map name and an area without size, as an unnamed file reads.
        m_state.mapName.clear();
        m_state.currentView = {};
    }
    setWindowTitle(QStringLiteral("Map"));
    m_state.bitmapFile.clear();
    m_state.pictureBounds = {};
    m_state.previousView = {};
    m_zoomBack->setEnabled(false);
    // A measurement belongs to the mission it was made on.
    m_rulerFrom.reset();
    m_rulerTo.reset();
    m_gesture = {};
    updateRuler();
    if (IsEmptyArea(m_state.currentView)) {
        // A mission without an area: an empty, inert chart, as when the window opens on one.
        m_loaded = false;
        m_scene = {};
        m_lastRedraw = {};
        m_notDrawn->hide();
        m_canvas->clear();
        return;
    }
    loadChart();
    if (isVisible()) {
        m_firstDrawn = true;
        redrawMap(DrawMode::Show);
        dialogs().setPointer(Pointer::Normal);
    }
}

void MapWindow::followFile()
{
    // A mission without an area shows no chart; an area saved into it since brings one.
    if (!m_loaded) {
        missionChanged();
        return;
    }
    // A drag in progress keeps its picture; the drop reads the file again anyway, and an
    // Escape then shows the file as it is.
    if (MoveDrag *drag = moveDrag()) {
        drag->fileChanged = true;
        return;
    }
    BeginAction();
    gatherScene();
    if (isVisible())
        redrawFrame();
}

void MapWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A size change while minimized was not drawn, and restoring brings no resize of its own:
    // the chart catches up with its surface now.
    if (event->type() == QEvent::WindowStateChange && !isMinimized() && m_firstDrawn && m_loaded &&
        projection().isValid() && projection().surface() != surfaceSize())
        surfaceResized(m_canvas->size());
    // Coming back to the map: its mission may have been saved since the chart was drawn
    // without the store having announced it yet.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    if (m_document && m_loaded && !dragging() && StampOf(m_document->path()) != m_scene.file)
        followFile();
}

QSizeF MapWindow::surfaceSize() const
{
    return QSizeF(m_canvas->size());
}

MapOptions MapWindow::options() const
{
    MapOptions o;
    o.groundColour = m_groundColour->isChecked();
    o.groundDetails = m_groundDetails->isChecked();
    o.runways = m_runways->isChecked();
    o.waypointColour = m_waypointColour->isChecked();
    o.seeEnemy = m_seeEnemy->isChecked();
    o.seeId = m_seeId->isChecked();
    o.trueProportions = m_trueProportions->isChecked();
    o.grid = m_grid->isChecked();
    o.scaleBar = m_scaleBar->isChecked();
    return o;
}

WaypointControls MapWindow::waypointControls() const
{
    WaypointControls c;
    c.altitude = m_alt->text();
    c.speed = m_speed->text();
    c.action = m_action->isChecked();
    c.map = m_mapFlag->isChecked();
    c.cap = m_cap->isChecked();
    return c;
}

QString MapWindow::pdfName() const
{
    return (m_state.mapName.isEmpty() ? QStringLiteral("map") : m_state.mapName) + QStringLiteral(".pdf");
}

void MapWindow::printTo(const PrintTarget &target)
{
    // Nothing to print onto: the system has no printer and the user named no PDF file.
    if (!target.chosen())
        return;
    dialogs().setPointer(Pointer::Busy);
    // A PDF is made in memory and written once whole: a new copy renamed over a file, so a
    // failed print leaves it as it was; a FIFO or a device is written into.
    QByteArray pdf;
    // The mission is read now, as the page shows it at the moment of printing.
    const MapScene scene = m_document ? GatherScene(*m_document) : MapScene{};
    const PrintOutcome out =
        target.printer
            ? PrintChart(*target.printer, surfaceSize(), m_state, scene, &m_outline, options(), OutlineSource::Memory)
            : PrintChartToPdf(pdf, surfaceSize(), m_state, scene, &m_outline, options(), OutlineSource::Memory);
    const bool written = out.started && (target.printer || writeOutputFile(target.pdfFile, pdf));
    if (out.chart.drawn) {
        showValue(m_hScale, out.chart.scale.horizontal);
        showValue(m_vScale, out.chart.scale.vertical);
    }
    dialogs().setPointer(Pointer::Normal);
    if (!written) {
        const QString where = target.printer ? target.printer->printerName() : target.pdfFile;
        dialogs().message(QStringLiteral("Cannot print to ") + where, mb::Exclamation | mb::OkOnly,
                          AppTitle);
    } else if (out.chart.errors > 0) {
        dialogs().message(ErrorSummary(out.chart.errors, out.chart.lastError), mb::OkOnly, kErrorTitle);
    }
}

void MapWindow::redrawMap(DrawMode mode, OutlineSource source)
{
    // A view without width or height draws nothing and changes nothing, not even the pointer.
    if (!MapProjection(m_state.currentView, surfaceSize()).isValid())
        return;

    if (mode == DrawMode::Print) {
        printTo(ChoosePrintTarget(QDir::home().filePath(pdfName()), missionPath()));
        return;
    }

    // A frame of a zoom or pan takes a few milliseconds: no busy pointer flickering for it.
    const bool busy = !m_inFrame;
    if (busy)
        dialogs().setPointer(Pointer::Busy);
    // RedrawMap clears the whole image itself.
    m_canvas->resetImage(false);
    RedrawResult r;
    {
        QPainter painter(&m_canvas->image());
        painter.setFont(m_canvas->font());
        r = PaintMap(painter, surfaceSize(), DrawMode::Show, m_state, m_scene, &m_outline, source, options(),
                     &m_pictures);
    }
    showValue(m_hScale, r.scale.horizontal);
    showValue(m_vScale, r.scale.vertical);
    const int errors = r.errors;
    const QString lastError = r.lastError;
    m_lastRedraw = std::move(r);
    updateRuler();
    // A zoom rectangle being dragged out keeps its corners on the map when the view moves
    // under it (a wheel turn or an arrow key meanwhile), so it shows the area it zooms to.
    if (ZoomBand *b = band()) {
        b->startOnSurface = projection().toSurface(b->start.y(), b->start.x());
        if (b->corner && m_canvas->bandVisible())
            m_canvas->showBand(b->startOnSurface, projection().toSurface(b->corner->y(), b->corner->x()));
    }
    m_canvas->update();
    // The surface itself always carries the crosshair; the busy pointer ends here.
    if (busy)
        dialogs().setPointer(Pointer::Normal);
    if (errors > 0)
        dialogs().message(ErrorSummary(errors, lastError), mb::OkOnly, kErrorTitle);
}

void MapWindow::redrawFrame()
{
    m_inFrame = true;
    redrawMap(DrawMode::Show);
    m_inFrame = false;
    drawCapturedWaypoints();
}

void MapWindow::drawCapturedWaypoints()
{
    const CapturedWaypointList &list = CapturedWaypoints();
    if (list.count == 0 || !projection().isValid())
        return;
    {
        QPainter p(&m_canvas->image());
        QPen pen{QColor(mapcolour::friendly)};
        pen.setCosmetic(true);
        p.setPen(pen);
        const double r = std::max(m_lastRedraw.symbolUnit * kWaypointRadius, kSmallestRadius);
        for (int i = 1; i <= list.count; ++i) {
            const CapturedWaypoint &w = list.slot(i);
            const QPointF at = projection().toSurface(w.latitude, w.longitude);
            if (i > 1) {
                const CapturedWaypoint &before = list.slot(i - 1);
                p.drawLine(projection().toSurface(before.latitude, before.longitude), at);
            }
            p.drawEllipse(at, r, r);
        }
    }
    m_canvas->update();
}

// --- Mouse ------------------------------------------------------------------------------------

void MapWindow::showPosition(const QPointF &map)
{
    m_lat->setText(FormatLatitude(float(map.y())));
    m_long->setText(FormatLongitude(float(map.x())));
    m_positionText = m_lat->text() + QLatin1Char(',') + m_long->text();
    setWindowTitle(m_state.mapName + QStringLiteral(": ") + m_positionText);
}

void MapWindow::surfaceMoved(const QPointF &position)
{
    // Without a chart there is no position to read.
    if (!projection().isValid())
        return;
    const QPointF map = projection().toMap(position);
    showPosition(map);
    // A drag goes before a pan with the middle button held too, which goes before the ruler
    // or the zoom rectangle, which then wait where they were.
    if (dragging()) {
        dragTo(position);
        return;
    }
    if (m_pan) {
        const QPointF grabbed = m_pan->frame.toMap(position);
        const double dLon = grabbed.x() - m_pan->from.x();
        const double dLat = grabbed.y() - m_pan->from.y();
        MapBounds v = m_pan->view;
        v.left -= dLon;
        v.right -= dLon;
        v.top -= dLat;
        v.bottom -= dLat;
        beginViewMove();
        setView(v);
        redrawFrame();
        return;
    }
    if (const RulerDrag *ruler = std::get_if<RulerDrag>(&m_gesture)) {
        if (!m_rulerTo || m_rulerFrom != ruler->press)
            m_rulerFrom = ruler->press;
        m_rulerTo = map;
        updateRuler();
        return;
    }
    if (ZoomBand *b = band()) {
        b->corner = map;
        if (m_enableZoom->isChecked())
            m_canvas->showBand(b->startOnSurface, position);
    }
}

void MapWindow::surfacePressed(Qt::MouseButton button, const QPointF &position, Qt::KeyboardModifiers modifiers)
{
    if (!projection().isValid())
        return;
    const QPointF map = projection().toMap(position);
    // The read-out follows the click even when no move came before it.
    showPosition(map);
    if (button == Qt::LeftButton) {
        if (modifiers & Qt::ControlModifier) {
            // What is picked up is what the file holds now: a change another program made
            // that the watcher has not reported yet redraws the chart first.
            BeginAction();
            if (m_document)
                m_document->checkFile();
            if (const ChartTarget *t = projection().isValid() ? targetAt(position, Reach::Pick) : nullptr) {
                DragRecord grabbed = dragRecord(*t, m_scene);
                if (!grabbed.held.isEmpty()) {
                    // The grabbed point of the symbol follows the pointer from here on.
                    m_gesture = MoveDrag{*t, t->at - position, position, false, m_scene, std::move(grabbed), false};
                    return;
                }
            }
        }
        if (m_rulerItem->isChecked()) {
            m_gesture = RulerDrag{map};
            return;
        }
        m_gesture = ZoomBand{map, std::nullopt, position};
    } else if (button == Qt::MiddleButton) {
        m_pan = Pan{m_state.currentView, projection(), map};
        beginViewMove();
    } else if (button == Qt::RightButton) {
        if (m_waypoints->isChecked())
            captureWaypointAt(position, map);
        else
            placeUnitAt(position);
    }
}

void MapWindow::clearBand()
{
    if (band())
        m_gesture = {};
    m_canvas->hideBand();
}

void MapWindow::surfaceReleased(Qt::MouseButton button, const QPointF &position)
{
    if (button == Qt::MiddleButton) {
        m_pan.reset();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (dragging()) {
        finishDrag(position);
        return;
    }
    if (std::holds_alternative<RulerDrag>(m_gesture)) {
        m_gesture = {};
        return;
    }
    const ZoomBand *b = band();
    if (!b)
        return;
    // A click without a drag, or a drag along one line that has no area, zooms nowhere.
    if (!b->corner || b->corner->x() == b->start.x() || b->corner->y() == b->start.y()) {
        clearBand();
        return;
    }
    const QPointF start = b->start, corner = *b->corner;
    const int answer = dialogs().message(kZoomQuestion, mb::Question | mb::YesNo, kZoomTitle);
    m_canvas->hideBand();
    if (answer == mb::IdYes) {
        endBurst();
        m_state.previousView = m_state.currentView;
        MapBounds &v = m_state.currentView;
        if (corner.y() > start.y()) {
            v.top = corner.y();
            v.bottom = start.y();
        } else {
            v.bottom = corner.y();
            v.top = start.y();
        }
        if (corner.x() > start.x()) {
            v.right = corner.x();
            v.left = start.x();
        } else {
            v.left = corner.x();
            v.right = start.x();
        }
        CapturedWaypoints().forget();
        // Zoomed views always show the outline; the picture returns with a map choice.
        m_state.bitmapFile.clear();
        m_canvas->clear();
        m_zoomBack->setEnabled(true);
        redrawMap(DrawMode::Show);
    }
    clearBand();
}

void MapWindow::surfaceWheeled(const QPointF &position, double notches)
{
    if (!m_loaded || !projection().isValid() || dragging())
        return;
    // Away from the user zooms in, about the position under the pointer.
    const QPointF centre = projection().toMap(position);
    const double factor = std::pow(kWheelFactor, notches);
    MapBounds v = m_state.currentView;
    auto scaled = [&](double edge, double about) { return about + (edge - about) / factor; };
    v.top = scaled(v.top, centre.y());
    v.bottom = scaled(v.bottom, centre.y());
    v.left = scaled(v.left, centre.x());
    v.right = scaled(v.right, centre.x());
    // Closer than about a metre, or wider than the world, is no chart to work on.
    const double lonSpan = std::abs(v.right - v.left), latSpan = std::abs(v.top - v.bottom);
    if (notches > 0 && std::min(lonSpan, latSpan) < 1e-5)
        return;
    if (notches < 0 && (lonSpan > 720 || latSpan > 360))
        return;
    beginViewMove();
    setView(v);
    redrawFrame();
}

void MapWindow::surfaceKey(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Escape) {
        cancelDrag();
        return;
    }
    if (!m_loaded || !projection().isValid() || dragging())
        return;
    // A quarter of the view in the arrow's direction: east and north are the larger numbers.
    const double dLon = std::abs(m_state.currentView.right - m_state.currentView.left) / 4;
    const double dLat = std::abs(m_state.currentView.top - m_state.currentView.bottom) / 4;
    MapBounds v = m_state.currentView;
    switch (key) {
    case Qt::Key_Left:
        v.left -= dLon;
        v.right -= dLon;
        break;
    case Qt::Key_Right:
        v.left += dLon;
        v.right += dLon;
        break;
    case Qt::Key_Up:
        v.top += dLat;
        v.bottom += dLat;
        break;
    case Qt::Key_Down:
        v.top -= dLat;
        v.bottom -= dLat;
        break;
    default:
        return;
    }
    beginViewMove();
    setView(v);
    redrawFrame();
}

void MapWindow::beginViewMove()
{
    // The first move of a burst remembers the view before it, once, for Zoom Back; a drag
    // with the middle button is one burst however long it pauses.
    const bool newBurst = !m_burst.isValid() || (!m_pan && m_burst.elapsed() >= kBurstPause);
    if (newBurst) {
        m_state.previousView = m_state.currentView;
        m_zoomBack->setEnabled(true);
    }
    m_burst.start();
}

void MapWindow::endBurst()
{
    m_burst.invalidate();
}

void MapWindow::setView(const MapBounds &view)
{
    m_state.currentView = view;
}

void MapWindow::captureWaypointAt(const QPointF &surfacePoint, const QPointF &map)
{
    CapturedWaypointList &list = CapturedWaypoints();
    {
        QPainter p(&m_canvas->image());
        QPen pen{QColor(mapcolour::friendly)};
        pen.setCosmetic(true);
        p.setPen(pen);
        if (list.count > 0) {
            const CapturedWaypoint &last = list.slot(list.count);
            p.drawLine(projection().toSurface(last.latitude, last.longitude), surfacePoint);
        } else {
            p.drawPoint(surfacePoint);
        }
        const double r = std::max(m_lastRedraw.symbolUnit * kWaypointRadius, kSmallestRadius);
        p.drawEllipse(surfacePoint, r, r);
    }
    m_canvas->update();
    CaptureWaypoint(list, map.y(), map.x(), waypointControls());
    dialogs().setClipboardText(m_positionText);
}

void MapWindow::placeUnitAt(const QPointF &surfacePoint)
{
    {
        QPainter p(&m_canvas->image());
        QPen pen{QColor(mapcolour::groundPlain)};
        pen.setCosmetic(true);
        p.setPen(pen);
        const double r = std::max(m_lastRedraw.symbolUnit / 8, kSmallestRadius);
        p.drawEllipse(surfacePoint, r, r);
    }
    m_canvas->update();
    const QString lat = m_lat->text();
    const QString lon = m_long->text();
    QWidget *unit = WindowRegistry::instance().show(windows::Unit);
    if (auto *target = dynamic_cast<PositionTarget *>(unit)) {
        if (!target->hasPosition() ||
            dialogs().message(kOverwriteQuestion, mb::Question | mb::YesNo, AppTitle) == mb::IdYes)
            target->setPosition(lat, lon);
    }
    dialogs().setClipboardText(m_positionText);
}

// --- Moving units and waypoints ---------------------------------------------------------------

const ChartTarget *MapWindow::targetAt(const QPointF &surfacePoint, Reach reach) const
{
    // The symbol drawn last lies on top, so it is the one found.
    const bool movable = reach == Reach::Pick;
    const double least = movable ? 0 : kHoverRadius;
    const auto &targets = m_lastRedraw.targets;
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        if (movable && it->kind != ChartTarget::Kind::Unit && it->kind != ChartTarget::Kind::Waypoint)
            continue;
        const QPointF d = surfacePoint - it->at;
        if (std::hypot(d.x(), d.y()) <= std::max(it->radius, least) + kPickSlack)
            return &*it;
    }
    return nullptr;
}

MapWindow::DragRecord MapWindow::dragRecord(const ChartTarget &target, const MapScene &scene) const
{
    namespace f = fmt;
    DragRecord r;
    if (target.kind == ChartTarget::Kind::Unit) {
        r.section = f::sectionName(f::unit::prefix, scene.units[size_t(target.item)].index);
        if (read(r.section, f::unit::typeId).isEmpty())
            return r;
        r.held = QStringList{read(r.section, f::unit::id), read(r.section, f::unit::positionLat),
                             read(r.section, f::unit::positionLon)};
        return r;
    }
    const ScenePath &path = scene.paths[size_t(target.item)];
    r.section = f::sectionName(f::waypointPath::prefix, path.index);
    r.key = f::numberedKey(f::waypointPath::waypoint, path.waypoints[size_t(target.waypoint)].index);
    const QString id = read(r.section, f::waypointPath::id);
    const QString line = read(r.section, r.key);
    if (id.isEmpty() || line.isEmpty())
        return r;
    const f::Waypoint w = f::parseWaypoint(line);
    r.held = QStringList{id, w.latitude, w.longitude};
    return r;
}

void MapWindow::dragTo(const QPointF &surfacePoint)
{
    MoveDrag &drag = *moveDrag();
    const QPointF map = projection().toMap(surfacePoint + drag.offset);
    const ChartTarget &t = drag.target;
    if (t.kind == ChartTarget::Kind::Unit) {
        SceneUnit &u = m_scene.units[size_t(t.item)];
        u.lat = map.y();
        u.lon = map.x();
    } else {
        SceneWaypoint &w = m_scene.paths[size_t(t.item)].waypoints[size_t(t.waypoint)];
        w.lat = map.y();
        w.lon = map.x();
    }
    drag.moved = drag.moved || surfacePoint != drag.pressedAt;
    redrawFrame();
}

void MapWindow::finishDrag(const QPointF &surfacePoint)
{
    // The drag ends here; its write is announced as the map's own, so the drop alone gathers
    // or reads back and redraws once.
    const MoveDrag drag = std::move(*moveDrag());
    m_gesture = {};
    // A Ctrl+click that never moved changes nothing, not even the coordinate's spelling.
    if (!drag.moved && surfacePoint == drag.pressedAt)
        return;
    const QPointF map = projection().toMap(surfacePoint + drag.offset);
    const QString lat = FormatLatitude(float(map.y()));
    const QString lon = FormatLongitude(float(map.x()));
    BeginAction();
    // Another program may have removed, renumbered or moved the record meanwhile: the move
    // is written only over the record that was picked up, where it was picked up, so no old
    // bytes come back and no half record is made.
    const DragRecord now = dragRecord(drag.target, drag.before);
    if (now.held.isEmpty() || now.held != drag.grabbed.held) {
        gatherScene();
        redrawFrame();
        const QString what = now.key.isEmpty() ? now.section : now.section + QLatin1Char(' ') + now.key;
        dialogs().message(what + QStringLiteral(" was changed or removed by another program while it was "
                                                "dragged; the move was not written."),
                          mb::Exclamation | mb::OkOnly, AppTitle);
        return;
    }
    // Nothing but this move changed the file since the scene was gathered: reading the moved
    // position back gives the file's scene without gathering the whole mission again.
    MissionDocument &mission = *m_document;
    const bool sceneCurrent = !drag.fileChanged && StampOf(mission.path()) == drag.before.file;
    const ChartTarget &target = drag.target;
    {
        // Both coordinates in one batch: the file is written once, as one step, and a write
        // that fails at the end is reported like any other.
        ReportingWriteBatch batch(mission, this, QStringLiteral("Move on the map"));
        if (now.key.isEmpty()) {
            WriteMissionKey(mission, now.section, fmt::unit::positionLat, lat);
            WriteMissionKey(mission, now.section, fmt::unit::positionLon, lon);
        } else {
            // Only the latitude and longitude fields change; the rest of the line stays as it is.
            QString value = mission.read(now.section, now.key);
            value = ReplaceWaypointField(value, WaypointField::Latitude, lat).value_or(value);
            value = ReplaceWaypointField(value, WaypointField::Longitude, lon).value_or(value);
            WriteMissionKey(mission, now.section, now.key, value);
        }
        batch.finish();
    }
    BeginAction();
    const bool reread = sceneCurrent && (target.kind == ChartTarget::Kind::Unit
                                             ? RereadUnitPosition(mission, m_scene, size_t(target.item))
                                             : RereadWaypointPosition(mission, m_scene, size_t(target.item),
                                                                      size_t(target.waypoint)));
    if (!reread)
        gatherScene();
    redrawFrame();
}

void MapWindow::cancelDrag()
{
    MoveDrag *drag = moveDrag();
    if (!drag)
        return;
    // The chart as before the drag, unless the file changed meanwhile: then as it is now.
    if (drag->fileChanged)
        gatherScene();
    else
        m_scene = std::move(drag->before);
    m_gesture = {};
    if (m_loaded && isVisible())
        redrawFrame();
}

// --- Ruler ------------------------------------------------------------------------------------

void MapWindow::rulerToggled(bool on)
{
    if (std::holds_alternative<RulerDrag>(m_gesture))
        m_gesture = {};
    if (!on) {
        m_rulerFrom.reset();
        m_rulerTo.reset();
    }
    // The rubber band is off while the ruler measures.
    clearBand();
    updateRuler();
}

QString MapWindow::rulerText() const
{
    if (!m_rulerFrom || !m_rulerTo)
        return {};
    return RulerText(m_rulerFrom->y(), m_rulerFrom->x(), m_rulerTo->y(), m_rulerTo->x());
}

void MapWindow::updateRuler()
{
    const QString text = rulerText();
    showValue(m_ruler, text);
    m_ruler->setVisible(!text.isEmpty());
    if (text.isEmpty() || !projection().isValid()) {
        m_canvas->setRulerLine(std::nullopt);
        return;
    }
    m_canvas->setRulerLine(QLineF(projection().toSurface(m_rulerFrom->y(), m_rulerFrom->x()),
                                  projection().toSurface(m_rulerTo->y(), m_rulerTo->x())));
}

// --- Tooltips ---------------------------------------------------------------------------------

QString MapWindow::toolTipAt(const QPointF &surfacePoint) const
{
    namespace f = fmt;
    const ChartTarget *hit = targetAt(surfacePoint, Reach::Hover);
    if (!hit)
        return {};
    auto line = [](const QString &caption, const QString &value) {
        return QLatin1Char('\n') + caption + QStringLiteral(": ") + value;
    };
    // The labels of this symbol the chart found no room for.
    QStringList leftOut;
    const int hitIndex = int(hit - m_lastRedraw.targets.data());
    for (const LeftOutLabel &l : m_lastRedraw.leftOut)
        if (l.target == hitIndex)
            leftOut.append(l.text);
    const QString notShown = leftOut.isEmpty() ? QString() : QLatin1Char('\n') + LeftOutLabelsText(leftOut);
    const QString record = [&]() -> QString {
        switch (hit->kind) {
        case ChartTarget::Kind::Unit: {
            const QString s = f::sectionName(f::unit::prefix, m_scene.units[size_t(hit->item)].index);
            return s + line(QStringLiteral("Id"), read(s, f::unit::id)) +
                   line(QStringLiteral("Name"), read(s, f::unit::name)) +
                   line(QStringLiteral("Type"), read(s, f::unit::typeId)) +
                   line(QStringLiteral("Altitude"), read(s, f::unit::positionAlt));
        }
        case ChartTarget::Kind::Waypoint: {
            const ScenePath &path = m_scene.paths[size_t(hit->item)];
            const int k = path.waypoints[size_t(hit->waypoint)].index;
            const QString s = f::sectionName(f::waypointPath::prefix, path.index);
            const QString key = f::numberedKey(f::waypointPath::waypoint, k);
            const f::Waypoint w = f::parseWaypoint(read(s, key));
            QString text = s + QStringLiteral(", ") + key + line(QStringLiteral("Path"), path.id) +
                           line(QStringLiteral("Index"), QString::number(k));
            const QString name = read(s, f::numberedKey(f::waypointPath::waypointName, k));
            if (!name.isEmpty())
                text += line(QStringLiteral("Name"), name);
            // The ETA is the flying time the path editor and the flight plan give; the waypoint's
            // own time field is shown beside it when it holds anything.
            const QString eta = m_document ? WaypointEta(*m_document, path.index, k) : QString();
            text += line(QStringLiteral("Altitude"), w.altitude) + line(QStringLiteral("Speed"), w.speed) +
                    line(QStringLiteral("ETA"), eta);
            if (!w.time.isEmpty())
                text += line(QStringLiteral("Time"), w.time);
            return text;
        }
        case ChartTarget::Kind::Airfield: {
            const MapFeature &a = m_state.features[size_t(hit->item)];
            return QStringLiteral("Runway ") + a.key + line(QStringLiteral("Name"), a.name) +
                   line(QStringLiteral("Type"), QStringLiteral("airfield")) +
                   line(QStringLiteral("Altitude"), QString::number(a.number)) +
                   line(QStringLiteral("Heading"), QString::number(a.heading));
        }
        case ChartTarget::Kind::Landmark: {
            const MapFeature &l = m_state.features[size_t(hit->item)];
            return QStringLiteral("Landmark ") + l.key + line(QStringLiteral("Type"), QStringLiteral("landmark"));
        }
        }
        return {};
    }();
    return record.isEmpty() ? record : record + notShown;
}

// --- Menus ------------------------------------------------------------------------------------

void MapWindow::print()
{
    if (!m_state.bitmapFile.isEmpty())
        return;
    redrawMap(DrawMode::Print);
}

void MapWindow::printBrowse()
{
    // As Print: no print of a background picture, nor of a view without area.
    if (!m_state.bitmapFile.isEmpty() || !MapProjection(m_state.currentView, surfaceSize()).isValid())
        return;
    printTo(BrowsePdfTarget(QDir(ListedFolder()).filePath(pdfName()), missionPath()));
}

void MapWindow::refresh()
{
    gatherScene();
    redrawMap(DrawMode::Show, OutlineSource::FileOrCache);
    CapturedWaypoints().forget();
}

void MapWindow::zoomBack()
{
    endBurst();
    m_state.currentView = m_state.previousView;
    CapturedWaypoints().forget();
    m_canvas->clear();
    m_zoomBack->setEnabled(false);
    redrawMap(DrawMode::Show);
    clearBand();
}

void MapWindow::resetZoom()
{
    endBurst();
    m_state.currentView = m_state.homeView;
    m_outline.emptyCache();
    gatherScene();
    redrawMap(DrawMode::Show, OutlineSource::FileOrCache);
}

void MapWindow::clearWaypoints()
{
    CapturedWaypoints().forget();
    redrawMap(DrawMode::Show);
}

void MapWindow::exportLast()
{
    if (const auto text = ExportLastText(CapturedWaypoints(), waypointControls()))
        dialogs().setClipboardText(*text);
    else
        dialogs().beep();
}

void MapWindow::exportPath()
{
    if (const auto text = ExportPathText(CapturedWaypoints(), waypointControls()))
        dialogs().setClipboardText(*text);
    else
        dialogs().beep();
}

void MapWindow::mapChosen(int index)
{
    endBurst();
    const QString name = m_map->itemText(index);
    if (!name.isEmpty()) {
        m_state.mapName = name;
        setWindowTitle(name);
        if (const auto entry = LookUpMap(name)) {
            m_state.currentView = entry->bounds;
            m_state.bitmapFile = entry->bitmapFile;
            m_state.pictureBounds = entry->bounds;
            m_state.homeView = m_state.currentView;
            CapturedWaypoints().forget();
        }
    }
    gatherScene();
    redrawMap(DrawMode::Show, OutlineSource::FileOrCache);
}

void MapWindow::notDrawnClicked()
{
    // The Check window lists what the checker finds now: one already open is checked anew by
    // opening it again.
    if (QWidget *open = WindowRegistry::instance().find(CheckWindowName))
        open->close();
    WindowRegistry::instance().show(CheckWindowName, /*restore=*/true);
}

// --- Speed boxes ------------------------------------------------------------------------------

void MapWindow::speedChanged(QLineEdit *changed)
{
    const SpeedTexts t = changed == m_kts   ? SpeedFromKnots(m_kts->text())
                         : changed == m_mph ? SpeedFromMph(m_mph->text())
                                            : SpeedFromKmh(m_speed->text());
    // The other two boxes take the converted figures without answering them in turn.
    auto follow = [changed](QLineEdit *box, const QString &text) {
        if (box == changed)
            return;
        const QSignalBlocker quiet(box);
        box->setText(text);
    };
    follow(m_kts, t.knots);
    follow(m_mph, t.mph);
    follow(m_speed, t.kmh);
}

// --- Window -----------------------------------------------------------------------------------

void MapWindow::resizeEvent(QResizeEvent *event)
{
    // The chart follows its own size (surfaceResized), which the layout changes with the window.
    QMainWindow::resizeEvent(event);
}

void MapWindow::closeEvent(QCloseEvent *event)
{
    m_outline.emptyCache();
    m_outline.whole().clear();
    QMainWindow::closeEvent(event);
}

void RegisterMapWindow()
{
    WindowRegistry::instance().registerWindow(
        windows::Map2, [](const std::shared_ptr<MissionDocument> &document) { return new MapWindow(document); });
}

} // namespace brisca

namespace brisca {

// The mission for map tools: the file's ending chooses GeoJSON, KML or GPX.
void MapWindow::exportForMapTools()
{
    const QString mission = missionPath();
    const QString suggested = QFileInfo(mission).absoluteDir().filePath(QFileInfo(mission).completeBaseName() +
                                                                        QStringLiteral(".geojson"));
    // A name typed without a folder is a file of the listed folder, not of wherever the editor runs.
    exportTo(InListedFolder(dialogs().input(kExportPrompt, QStringLiteral("Export"), suggested)));
}

void MapWindow::exportBrowse()
{
    const QString mission = missionPath();
    const QString suggested = QDir(ListedFolder()).filePath(QFileInfo(mission).completeBaseName() +
                                                            QStringLiteral(".geojson"));
    exportTo(dialogs().chooseFile(QStringLiteral("Export"), suggested,
                                  QStringLiteral("Map tool files (*.geojson *.kml *.gpx);;All files (*)"),
                                  FileChoice::Save));
}

void MapWindow::exportTo(const QString &target)
{
    if (target.isEmpty())
        return;
    const QString mission = missionPath();
    const QString ending = QFileInfo(target).suffix().toLower();
    const std::optional<ExchangeFormat> format =
        ending == QLatin1String("json") ? std::optional(ExchangeFormat::GeoJson) : ExchangeFormatFromName(ending);
    if (!format) {
        dialogs().message(target + QStringLiteral(" does not end in .geojson, .kml or .gpx"),
                          mb::Exclamation | mb::OkOnly, AppTitle);
        return;
    }
    const Result<MissionExport> r = ExportMission(mission, *format, appState().SettingsFile);
    // A file gets a new copy renamed over it; a FIFO or a device is written into, a folder refused.
    if (!r || !writeOutputFile(target, r->data)) {
        dialogs().message(r ? QStringLiteral("Cannot write ") + target : r.refusal().text(), mb::Exclamation | mb::OkOnly,
                          AppTitle);
        return;
    }
    if (!r->leftOut.isEmpty())
        dialogs().message(QStringLiteral("Exported to ") + target + QStringLiteral("; left out, as no reader can use their position:\n") +
                              r->leftOut.join(QLatin1Char('\n')),
                          mb::Information | mb::OkOnly, AppTitle);
}

} // namespace brisca
