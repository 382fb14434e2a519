// The chart as a designer works on it: drawn at its real size, following the current mission
// and saves to it, counting what it cannot place, zoomed with the wheel, panned with the
// middle button and the arrow keys, units and waypoints dragged into place, and the ruler.
#include "editors/record_editors.h"
#include "mission/mission_check.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "base/text.h"
#include "mainwin/check_window.h"
#include "mainwin/main_windows.h"
#include "map/map_window_fixture.h"
#include "ui/status_events.h"
#include "support/current_mission.h"

#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>

using namespace brisca;
using namespace brisca::test;

namespace {

void wheel(QWidget *w, QPoint at, int angle)
{
    QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

double lonSpan(const MapBounds &v)
{
    return std::abs(v.right - v.left);
}
double latSpan(const MapBounds &v)
{
    return std::abs(v.top - v.bottom);
}

// The mission file with `key=` lines of one section changed to the values given.
QByteArray withValues(QByteArray file, const QList<std::pair<QByteArray, QByteArray>> &lines)
{
    for (const auto &[from, to] : lines) {
        EXPECT_TRUE(file.contains(from)) << from.constData();
        file.replace(from, to);
    }
    return file;
}

class LiveChart : public MapWindowTest
{
protected:
    QString notDrawn() const
    {
        auto *b = child<QPushButton>("cNotDrawn");
        return b && b->isVisible() ? b->text() : QString();
    }
    quint64 writes() const { return ProfileCache::instance().counters().writes; }
};

TEST_F(LiveChart, TheFirstDrawingFillsTheChartAtItsLaidOutSize)
{
    // A unit near the south-east corner lies far outside a 120 by 120 pixel corner.
    world.mission(MapWorld::units({{"3101", "N55 3", "W5 3"}}));
    MapWindow &m = open(false);
    const QSize size = canvas()->size();
    ASSERT_GT(size.width(), 400);
    ASSERT_GT(size.height(), 300);
    EXPECT_EQ(m.projection().surface(), QSizeF(size));
    EXPECT_EQ(canvas()->image().size(), size * canvas()->devicePixelRatio());
    const QPointF unit = m.projection().toSurface(55.05, -5.05);
    EXPECT_GT(unit.x(), size.width() * 0.9);
    EXPECT_GT(unit.y(), size.height() * 0.9);
    EXPECT_TRUE(colourNear(canvas()->image(), unit, mapcolour::groundPlain));

    // Every size change of the chart itself draws it again at the new size.
    const QSize smaller = size - QSize(200, 20);
    map->resize(map->size() - QSize(200, 20));
    for (int i = 0; i < 50 && canvas()->size() != smaller; ++i)
        QTest::qWait(5);
    ASSERT_EQ(canvas()->size(), smaller);
    EXPECT_EQ(m.projection().surface(), QSizeF(smaller));
    EXPECT_TRUE(colourNear(canvas()->image(), m.projection().toSurface(55.05, -5.05), mapcolour::groundPlain));
}

// Resizing while minimized draws nothing; the restore, which brings no resize of its own,
// draws the chart at the size it has now.
TEST_F(LiveChart, ARestoreDrawsTheChartAtTheSizeItGotWhileMinimized)
{
    world.mission(MapWorld::units({{"3101", "N55 3", "W5 3"}}));
    MapWindow &m = open();
    CapturedWaypoints().count = 2;
    map->showMinimized();
    ASSERT_TRUE(map->isMinimized());
    const QSize bigger = canvas()->size() + QSize(100, 50);
    map->resize(map->size() + QSize(100, 50));
    for (int i = 0; i < 50 && canvas()->size() != bigger; ++i)
        QTest::qWait(5);
    ASSERT_EQ(canvas()->size(), bigger);
    EXPECT_EQ(CapturedWaypoints().count, 2);

    map->showNormal();
    ASSERT_FALSE(map->isMinimized());
    EXPECT_EQ(m.projection().surface(), QSizeF(bigger));
    EXPECT_EQ(canvas()->image().size(), bigger * canvas()->devicePixelRatio());
    EXPECT_TRUE(colourNear(canvas()->image(), m.projection().toSurface(55.05, -5.05), mapcolour::groundPlain));
    EXPECT_EQ(CapturedWaypoints().count, 0);
}

TEST_F(LiveChart, FollowsTheMissionTheMainWindowMakesCurrent)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    MapWindow &m = open();
    EXPECT_TRUE(colourNear(canvas()->image(), at(55.5, -6), mapcolour::groundPlain));
    CapturedWaypoints().count = 2;

    // Another mission over Kintyre, as the main window makes it current.
    world.mission(MapWorld::units({{"4101", "N55 36", "W5 48"}}),
                  "[mission]\r\nallegiance=1\r\nmap=Kintyre\r\nmap_1=N55 50\r\nmap_left=W6 0\r\n"
                  "map_bottom=N55 20\r\nmap_right=W5 30\r\n");
    m.missionChanged();
    EXPECT_NEAR(m.state().currentView.top, 55 + 50.0 / 60, 1e-5);
    EXPECT_NEAR(m.state().currentView.left, -6, 1e-5);
    EXPECT_EQ(m.state().homeView, m.state().currentView);
    EXPECT_EQ(m.state().mapName, QStringLiteral("Kintyre"));
    EXPECT_EQ(CapturedWaypoints().count, 0);
    EXPECT_FALSE(action("mZoomBack")->isEnabled());
    EXPECT_EQ(child<QComboBox>("Map")->currentText(), QStringLiteral("Kintyre"));
    EXPECT_TRUE(colourNear(canvas()->image(), at(55.6, -5.8), mapcolour::groundPlain));
    // The first mission's unit (N55 30, W6 0) would sit on the west edge: nothing there now.
    EXPECT_FALSE(colourNear(canvas()->image(), at(55.5, -6), mapcolour::groundPlain, 4));
    EXPECT_TRUE(dialogs.calls.isEmpty());

    // A mission without an area leaves the chart empty and inert.
    world.mission({}, "[mission]\r\ntitle=No area\r\n");
    m.missionChanged();
    EXPECT_FALSE(m.projection().isValid());
    EXPECT_EQ(countColour(canvas()->image(), mapcolour::groundPlain), 0);

    // Back on a mission with an area, through the window coming forward again.
    world.mission(MapWorld::units({{"3101", "N55 45", "W6 30"}}));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    map->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(map.get()));
    EXPECT_EQ(m.state().currentView, (MapBounds{56, -7, 55, -5}));
    EXPECT_TRUE(colourNear(canvas()->image(), at(55.75, -6.5), mapcolour::groundPlain));
}

TEST_F(LiveChart, ASaveInTheUnitEditorMovesTheUnitOnTheChart)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    RegisterRecordEditors();
    open();
    QWidget *editor = WindowRegistry::instance().show(windows::Unit);
    ASSERT_NE(editor, nullptr);
    auto *lat = editor->findChild<QLineEdit *>(QStringLiteral("PLat"));
    ASSERT_NE(lat, nullptr);
    ASSERT_EQ(lat->text(), QStringLiteral("N55 30"));
    lat->setText(QStringLiteral("N55 45"));
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("cSave")), Qt::LeftButton);
    ASSERT_TRUE(readBytes(CurrentMission()).contains("position_lat=N55 45\r\n"));

    // The store announces the save of the current mission: the unit has moved already, and a
    // change of some other file is not this chart's business.
    ASSERT_TRUE(MissionDocument::open(world.dir.write(QStringLiteral("other.mis"), MapWorld::defaultHeader()))
                    ->write(u"unit.0", u"position_lat", u"N55 30")
                    .ok());
    EXPECT_TRUE(colourNear(canvas()->image(), at(55.75, -6), mapcolour::groundPlain));
    EXPECT_FALSE(colourNear(canvas()->image(), at(55.5, -6), mapcolour::groundPlain, 4));
}

// A chart opened on a mission without an area is empty until an area is saved into that mission,
// and then shows it at once.
TEST_F(LiveChart, AnAreaSavedIntoTheMissionBringsTheChart)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}), "[mission]\r\ntitle=No area yet\r\nmap=Islay\r\n");
    MapWindow &m = open(false);
    ASSERT_FALSE(m.projection().isValid());
    ASSERT_EQ(countColour(canvas()->image(), mapcolour::groundPlain), 0);
    {
        WriteBatch batch(QStringLiteral("Save mission"));
        for (const auto &[key, value] : {std::pair{u"map_1", u"N56 0"}, {u"map_left", u"W7 0"},
                                         {u"map_bottom", u"N55 0"}, {u"map_right", u"W5 0"}})
            ASSERT_TRUE(WriteMissionKeyAt(CurrentMission(), u"mission", key, value).ok());
        EXPECT_TRUE(batch.finish().empty());
    }
    ASSERT_TRUE(m.projection().isValid());
    EXPECT_EQ(m.state().currentView, (MapBounds{56, -7, 55, -5}));
    EXPECT_TRUE(colourNear(canvas()->image(), at(55.5, -6), mapcolour::groundPlain));
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

// Pixels of reddish text ink (the Not drawn line's colour, smoothed at its edges) in `image`,
// and the rows that hold any.
struct RedInk
{
    int pixels = 0;
    std::vector<int> rows;
    int right = -1;
    explicit RedInk(const QImage &image)
    {
        for (int y = 0; y < image.height(); ++y) {
            bool any = false;
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (qRed(c) - qGreen(c) > 60) {
                    ++pixels;
                    any = true;
                    right = std::max(right, x);
                }
            }
            if (any)
                rows.push_back(y);
        }
    }
    // Runs of rows with ink, one per line of text.
    int lines() const
    {
        int n = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            n += i == 0 || rows[i] > rows[i - 1] + 1;
        return n;
    }
};

TEST_F(LiveChart, ALongNotDrawnLineWrapsInsideItsColumnAndShowsAllOfItsText)
{
    QByteArray units;
    for (int n = 0; n < 12; ++n)
        units += "[unit." + QByteArray::number(n) + "]\r\ntype_id=4101\r\nposition_lat=N55 3O\r\nposition_lon=W6 0\r\n";
    world.mission(units + "[waypoint_path.0]\r\nid=5000\r\nwaypoint.0=1,1,north,W6 45,1000,,,,400,,0\r\n");
    open(false);
    auto *b = child<QPushButton>("cNotDrawn");
    const QString text = QStringLiteral("Not drawn: 12 units, 1 waypoint (position unreadable)");
    ASSERT_EQ(notDrawn(), text);
    EXPECT_EQ(b->toolTip(), QStringLiteral("Show these records in the Check window"));
    const QWidget *column = child<QWidget>("MapColumn");
    const QFontMetrics m(b->font());
    // The text is far wider than the column, so it must take more than one line.
    ASSERT_GT(m.horizontalAdvance(text), column->width());
    EXPECT_TRUE(column->rect().contains(b->geometry()));
    EXPECT_TRUE(b->hasHeightForWidth());
    const int wanted = b->heightForWidth(b->width());
    EXPECT_GE(wanted, 2 * m.height());
    EXPECT_GE(b->height(), wanted);

    // What the button shows: the text in two lines or more, none of it cut off. Its ink is
    // that of the whole text written on one line (wrapping only drops blanks).
    const RedInk shown(b->grab().toImage());
    EXPECT_GE(shown.lines(), 2);
    EXPECT_LT(shown.right, b->width() - 1);
    EXPECT_LT(shown.rows.back(), b->height() - 1);
    QImage whole(m.horizontalAdvance(text) + 20, m.height() + 10, QImage::Format_RGB32);
    whole.fill(b->palette().color(QPalette::Button));
    {
        QPainter p(&whole);
        p.setFont(b->font());
        p.setPen(b->palette().color(QPalette::ButtonText));
        p.drawText(QPoint(5, 5 + m.ascent()), text);
    }
    const RedInk reference(whole);
    ASSERT_EQ(reference.lines(), 1);
    EXPECT_NEAR(shown.pixels, reference.pixels, reference.pixels / 10);
}

TEST_F(LiveChart, UnreadablePositionsAreCountedAndOpenTheCheckWindow)
{
    RegisterMainWindows();
    world.mission(MapWorld::units({
                      {"3101", "N55 30", "W6 0"},   // drawn
                      {"3101", "n55 30", "W6 30"},  // a lower-case hemisphere reads as south
                      {"4101", "N55 40", ""},       // no longitude
                      {"1101", "garbage", "W6 0"},  // an air unit: never drawn, never counted
                  }) +
                  "[waypoint_path.0]\r\nid=5000\r\nwaypoint.0=1,1,N55 20,W6 45,1000,,,,400,,0\r\n"
                  "waypoint.1=1,1,N55 61,W6 0,1000,,,,400,,0\r\n"
                  "waypoint.2=1,1,N55 20,W5 15,1000,,,,400,,0\r\n");
    // The line makes the column taller than a chart of 560 pixels.
    MapWindow &m = open(false);
    EXPECT_EQ(notDrawn(), QStringLiteral("Not drawn: 2 units, 1 waypoint (position unreadable)"));
    EXPECT_EQ(m.scene().units.size(), 1u);
    // The readable waypoints on either side of the unreadable one are still joined.
    EXPECT_TRUE(colourNear(canvas()->image(), at(55 + 20.0 / 60, -6), mapcolour::path, 1));

    QTest::mouseClick(child<QPushButton>("cNotDrawn"), Qt::LeftButton);
    auto *check = qobject_cast<CheckWindow *>(WindowRegistry::instance().find(CheckWindowName));
    ASSERT_NE(check, nullptr);
    QStringList found;
    for (const Finding &f : check->findings())
        found.append(f.section + QLatin1Char(' ') + f.key);
    EXPECT_TRUE(found.contains(QStringLiteral("unit.1 position_lat"))) << found.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("waypoint_path.0 waypoint.1")));

    // Once the mission is mended the line goes, and an open Check window is checked anew.
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    m.missionChanged();
    EXPECT_TRUE(notDrawn().isEmpty());
}

TEST(NotDrawn, CountsInTheLineAndTheCheckersCoordinateForm)
{
    struct Row
    {
        int units, waypoints;
        const char *text;
    } rows[] = {
        {0, 0, ""},
        {1, 0, "Not drawn: 1 unit (position unreadable)"},
        {0, 1, "Not drawn: 1 waypoint (position unreadable)"},
        {2, 1, "Not drawn: 2 units, 1 waypoint (position unreadable)"},
        {1, 3, "Not drawn: 1 unit, 3 waypoints (position unreadable)"},
    };
    for (const Row &r : rows) {
        MapScene s;
        for (int i = 0; i < r.units; ++i)
            s.unreadable.push_back({QStringLiteral("unit.1"), QStringLiteral("position_lat"), false});
        for (int i = 0; i < r.waypoints; ++i)
            s.unreadable.push_back({QStringLiteral("waypoint_path.0"), QStringLiteral("waypoint.0"), true});
        EXPECT_EQ(NotDrawnText(s), QString::fromLatin1(r.text));
    }

    // The chart and the checker agree on every text: what one cannot place the other reports.
    MapWorld world;
    ScriptedDialogs dialogs;
    struct Text
    {
        const char *text;
        bool latitude;
    } texts[] = {
        {"N55 30", true},   {"N55", true},        {"S0 0.5", true},     {"N90 0", true},    {"N90 0.1", true},
        {"N55 60", true},   {"N55 59.999", true}, {"n55 30", true},     {"55 30", true},    {"N55  30", true},
        {"N55 .5", true},   {"N55 30.", true},    {"N55 30,5", true},   {"E1 0", true},     {"E180 0", false},
        {"E180 0.1", false}, {"W6 16", false},    {"N6 16", false},     {"w6 16", false},   {"W-6", false},
    };
    for (const Text &t : texts) {
        SCOPED_TRACE(t.text);
        const QByteArray lat = t.latitude ? t.text : "N55 30";
        const QByteArray lon = t.latitude ? "W6 0" : t.text;
        world.mission(MapWorld::units({{"3101", lat.constData(), lon.constData()}}));
        bool reported = false;
        for (const Finding &f : CheckMission(CurrentMission()))
            reported = reported ||
                       (f.section == QStringLiteral("unit.0") &&
                        f.key == (t.latitude ? QStringLiteral("position_lat") : QStringLiteral("position_lon")) &&
                        (f.message.contains(QStringLiteral("as a coordinate")) || f.message.contains(QStringLiteral("beyond"))));
        EXPECT_EQ(ReadableCoordinate(QString::fromLatin1(t.text), t.latitude), !reported);
    }
}

TEST_F(LiveChart, TheWheelZoomsAboutThePointerAndABurstIsOneZoomBack)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    MapWindow &m = open();
    const MapBounds home = m.state().currentView;
    rightClick(at(55.5, -6.5));
    rightClick(at(55.7, -6.2));
    ASSERT_EQ(CapturedWaypoints().count, 2);

    const QPoint pointer(200, 150);
    const QPointF under = m.projection().toMap(pointer);
    wheel(canvas(), pointer, 120); // one notch away from the user: in
    EXPECT_NEAR(lonSpan(m.state().currentView), lonSpan(home) / 1.25, 1e-9);
    EXPECT_NEAR(latSpan(m.state().currentView), latSpan(home) / 1.25, 1e-9);
    const QPointF still = m.projection().toSurface(under.y(), under.x());
    EXPECT_NEAR(still.x(), pointer.x(), 1e-6);
    EXPECT_NEAR(still.y(), pointer.y(), 1e-6);
    EXPECT_TRUE(dialogs.calls.isEmpty());
    EXPECT_TRUE(action("mZoomBack")->isEnabled());
    // The captured waypoints stay and are drawn again where they now lie.
    EXPECT_EQ(CapturedWaypoints().count, 2);
    EXPECT_TRUE(colourNear(canvas()->image(), at(55.6, -6.35), mapcolour::friendly, 1));

    // More notches in the same burst, out as well as in: Zoom Back still returns home.
    wheel(canvas(), QPoint(400, 300), 240);
    wheel(canvas(), QPoint(400, 300), -120);
    EXPECT_NEAR(lonSpan(m.state().currentView), lonSpan(home) / (1.25 * 1.25), 1e-9);
    EXPECT_EQ(m.state().previousView, home);
    action("mZoomBack")->trigger();
    EXPECT_EQ(m.state().currentView, home);
    EXPECT_FALSE(action("mZoomBack")->isEnabled());

    // After half a second without a move a new burst remembers the view before it.
    wheel(canvas(), pointer, 120);
    const MapBounds first = m.state().currentView;
    QTest::qWait(600);
    wheel(canvas(), pointer, 120);
    EXPECT_EQ(m.state().previousView, first);
}

// The view moving under a rectangle being dragged out (a wheel turn, an arrow key) moves the
// rectangle with the map: it shows the area it then zooms to.
TEST_F(LiveChart, AZoomRectangleStaysOnTheMapWhileTheViewMovesUnderIt)
{
    world.mission({});
    for (const bool byWheel : {true, false}) {
        SCOPED_TRACE(byWheel ? "wheel" : "arrow key");
        MapWindow &m = open();
        const QPointF start = m.projection().toMap(QPointF(100, 100));
        QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(canvas(), QPoint(200, 200));
        if (byWheel) {
            wheel(canvas(), QPoint(400, 280), 120);
        } else {
            canvas()->setFocus();
            QTest::keyClick(canvas(), Qt::Key_Right);
        }
        const QPoint corner(300, 300);
        QTest::mouseMove(canvas(), corner);
        const QPointF startNow = m.projection().toSurface(start.y(), start.x());
        EXPECT_EQ(canvas()->findChild<QWidget *>(QStringLiteral("ZoomBand"))->geometry(),
                  QRectF(startNow, QPointF(corner)).normalized().toAlignedRect());

        const QPointF end = m.projection().toMap(QPointF(corner));
        dialogs.expectMessage(QStringLiteral("Zoom to selection"), mb::Question | mb::YesNo, mb::IdYes);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, corner);
        const MapBounds &v = m.state().currentView;
        EXPECT_NEAR(v.top, start.y(), 1e-9);
        EXPECT_NEAR(v.left, start.x(), 1e-9);
        EXPECT_NEAR(v.bottom, end.y(), 1e-9);
        EXPECT_NEAR(v.right, end.x(), 1e-9);
        EXPECT_TRUE(dialogs.allAnswered());
    }
}

TEST_F(LiveChart, TheMiddleButtonAndTheArrowKeysPanKeepingThePicture)
{
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(qRgb(200, 220, 255));
    const QString file = world.dir.file(QStringLiteral("islay.png"));
    ASSERT_TRUE(picture.save(file));
    world.settings(world.outline, QString(), file);
    world.mission({}, MapWorld::defaultHeader().replace("map=Islay", "map=Picture"));
    MapWindow &m = open();
    const MapBounds home = m.state().currentView;
    const QRgb sky = qRgb(200, 220, 255) & 0xffffff;
    ASSERT_EQ(canvas()->image().pixel(30, 50) & 0xffffff, sky);

    // The grabbed position follows the pointer: 100 pixels right and 56 down is a quarter of
    // a degree of longitude west and a tenth of a degree of latitude north.
    const QPoint from(300, 200), to(400, 256);
    const QPointF grabbed = m.projection().toMap(from);
    QTest::mousePress(canvas(), Qt::MiddleButton, {}, from);
    QTest::mouseMove(canvas(), QPoint(350, 230));
    QTest::mouseMove(canvas(), to);
    QTest::mouseRelease(canvas(), Qt::MiddleButton, {}, to);
    const QPointF now = m.projection().toSurface(grabbed.y(), grabbed.x());
    EXPECT_NEAR(now.x(), to.x(), 1e-6);
    EXPECT_NEAR(now.y(), to.y(), 1e-6);
    EXPECT_NEAR(m.state().currentView.left, home.left - 0.25, 1e-9);
    EXPECT_NEAR(m.state().currentView.top, home.top + 0.1, 1e-9);
    EXPECT_TRUE(dialogs.calls.isEmpty());
    // The picture stays and moves with the chart: its north-west corner is off the top left.
    EXPECT_EQ(m.state().bitmapFile, file);
    EXPECT_EQ(canvas()->image().pixel(60, 30) & 0xffffff, mapcolour::background & 0xffffff);
    EXPECT_EQ(canvas()->image().pixel(130, 100) & 0xffffff, sky);

    // The arrow keys move the view a quarter of itself, within the same burst.
    canvas()->setFocus();
    const MapBounds before = m.state().currentView;
    QTest::keyClick(canvas(), Qt::Key_Right);
    EXPECT_NEAR(m.state().currentView.left, before.left + lonSpan(before) / 4, 1e-9);
    EXPECT_NEAR(m.state().currentView.right, before.right + lonSpan(before) / 4, 1e-9);
    QTest::keyClick(canvas(), Qt::Key_Up);
    EXPECT_NEAR(m.state().currentView.top, before.top + latSpan(before) / 4, 1e-9);
    QTest::keyClick(canvas(), Qt::Key_Down);
    QTest::keyClick(canvas(), Qt::Key_Left);
    EXPECT_NEAR(m.state().currentView.left, before.left, 1e-9);
    EXPECT_NEAR(m.state().currentView.top, before.top, 1e-9);
    EXPECT_EQ(m.state().previousView, home);
}

TEST_F(LiveChart, ControlDraggingAUnitWritesItsTwoCoordinatesInOneWrite)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}, {"4101", "N55 45", "W6 30"}}));
    MapWindow &m = open();
    const QByteArray before = readBytes(CurrentMission());
    const quint64 writesBefore = writes();

    // Grabbed two pixels off its centre: that point of the symbol follows the pointer.
    const QPointF centre = m.projection().toSurface(55.5, -6);
    const QPoint press = (centre + QPointF(2, 1)).toPoint();
    const QPoint release(press + QPoint(120, -84));
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::ControlModifier, press);
    QTest::mouseMove(canvas(), press + QPoint(60, -40));
    // While dragging, the symbol is drawn where the pointer has it and nowhere else.
    EXPECT_TRUE(colourNear(canvas()->image(), centre + QPointF(60, -40), mapcolour::groundPlain));
    EXPECT_FALSE(colourNear(canvas()->image(), centre, mapcolour::groundPlain, 3));
    QTest::mouseMove(canvas(), release);
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::ControlModifier, release);
    EXPECT_FALSE(canvas()->bandVisible());
    EXPECT_TRUE(dialogs.calls.isEmpty());

    const QPointF landed = m.projection().toMap(QPointF(release) + (centre - QPointF(press)));
    const QByteArray lat = FormatLatitude(float(landed.y())).toLatin1();
    const QByteArray lon = FormatLongitude(float(landed.x())).toLatin1();
    EXPECT_EQ(writes(), writesBefore + 1);
    EXPECT_EQ(readBytes(CurrentMission()),
              withValues(before, {{"position_lat=N55 30\r\nposition_lon=W6 0\r\n",
                                   "position_lat=" + lat + "\r\nposition_lon=" + lon + "\r\n"}}));
    EXPECT_TRUE(colourNear(canvas()->image(), m.projection().toSurface(landed.y(), landed.x()), mapcolour::groundPlain));

    // Escape during a drag puts it back; nothing is written.
    const QByteArray moved = readBytes(CurrentMission());
    const QPointF second = m.projection().toSurface(55.75, -6.5);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::ControlModifier, second.toPoint());
    QTest::mouseMove(canvas(), second.toPoint() + QPoint(50, 50));
    QTest::keyClick(canvas(), Qt::Key_Escape);
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::ControlModifier, second.toPoint() + QPoint(50, 50));
    EXPECT_EQ(readBytes(CurrentMission()), moved);
    EXPECT_TRUE(colourNear(canvas()->image(), second, mapcolour::groundPlain));

    // A Ctrl+click that does not move changes nothing, not even how the position is written.
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::ControlModifier, second.toPoint());
    EXPECT_EQ(readBytes(CurrentMission()), moved);
    EXPECT_EQ(writes(), writesBefore + 1);
}

// Ctrl is held for a drag, so Ctrl+Z is one key away: during a drag the undo and redo keys only
// beep. Undoing the last move of the unit being dragged would otherwise change it under the drag
// and get the drop refused as another program's change.
TEST_F(LiveChart, UndoAndRedoKeysWaitWhileAUnitIsDragged)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    MapWindow &m = open();
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    auto drag = [&](QPoint from, QPoint to, std::optional<QKeyCombination> midway) {
        QTest::mousePress(canvas(), Qt::LeftButton, Qt::ControlModifier, from);
        QTest::mouseMove(canvas(), (from + to) / 2);
        if (midway)
            QTest::keyClick(&m, midway->key(), midway->keyboardModifiers());
        QTest::mouseMove(canvas(), to);
        QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::ControlModifier, to);
    };
    const QPoint first = m.projection().toSurface(55.5, -6).toPoint();
    drag(first, first + QPoint(80, 0), std::nullopt);
    const QByteArray afterFirst = readBytes(CurrentMission());
    const int beeps = dialogs.beeps;

    const QKeyCombination keys[] = {QKeyCombination(Qt::ControlModifier, Qt::Key_Z),
                                    QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z),
                                    QKeyCombination(Qt::ControlModifier, Qt::Key_Y)};
    QPoint at = first + QPoint(80, 0);
    QByteArray last = afterFirst;
    for (const QKeyCombination key : keys) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        drag(at, at + QPoint(0, 40), key);
        at += QPoint(0, 40);
        EXPECT_TRUE(dialogs.calls.isEmpty()) << "the drop is not refused";
        EXPECT_NE(readBytes(CurrentMission()), last) << "the drop is written";
        last = readBytes(CurrentMission());
    }
    EXPECT_EQ(dialogs.beeps, beeps + 3);

    // Outside a drag the keys undo as before: three drops back is the first drop's file.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&m, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(readBytes(CurrentMission()), afterFirst);
}

// A catalogue map without area draws nothing and the old chart stays on the surface; when the
// mission then loses records, the symbols still shown there name and move nothing.
TEST_F(LiveChart, SymbolsLeftOnAChartThatCannotBeRedrawnNameAndMoveNothing)
{
    QByteArray settings = settingsText(world.outline, QString(), QString());
    settings.replace("Blank=\r\n", "Blank=\r\nShort=N55 30\r\n");
    appState().SettingsFile = world.dir.write(QStringLiteral("Brisca.ini"), settings);
    ageFile(appState().SettingsFile);
    world.mission(MapWorld::units({{"3101", "N55 20", "W6 0"}, {"3101", "N55 40", "W6 30"}}) +
                  "[waypoint_path.0]\r\nid=5000\r\nwaypoint.0=1,1,N55 30,W5 30,1000,,,,400,,0\r\n");
    MapWindow &m = open();
    const QPoint unit = at(55 + 40.0 / 60, -6.5);
    const QPoint waypoint = at(55.5, -5.5);
    ASSERT_TRUE(m.toolTipAt(unit).startsWith(QStringLiteral("unit.1\n")));
    ASSERT_TRUE(m.toolTipAt(waypoint).startsWith(QStringLiteral("waypoint_path.0")));
    auto *maps = child<QComboBox>("Map");
    emit maps->activated(maps->findText(QStringLiteral("Short")));
    ASSERT_FALSE(MapProjection(m.state().currentView, QSizeF(canvas()->size())).isValid());

    const QByteArray fewer = MapWorld::defaultHeader() + MapWorld::units({{"3101", "N55 20", "W6 0"}});
    QFile file(CurrentMission());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fewer);
    file.close();
    ageFile(CurrentMission(), 100);
    BeginAction();
    CurrentDocument().checkFile();
    ASSERT_EQ(m.scene().units.size(), 1u);
    ASSERT_TRUE(m.scene().paths.empty());

    for (const QPoint p : {unit, waypoint}) {
        SCOPED_TRACE(p.x());
        EXPECT_EQ(m.toolTipAt(p), QString());
        QTest::mousePress(canvas(), Qt::LeftButton, Qt::ControlModifier, p);
        QTest::mouseMove(canvas(), p + QPoint(30, 0));
        QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::ControlModifier, p + QPoint(30, 0));
        EXPECT_EQ(readBytes(CurrentMission()), fewer);
    }
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

// After a drop the chart is the file's: what the window shows equals the mission gathered
// anew, also where the moved position is shared through section strings or no longer reads.
TEST_F(LiveChart, AfterADropTheChartShowsWhatTheFileHolds)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        double lat, lon; // the symbol picked up
        int wheelOut;    // notches zoomed out first
        QPoint move;
        QByteArray meanwhile = {}, becomes = {}; // another program's change during the drag
    };
    const Case cases[] = {
        {"unit", MapWorld::units({{"3101", "N55 30", "W6 0"}, {"3101", "N55 40", "W6 30"}}), 55.5, -6, 0, {60, -40}},
        {"waypoint",
         "[waypoint_path.0]\r\nid=5000\r\nwaypoint.0=1,1,N55 30,W6 30,1000,,,,400,,0\r\n"
         "waypoint.1=0,1,N55 30,W5 30,1000,,,,400,,0\r\n",
         55.5, -6.5, 0, {40, -100}},
        {"shared through strings",
         MapWorld::units({{"3101", "%lat%", "W6 0"}, {"3101", "%lat%", "W6 30"}}) + "[strings]\r\n\"lat\"=N55 30\r\n",
         55.5, -6, 0, {0, -112}},
        {"beyond the pole", MapWorld::units({{"3101", "N55 30", "W6 0"}}), 55.5, -6, 20, {0, -400}},
        {"another unit moved meanwhile",
         MapWorld::units({{"3101", "N55 30", "W6 0"}, {"3101", "N55 40", "W6 30"}}),
         55.5,
         -6,
         0,
         {60, -40},
         "position_lat=N55 40",
         "position_lat=N55 45"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        world.mission(c.body);
        MapWindow &m = open();
        for (int i = 0; i < c.wheelOut; ++i)
            wheel(canvas(), QPoint(400, 280), -120);
        const QByteArray before = readBytes(CurrentMission());
        const QPoint press = m.projection().toSurface(c.lat, c.lon).toPoint();
        QTest::mousePress(canvas(), Qt::LeftButton, Qt::ControlModifier, press);
        if (!c.meanwhile.isEmpty()) {
            QFile file(CurrentMission());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(withValues(before, {{c.meanwhile, c.becomes}}));
            file.close();
            ageFile(CurrentMission(), 100);
            BeginAction();
            CheckProfileFile(CurrentMission());
        }
        QTest::mouseMove(canvas(), press + c.move);
        QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::ControlModifier, press + c.move);
        ASSERT_NE(readBytes(CurrentMission()), before);

        BeginAction();
        const MapScene file = GatherScene(CurrentDocument());
        const MapScene &shown = m.scene();
        ASSERT_EQ(shown.units.size(), file.units.size());
        for (size_t i = 0; i < file.units.size(); ++i) {
            EXPECT_EQ(shown.units[i].lat, file.units[i].lat) << i;
            EXPECT_EQ(shown.units[i].lon, file.units[i].lon) << i;
        }
        ASSERT_EQ(shown.paths.size(), file.paths.size());
        for (size_t p = 0; p < file.paths.size(); ++p) {
            ASSERT_EQ(shown.paths[p].waypoints.size(), file.paths[p].waypoints.size());
            for (size_t k = 0; k < file.paths[p].waypoints.size(); ++k) {
                EXPECT_EQ(shown.paths[p].waypoints[k].lat, file.paths[p].waypoints[k].lat) << k;
                EXPECT_EQ(shown.paths[p].waypoints[k].lon, file.paths[p].waypoints[k].lon) << k;
            }
        }
        EXPECT_EQ(NotDrawnText(shown), NotDrawnText(file));
        EXPECT_EQ(shown.file, file.file);
        EXPECT_TRUE(dialogs.calls.isEmpty());
    }
}

// A tooltip names a small symbol from a little further off than a Ctrl+press picks it up, and
// names an airfield, which a Ctrl+press never picks up: a Ctrl+drag from there zooms.
TEST_F(LiveChart, ATooltipReachesFurtherThanAPickUpAndOnlyUnitsAndWaypointsArePickedUp)
{
    world.mission(MapWorld::units({{"4201", "N55 30", "W6 30", "Flak"}}));
    MapWindow &m = open();
    const QByteArray before = readBytes(CurrentMission());
    const auto &targets = m.lastRedraw().targets;
    const auto unit = std::find_if(targets.begin(), targets.end(),
                                   [](const ChartTarget &t) { return t.kind == ChartTarget::Kind::Unit; });
    ASSERT_NE(unit, targets.end());
    ASSERT_LT(unit->radius, 4) << "a unit is drawn smaller than a tooltip's least reach";
    // Between the pick-up's reach (radius and 3) and the tooltip's (4 and 3).
    const QPoint between = (unit->at + QPointF(unit->radius + 3 + (4 - unit->radius) / 2, 0)).toPoint();
    const double off = QLineF(unit->at, QPointF(between)).length();
    ASSERT_GT(off, unit->radius + 3);
    ASSERT_LT(off, 7.0);
    EXPECT_TRUE(m.toolTipAt(between).startsWith(QStringLiteral("unit.0\n")));
    EXPECT_TRUE(m.toolTipAt(unit->at + QPointF(7, 0)).startsWith(QStringLiteral("unit.0\n")));
    EXPECT_TRUE(m.toolTipAt(unit->at + QPointF(7.5, 0)).isEmpty());

    const QPoint airfield = at(55 + 40.0 / 60, -6.25);
    ASSERT_TRUE(m.toolTipAt(airfield).startsWith(QStringLiteral("Runway ISLA")));
    for (const QPoint press : {between, airfield}) {
        SCOPED_TRACE(press.x());
        dialogs.expectMessage(QStringLiteral("Zoom to selection"), mb::Question | mb::YesNo, mb::IdNo);
        QTest::mousePress(canvas(), Qt::LeftButton, Qt::ControlModifier, press);
        QTest::mouseMove(canvas(), press + QPoint(30, 20));
        QTest::mouseMove(canvas(), press + QPoint(60, 40));
        QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::ControlModifier, press + QPoint(60, 40));
        EXPECT_TRUE(dialogs.allAnswered());
        EXPECT_EQ(readBytes(CurrentMission()), before);
    }
}

TEST_F(LiveChart, ControlDraggingAWaypointChangesOnlyItsLatitudeAndLongitudeFields)
{
    world.mission("[waypoint_path.0]\r\nid=5000\r\nwaypoint.0=1,1,N55 30,W6 30, 1000 ,2,3,4,400,7:30,0\r\n"
                  "waypoint.1=0,1,N55 30,W5 30,1000,,,,400,,0\r\n");
    MapWindow &m = open();
    const QByteArray before = readBytes(CurrentMission());
    const quint64 writesBefore = writes();
    const QPoint press = at(55.5, -6.5);
    const QPoint release = press + QPoint(40, -112);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::ControlModifier, press);
    QTest::mouseMove(canvas(), release);
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::ControlModifier, release);
    const QPointF landed = m.projection().toMap(QPointF(release) + (m.projection().toSurface(55.5, -6.5) - QPointF(press)));
    const QByteArray lat = FormatLatitude(float(landed.y())).toLatin1();
    const QByteArray lon = FormatLongitude(float(landed.x())).toLatin1();
    EXPECT_EQ(lat, "N55 42.000");
    EXPECT_EQ(lon, "W6 24.000");
    EXPECT_EQ(writes(), writesBefore + 1);
    EXPECT_EQ(readBytes(CurrentMission()),
              withValues(before, {{"waypoint.0=1,1,N55 30,W6 30, 1000 ,2,3,4,400,7:30,0\r\n",
                                   "waypoint.0=1,1," + lat + "," + lon + ", 1000 ,2,3,4,400,7:30,0\r\n"}}));
    // The leg follows its waypoint.
    EXPECT_TRUE(colourNear(canvas()->image(), (QPointF(release) + QPointF(at(55.5, -5.5))) / 2, mapcolour::path, 1));
}

TEST_F(LiveChart, TheRulerMeasuresTheDraggedLineInsteadOfZooming)
{
    world.mission({});
    MapWindow &m = open();
    const MapBounds home = m.state().currentView;
    EXPECT_EQ(action("mRuler")->text(), QStringLiteral("Ruler"));
    EXPECT_EQ(action("mRuler")->shortcut(), QKeySequence(QStringLiteral("R")));
    EXPECT_FALSE(action("mRuler")->isChecked());
    action("mRuler")->trigger();
    auto *label = child<QLabel>("lRuler");
    EXPECT_FALSE(label->isVisible());

    drag(at(55.5, -6.5), at(55.75, -6));
    EXPECT_EQ(m.state().currentView, home); // no zoom, no question
    EXPECT_TRUE(dialogs.calls.isEmpty());
    EXPECT_FALSE(canvas()->bandVisible());
    const QPointF a = m.projection().toMap(at(55.5, -6.5)), b = m.projection().toMap(at(55.75, -6));
    EXPECT_EQ(label->text(), RulerText(a.y(), a.x(), b.y(), b.x()));
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(canvas()->rulerLine().has_value());

    // A click is no measurement: the last one stays. Unchecking the ruler removes it.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(label->text(), RulerText(a.y(), a.x(), b.y(), b.x()));
    action("mRuler")->trigger();
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(canvas()->rulerLine().has_value());
    // And the rubber band is back.
    dialogs.expectMessage(QStringLiteral("Zoom to selection"), mb::Question | mb::YesNo, mb::IdNo);
    drag(QPoint(100, 100), QPoint(300, 200));
}

TEST(Ruler, DistanceInThreeUnitsAndTheInitialBearing)
{
    struct Row
    {
        double lat1, lon1, lat2, lon2;
        const char *text;
    } rows[] = {
        // One degree of longitude on the equator is 111.319 km.
        {0, 0, 0, 1, "Ruler: 111.3 km, 60.1 nm, 69.2 mi, bearing 090\u00B0"},
        {0, 0, 1, 0, "Ruler: 110.6 km, 59.7 nm, 68.7 mi, bearing 000\u00B0"},
        {51, 1, 51, 1, "Ruler: 0.0 km, 0.0 nm, 0.0 mi, bearing 000\u00B0"},
        // Due west rounds to 270; a bearing of 359.6 rounds to 000, never 360.
        {0, 1, 0, 0, "Ruler: 111.3 km, 60.1 nm, 69.2 mi, bearing 270\u00B0"},
        {0, 0, 1, -0.007, "Ruler: 110.6 km, 59.7 nm, 68.7 mi, bearing 000\u00B0"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(RulerText(r.lat1, r.lon1, r.lat2, r.lon2), QString::fromUtf8(r.text)) << r.text;
}

} // namespace

// Waypoints › Export… writes the mission for map tools in the format its file name ends in, and
// refuses an ending no map tool reads without writing anything.
TEST_F(LiveChart, ExportWritesTheMissionForMapTools)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    open();
    const QString gpx = world.dir.file(QStringLiteral("out.gpx"));
    dialogs.expectInput(QStringLiteral("Export the mission for map tools to (a .geojson, .kml or .gpx file):"), gpx);
    action("mExport")->trigger();
    const QByteArray written = readBytes(gpx);
    EXPECT_TRUE(written.contains("<gpx")) << written.constData();
    EXPECT_TRUE(written.contains("<wpt lat=\"55.5\"")) << written.constData();

    const QString shp = world.dir.file(QStringLiteral("out.shp"));
    dialogs.expectInput(QStringLiteral("Export the mission for map tools to (a .geojson, .kml or .gpx file):"), shp);
    dialogs.expectMessage(shp + QStringLiteral(" does not end in .geojson, .kml or .gpx"), 48);
    action("mExport")->trigger();
    EXPECT_FALSE(QFileInfo::exists(shp));
}
