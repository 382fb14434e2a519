// The map and its mission's document: it follows whichever mission the window registry makes
// current, names itself as the writer of its drops and undos so other windows can tell them
// from their own, and still shows what its own undo made of the file. And the middle button
// pans beside whatever the left button is doing.
#include "map/map_window_fixture.h"
#include "store/mission_document.h"
#include "support/current_mission.h"

#include <QComboBox>
#include <QSignalSpy>

using namespace brisca;
using namespace brisca::test;

namespace {

const QByteArray kKintyre = "[mission]\r\nallegiance=1\r\nmap=Kintyre\r\nmap_1=N55 50\r\nmap_left=W6 0\r\n"
                            "map_bottom=N55 20\r\nmap_right=W5 30\r\n";

class MapDocument : public MapWindowTest
{
protected:
    // Ctrl held, the symbol at `from` carried to `to`.
    void controlDrag(QPoint from, QPoint to)
    {
        QTest::mousePress(canvas(), Qt::LeftButton, Qt::ControlModifier, from);
        QTest::mouseMove(canvas(), (from + to) / 2);
        QTest::mouseMove(canvas(), to);
        QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::ControlModifier, to);
    }
};

// The window the registry made is given each mission the main window makes current, none
// included, without anyone calling it by name.
TEST_F(MapDocument, TheRegisteredWindowFollowsEachMissionMadeCurrent)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    RegisterMapWindow();
    auto *m = qobject_cast<MapWindow *>(WindowRegistry::instance().show(windows::Map2));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->state().mapName, QStringLiteral("Islay"));
    ASSERT_EQ(m->scene().units.size(), 1u);

    world.mission(MapWorld::units({{"4101", "N55 36", "W5 48"}, {"4101", "N55 40", "W5 40"}}), kKintyre);
    EXPECT_EQ(m->document().get(), WindowRegistry::instance().document().get());
    EXPECT_EQ(m->state().mapName, QStringLiteral("Kintyre"));
    EXPECT_NEAR(m->state().currentView.top, 55 + 50.0 / 60, 1e-5);
    EXPECT_EQ(m->scene().units.size(), 2u);
    EXPECT_EQ(m->findChild<QComboBox *>(QStringLiteral("Map"))->currentText(), QStringLiteral("Kintyre"));

    // No mission current: an empty, inert chart that no longer hears the last one.
    const QString last = CurrentMission();
    MakeCurrent(QString());
    EXPECT_EQ(m->document(), nullptr);
    EXPECT_FALSE(m->projection().isValid());
    EXPECT_TRUE(m->scene().units.empty());
    ASSERT_TRUE(MissionDocument::open(last)->write(u"unit.0", u"position_lat", u"N55 45").ok());
    EXPECT_TRUE(m->scene().units.empty());
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

// Another window hears the map's drop and its undo keys as the map's own changes, one notice
// each; the map itself shows the file as each step left it.
TEST_F(MapDocument, DropsAndUndosAreTheMapsOwnAndTheChartShowsTheirResult)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    MapWindow &m = open();
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    QSignalSpy changed(&CurrentDocument(), &MissionDocument::changed);
    auto origins = [&] {
        QList<const QObject *> list;
        for (const QList<QVariant> &notice : changed)
            list.append(notice.at(0).value<const QObject *>());
        changed.clear();
        return list;
    };
    const QPoint from = at(55.5, -6);
    const QPoint to = from + QPoint(80, 0);
    controlDrag(from, to);
    EXPECT_EQ(origins(), QList<const QObject *>{&m});
    ASSERT_EQ(m.scene().units.size(), 1u);
    const double movedLon = m.scene().units[0].lon;
    EXPECT_NEAR(movedLon, -6 + 80.0 / 400, 0.01);

    const struct
    {
        const char *name;
        QKeyCombination key;
        double lon;
    } steps[] = {
        {"undo", QKeyCombination(Qt::ControlModifier, Qt::Key_Z), -6},
        {"redo", QKeyCombination(Qt::ControlModifier, Qt::Key_Y), movedLon},
        {"undo again", QKeyCombination(Qt::ControlModifier, Qt::Key_Z), -6},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        QTest::keyClick(&m, step.key.key(), step.key.keyboardModifiers());
        EXPECT_EQ(origins(), QList<const QObject *>{&m});
        ASSERT_EQ(m.scene().units.size(), 1u);
        EXPECT_NEAR(m.scene().units[0].lon, step.lon, 1e-9);
        EXPECT_TRUE(colourNear(canvas()->image(), m.projection().toSurface(55.5, step.lon), mapcolour::groundPlain));
    }
    // Nothing left to undo: no notice, no beep, no box.
    QTest::keyClick(&m, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(origins().isEmpty());
    EXPECT_EQ(dialogs.beeps, 0);
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

// A window opened while no mission is current shows nothing and does nothing, and takes the
// first mission it is given.
TEST_F(MapDocument, WithoutAMissionTheChartIsEmptyUntilOneIsGiven)
{
    MapWindow &m = open(false);
    EXPECT_EQ(m.document(), nullptr);
    EXPECT_FALSE(m.projection().isValid());
    QTest::keyClick(&m, Qt::Key_Z, Qt::ControlModifier);
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::ControlModifier, QPoint(100, 100));
    EXPECT_EQ(dialogs.beeps, 0);
    EXPECT_TRUE(dialogs.calls.isEmpty());

    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    EXPECT_EQ(m.state().mapName, QStringLiteral("Islay"));
    EXPECT_TRUE(m.projection().isValid());
    EXPECT_EQ(m.scene().units.size(), 1u);
}

// The middle button pans while a zoom rectangle is being dragged out; the rectangle keeps its
// start on the map and goes on to the corner where the left button is let go.
TEST_F(MapDocument, APanDuringAZoomRectangleKeepsTheRectangle)
{
    world.mission({});
    MapWindow &m = open();
    const QPoint press(100, 100);
    const QPointF start = m.projection().toMap(press);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, press);
    QTest::mouseMove(canvas(), QPoint(200, 200));

    QTest::mousePress(canvas(), Qt::MiddleButton, {}, QPoint(400, 300));
    QTest::mouseMove(canvas(), QPoint(300, 300));
    QTest::mouseRelease(canvas(), Qt::MiddleButton, {}, QPoint(300, 300));
    // A hundred pixels at 400 to the degree: the view moved a quarter of a degree east.
    EXPECT_NEAR(m.state().currentView.left, -7 + 0.25, 1e-9);

    const QPoint corner(500, 400);
    QTest::mouseMove(canvas(), corner);
    const QPointF end = m.projection().toMap(QPointF(corner));
    dialogs.expectMessage(QStringLiteral("Zoom to selection"), mb::Question | mb::YesNo, mb::IdYes);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, corner);
    EXPECT_TRUE(dialogs.allAnswered());
    const MapBounds &v = m.state().currentView;
    EXPECT_NEAR(v.top, start.y(), 1e-9);
    EXPECT_NEAR(v.left, start.x(), 1e-9);
    EXPECT_NEAR(v.bottom, end.y(), 1e-9);
    EXPECT_NEAR(v.right, end.x(), 1e-9);
}

} // namespace
