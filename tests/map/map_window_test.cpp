// The map window driven as a user drives it: loading, the position read-out, zooming with the
// rubber band, Zoom Back and Reset Zoom, capturing waypoints and a unit position by right
// clicks, the menus, the speed boxes, choosing a map, resizing and printing.
#include "map/map_window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace brisca;
using namespace brisca::test;

namespace {

// Checks what loading alone sets up, before any input. The test area is two degrees wide and one
// high, so at 800 by 560 pixels the unit at N55 30, W6 0 falls at (400, 280).
TEST_F(MapWindowTest, LoadsTheMissionsAreaWithItsControlsInTheirFirstState)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    // A count left over from before, so that the zero expected below shows that opening the window
    // resets it.
    CapturedWaypoints().count = 3;
    MapWindow &m = open();
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Map"));
    EXPECT_EQ(m.pos(), QPoint(0, 0));
    EXPECT_EQ(m.state().mapName, QStringLiteral("Islay"));
    EXPECT_EQ(m.state().currentView, (MapBounds{56, -7, 55, -5}));
    EXPECT_EQ(m.state().homeView, m.state().currentView);
    EXPECT_EQ(CapturedWaypoints().count, 0);
    EXPECT_EQ(m.state().features.size(), 4u);

    auto *maps = child<QComboBox>("Map");
    ASSERT_EQ(maps->count(), 4);
    EXPECT_EQ(maps->itemText(1), QStringLiteral("Kintyre"));
    EXPECT_EQ(maps->currentText(), QStringLiteral("Islay"));
    // Two degrees of longitude against one of latitude: this far north a degree of longitude is
    // only a little over half as long, so the two figures come out close.
    EXPECT_EQ(child<QLabel>("HScale")->text(), QStringLiteral("124 km"));
    EXPECT_EQ(child<QLabel>("VScale")->text(), QStringLiteral("111 km"));

    EXPECT_EQ(child<QLineEdit>("tAlt")->text(), QStringLiteral("10000"));
    EXPECT_EQ(child<QLineEdit>("tSpeed")->text(), QStringLiteral("483"));
    EXPECT_EQ(child<QLineEdit>("tMph")->text(), QStringLiteral("300"));
    EXPECT_EQ(child<QLineEdit>("tKts")->text(), QStringLiteral("264"));
    EXPECT_TRUE(child<QCheckBox>("kMap")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("kAction")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("kCap")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("chkWpCol")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("chkGUCol")->isChecked());
    EXPECT_TRUE(child<QRadioButton>("oWpt")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("oUnits")->isChecked());
    EXPECT_TRUE(child<QLineEdit>("tLat")->isReadOnly());
    EXPECT_TRUE(child<QLineEdit>("tLong")->isReadOnly());
    for (const char *frame : {"Frame1", "Frame2", "Frame3", "Frame4", "Frame5"})
        EXPECT_NE(m.findChild<QGroupBox *>(QLatin1String(frame)), nullptr) << frame;

    // Zooming by dragging is shown as switched on and cannot be switched off; Zoom Back stays
    // disabled until there is a zoom to go back from.
    EXPECT_TRUE(action("mEZoom")->isChecked());
    EXPECT_FALSE(action("mEZoom")->isEnabled());
    EXPECT_FALSE(action("mZoomBack")->isEnabled());
    for (const char *name : {"mPrint", "mRefresh", "mRstZm", "mWptClr", "mExpLast", "mExpPath"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    for (const char *name : {"mGrDet", "mRunways", "mCEWp", "mWpSId"})
        EXPECT_FALSE(action(name)->isChecked()) << name;
    EXPECT_EQ(action("mGrDet")->text(), QStringLiteral("Ground Unit details"));

    // The chart: the outline and the unit.
    const QImage &image = canvas()->image();
    EXPECT_TRUE(colourNear(image, m.projection().toSurface(55.55, -6.15), mapcolour::foreground, 1));
    EXPECT_TRUE(colourNear(image, m.projection().toSurface(55.5, -6), mapcolour::groundPlain));
    EXPECT_TRUE(dialogs.calls.isEmpty());
    // An assertion rather than an expectation, because front() and back() must not be called on an
    // empty list. Only the two ends are checked: busy first, normal again last.
    ASSERT_FALSE(dialogs.pointers.isEmpty());
    EXPECT_EQ(dialogs.pointers.front(), Pointer::Busy);
    EXPECT_EQ(dialogs.pointers.back(), Pointer::Normal);
}

// The header names a map but gives no area. Everything that depends on the projection must then
// stay quiet, so a right click captures nothing and a move leaves the read-out blank.
TEST_F(MapWindowTest, AMissionWithoutAreaOpensEmptyAndInert)
{
    world.mission({}, "[mission]\r\ntitle=No map\r\nmap=Islay\r\n");
    // The outline file is missing too, yet no box is expected: without an area the window does not
    // get as far as checking for it.
    world.settings(world.dir.file(QStringLiteral("missing.txt")), QString(), QString());
    CapturedWaypoints().count = 2;
    MapWindow &m = open(false);
    // No outline check, no drawing, no list, no features; the captured waypoints stay.
    EXPECT_TRUE(dialogs.calls.isEmpty());
    EXPECT_TRUE(dialogs.pointers.isEmpty());
    EXPECT_EQ(child<QComboBox>("Map")->count(), 0);
    EXPECT_TRUE(m.state().features.empty());
    EXPECT_EQ(CapturedWaypoints().count, 2);
    EXPECT_FALSE(m.projection().isValid());
    rightClick(QPoint(50, 50));
    QTest::mouseMove(canvas(), QPoint(60, 60));
    EXPECT_TRUE(child<QLineEdit>("tLat")->text().isEmpty());
    EXPECT_EQ(CapturedWaypoints().count, 2);
    EXPECT_TRUE(dialogs.clipboard.isEmpty());
}

TEST_F(MapWindowTest, AMissingOutlineFileIsReportedOnceAndTheChartDrawnWithout)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    const QString missing = world.dir.file(QStringLiteral("gone.txt"));
    world.settings(missing, QString(), QString());
    // Scripted before open() because the box comes up while the window is loading, inside that
    // call.
    dialogs.expectMessage(QStringLiteral("Map File ") + missing + QStringLiteral(" undefined or not found!"),
                          mb::Exclamation | mb::OkOnly);
    MapWindow &m = open();
    EXPECT_EQ(dialogs.titles.value(0), AppTitle);
    EXPECT_TRUE(colourNear(canvas()->image(), m.projection().toSurface(55.5, -6), mapcolour::groundPlain));
    // A redraw must not report the missing file again, so the count of calls stays at one.
    action("mRefresh")->trigger();
    EXPECT_EQ(dialogs.calls.size(), 1);

    world.settings(QString(), QString(), QString());
    // With an empty path the message has two spaces in a row, where the file name would stand.
    dialogs.expectMessage(QStringLiteral("Map File  undefined or not found!"), mb::Exclamation | mb::OkOnly);
    open(false);
}

TEST_F(MapWindowTest, MouseMovesShowThePositionInTheBoxesAndTheCaption)
{
    world.mission({});
    MapWindow &m = open();
    // The position falls on a whole pixel, (400, 280), so the read-out is exact to the last
    // decimal. A point between pixels would be rounded and read slightly off.
    QTest::mouseMove(canvas(), at(55.5, -6));
    EXPECT_EQ(child<QLineEdit>("tLat")->text(), QStringLiteral("N55 30.000"));
    EXPECT_EQ(child<QLineEdit>("tLong")->text(), QStringLiteral("W6 0.000"));
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Islay: N55 30.000,W6 0.000"));
    EXPECT_EQ(m.positionText(), QStringLiteral("N55 30.000,W6 0.000"));
    // Typing into the read-outs changes nothing.
    QTest::keyClicks(child<QLineEdit>("tLat"), QStringLiteral("x"));
    EXPECT_EQ(child<QLineEdit>("tLat")->text(), QStringLiteral("N55 30.000"));
}

TEST_F(MapWindowTest, DraggingARectangleAsksAndZoomsToIt)
{
    world.mission({});
    MapWindow &m = open();
    const MapBounds home = m.state().currentView;
    // Set by hand rather than clicked, so that the zero below shows that zooming forgets captured
    // waypoints.
    CapturedWaypoints().count = 2;
    // Drag from the south-east to the north-west corner of N55 30 to N55 45, W6 30 to W6 0.
    const QPoint se = at(55.5, -6), nw = at(55.75, -6.5);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, se);
    QTest::mouseMove(canvas(), nw);
    EXPECT_TRUE(canvas()->bandVisible());
    // The question is asked during the release, so its answer has to be waiting before the button
    // goes up.
    dialogs.expectMessage(QStringLiteral("Zoom to selection"), mb::Question | mb::YesNo, mb::IdYes);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, nw);
    EXPECT_EQ(dialogs.titles.value(0), QStringLiteral("Brisca"));
    EXPECT_FALSE(canvas()->bandVisible());
    const MapBounds &v = m.state().currentView;
    EXPECT_NEAR(v.top, 55.75, 1e-9);
    EXPECT_NEAR(v.bottom, 55.5, 1e-9);
    EXPECT_NEAR(v.left, -6.5, 1e-9);
    EXPECT_NEAR(v.right, -6, 1e-9);
    // The view being left is kept for Zoom Back, while the home view stays the map's full area for
    // Reset Zoom.
    EXPECT_EQ(m.state().previousView, home);
    EXPECT_EQ(m.state().homeView, home);
    EXPECT_TRUE(action("mZoomBack")->isEnabled());
    EXPECT_EQ(CapturedWaypoints().count, 0);
    // The projection follows: the new corner is the surface's corner.
    EXPECT_NEAR(m.projection().toSurface(55.75, -6.5).x(), 0, 1e-9);
    // A quarter of a degree of latitude is a little under 28 km; the label drops the fraction
    // instead of rounding.
    EXPECT_EQ(child<QLabel>("VScale")->text(), QStringLiteral("27 km"));

    // Answering No leaves the view alone and the band gone.
    const MapBounds zoomed = m.state().currentView;
    dialogs.expectMessage(QStringLiteral("Zoom to selection"), mb::Question | mb::YesNo, mb::IdNo);
    drag(QPoint(10, 10), QPoint(100, 80));
    EXPECT_EQ(m.state().currentView, zoomed);
    EXPECT_FALSE(canvas()->bandVisible());
    // A later move draws no rubber band: the start point was cleared.
    QTest::mouseMove(canvas(), QPoint(150, 150));
    EXPECT_FALSE(canvas()->bandVisible());
}

TEST_F(MapWindowTest, AClickWithoutADragAsksNothing)
{
    world.mission({});
    MapWindow &m = open();
    const MapBounds home = m.state().currentView;
    // Press and release at the same point make no rectangle. The move afterwards would draw a band
    // if the click had left its start point behind.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(canvas(), QPoint(200, 150));
    EXPECT_FALSE(canvas()->bandVisible());
    EXPECT_EQ(m.state().currentView, home);
    // A drag along one line has no area and zooms nowhere either.
    drag(QPoint(100, 100), QPoint(300, 100));
    EXPECT_EQ(m.state().currentView, home);
    // Covers both the click and the flat drag: neither may bring up the zoom question.
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

TEST_F(MapWindowTest, ZoomBackReturnsOneLevelAndResetZoomGoesHome)
{
    world.mission({});
    MapWindow &m = open();
    const MapBounds home = m.state().currentView;
    dialogs.expectMessage(QStringLiteral("Zoom to selection"), mb::Question | mb::YesNo, mb::IdYes);
    // From the full area this selects W6 45 to W5 45: 100 / 400 and 500 / 400 degrees east of the
    // left edge at W7.
    drag(QPoint(100, 50), QPoint(500, 350));
    const MapBounds first = m.state().currentView;
    dialogs.expectMessage(QStringLiteral("Zoom to selection"), mb::Question | mb::YesNo, mb::IdYes);
    // The same kind of drag inside the zoomed view, where 800 pixels now span one degree, so these
    // 200 pixels cover a quarter of a degree.
    drag(QPoint(100, 50), QPoint(300, 250));
    ASSERT_NE(m.state().currentView, first);

    CapturedWaypoints().count = 1;
    action("mZoomBack")->trigger();
    EXPECT_EQ(m.state().currentView, first);
    // Only one earlier view is remembered, so after a single step back there is nowhere further to
    // go, even though two zooms were made.
    EXPECT_FALSE(action("mZoomBack")->isEnabled());
    EXPECT_EQ(CapturedWaypoints().count, 0);

    // Reset Zoom: home, the cache emptied and read again; Zoom Back and the captured
    // waypoints as they were.
    int loads = 0;
    // Counts loadings through the progress link, which is called once when the outline is read
    // from the file. The function refers to a local variable, so it must not outlive the test;
    // TearDown puts an empty link back.
    progressLink().show = [&](const QString &) { ++loads; };
    CapturedWaypoints().count = 1;
    action("mRstZm")->trigger();
    EXPECT_EQ(m.state().currentView, home);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(CapturedWaypoints().count, 1);
    EXPECT_FALSE(action("mZoomBack")->isEnabled());
    // Going back copied this view into the current one and left it stored, and Reset Zoom does not
    // touch it either.
    EXPECT_EQ(m.state().previousView, first);
    // Refresh draws from the cache.
    action("mRefresh")->trigger();
    EXPECT_EQ(loads, 1);
    // Refresh forgets the captured waypoints, where Reset Zoom above kept them.
    EXPECT_EQ(CapturedWaypoints().count, 0);
}

TEST_F(MapWindowTest, AZoomedPictureMapShowsTheOutlineUntilTheMapIsChosenAgain)
{
    world.mission({});
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(qRgb(200, 220, 255));
    const QString file = world.dir.file(QStringLiteral("islay.png"));
    ASSERT_TRUE(picture.save(file));
    world.settings(world.outline, QString(), file);
    world.mission({}, MapWorld::defaultHeader().replace("map=Islay", "map=Picture"));
    MapWindow &m = open();
    EXPECT_EQ(m.state().bitmapFile, file);
    // The mask drops the alpha byte, so only red, green and blue are compared.
    const QRgb sky = qRgb(200, 220, 255) & 0xffffff;
    // A pixel clear of the grid and its labels.
    const QPoint clear(30, 50);
    EXPECT_EQ(canvas()->image().pixel(clear) & 0xffffff, sky);
    // Print does nothing while a picture is shown.
    action("mPrint")->trigger();

    dialogs.expectMessage(QStringLiteral("Zoom to selection"), mb::Question | mb::YesNo, mb::IdYes);
    drag(QPoint(100, 50), QPoint(500, 350));
    // Zooming clears the picture's name from the state, and Reset Zoom below brings back the area
    // but not the picture. Only choosing the map again does that.
    EXPECT_TRUE(m.state().bitmapFile.isEmpty());
    EXPECT_NE(canvas()->image().pixel(clear) & 0xffffff, sky);
    action("mRstZm")->trigger();
    EXPECT_TRUE(m.state().bitmapFile.isEmpty());
    EXPECT_TRUE(
        colourNear(canvas()->image(), m.projection().toSurface(55.55, -6.15), mapcolour::foreground, 1));

    auto *maps = child<QComboBox>("Map");
    // Sent by hand, as activated is the signal for a choice made by the user. Unlike
    // currentIndexChanged, it also comes when the entry chosen is already the current one, which
    // is the case that matters here.
    emit maps->activated(maps->findText(QStringLiteral("Picture")));
    EXPECT_EQ(m.state().bitmapFile, file);
    EXPECT_EQ(canvas()->image().pixel(clear) & 0xffffff, sky);
}

TEST_F(MapWindowTest, ChoosingAMapChangesTheViewAndTheCaption)
{
    world.mission({});
    MapWindow &m = open();
    dialogs.expectMessage(QStringLiteral("Zoom to selection"), mb::Question | mb::YesNo, mb::IdYes);
    drag(QPoint(100, 50), QPoint(500, 350));
    // The zoom stored the whole Islay area here. Choosing another map must leave it alone.
    const MapBounds previous = m.state().previousView;
    CapturedWaypoints().count = 2;
    auto *maps = child<QComboBox>("Map");
    // Emitting the signal does not move the box's own selection, so the window can learn of
    // Kintyre only from the index passed along.
    emit maps->activated(maps->findText(QStringLiteral("Kintyre")));
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Kintyre"));
    EXPECT_EQ(m.state().mapName, QStringLiteral("Kintyre"));
    // N55 50 in degrees: 50 / 60 is 0.8333, giving 55.8333.
    EXPECT_NEAR(m.state().currentView.top, 55 + 50.0 / 60, 1e-5);
    EXPECT_NEAR(m.state().currentView.right, -5.5, 1e-5);
    EXPECT_EQ(m.state().homeView, m.state().currentView);
    EXPECT_EQ(m.state().previousView, previous);
    EXPECT_EQ(CapturedWaypoints().count, 0);

    // A map without a value only redraws the current view.
    const MapBounds kintyre = m.state().currentView;
    CapturedWaypoints().count = 2;
    emit maps->activated(maps->findText(QStringLiteral("Blank")));
    EXPECT_EQ(m.state().currentView, kintyre);
    // The count survives, unlike after choosing Kintyre or pressing Refresh, although the caption
    // does take the new name.
    EXPECT_EQ(CapturedWaypoints().count, 2);
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Blank"));
}

// Altitude and the cap box are read at the moment of each click, so changing them before the third
// click must leave the first two waypoints as they were.
TEST_F(MapWindowTest, RightClicksCaptureWaypointsWithNotesAndMarks)
{
    world.mission({});
    open();
    const QPoint a = at(55.5, -6.5), b = at(55.5, -6.0), c = at(55.75, -6.0);
    rightClick(a);
    EXPECT_EQ(dialogs.clipboard, QStringLiteral("N55 30.000,W6 30.000"));
    rightClick(b);
    EXPECT_EQ(dialogs.clipboard, QStringLiteral("N55 30.000,W6 0.000"));
    child<QLineEdit>("tAlt")->setText(QStringLiteral("8000"));
    child<QCheckBox>("kCap")->setChecked(true);
    rightClick(c);
    const CapturedWaypointList &list = CapturedWaypoints();
    ASSERT_EQ(list.count, 3);
    EXPECT_NEAR(list.slot(1).latitude, 55.5, 1e-9);
    EXPECT_NEAR(list.slot(1).longitude, -6.5, 1e-9);
    EXPECT_EQ(list.slot(1).altitude, 10000);
    EXPECT_EQ(list.slot(3).altitude, 8000);
    EXPECT_EQ(list.slot(1).cap, 0);
    EXPECT_EQ(list.slot(3).cap, 1);
    // A note describes the leg that leaves its waypoint, so it is filled in when the next one is
    // captured and the last stays empty. Half a degree of longitude here is about 19.6 statute
    // miles and the great circle starts at about 89.8 degrees; with fractions dropped that gives
    // 89 and 19.
    EXPECT_TRUE(list.slot(1).note.startsWith(QStringLiteral("Head 89 for 19 miles, ")));
    // Due north for a quarter of a degree, about 17.3 statute miles, shown as 17.
    EXPECT_TRUE(list.slot(2).note.startsWith(QStringLiteral("Head 0 for 17 miles, ")));
    EXPECT_TRUE(list.slot(3).note.isEmpty());
    // The marks: blue circles and the legs between them, until the next redraw.
    const QImage &image = canvas()->image();
    // Checks the middle of each leg, (300, 280) and (400, 210), well away from the circles at its
    // ends, so it is the line itself that is found.
    EXPECT_TRUE(colourNear(image, (QPointF(a) + QPointF(b)) / 2, mapcolour::friendly, 1));
    EXPECT_TRUE(colourNear(image, (QPointF(b) + QPointF(c)) / 2, mapcolour::friendly, 1));
    action("mRefresh")->trigger();
    EXPECT_FALSE(colourNear(canvas()->image(), (QPointF(a) + QPointF(b)) / 2, mapcolour::friendly, 1));
    EXPECT_EQ(CapturedWaypoints().count, 0);
}

TEST_F(MapWindowTest, TheEleventhRightClickCapturesNothingButStillDraws)
{
    world.mission({});
    open();
    // Ten is as many as the list holds. The clicks run from x = 50 to x = 230 at the same height,
    // so the tenth is at (230, 100).
    for (int i = 0; i < 10; ++i)
        rightClick(QPoint(50 + i * 20, 100));
    ASSERT_EQ(CapturedWaypoints().count, 10);
    const CapturedWaypoint tenth = CapturedWaypoints().slot(10);
    rightClick(QPoint(300, 300));
    EXPECT_EQ(CapturedWaypoints().count, 10);
    EXPECT_EQ(CapturedWaypoints().slot(10).latitude, tenth.latitude);
    // The refused click must not add a leg to the tenth waypoint's note either, or the note would
    // lead to a waypoint that was never stored.
    EXPECT_TRUE(CapturedWaypoints().slot(10).note.isEmpty());
    EXPECT_TRUE(
        colourNear(canvas()->image(), (QPointF(230, 100) + QPointF(300, 300)) / 2, mapcolour::friendly, 1));
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

TEST_F(MapWindowTest, ExportsGoToTheClipboardAndBeepWhenNothingIsCaptured)
{
    world.mission({});
    open();
    // With nothing captured, both exports beep once and leave the clipboard alone.
    action("mExpLast")->trigger();
    action("mExpPath")->trigger();
    EXPECT_EQ(dialogs.beeps, 2);
    EXPECT_TRUE(dialogs.clipboard.isEmpty());

    rightClick(at(55.5, -6.5));
    rightClick(at(55.5, -6.0));
    action("mExpPath")->trigger();
    const QStringList lines = dialogs.clipboard.split(QStringLiteral("\r\n"));
    // Two rows give three parts because each row ends in a line break, which leaves an empty piece
    // after the last.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_TRUE(lines[0].startsWith(
        QStringLiteral("1\t1\t0\t0\tN55 30.000\tW6 30.000\t10000\t483\tWaypoint 1\tHead 89 for 19 miles, ")));
    // The last waypoint has no leg after it, so its note field is empty, but the tab stays and the
    // time keeps its column. The fourth field counts from 0.
    EXPECT_EQ(lines[1], QStringLiteral("1\t1\t0\t1\tN55 30.000\tW6 0.000\t10000\t483\tWaypoint 2\t\t") +
                            EtaText(CapturedWaypoints().slot(2).minutes));

    // A changed altitude shows in the export, not in what Import will write.
    child<QLineEdit>("tAlt")->setText(QStringLiteral("12000"));
    action("mExpLast")->trigger();
    // section() counts from 0, so 3 is the fourth field and 6 the altitude. mExpLast puts 2 in the
    // fourth field, where mExpPath gave the same waypoint 1.
    EXPECT_EQ(dialogs.clipboard.section(QLatin1Char('\t'), 3, 3), QStringLiteral("2"));
    EXPECT_EQ(dialogs.clipboard.section(QLatin1Char('\t'), 6, 6), QStringLiteral("12000"));
    EXPECT_EQ(CapturedWaypoints().slot(2).altitude, 10000);

    // Clear forgets them.
    action("mWptClr")->trigger();
    action("mExpLast")->trigger();
    EXPECT_EQ(dialogs.beeps, 3);
}

TEST_F(MapWindowTest, ClosingKeepsTheWaypointsButReopeningForgetsTheCount)
{
    world.mission({});
    open();
    rightClick(at(55.5, -6.5));
    rightClick(at(55.5, -6.0));
    map->close();
    // Destroying the window as well as closing it shows that the waypoints are held outside it.
    map.reset();
    EXPECT_EQ(CapturedWaypoints().count, 2);
    open();
    EXPECT_EQ(CapturedWaypoints().count, 0);
    // Opening resets only the count. The old values stay in their slots, so slots beyond the count
    // must not be taken for captured waypoints.
    EXPECT_NEAR(CapturedWaypoints().slot(2).longitude, -6.0, 1e-9);
    action("mExpPath")->trigger();
    EXPECT_EQ(dialogs.beeps, 1);
}

TEST_F(MapWindowTest, UnitModeHandsThePositionToTheUnitEditor)
{
    world.mission({});
    open();
    // Choosing unit mode opens the Unit window through the registry, which calls the function
    // registered in SetUp and so fills unitEditor().
    child<QRadioButton>("oUnits")->click();
    ASSERT_NE(unitEditor(), nullptr);
    EXPECT_TRUE(unitEditor()->isVisible());

    // Empty coordinates are set without a question.
    rightClick(at(55.5, -6.0));
    EXPECT_EQ(unitEditor()->lat->text(), QStringLiteral("N55 30.000"));
    EXPECT_EQ(unitEditor()->lon->text(), QStringLiteral("W6 0.000"));
    EXPECT_EQ(dialogs.clipboard, QStringLiteral("N55 30.000,W6 0.000"));
    // In this mode a right click draws a unit mark instead of capturing a waypoint.
    EXPECT_EQ(CapturedWaypoints().count, 0);
    EXPECT_TRUE(colourNear(canvas()->image(), at(55.5, -6.0), mapcolour::groundPlain));

    // Filled ones are overwritten only on Yes; the clipboard gets the position either way.
    dialogs.expectMessage(QStringLiteral("Overwrite existing Unit coordinates?"), mb::Question | mb::YesNo,
                          mb::IdNo);
    rightClick(at(55.75, -6.5));
    EXPECT_EQ(unitEditor()->lat->text(), QStringLiteral("N55 30.000"));
    EXPECT_EQ(dialogs.clipboard, QStringLiteral("N55 45.000,W6 30.000"));
    EXPECT_EQ(dialogs.titles.value(0), AppTitle);
    dialogs.expectMessage(QStringLiteral("Overwrite existing Unit coordinates?"), mb::Question | mb::YesNo,
                          mb::IdYes);
    rightClick(at(55.75, -6.5));
    EXPECT_EQ(unitEditor()->lat->text(), QStringLiteral("N55 45.000"));
    EXPECT_EQ(unitEditor()->lon->text(), QStringLiteral("W6 30.000"));
    // Set on the first click and on the Yes, but not on the No.
    EXPECT_EQ(unitEditor()->positionsSet, 2);
}

TEST_F(MapWindowTest, SpeedBoxesStayInStep)
{
    world.mission({});
    open();
    auto *kts = child<QLineEdit>("tKts");
    auto *mph = child<QLineEdit>("tMph");
    auto *kmh = child<QLineEdit>("tSpeed");
    kts->clear();
    // Typed key by key, so the other boxes are worked out again at 1, 10 and 100. The expected
    // figures fit 0.88 knots to the mile per hour with fractions dropped: 100 / 0.88 is 113.6,
    // shown as 113, and 113 * 1.609 is 181.8, shown as 181.
    QTest::keyClicks(kts, QStringLiteral("100"));
    EXPECT_EQ(mph->text(), QStringLiteral("113"));
    EXPECT_EQ(kmh->text(), QStringLiteral("181"));
    // setText sends textChanged but not textEdited, so the boxes must follow the former. Each must
    // also fill the other two without their changes coming back to alter the one being set.
    kmh->setText(QStringLiteral("483"));
    EXPECT_EQ(mph->text(), QStringLiteral("300"));
    EXPECT_EQ(kts->text(), QStringLiteral("264"));
    mph->setText(QStringLiteral("200"));
    EXPECT_EQ(kmh->text(), QStringLiteral("321"));
    EXPECT_EQ(kts->text(), QStringLiteral("176"));
}

TEST_F(MapWindowTest, MenuChecksToggleAndRedraw)
{
    world.mission(MapWorld::units({{"4201", "N55 30", "W6 30", "Flak"}}));
    MapWindow &m = open();
    // Where the details text is expected, 20 pixels right of the unit's symbol and 6 below it.
    const QPointF label = m.projection().toSurface(55.5, -6.5) + QPointF(20, 6);
    EXPECT_FALSE(inkNear(canvas()->image(), label, 3));
    action("mGrDet")->trigger();
    EXPECT_TRUE(action("mGrDet")->isChecked());
    // Searched a little wider than where no ink is expected: text may sit slightly off the point,
    // while the tighter check for its absence keeps clear of the symbol.
    EXPECT_TRUE(inkNear(canvas()->image(), label, 5));
    action("mGrDet")->trigger();
    EXPECT_FALSE(action("mGrDet")->isChecked());
    EXPECT_FALSE(inkNear(canvas()->image(), label, 3));
    for (const char *name : {"mRunways", "mCEWp", "mWpSId"}) {
        action(name)->trigger();
        EXPECT_TRUE(action(name)->isChecked()) << name;
    }
    // The colour check boxes take effect at the next redraw.
    child<QCheckBox>("chkGUCol")->setChecked(true);
    // Still the plain colour, because ticking the box alone does not redraw.
    EXPECT_TRUE(colourNear(canvas()->image(), m.projection().toSurface(55.5, -6.5), mapcolour::groundPlain));
    action("mRefresh")->trigger();
    EXPECT_TRUE(colourNear(canvas()->image(), m.projection().toSurface(55.5, -6.5), mapcolour::enemy));
}

TEST_F(MapWindowTest, ResizingGrowsTheChartMovesTheColumnAndForgetsTheWaypoints)
{
    world.mission({});
    MapWindow &m = open();
    QWidget *column = child<QWidget>("MapColumn");
    const QSize surface = canvas()->size();
    const int columnX = column->mapTo(&m, QPoint(0, 0)).x();
    CapturedWaypoints().count = 4;
    // 150 twips wider and 75 twips higher: 10 and 5 pixels.
    m.resize(m.size() + QSize(10, 5));
    // The new layout may need the event loop to run. The wait ends as soon as the size changes and
    // gives up after about 250 ms, leaving the checks below to fail instead of hanging.
    for (int i = 0; i < 50 && canvas()->size() == surface; ++i)
        QTest::qWait(5);
    EXPECT_EQ(canvas()->size(), surface + QSize(10, 5));
    // The column moves by the full 10 pixels, so all the added width goes to the chart.
    EXPECT_EQ(column->mapTo(&m, QPoint(0, 0)).x(), columnX + 10);
    EXPECT_EQ(CapturedWaypoints().count, 0);
    EXPECT_EQ(canvas()->image().size(), surface + QSize(10, 5));
    // Image and projection must both take the new size; if one lagged behind, clicks would be read
    // as positions other than those drawn.
    EXPECT_EQ(m.projection().surface(), QSizeF(surface + QSize(10, 5)));
}

TEST_F(MapWindowTest, PrintWithoutAPrinterWritesTheNamedPdf)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    open();
    const QString pdf = world.dir.file(QStringLiteral("map.pdf"));
    // SetUp declares that there is no printer, which is why Print asks for a file name here.
    dialogs.expectInput(PdfPrompt(), pdf);
    action("mPrint")->trigger();
    const QByteArray bytes = readBytes(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Rules out a file that has the PDF header but hardly anything after it.
    EXPECT_GT(bytes.size(), 500);

    // No name: nothing printed.
    dialogs.expectInput(PdfPrompt(), QString());
    action("mPrint")->trigger();

    // A file that cannot be written is reported.
    const QString bad = world.dir.file(QStringLiteral("no folder/map.pdf"));
    dialogs.expectInput(PdfPrompt(), bad);
    dialogs.expectMessage(QStringLiteral("Cannot print to ") + bad, mb::Exclamation | mb::OkOnly);
    action("mPrint")->trigger();
}

TEST_F(MapWindowTest, PackedCopyWrittenAtEachLoadingButNotAtARedraw)
{
    world.mission({});
    const QString copy = world.dir.file(QStringLiteral("coast.bin"));
    world.settings(world.outline, copy, QString());
    open();
    EXPECT_EQ(readBytes(copy).size(), 16);
    // With the file removed, finding it again can only mean that it was written anew.
    QFile::remove(copy);
    action("mRstZm")->trigger(); // reads the outline again
    EXPECT_FALSE(QFile::exists(copy));
    // open() builds the new window before the pointer lets go of the old one, so the old one is
    // closed first.
    map->close();
    open();
    EXPECT_EQ(readBytes(copy).size(), 16);
}

TEST_F(MapWindowTest, FailingStepsAreSummarisedInOneBox)
{
    // Named as a picture but holding plain text, so loading it fails.
    const QString broken = world.dir.write(QStringLiteral("broken.png"), "no picture");
    world.settings(world.outline, QString(), broken);
    world.mission({}, MapWorld::defaultHeader().replace("map=Islay", "map=Picture"));
    // Errors met while loading are gathered and shown in a single box with their number and the
    // last one's text. It has its own title and no exclamation flag.
    dialogs.expectMessage(QStringLiteral("1 Errors, last:Cannot load picture ") + broken, mb::OkOnly);
    open(false);
    EXPECT_EQ(dialogs.titles.value(0), QStringLiteral("ShowError"));
}

TEST_F(MapWindowTest, RegisteredWithTheWindowRegistry)
{
    world.mission({});
    RegisterMapWindow();
    // The registry makes this window, not open(), so the fixture's map stays null and TearDown
    // disposes of the window through the registry.
    QWidget *w = WindowRegistry::instance().show(windows::Map2);
    ASSERT_NE(qobject_cast<MapWindow *>(w), nullptr);
    // A second request must bring back the same window, not make another.
    EXPECT_EQ(WindowRegistry::instance().show(windows::Map2), w);
    w->close();
}

} // namespace
