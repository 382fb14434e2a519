// The undo steps the record windows make are named after what they did, as the main window's
// Undo and Redo buttons show them ("Undo: Insert waypoint 4 of path 5001"); undoing one gives
// the file back and offers the same name for redo.
#include "waypoint_path_support.h"

#include "route/captured_waypoints.h"

#include <functional>

using namespace brisca;
using namespace brisca::test;

namespace {

class StepNames : public WaypointPathEditorTest
{
protected:
    void SetUp() override
    {
        WaypointPathEditorTest::SetUp();
        CapturedWaypoints() = {};
    }
    void TearDown() override
    {
        CapturedWaypoints() = {};
        WaypointPathEditorTest::TearDown();
    }
    void capture(double lat, double lon)
    {
        CapturedWaypointList &list = CapturedWaypoints();
        CapturedWaypoint &w = list.slot(++list.count);
        w.latitude = lat;
        w.longitude = lon;
        w.altitude = 1500;
        w.speed = 300;
    }
    // Shows path `path`, waypoint `waypoint` in the waypoint path window.
    WaypointPathEditor *showWaypoint(const char *path, const char *waypoint)
    {
        WaypointPathEditor *w = openPaths();
        typeIndex(w, QString::fromLatin1(path));
        typeWaypoint(w, QString::fromLatin1(waypoint));
        return w;
    }
};

const QByteArray kUnits = "[unit.12]\r\nid=1012\r\ntype_id=1101\r\nname=Spitfire\r\nposition_alt=1500\r\n";

TEST_F(StepNames, EachWindowActionNamesItsStep)
{
    struct Case
    {
        const char *what;
        QByteArray mission;
        std::function<void()> act;
        const char *step;
    };
    const Case cases[] = {
        {"Duplicate in the unit window", kUnits,
         [this] {
             QWidget *w = open(windows::Unit);
             typeIndex(w, QStringLiteral("12"));
             click(w, QStringLiteral("cDup"));
             EXPECT_EQ(ReadMissionKey(u"unit.13", u"id"), QStringLiteral("1013"));
         },
         "Duplicate unit.12"},
        {"Save in the unit window", kUnits,
         [this] {
             QWidget *w = open(windows::Unit);
             typeIndex(w, QStringLiteral("12"));
             typeOver(child<QLineEdit>(w, QStringLiteral("PAlt")), QStringLiteral("2000"));
             click(w, QStringLiteral("cSave"));
         },
         "Save unit.12"},
        {"Insert", letterPath("ABCDEF", 1),
         [this] {
             click(showWaypoint("1", "4"), QStringLiteral("cInsWPt"));
             EXPECT_EQ(pathLayout(7, 1), letterLayout("ABCDEEF"));
         },
         "Insert waypoint 4 of path 5001"},
        {"Delete", letterPath("ABCDEF", 1),
         [this] {
             click(showWaypoint("1", "4"), QStringLiteral("cDelWpt"));
             EXPECT_EQ(pathLayout(6, 1), letterLayout("ABCDF."));
         },
         "Delete waypoint 4 of path 5001"},
        // A path without an id is named by its section.
        {"Insert into a path without an id", "[waypoint_path.2]\r\nwaypoint.0=A\r\n",
         [this] { click(showWaypoint("2", "0"), QStringLiteral("cInsWPt")); },
         "Insert waypoint 0 of waypoint_path.2"},
        {"Import of captured waypoints", letterPath("AB", 1),
         [this] {
             capture(51.5, -0.25);
             capture(51.0, 1.2);
             click(showWaypoint("1", "1"), QStringLiteral("cImport"));
         },
         "Import captured waypoints into path 5001"},
        // The import writes the path's first id in the same step, and the name gives it.
        {"Import of captured waypoints into a path without an id", "[mission]\r\ntitle=t\r\n",
         [this] {
             capture(51.5, -0.25);
             click(showWaypoint("1", "0"), QStringLiteral("cImport"));
             EXPECT_EQ(ReadMissionKey(u"waypoint_path.1", u"id"), QStringLiteral("5001"));
         },
         "Import captured waypoints into path 5001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        useMission(c.mission);
        c.act();
        EXPECT_EQ(UndoProfileText(mission), QString::fromLatin1(c.step));
        ASSERT_TRUE(UndoProfile(mission));
        EXPECT_EQ(missionBytes(), c.mission) << "the step is undone whole";
        EXPECT_EQ(RedoProfileText(mission), QString::fromLatin1(c.step));
        EXPECT_EQ(UndoProfileText(mission), QString()) << "one step";
        TearDown();
        SetUp();
    }
}

} // namespace
