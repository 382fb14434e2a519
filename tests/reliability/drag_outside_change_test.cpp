// Units and waypoints dragged on the map after another program changed the mission: the drop
// writes only the moved coordinates over the file as the other program left it, its undo gives
// that file back byte for byte, and nothing older ever comes back: not through an undo, and not
// through a drag of a record the other program moved or removed.
#include "map/map_window_fixture.h"

#include "store/profile_store.h"
#include "base/text.h"
#include "mainwin/main_window.h"
#include "editors/mission_editors.h"
#include "editors/waypoint_path_editor.h"
#include "ui/status_events.h"
#include "ui/qt_dialogs.h"
#include "ui/status_line.h"
#include "support/current_mission.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

using namespace brisca;
using namespace brisca::test;

namespace {

// Two ground units and a path of two waypoints over the test area, each symbol well apart:
// unit.0 at (400, 280), unit.1 at (200, 140), waypoint.0 at (100, 420), waypoint.1 at (600, 420).
const QByteArray kBody = "[unit.0]\r\nid=3000\r\ntype_id=3101\r\nname=Gun\r\n"
                         "position_lat=N55 30\r\nposition_lon=W6 0\r\n"
                         "[unit.1]\r\nid=3001\r\ntype_id=4101\r\nname=Flak\r\n"
                         "position_lat=N55 45\r\nposition_lon=W6 30\r\nposition_alt=20\r\n"
                         "[waypoint_path.0]\r\nid=5000\r\n"
                         "waypoint.0=1,1,N55 15,W6 45,1000,,,,400,,0\r\n"
                         "waypoint.1=0,1,N55 15,W5 30,1000,,,,400,,0\r\n";

QByteArray replaced(QByteArray bytes, const QByteArray &from, const QByteArray &to)
{
    EXPECT_TRUE(bytes.contains(from)) << from.constData();
    return bytes.replace(from, to);
}

// The span of the value of `key` in `section`: from after its "=" to its line end.
std::pair<qsizetype, qsizetype> valueSpan(const QByteArray &bytes, const QByteArray &section,
                                          const QByteArray &key)
{
    const qsizetype header = bytes.indexOf("[" + section + "]");
    EXPECT_GE(header, 0) << section.constData();
    const qsizetype line = bytes.indexOf("\n" + key + "=", header);
    const qsizetype next = bytes.indexOf("\n[", header + 1);
    EXPECT_TRUE(line >= 0 && (next < 0 || line < next)) << key.constData();
    const qsizetype from = line + 1 + key.size() + 1;
    qsizetype to = from;
    while (to < bytes.size() && bytes[to] != '\r' && bytes[to] != '\n')
        ++to;
    return {from, to};
}

QByteArray withValue(QByteArray bytes, const QByteArray &section, const QByteArray &key,
                     const QByteArray &value)
{
    const auto [from, to] = valueSpan(bytes, section, key);
    return bytes.replace(from, to - from, value);
}

// The file with the third and fourth fields of a waypoint line (latitude, longitude) replaced.
QByteArray withWaypointPosition(QByteArray bytes, const QByteArray &section, const QByteArray &key,
                                const QByteArray &lat, const QByteArray &lon)
{
    const auto [from, to] = valueSpan(bytes, section, key);
    QList<QByteArray> fields = bytes.mid(from, to - from).split(',');
    EXPECT_EQ(fields.size(), 11);
    fields[2] = lat;
    fields[3] = lon;
    return bytes.replace(from, to - from, fields.join(','));
}

enum class Seen { ByTheWatcher, AtThePress };

class DragAfterOutsideChange : public MapWindowTest
{
protected:
    void SetUp() override
    {
        MapWindowTest::SetUp();
        // As in the editor, every click and key starts an action the store looks afresh for.
        m_actions = new ActionWatcher(qApp);
        qApp->installEventFilter(m_actions);
        RegisterMissionEditors();
        m_cwd = QDir::currentPath();
    }
    void TearDown() override
    {
        menu.reset();
        delete m_actions;
        MapWindowTest::TearDown();
        QDir::setCurrent(m_cwd);
    }

    // The mission of kBody, with the map open on it and active, so its keys reach it. The
    // mission's document watches its file from the start: a test either waits for the
    // watcher's news of a change, or presses straight after the change, before the event loop
    // delivers that news, so that the press's own read finds it.
    MapWindow &openOn(const QByteArray &body)
    {
        world.mission(body);
        MapWindow &m = open();
        m.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m));
        return m;
    }

    MainWindow &openMainWindow()
    {
        QDir::setCurrent(world.dir.path());
        // The test world's settings name no print file, which the main window says once.
        dialogs.expectMessage(QStringLiteral("No Print File defined!"), mb::Exclamation | mb::OkOnly);
        menu = std::make_unique<MainWindow>();
        EXPECT_TRUE(dialogs.allAnswered());
        dialogs.calls.clear();
        menu->show();
        return *menu;
    }

    QByteArray file() const { return readBytes(CurrentMission()); }

    // Another program rewrites the file in place.
    void rewrite(const QByteArray &bytes)
    {
        QFile f(CurrentMission());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // Waits until the watcher has told the windows of the change.
    void waitForTheWatcher(QSignalSpy &changed)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }, 5000)) << "the watcher never told";
    }

    void ctrlPressAndMove(QPoint press, QPoint to)
    {
        QTest::mousePress(canvas(), Qt::LeftButton, Qt::ControlModifier, press);
        QTest::mouseMove(canvas(), (press + to) / 2);
        QTest::mouseMove(canvas(), to);
    }
    void release(QPoint at) { QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::ControlModifier, at); }

    // Where a symbol grabbed at `press` (its centre at lat, lon) lands when let go at `release`,
    // in the file's coordinate form.
    std::pair<QByteArray, QByteArray> landing(double lat, double lon, QPoint press, QPoint release) const
    {
        const QPointF centre = map->projection().toSurface(lat, lon);
        const QPointF landed = map->projection().toMap(QPointF(release) + (centre - QPointF(press)));
        return {FormatLatitude(float(landed.y())).toLatin1(), FormatLongitude(float(landed.x())).toLatin1()};
    }

    void undoKey() { QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier); }
    void redoKey() { QTest::keyClick(canvas(), Qt::Key_Y, Qt::ControlModifier); }

    std::unique_ptr<MainWindow> menu;

private:
    ActionWatcher *m_actions = nullptr;
    QString m_cwd;
};

const QString kZoomQuestion = QStringLiteral("Zoom to selection");
constexpr int kZoomFlags = mb::Question | mb::YesNo;
constexpr int kWarning = mb::Exclamation | mb::OkOnly;

QString notWritten(const char *what)
{
    return QString::fromLatin1(what) +
           QStringLiteral(
               " was changed or removed by another program while it was dragged; the move was not written.");
}

// --- A drag over another program's change ---------------------------------------------------

struct OutsideCase
{
    const char *name;
    bool waypoint; // waypoint.1 is dragged; otherwise unit.1
    QByteArray (*change)(const QByteArray &);
};

const OutsideCase kOutside[] = {
    {"AnotherUnitRenamedAndACommentAdded", false,
     [](const QByteArray &b) {
         return replaced(b, "name=Gun\r\n", "name=Gun Pit\r\n") + "; checked by the briefing tool\r\n";
     }},
    {"TheDraggedUnitsOwnOtherKeys", false,
     [](const QByteArray &b) {
         return replaced(replaced(b, "name=Flak\r\n", "name=Heavy Flak\r\n"), "position_alt=20\r\n",
                         "position_alt=35\r\nskill=2\r\n");
     }},
    {"LinesAddedBeforeTheUnit", false,
     [](const QByteArray &b) {
         return replaced(b, "[mission]\r\n",
                         "[mission]\r\n; briefing below\r\nbriefing=Dawn raid on the coast\r\n");
     }},
    {"LinesRemovedBeforeTheUnit", false,
     [](const QByteArray &b) { return replaced(replaced(b, "title=Test\r\n", ""), "name=Gun\r\n", ""); }},
    {"LineEndsTurnedToLf", false, [](const QByteArray &b) { return QByteArray(b).replace("\r\n", "\n"); }},
    {"TheDraggedWaypointsOtherFieldsAndANameBeforeIt", true,
     [](const QByteArray &b) {
         return replaced(replaced(b, "waypoint.1=0,1,N55 15,W5 30,1000,,,,400,,0",
                                  "waypoint.1=1,0,N55 15,W5 30,1500,,,,450,9:00,1"),
                         "id=5000\r\n", "id=5000\r\nwaypointname.0=Start\r\n");
     }},
    {"AnotherUnitRenamedBeforeTheWaypoint", true,
     [](const QByteArray &b) { return replaced(b, "name=Flak\r\n", "name=Flak Battery Two\r\n"); }},
};

class DragOverOutsideChange : public DragAfterOutsideChange,
                              public ::testing::WithParamInterface<std::tuple<OutsideCase, Seen>>
{
};

TEST_P(DragOverOutsideChange, WritesOnlyThePositionAndItsUndoGivesTheOtherProgramsFileBack)
{
    const auto &[c, seen] = GetParam();
    MapWindow &m = openOn(kBody);
    const QByteArray outside = c.change(file());
    QSignalSpy changed(WindowRegistry::instance().document().get(), &MissionDocument::changed);
    rewrite(outside);
    if (seen == Seen::ByTheWatcher) {
        waitForTheWatcher(changed);
        EXPECT_EQ(m.scene().file, StampOf(CurrentMission())) << "the chart was gathered again";
    }

    const double lat = c.waypoint ? 55.25 : 55.75, lon = c.waypoint ? -5.5 : -6.5;
    const QPoint press = at(lat, lon) + QPoint(1, -1);
    const QPoint to = press + QPoint(-60, 84);
    ctrlPressAndMove(press, to);
    release(to);
    EXPECT_TRUE(dialogs.calls.isEmpty());

    const auto [newLat, newLon] = landing(lat, lon, press, to);
    const QByteArray expected =
        c.waypoint ? withWaypointPosition(outside, "waypoint_path.0", "waypoint.1", newLat, newLon)
                   : withValue(withValue(outside, "unit.1", "position_lat", newLat), "unit.1", "position_lon",
                               newLon);
    EXPECT_EQ(file().toStdString(), expected.toStdString());

    // Undo gives the file as the other program left it; there is nothing before that to go back
    // to; redo makes the move again.
    undoKey();
    EXPECT_EQ(file().toStdString(), outside.toStdString());
    undoKey();
    EXPECT_EQ(file().toStdString(), outside.toStdString())
        << "nothing older than the outside change comes back";
    redoKey();
    EXPECT_EQ(file().toStdString(), expected.toStdString());
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Reliability, DragOverOutsideChange,
                         ::testing::Combine(::testing::ValuesIn(kOutside),
                                            ::testing::Values(Seen::ByTheWatcher, Seen::AtThePress)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Seen::ByTheWatcher ? "_SeenByTheWatcher"
                                                                                   : "_SeenAtThePress");
                         });

// --- Records another program moved or removed -----------------------------------------------

TEST_F(DragAfterOutsideChange, ARecordMovedOrRemovedBeforeThePressIsNotPickedUpWhereItWas)
{
    struct Case
    {
        const char *name;
        double lat, lon;     // where the chart showed it
        QByteArray from, to; // what the other program changed
        bool gone;
    };
    const Case cases[] = {
        {"unit removed", 55.75, -6.5,
         "[unit.1]\r\nid=3001\r\ntype_id=4101\r\nname=Flak\r\nposition_lat=N55 45\r\nposition_lon=W6 "
         "30\r\nposition_alt=20\r\n",
         "", true},
        {"unit moved", 55.75, -6.5, "position_lat=N55 45\r\nposition_lon=W6 30\r\n",
         "position_lat=N55 40\r\nposition_lon=W6 20\r\n", false},
        {"waypoint removed", 55.25, -5.5, "waypoint.1=0,1,N55 15,W5 30,1000,,,,400,,0\r\n", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openOn(kBody);
        const QByteArray outside = replaced(file(), c.from, c.to);
        rewrite(outside);

        // The press looks at the file first: nothing lies where the record was, so the drag
        // is the rubber band's.
        const QPoint old = at(c.lat, c.lon);
        dialogs.expectMessage(kZoomQuestion, kZoomFlags, mb::IdNo);
        ctrlPressAndMove(old, old + QPoint(50, 40));
        release(old + QPoint(50, 40));
        EXPECT_TRUE(dialogs.allAnswered());
        EXPECT_EQ(file(), outside);
        EXPECT_FALSE(
            colourNear(canvas()->image(), old, c.lat > 55.5 ? mapcolour::groundPlain : mapcolour::path, 1));

        if (!c.gone) {
            // Where the file has it now, it is picked up and moved from there.
            const QPoint now = at(55 + 40.0 / 60, -(6 + 20.0 / 60));
            const QPoint to = now + QPoint(40, 28);
            ctrlPressAndMove(now, to);
            release(to);
            const auto [lat, lon] = landing(55 + 40.0 / 60, -(6 + 20.0 / 60), now, to);
            EXPECT_EQ(file(), withValue(withValue(outside, "unit.1", "position_lat", lat), "unit.1",
                                        "position_lon", lon));
            undoKey();
            EXPECT_EQ(file(), outside);
        }
        EXPECT_EQ(dialogs.calls.size(), 1) << "only the zoom question";
        dialogs.calls.clear();
        map.reset();
    }
}

TEST_F(DragAfterOutsideChange, ARecordMovedOrRemovedDuringTheDragIsNotWrittenAgain)
{
    struct Case
    {
        const char *name;
        bool waypoint;
        QList<std::pair<QByteArray, QByteArray>> edits; // what the other program changed
        const char *refused; // the record the message names; null when the drop is written
    };
    const Case cases[] = {
        {"unit removed",
         false,
         {{"[unit.1]\r\nid=3001\r\ntype_id=4101\r\nname=Flak\r\nposition_lat=N55 45\r\nposition_lon=W6 30\r\n"
           "position_alt=20\r\n",
           ""}},
         "unit.1"},
        {"unit moved", false, {{"position_lat=N55 45\r\n", "position_lat=N55 44\r\n"}}, "unit.1"},
        // Swapped headers: unit.1 is now the other unit.
        {"units renumbered",
         false,
         {{"[unit.0]\r\nid=3000\r\n", "[unit.1]\r\nid=3000\r\n"},
          {"[unit.1]\r\nid=3001\r\n", "[unit.0]\r\nid=3001\r\n"}},
         "unit.1"},
        {"waypoint removed",
         true,
         {{"waypoint.1=0,1,N55 15,W5 30,1000,,,,400,,0\r\n", ""}},
         "waypoint_path.0 waypoint.1"},
        {"waypoint moved", true, {{"N55 15,W5 30", "N55 16,W5 30"}}, "waypoint_path.0 waypoint.1"},
        {"another unit renamed", false, {{"name=Gun\r\n", "name=Gun Pit\r\n"}}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openOn(kBody);
        const double lat = c.waypoint ? 55.25 : 55.75, lon = c.waypoint ? -5.5 : -6.5;
        const QPoint press = at(lat, lon);
        const QPoint to = press + QPoint(80, 56);
        ctrlPressAndMove(press, to);

        QByteArray outside = file();
        for (const auto &[from, replacement] : c.edits)
            outside = replaced(outside, from, replacement);
        QSignalSpy changed(WindowRegistry::instance().document().get(), &MissionDocument::changed);
        rewrite(outside);
        waitForTheWatcher(changed);
        if (c.refused)
            dialogs.expectMessage(notWritten(c.refused), kWarning);
        release(to);
        EXPECT_TRUE(dialogs.allAnswered());
        if (c.refused) {
            EXPECT_EQ(file().toStdString(), outside.toStdString());
            EXPECT_FALSE(CanUndoProfile(CurrentMission())) << "no step was made";
        } else {
            const auto [newLat, newLon] = landing(lat, lon, press, to);
            EXPECT_EQ(file(), withValue(withValue(outside, "unit.1", "position_lat", newLat), "unit.1",
                                        "position_lon", newLon));
            undoKey();
            EXPECT_EQ(file(), outside);
        }
        dialogs.calls.clear();
        map.reset();
    }
}

TEST_F(DragAfterOutsideChange, EscapeAfterAnOutsideChangeShowsTheChartAsTheFileIsNow)
{
    MapWindow &m = openOn(kBody);
    const QPoint press = at(55.75, -6.5);
    ctrlPressAndMove(press, press + QPoint(60, 60));
    // Meanwhile the other program moves unit.0 from (400, 280) to N55 20 W5 50 (466, 373).
    const QByteArray outside = replaced(file(), "position_lat=N55 30\r\nposition_lon=W6 0\r\n",
                                        "position_lat=N55 20\r\nposition_lon=W5 50\r\n");
    QSignalSpy changed(WindowRegistry::instance().document().get(), &MissionDocument::changed);
    rewrite(outside);
    waitForTheWatcher(changed);
    QTest::keyClick(canvas(), Qt::Key_Escape);
    release(press + QPoint(60, 60));

    EXPECT_EQ(file(), outside);
    const QImage &image = canvas()->image();
    EXPECT_TRUE(colourNear(image, m.projection().toSurface(55 + 20.0 / 60, -(5 + 50.0 / 60)),
                           mapcolour::groundPlain));
    EXPECT_FALSE(colourNear(image, m.projection().toSurface(55.5, -6), mapcolour::groundPlain, 1));
    EXPECT_TRUE(colourNear(image, press, mapcolour::groundPlain)) << "the dragged unit is back where it was";
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

// --- Undo after an outside change -----------------------------------------------------------

TEST_F(DragAfterOutsideChange, UndoAndRedoAfterAnOutsideChangeAreRefusedAndTheFileStays)
{
    struct Case
    {
        const char *name;
        bool redo;
        bool watcherFirst; // the watcher has told the windows before the button is pressed
    };
    const Case cases[] = {
        {"undo, pressed before the watcher tells", false, false},
        {"undo, pressed after the watcher told", false, true},
        {"redo, pressed before the watcher tells", true, false},
        {"redo, pressed after the watcher told", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openOn(kBody);
        MainWindow &main = openMainWindow();
        // The map's keys reach it while it is the active window.
        map->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(map.get()));
        auto *undo = main.findChild<QPushButton *>(QStringLiteral("cUndo"));
        auto *redo = main.findChild<QPushButton *>(QStringLiteral("cRedo"));
        auto *status = main.findChild<StatusLine *>(QStringLiteral("StatusLine"));
        ASSERT_TRUE(undo && redo && status);

        // One step on the map; for redo, taken back at once.
        const QPoint press = at(55.5, -6);
        ctrlPressAndMove(press, press + QPoint(40, 40));
        release(press + QPoint(40, 40));
        if (c.redo)
            QTest::mouseClick(undo, Qt::LeftButton);
        QPushButton *button = c.redo ? redo : undo;
        ASSERT_TRUE(button->isEnabled());

        const QByteArray outside = replaced(file(), "name=Flak\r\n", "name=Flak Two\r\n");
        QSignalSpy dropped(WindowRegistry::instance().document().get(), &MissionDocument::historyDropped);
        rewrite(outside);
        if (c.watcherFirst) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return dropped.count() > 0; }, 5000));
            EXPECT_FALSE(button->isEnabled()) << "nothing is left to take back or do again";
            // The disabled button and the map's keys do nothing, and say nothing.
            QTest::mouseClick(button, Qt::LeftButton);
            c.redo ? redoKey() : undoKey();
        } else {
            // Pressed before anyone noticed: the store looks and refuses with its reason.
            dialogs.expectMessage(QString::fromLatin1(c.redo ? "Cannot redo: " : "Cannot undo: ") +
                                      QStringLiteral("another program changed the file"),
                                  kWarning);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_TRUE(dialogs.allAnswered());
            EXPECT_FALSE(button->isEnabled());
        }
        EXPECT_EQ(file().toStdString(), outside.toStdString());
        EXPECT_FALSE(CanUndoProfile(CurrentMission()));
        EXPECT_FALSE(CanRedoProfile(CurrentMission()));
        // The main window says whose change ended the history.
        EXPECT_TRUE(status->status().contains(QDir::toNativeSeparators(CurrentMission())))
            << qPrintable(status->status());
        dialogs.calls.clear();
        menu.reset();
        map.reset();
    }
}

// --- The path editor follows the map ------------------------------------------------------

TEST_F(DragAfterOutsideChange, ThePathEditorShowsAWaypointDraggedOnTheMap)
{
    openOn(kBody);
    auto *paths = dynamic_cast<WaypointPathEditor *>(WindowRegistry::instance().show(windows::WyptPath));
    ASSERT_NE(paths, nullptr);
    auto *wpIx = paths->findChild<QLineEdit *>(QStringLiteral("WPIx"));
    auto *pos = paths->findChild<QLineEdit *>(QStringLiteral("WPos"));
    auto *name = paths->findChild<QLineEdit *>(QStringLiteral("WPName"));
    auto *table = paths->findChild<QTableView *>(QStringLiteral("WaypointTable"));
    ASSERT_TRUE(wpIx && pos && name && table);
    wpIx->setFocus();
    wpIx->selectAll();
    QTest::keyClicks(wpIx, QStringLiteral("1"));
    ASSERT_EQ(pos->text(), QStringLiteral("0,1,N55 15,W5 30,1000,,,,400,,0"));
    const QString heading = table->model()->index(0, WaypointPathEditor::ColHdg).data().toString();

    // An unsaved name stays as typed while the position follows the map.
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Target"));
    map->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(map.get()));
    const QPoint press = at(55.25, -5.5);
    const QPoint to = press + QPoint(-100, -56);
    ctrlPressAndMove(press, to);
    release(to);
    const auto [lat, lon] = landing(55.25, -5.5, press, to);
    const QString line =
        QStringLiteral("0,1,%1,%2,1000,,,,400,,0").arg(QLatin1String(lat), QLatin1String(lon));
    EXPECT_EQ(ReadMissionKey(u"waypoint_path.0", u"waypoint.1"), line);

    EXPECT_EQ(pos->text(), line);
    EXPECT_EQ(name->text(), QStringLiteral("Target"));
    EXPECT_TRUE(paths->isDirty()) << "the typed name is still an edit";
    EXPECT_EQ(table->model()->index(1, WaypointPathEditor::ColLat).data().toString(), QLatin1String(lat));
    EXPECT_EQ(table->model()->index(1, WaypointPathEditor::ColLong).data().toString(), QLatin1String(lon));
    EXPECT_EQ(table->model()->index(1, WaypointPathEditor::ColName).data().toString(), QStringLiteral("Target"));
    EXPECT_NE(table->model()->index(0, WaypointPathEditor::ColHdg).data().toString(), heading) << "the leg to it follows";

    // Undone from the map, the editor shows the file again, still with the typed name.
    undoKey();
    EXPECT_EQ(pos->text(), QStringLiteral("0,1,N55 15,W5 30,1000,,,,400,,0"));
    EXPECT_EQ(table->model()->index(1, WaypointPathEditor::ColLat).data().toString(), QStringLiteral("N55 15"));
    EXPECT_EQ(table->model()->index(0, WaypointPathEditor::ColHdg).data().toString(), heading);
    EXPECT_EQ(name->text(), QStringLiteral("Target"));

    dialogs.expectMessage(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, mb::IdNo);
    paths->close();
    EXPECT_TRUE(dialogs.allAnswered());
}

} // namespace
