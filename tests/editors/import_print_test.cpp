// Import of the waypoints captured on the map into the shown path, and Print All, the flight
// plan of every path appended to the print file.
#include "waypoint_path_support.h"

#include "route/captured_waypoints.h"

#include <QDir>

using namespace brisca;
using namespace brisca::test;

namespace {

// Presses Import and Print All in the waypoint path window and compares the resulting mission or
// print file. Import takes its input from the list behind CapturedWaypoints(), which outlives a
// single test, so the fixture empties it before and after each one. Import tests fill that list
// through capture() before the click and read the keys back from the mission. Print tests name a
// print file and compare its bytes, line breaks included.
class ImportPrintTest : public WaypointPathEditorTest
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
    // Slots are counted from 1: the count is raised first and then names the slot to fill, so the
    // first capture lands in slot 1 and the count is also the index of the last entry.
    void capture(const CapturedWaypoint &w)
    {
        CapturedWaypointList &list = CapturedWaypoints();
        list.slot(++list.count) = w;
    }
};

// Angles are signed decimal degrees, with south and west negative, and minutes is the running time
// at the waypoint. In the imported text, action becomes the first field, map the second and cap
// the last.
CapturedWaypoint entry(double lat, double lon, double minutes, int alt, int speed, int action, int map, int cap,
                       const char *note)
{
    CapturedWaypoint w;
    w.latitude = lat;
    w.longitude = lon;
    w.minutes = minutes;
    w.altitude = alt;
    w.speed = qint16(speed);
    w.action = action;
    w.map = map;
    w.cap = cap;
    w.note = QString::fromLatin1(note);
    return w;
}

// ---------------------------------------------------------------------------------------------
// Print All

// Leg 0: 50064 m due north at 300 km/h; leg 1: 69516 m east at 450 km/h.
const QByteArray kThreeWaypoints = "[waypoint_path.0]\r\n"
                                   "id=5000\r\n"
                                   "waypoint.0=1,0,N51 0.000,E1 0.000,1500,,,,300,,0\r\n"
                                   "waypoint.1=1,0,N51 27.000,E1 0.000,1500,,,,450,,0\r\n"
                                   "waypoint.2=1,0,N51 27.000,E2 0.000,1500,,,,300,,0\r\n";

TEST_F(ImportPrintTest, FlightPlanOfAThreeWaypointPath)
{
    useMission(kThreeWaypoints);
    const QString print = usePrintFile("before\r\n");
    WaypointPathEditor *w = openPaths();
    // Only the file is printed, not what the window holds unsaved.
    typeOver(box(w, "WPos"), QStringLiteral("1,0,S10 0.000,W10 0.000,1,,,,1,,0"));
    click(w, QStringLiteral("cPrintWP"));
    EXPECT_EQ(readBytes(print), QByteArray("before\r\n"
                                           "\r\n"
                                           "Waypoint Path 0:5000\r\n"
                                           "  Waypoint  0 ETA:0:00\r\n"
                                           "    Heading 0 deg for 31 miles at 186 mph for 10:00\r\n"
                                           "  Waypoint  1 ETA:10:00\r\n"
                                           "    Heading 89 deg for 43 miles at 280 mph for 9:16\r\n"
                                           "  Waypoint  2 ETA:19:16\r\n"));
    // Printing neither saves nor discards the text typed above.
    EXPECT_TRUE(w->isDirty());
}

// Path 2 has no section and so no id, which ends the run before path 3, even though path 3 is the
// one on screen. The clock starts again at 0:00 for path 1, and the id is printed whole, as in
// 5001x.
TEST_F(ImportPrintTest, FlightPlanCoversEveryPathUpToTheFirstWithoutAnId)
{
    useMission(kThreeWaypoints +
               "[waypoint_path.1]\r\n"
               "id=5001x\r\n"
               // Speed 0: the leg prints 0 mph and 0:00 and the time does not advance.
               "waypoint.0=1,0,N50 0.000,E1 0.000,1500,,,,0,,0\r\n"
               "waypoint.1=1,0,N50 26.971,E1 0.000,1500,,,,300,,0\r\n"
               // The next waypoint lies on longitude 0: no heading line.
               "waypoint.2=1,0,N50 0.000,E0 0.000,1500,,,,300,,0\r\n"
               "[waypoint_path.3]\r\nid=5003\r\nwaypoint.0=1,0,N50,E1,1,,,,1,,0\r\n");
    const QString print = usePrintFile();
    WaypointPathEditor *w = openPaths();
    typeIndex(w, QStringLiteral("3")); // whichever path is shown
    click(w, QStringLiteral("cPrintWP"));
    // In path 1 the second leg has neither a heading line nor a duration, so waypoint 2 stays at
    // 0:00 although waypoint 1 has a speed of 300.
    EXPECT_EQ(readBytes(print), QByteArray("\r\n"
                                           "Waypoint Path 0:5000\r\n"
                                           "  Waypoint  0 ETA:0:00\r\n"
                                           "    Heading 0 deg for 31 miles at 186 mph for 10:00\r\n"
                                           "  Waypoint  1 ETA:10:00\r\n"
                                           "    Heading 89 deg for 43 miles at 280 mph for 9:16\r\n"
                                           "  Waypoint  2 ETA:19:16\r\n"
                                           "\r\n"
                                           "Waypoint Path 1:5001x\r\n"
                                           "  Waypoint  0 ETA:0:00\r\n"
                                           "    Heading 0 deg for 31 miles at 0 mph for 0:00\r\n"
                                           "  Waypoint  1 ETA:0:00\r\n"
                                           "  Waypoint  2 ETA:0:00\r\n"));
}

// The ETA starts at the next multiple of 14 columns. Up to waypoint 9 the text and its trailing
// space fill exactly 14, so the ETA follows at once; with 10 they take 15, and the ETA moves on to
// column 28, counted from 0.
TEST_F(ImportPrintTest, WaypointNumbersOfTwoDigitsMoveTheEtaToTheFollowingPrintZone)
{
    QByteArray path = "[waypoint_path.0]\r\nid=7\r\n";
    for (int k = 0; k <= 10; ++k)
        path += "waypoint." + QByteArray::number(k) + "=x\r\n";
    useMission(path);
    const QString print = usePrintFile();
    WaypointPathEditor *w = openPaths();
    click(w, QStringLiteral("cPrintWP"));
    // Splitting at the line feed leaves the carriage return on each line, hence the \r in the
    // expected texts. A blank line and the path's heading come first, so waypoint k is in lines[k
    // + 2].
    const QList<QByteArray> lines = readBytes(print).split('\n');
    ASSERT_EQ(lines.size(), 14); // 13 lines and what follows the last line break
    EXPECT_EQ(lines[2], QByteArray("  Waypoint  0 ETA:0:00\r"));
    EXPECT_EQ(lines[11], QByteArray("  Waypoint  9 ETA:0:00\r"));
    EXPECT_EQ(lines[12], QByteArray("  Waypoint  10              ETA:0:00\r"));
}

// The missing id stops the run at path 0, so path 1 is not reached despite its id, and not even a
// blank line is appended.
TEST_F(ImportPrintTest, AMissionWhoseFirstPathHasNoIdPrintsNothing)
{
    useMission("[waypoint_path.0]\r\nwaypoint.0=1,0,N50,E1,1,,,,1,,0\r\n[waypoint_path.1]\r\nid=5001\r\n");
    const QString print = usePrintFile("kept\r\n");
    WaypointPathEditor *w = openPaths();
    click(w, QStringLiteral("cPrintWP"));
    EXPECT_EQ(readBytes(print), QByteArray("kept\r\n"));
}

// With no print file named, the click ends quietly: no dialog and no change to the mission.
TEST_F(ImportPrintTest, PrintAllWithoutAPrintFileDoesNothing)
{
    useMission(kThreeWaypoints);
    WaypointPathEditor *w = openPaths();
    click(w, QStringLiteral("cPrintWP"));
    EXPECT_TRUE(prompts.calls.isEmpty());
    EXPECT_EQ(missionBytes(), original);
}

TEST_F(ImportPrintTest, APrintFileThatCannotBeWrittenIsReported)
{
    useMission(kThreeWaypoints);
    // A folder in the print file's place: no one can append to it, whatever their rights.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("print folder")));
    appState().PrintFile = dir.file(QStringLiteral("print folder"));
    WaypointPathEditor *w = openPaths();
    // The message contains the path, so it can only be built once PrintFile has been set.
    prompts.expectMessage(QStringLiteral("Cannot write to Print File ") + appState().PrintFile, 48);
    click(w, QStringLiteral("cPrintWP"));
}

// ---------------------------------------------------------------------------------------------
// Import

TEST_F(ImportPrintTest, ImportWritesTheCapturedWaypointsFromTheShownOneOn)
{
    // Eight waypoints, A at 0 to H at 7. Three captures imported from waypoint 4 on replace E, F
    // and G, which leaves neighbours on both sides to check.
    useMission(letterPath("ABCDEFGH"));
    capture(entry(51.5, -0.25, 0, 1500, 320, 1, 0, 0, "Head 123 for 62 miles, 12:25"));
    capture(entry(51.0, 1.2, 12.42, 2000, 300, 0, 1, 1, "Head 90 for 10 miles, 2:00"));
    capture(entry(-0.5, 2.2, 14.5, 800, 250, 1, 1, 0, ""));
    WaypointPathEditor *w = openPaths();
    typeWaypoint(w, QStringLiteral("4"));
    const quint64 before = writes();
    click(w, QStringLiteral("cImport"));
    EXPECT_EQ(writes(), before + 1) << "one batch, one write";
    EXPECT_EQ(pathLayout(4), letterLayout("ABCD"));
    const QString section = QStringLiteral("waypoint_path.0");
    auto key = [&](const char *prefix, int k) {
        return ReadMissionKey(section, QString::fromLatin1(prefix) + QString::number(k));
    };
    // The sign turns into a letter and the fraction into minutes: 51.5 gives N51 30.000 and -0.25
    // gives W0 15.000.
    EXPECT_EQ(key("waypoint.", 4), QStringLiteral("1,0,N51 30.000,W0 15.000,1500,,,,320,,0"));
    EXPECT_EQ(key("waypointname.", 4), QStringLiteral("ETA 0:00"));
    EXPECT_EQ(key("waypointtip.", 4), QStringLiteral("Head 123 for 62 miles, 12:25"));
    EXPECT_EQ(key("waypoint.", 5), QStringLiteral("0,1,N51 0.000,E1 12.000,2000,,,,300,,1"));
    // The name carries the time as minutes and seconds: 0.42 of a minute is 25 seconds, so 12.42
    // reads 12:25.
    EXPECT_EQ(key("waypointname.", 5), QStringLiteral("ETA 12:25"));
    EXPECT_EQ(key("waypoint.", 6), QStringLiteral("1,1,S0 30.000,E2 12.000,800,,,,250,,0"));
    EXPECT_EQ(key("waypointname.", 6), QStringLiteral("ETA 14:30"));
    // An empty note empties the tip; the old one does not survive.
    EXPECT_EQ(key("waypointtip.", 6), QString());
    // Waypoints after the last one written keep their values.
    EXPECT_EQ(key("waypoint.", 7), QStringLiteral("H"));
    EXPECT_EQ(key("waypointname.", 7), QStringLiteral("nH"));

    // The window shows waypoint 4 again, as the file now holds it, and edits go there.
    EXPECT_EQ(wpIx(w)->text(), QStringLiteral("4"));
    EXPECT_EQ(w->currentWaypoint(), 4);
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("ETA 0:00"));
    EXPECT_EQ(text(w, QStringLiteral("WPos")), QStringLiteral("1,0,N51 30.000,W0 15.000,1500,,,,320,,0"));
    EXPECT_FALSE(w->isDirty());
    typeOver(box(w, "WPTip"), QStringLiteral("after import"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(key("waypointtip.", 4), QStringLiteral("after import"));
    // The edit made after the import must land in waypoint 4; a window that had fallen back to
    // waypoint 0 would have overwritten this tip.
    EXPECT_EQ(key("waypointtip.", 0), QStringLiteral("tA"));
    EXPECT_EQ(CapturedWaypoints().count, 3) << "the import leaves the list as it is";
}

// The path has no section yet, so the import creates it. The id is proposed from the index, 2
// giving 5002, and stands ahead of the waypoint keys.
TEST_F(ImportPrintTest, ImportIntoAPathWithoutAnIdWritesTheProposedIdFirst)
{
    useMission("[mission]\r\ntitle=t\r\n");
    capture(entry(51.0, 1.0, 0, 1000, 300, 1, 1, 0, "leg"));
    WaypointPathEditor *w = openPaths();
    typeIndex(w, QStringLiteral("2"));
    click(w, QStringLiteral("cImport"));
    EXPECT_EQ(missionBytes(), original + "[waypoint_path.2]\r\n"
                                         "id=5002\r\n"
                                         "waypoint.0=1,1,N51 0.000,E1 0.000,1000,,,,300,,0\r\n"
                                         "waypointname.0=ETA 0:00\r\n"
                                         "waypointtip.0=leg\r\n");
    EXPECT_EQ(text(w, QStringLiteral("Id")), QStringLiteral("5002"));
    EXPECT_FALSE(w->isDirty());
}

TEST_F(ImportPrintTest, ImportWritesAnUnsavedIdEditAndLeavesAnUntouchedIdAlone)
{
    useMission(letterPath("A"));
    WaypointPathEditor *w = openPaths();
    // Nothing captured and the id untouched: nothing is written.
    click(w, QStringLiteral("cImport"));
    EXPECT_EQ(missionBytes(), original);
    // Nothing is captured here either, so this import has only the edited id to write, and
    // waypoint A must come through unchanged.
    typeOver(box(w, "Id"), QStringLiteral("5100"));
    click(w, QStringLiteral("cImport"));
    EXPECT_EQ(ReadMissionKey(u"waypoint_path.0", u"id"), QStringLiteral("5100"));
    EXPECT_EQ(pathLayout(1), letterLayout("A"));
    EXPECT_FALSE(w->isDirty());
}

// A note of a single space stands for the leg text in the window. From N50 0.000 to N50 26.971 is
// about 50 km due north, which at 300 km/h gives heading 0, 10:00 and 31 miles.
TEST_F(ImportPrintTest, ANoteOfOneSpaceIsImportedAsTheShownLegText)
{
    useMission("[waypoint_path.0]\r\nid=5000\r\n"
               "waypoint.0=1,0,N50 0.000,E1 0.000,1500,,,,300,,0\r\nwaypoint.1=1,0,N50 26.971,E1 0.000,1,,,,300,,0\r\n");
    capture(entry(50.0, 1.0, 0, 1000, 300, 1, 1, 0, " "));
    WaypointPathEditor *w = openPaths();
    click(w, QStringLiteral("cImport"));
    // The leg boxes still show the leg of waypoint 0 as it was before the import.
    EXPECT_EQ(ReadMissionKey(u"waypoint_path.0", u"waypointtip.0"), QStringLiteral("Head 0 for 10:00/31 miles"));
}

} // namespace
