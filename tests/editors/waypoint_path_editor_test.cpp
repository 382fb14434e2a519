// The waypoint path editor: the leg figures and running time, Save of its four keys, the
// waypoint prompts, the waypoint index and its scroll bar, the two automatic fills, and Insert
// and Delete on paths of several lengths.
#include "waypoint_path_support.h"

#include "route/flight_plan.h"
#include "support/current_mission.h"

#include <QMap>

using namespace brisca;
using namespace brisca::test;

namespace {

// Legs of 50001 m due north at 300 km/h (10 minutes), 50001 m east at 600 km/h (5 minutes),
// then a waypoint without a speed, then the last one. Blanks around fields do not matter.
const QByteArray kPath = "[waypoint_path.0]\r\n"
                         "id=5000\r\n"
                         "waypoint.0=1,0,N50 0.000,E1 0.000,1500,,,,300,,0\r\n"
                         "waypointname.0=Start\r\n"
                         "waypointtip.0=Climb\r\n"
                         "waypoint.1=1,0,N50 26.971,E1 0.000,1500,,,,600,,0\r\n"
                         "waypointname.1=Turn\r\n"
                         "waypointtip.1=East\r\n"
                         "waypoint.2=1,0, N50 26.971 , E1 42.240 ,1500,,,,,,0\r\n"
                         "waypointname.2=Cruise\r\n"
                         "waypoint.3=1,0,N51 0.000,E2 0.000,1000,,,,250,,1\r\n"
                         "waypointname.3=Home\r\n";

TEST_F(WaypointPathEditorTest, SteppingThroughAPathShowsEachLegAndTheRunningTime)
{
    useMission(kPath);
    WaypointPathEditor *w = openPaths();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Waypoints: "));
    EXPECT_EQ(text(w, QStringLiteral("Id")), QStringLiteral("5000"));
    EXPECT_EQ(wpIx(w)->text(), QStringLiteral("0"));
    struct Step { const char *name; const char *legs; };
    // Each legs text is what legBoxes() returns: ETA, heading, leg time, miles. 50001 m at 300
    // km/h takes 600 s and is 31.07 miles, hence 10:00 and 31. The ETA sums the legs before the
    // shown waypoint: 0:00, 10:00, then 10:00 + 5:00 = 15:00. Cruise has no speed and adds
    // nothing, so Home reads 15:00 too.
    const Step steps[] = {
        {"Start", "0:00|0|10:00|31"},
        {"Turn", "10:00|89|5:00|31"},
        // No speed: no leg time or miles, but still the heading to the next waypoint.
        {"Cruise", "15:00|18||"},
        // The last waypoint: no heading; with a speed the leg reads 0:00 and 0 miles.
        {"Home", "15:00||0:00|0"},
    };
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // Waypoint 0 is already on show after opening, so the first turn presses no key; each
        // later Down moves the scroll bar on by one.
        if (k > 0)
            QTest::keyClick(scroll2(w), Qt::Key_Down);
        EXPECT_EQ(wpIx(w)->text(), QString::number(k));
        EXPECT_EQ(text(w, QStringLiteral("WPName")), QString::fromLatin1(steps[k].name));
        EXPECT_EQ(legBoxes(w), QString::fromLatin1(steps[k].legs));
        EXPECT_EQ(w->currentWaypoint(), k);
    }
    EXPECT_EQ(text(w, QStringLiteral("WPos")), QStringLiteral("1,0,N51 0.000,E2 0.000,1000,,,,250,,1"));
    // Filling the boxes while stepping must not count as an edit, or each further step would bring
    // up the save prompt.
    EXPECT_FALSE(w->isDirty());

    // Jumping back from waypoint 3 to 0 has no leg before it, so the time has to fall back to zero
    // rather than keep the 15:00 reached above.
    typeWaypoint(w, QStringLiteral("0"));
    EXPECT_EQ(box(w, "tETA")->text(), QStringLiteral("0:00"));
    EXPECT_EQ(w->runningTime(), 0.0);
}

// The ETA of a waypoint depends on the path alone: shown again, or reached in any order, it is
// what the flight plan prints for it.
TEST_F(WaypointPathEditorTest, TheRunningTimeIsTheSameWhateverOrderTheWaypointsAreShownIn)
{
    useMission(kPath);
    QMap<QString, QString> printed; // "1" -> "10:00", from the flight plan's ETA lines
    for (const QString &line : FlightPlanLinesOf(CurrentMission())) {
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        // A wanted line has three words once its blanks are collapsed, such as "Waypoint 1
        // ETA:10:00". The number becomes the key and mid(4) cuts off "ETA:"; lines of another
        // shape are skipped.
        if (parts.size() == 3 && parts[0] == u"Waypoint" && parts[2].startsWith(u"ETA:"))
            printed.insert(parts[1], parts[2].mid(4));
    }
    // QMap::value() gives an empty string for a missing key, so a plan line that was not
    // recognised would show up below as a wrong ETA. Stopping here tells the two apart.
    ASSERT_EQ(printed.size(), 4);
    // The orders cover the same waypoint shown three times, a jump to the end and back, and a
    // mixed walk with a repeat. A time that was added up from one display to the next would fail:
    // showing waypoint 1 again must stay at 10:00.
    const std::vector<std::vector<int>> orders{{1, 1, 1}, {3, 1, 2}, {2, 0, 3, 3, 1}};
    const char *expected[] = {"0:00", "10:00", "15:00", "15:00"};
    for (const auto &order : orders) {
        WaypointPathEditor *w = openPaths();
        for (int k : order) {
            SCOPED_TRACE(k);
            typeWaypoint(w, QString::number(k));
            EXPECT_EQ(box(w, "tETA")->text(), QString::fromLatin1(expected[k]));
            EXPECT_EQ(box(w, "tETA")->text(), printed.value(QString::number(k)));
        }
        w->hide();
        // The registry is a singleton and outlives this turn of the loop, so it is cleared before
        // openPaths() is called again.
        WindowRegistry::instance().forgetAll();
    }
}

// A leg needs both its waypoints: a gap in the numbering adds nothing, and a next waypoint on
// latitude or longitude 0 makes no leg, as in the flight plan. A far index costs no more.
TEST_F(WaypointPathEditorTest, TheRunningTimeAddsOnlyTheLegsWhoseWaypointsAreBothThere)
{
    useMission("[waypoint_path.0]\r\nid=5000\r\n"
               "waypoint.0=1,0,N50 0.000,E1 0.000,1500,,,,300,,0\r\n"  // 10 minutes north
               "waypoint.1=1,0,N50 26.971,E1 0.000,1500,,,,300,,0\r\n" // next one missing
               "waypoint.3=1,0,N50 0.000,E1 0.000,1500,,,,150,,0\r\n"  // 20 minutes north
               "waypoint.4=1,0,N50 26.971,E1 0.000,1500,,,,300,,0\r\n"
               "waypoint.5=1,0,N0 0.000,E1 0.000,1500,,,,300,,0\r\n"     // a leg to latitude 0
               "waypoint.06=1,0,N50 0.000,E1 0.000,1500,,,,300,,0\r\n"); // not waypoint 6
    WaypointPathEditor *w = openPaths();
    const struct
    {
        const char *index;
        const char *eta;
    } cases[] = {
        {"4", "30:00"}, {"1", "10:00"}, {"2", "10:00"}, {"3", "10:00"},
        {"5", "30:00"}, {"6", "30:00"}, {"7", "30:00"}, {"999999999999", "30:00"},
    };
    // At waypoint 4 the sum is 10 minutes for 0 to 1 plus 20 for 3 to 4, while 1 to 2 and 2 to 3
    // lack an end: 30:00. Nothing after that adds a leg. The cases share one window and start at
    // 4, so the sum must also shrink again for 1. The last index does not fit in 32 bits and must
    // still give the full sum.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        typeWaypoint(w, QString::fromLatin1(c.index));
        EXPECT_EQ(box(w, "tETA")->text(), QString::fromLatin1(c.eta));
    }
}

TEST_F(WaypointPathEditorTest, TheSpeedFieldDecidesTheLegTime)
{
    struct Case { const char *speed; const char *legs; };
    // A speed that is zero, negative, empty or no number leaves leg time and miles empty but keeps
    // the heading 0. At exactly 299.6 km/h the leg takes 600.8 s, and the box must still read
    // 10:00. The blank in "1 200" is skipped, not taken as the end of the number: 1200 km/h gives
    // 150 s, or 2:30.
    const Case cases[] = {
        {"300", "0:00|0|10:00|31"},  {"299.6", "0:00|0|10:00|31"}, {"150", "0:00|0|20:00|31"},
        {"0", "0:00|0||"},           {"", "0:00|0||"},             {"abc", "0:00|0||"},
        {"-300", "0:00|0||"},        {"1 200", "0:00|0|2:30|31"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed);
        // The speed is the ninth of the eleven fields. It is wrapped in a QByteArray because two
        // plain C strings cannot be joined with +.
        useMission("[waypoint_path.0]\r\nwaypoint.0=1,0,N50 0.000,E1 0.000,1500,,,," + QByteArray(c.speed) +
                   ",,0\r\nwaypoint.1=1,0,N50 26.971,E1 0.000,1500,,,,300,,0\r\n");
        WaypointPathEditor *w = openPaths();
        EXPECT_EQ(legBoxes(w), QString::fromLatin1(c.legs));
        w->hide();
        WindowRegistry::instance().forgetAll();
    }
}

TEST_F(WaypointPathEditorTest, SaveWritesTheEditedKeysOfTheShownWaypointInItsOrder)
{
    useMission("[waypoint_path.4]\r\nwaypoint.0=x\r\n");
    WaypointPathEditor *w = openPaths();
    typeIndex(w, QStringLiteral("4"));
    typeWaypoint(w, QStringLiteral("1"));
    // The boxes are filled in the order tip, settings, name, id, which differs from the order in
    // which Save writes them, so the bytes compared below show that the order of typing has no
    // influence.
    typeOver(box(w, "WPTip"), QStringLiteral("tip"));
    typeOver(box(w, "WPos"), QStringLiteral("1,0,N51,E1,100,,,,200,,0"));
    typeOver(box(w, "WPName"), QStringLiteral("name"));
    typeOver(box(w, "Id"), QStringLiteral("5004"));
    click(w, QStringLiteral("cSave"));
    // Keys the section lacked are appended after its existing line as id, name, settings, tip.
    // Waypoint 0 is not on show and stays as it was.
    EXPECT_EQ(missionBytes(), QByteArray("[waypoint_path.4]\r\nwaypoint.0=x\r\nid=5004\r\nwaypointname.1=name\r\n"
                                         "waypoint.1=1,0,N51,E1,100,,,,200,,0\r\nwaypointtip.1=tip\r\n"));
    // Saving leaves the display as it was; a second save has nothing to write.
    EXPECT_EQ(box(w, "tHdg")->text(), QString());
    prompts.expectMessage(QStringLiteral("No Changes to save!"), 48);
    click(w, QStringLiteral("cSave"));

    typeOver(box(w, "WPName"), QStringLiteral("renamed"));
    click(w, QStringLiteral("cSave"));
    // The name key exists by now, so its value is replaced in place: it still stands directly
    // before the settings line.
    EXPECT_TRUE(missionBytes().contains("waypointname.1=renamed\r\nwaypoint.1=1,0,N51"));
}

// A value is written as typed but read without its outer quotes and blanks: after a save the
// waypoint's boxes show what the file now reads, the other boxes keep what was typed.
TEST_F(WaypointPathEditorTest, AfterASaveTheWaypointBoxesReadAsTheFileDoes)
{
    useMission(letterPath("AB"));
    WaypointPathEditor *w = openPaths();
    typeOver(box(w, "WPName"), QStringLiteral("\"Start\""));
    typeOver(box(w, "WPTip"), QStringLiteral("'climb'"));
    typeOver(box(w, "Id"), QStringLiteral("\"5999\""));
    click(w, QStringLiteral("cSave"));
    // The quotes do reach the file; it is the reading back that drops them, which is why the box
    // checked next shows the bare name.
    EXPECT_TRUE(missionBytes().contains("waypointname.0=\"Start\"\r\n"));
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("Start"));
    EXPECT_EQ(text(w, QStringLiteral("WPTip")), QStringLiteral("climb"));
    EXPECT_EQ(text(w, QStringLiteral("Id")), QStringLiteral("\"5999\""));
    EXPECT_FALSE(w->isDirty());
}

TEST_F(WaypointPathEditorTest, MovingToAnotherWaypointOffersToSaveIntoTheOneShownSoFar)
{
    useMission(letterPath("ABC"));
    WaypointPathEditor *w = openPaths();
    typeOver(box(w, "WPName"), QStringLiteral("edited"));
    // The answer is queued before the key press because the prompt comes up while that key press
    // is still being handled.
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdYes);
    QTest::keyClick(scroll2(w), Qt::Key_Down);
    // The edit must land in waypoint 0, the one being left, although the scroll bar already stands
    // on 1 when the prompt appears.
    EXPECT_EQ(pathLayout(3), QStringLiteral("A/edited/tA B/nB/tB C/nC/tC"));
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("nB"));

    typeOver(box(w, "WPTip"), QStringLiteral("lost"));
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdNo);
    QTest::keyClick(scroll2(w), Qt::Key_Down);
    // After No, waypoint 1 keeps its stored tip tB and the typed text is dropped, so the move to
    // waypoint 2 goes ahead with nothing pending.
    EXPECT_EQ(pathLayout(3), QStringLiteral("A/edited/tA B/nB/tB C/nC/tC"));
    EXPECT_FALSE(w->isDirty());
    EXPECT_EQ(w->currentWaypoint(), 2);
}

TEST_F(WaypointPathEditorTest, AnIdEditGivenUpAtTheWaypointPromptIsSavedWithTheNextEdit)
{
    useMission(letterPath("AB"));
    WaypointPathEditor *w = openPaths();
    typeOver(box(w, "Id"), QStringLiteral("5999"));
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdNo);
    typeWaypoint(w, QStringLiteral("1"));
    // No clears the dirty state, but the id belongs to the path, so changing the waypoint does not
    // reload its box: it still holds 5999 while the file holds 5000.
    EXPECT_FALSE(w->isDirty());
    // Nothing edited since: nothing to save.
    prompts.expectMessage(QStringLiteral("No Changes to save!"), 48);
    click(w, QStringLiteral("cSave"));
    typeOver(box(w, "WPName"), QStringLiteral("second"));
    click(w, QStringLiteral("cSave"));
    // The name edit made the editor dirty again, and this save compares the Id box with the file
    // too, so the id refused earlier is written along with the new name.
    EXPECT_EQ(ReadMissionKey(u"waypoint_path.0", u"id"), QStringLiteral("5999"));
    EXPECT_EQ(pathLayout(2), QStringLiteral("A/nA/tA B/second/tB"));
}

TEST_F(WaypointPathEditorTest, MovingToAnotherPathSavesIntoTheOldPathAndShowsWaypointZero)
{
    useMission(letterPath("AB", 0) + letterPath("CD", 1));
    WaypointPathEditor *w = openPaths();
    typeWaypoint(w, QStringLiteral("1"));
    typeOver(box(w, "WPos"), QStringLiteral("B2"));
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdYes);
    QTest::keyClick(scrollBar(w), Qt::Key_Down);
    EXPECT_EQ(pathLayout(2, 0), QStringLiteral("A/nA/tA B2/nB/tB"));
    // Path 1 has a waypoint 1 as well. Had the path index changed before the save, B2 would have
    // replaced its D.
    EXPECT_EQ(pathLayout(2, 1), QStringLiteral("C/nC/tC D/nD/tD"));
    EXPECT_EQ(wpIx(w)->text(), QStringLiteral("0"));
    // The waypoint scroll bar has to go back with the index, since its next step starts from its
    // own value.
    EXPECT_EQ(scroll2(w)->value(), 0);
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("nC"));
    EXPECT_EQ(text(w, QStringLiteral("Id")), QStringLiteral("5001"));

    // An emptied path index shows path 0.
    indexBox(w)->setFocus();
    indexBox(w)->selectAll();
    QTest::keyClick(indexBox(w), Qt::Key_Delete);
    EXPECT_EQ(indexBox(w)->text(), QStringLiteral("0"));
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("nA"));
}

TEST_F(WaypointPathEditorTest, WaypointIndexTakesDigitsOnlyAndItsScrollBarFollowsOnlyItself)
{
    useMission(letterPath("ABCDEF"));
    WaypointPathEditor *w = openPaths();
    typeWaypoint(w, QStringLiteral("4"));
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("nE"));
    EXPECT_EQ(scroll2(w)->value(), 0) << "typing leaves the scroll bar";
    const int beeps = prompts.beeps;
    QTest::keyClick(wpIx(w), Qt::Key_A);
    QTest::keyClick(wpIx(w), Qt::Key_Backspace);
    QTest::keyClick(wpIx(w), Qt::Key_Minus);
    // The letter, Backspace and the minus sign are each refused with one beep and leave the text
    // alone. Delete is accepted, as the end of this test shows. The count is taken relative to the
    // earlier one.
    EXPECT_EQ(prompts.beeps, beeps + 3);
    EXPECT_EQ(wpIx(w)->text(), QStringLiteral("4"));
    // The scroll bar moves from its own value.
    QTest::keyClick(scroll2(w), Qt::Key_Down);
    EXPECT_EQ(wpIx(w)->text(), QStringLiteral("1"));
    // An emptied index shows waypoint 0.
    wpIx(w)->selectAll();
    QTest::keyClick(wpIx(w), Qt::Key_Delete);
    EXPECT_EQ(wpIx(w)->text(), QStringLiteral("0"));
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("nA"));
}

TEST_F(WaypointPathEditorTest, LeadingZerosInTheWaypointIndexNameTheSameWaypointForShowingAndSaving)
{
    useMission(letterPath("ABCD"));
    WaypointPathEditor *w = openPaths();
    // The digits arrive one at a time: "0" shows waypoint 0 first, then "03" shows waypoint 3. The
    // box keeps the zero, but the key must be built from the number, because waypoint.03 is a
    // different key from waypoint.3.
    typeWaypoint(w, QStringLiteral("03"));
    EXPECT_EQ(wpIx(w)->text(), QStringLiteral("03"));
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("nD")) << "the keys of waypoint 3, not 03";
    typeOver(box(w, "WPTip"), QStringLiteral("changed"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(pathLayout(4), QStringLiteral("A/nA/tA B/nB/tB C/nC/tC D/nD/changed"));
    EXPECT_FALSE(missionBytes().contains("03"));
}

TEST_F(WaypointPathEditorTest, ASpaceInTheEmptyIdProposes5000PlusThePathIndex)
{
    useMission("[waypoint_path.12]\r\nwaypoint.0=x\r\n");
    WaypointPathEditor *w = openPaths();
    typeIndex(w, QStringLiteral("12"));
    QLineEdit *id = box(w, "Id");
    id->setFocus();
    QTest::keyClick(id, Qt::Key_Space);
    EXPECT_EQ(id->text(), QStringLiteral("5012"));
    // The proposal is 5000 + 12. Selecting all but the leading 5 lets the next digits replace the
    // path part: typing 345 over 012 gives 5345.
    EXPECT_EQ(id->selectionStart(), 1);
    EXPECT_EQ(id->selectedText(), QStringLiteral("012"));
    QTest::keyClicks(id, QStringLiteral("345"));
    EXPECT_EQ(id->text(), QStringLiteral("5345"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(ReadMissionKey(u"waypoint_path.12", u"id"), QStringLiteral("5345"));
}

TEST_F(WaypointPathEditorTest, ASpaceAsTheWholeTipBecomesTheLegText)
{
    useMission(kPath);
    WaypointPathEditor *w = openPaths();
    QTest::keyClick(scroll2(w), Qt::Key_Down);
    QLineEdit *tip = box(w, "WPTip");
    typeOver(tip, QStringLiteral(" "));
    EXPECT_EQ(tip->text(), QStringLiteral("Head 89 for 5:00/31 miles"));
    // Built from what the boxes hold at that moment, typed-over values included.
    typeOver(box(w, "tFor"), QStringLiteral("later"));
    typeOver(tip, QStringLiteral(" "));
    EXPECT_EQ(tip->text(), QStringLiteral("Head 89 for later/31 miles"));
    // A space inside a longer tip is only a space.
    typeOver(tip, QStringLiteral("a b"));
    EXPECT_EQ(tip->text(), QStringLiteral("a b"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(ReadMissionKey(u"waypoint_path.0", u"waypointtip.1"), QStringLiteral("a b"));
}

TEST_F(WaypointPathEditorTest, AStoredSpaceTipIsShownAsStored)
{
    // The quotes keep the blank from being trimmed on reading. Loading sets the box to a lone
    // space, the same text that typing turns into the leg text, so this checks that only typing
    // does so.
    useMission("[waypoint_path.0]\r\nwaypoint.0=x\r\nwaypointtip.0=\" \"\r\n");
    WaypointPathEditor *w = openPaths();
    EXPECT_EQ(text(w, QStringLiteral("WPTip")), QStringLiteral(" "));
    EXPECT_FALSE(w->isDirty());
}

TEST_F(WaypointPathEditorTest, InsertCopiesTheShownWaypointUpOnPathsOfSeveralLengths)
{
    struct Case { const char *path; int shown; const char *after; };
    // The dot checks that the waypoint after the new end is empty. In the long path K stays at 10
    // and is copied to 11 while L moves from 11 to 12, so renumbering must follow the numbers: as
    // text, "10" sorts before "2".
    const Case cases[] = {
        {"ABC", 1, "ABBC."}, {"ABC", 0, "AABC."}, {"ABC", 2, "ABCC."}, {"A", 0, "AA."},
        {"ABCDEFGHIJKL", 10, "ABCDEFGHIJKKL."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " at " << c.shown);
        useMission(letterPath(c.path));
        WaypointPathEditor *w = openPaths();
        typeWaypoint(w, QString::number(c.shown));
        // Counted after opening and choosing the waypoint, so the difference belongs to the button
        // click alone.
        const quint64 before = writes();
        click(w, QStringLiteral("cInsWPt"));
        EXPECT_EQ(pathLayout(int(strlen(c.after))), letterLayout(c.after));
        EXPECT_EQ(writes(), before + 1) << "one batch, one write";
        // The shown index holds the copy, shown again.
        EXPECT_EQ(text(w, QStringLiteral("WPos")), QString(QLatin1Char(c.path[c.shown])));
        EXPECT_FALSE(w->isDirty());
        w->hide();
        WindowRegistry::instance().forgetAll();
    }
}

TEST_F(WaypointPathEditorTest, InsertWhereNoWaypointIsShownChangesNothing)
{
    for (const char *path : {"", "AB"}) {
        SCOPED_TRACE(path);
        useMission("[mission]\r\n" + letterPath(path));
        WaypointPathEditor *w = openPaths();
        // In the path AB, 2 is the first free index. Insert copies a waypoint that exists and does
        // not append an empty one, so the file must stay the same byte for byte.
        typeWaypoint(w, QStringLiteral("2"));
        click(w, QStringLiteral("cInsWPt"));
        EXPECT_EQ(missionBytes(), original);
        w->hide();
        WindowRegistry::instance().forgetAll();
    }
}

TEST_F(WaypointPathEditorTest, DeleteMovesTheLaterWaypointsDownOnPathsOfSeveralLengths)
{
    struct Case { const char *path; int shown; const char *after; };
    // The path is one shorter afterwards, and the two dots check the freed last index and the one
    // beyond it. In the long path J goes, K moves from 10 to 9 and L from 11 to 10, crossing from
    // two digits to one.
    const Case cases[] = {
        {"ABCD", 1, "ACD.."}, {"ABCD", 0, "BCD.."}, {"ABCD", 3, "ABC.."}, {"A", 0, ".."},
        {"ABCDEFGHIJKL", 9, "ABCDEFGHIKL.."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " at " << c.shown);
        useMission(letterPath(c.path));
        WaypointPathEditor *w = openPaths();
        typeWaypoint(w, QString::number(c.shown));
        const quint64 before = writes();
        click(w, QStringLiteral("cDelWpt"));
        EXPECT_EQ(pathLayout(int(strlen(c.after))), letterLayout(c.after));
        EXPECT_EQ(writes(), before + 1) << "one batch, one write";
        // The emptied keys stay in the file.
        const QByteArray end = QByteArray::number(qsizetype(strlen(c.path)));
        EXPECT_TRUE(missionBytes().contains("waypoint." + end + "=\r\n")) << missionBytes().constData();
        // The shown index holds its successor now, shown again.
        const char shownNow = c.after[c.shown];
        EXPECT_EQ(text(w, QStringLiteral("WPos")), shownNow == '.' ? QString() : QString(QLatin1Char(shownNow)));
        w->hide();
        WindowRegistry::instance().forgetAll();
    }
}

TEST_F(WaypointPathEditorTest, DeleteOnAPathWithoutWaypointsWritesTheEmptyKeysOfTheShownIndex)
{
    useMission("[waypoint_path.0]\r\nid=5000\r\n");
    WaypointPathEditor *w = openPaths();
    click(w, QStringLiteral("cDelWpt"));
    // With no waypoints the index past the end is 0, so the three empty keys land there, in the
    // order name, settings, tip. The id line stays.
    EXPECT_EQ(missionBytes(), original + "waypointname.0=\r\nwaypoint.0=\r\nwaypointtip.0=\r\n");
}

TEST_F(WaypointPathEditorTest, DeleteSettlesUnsavedEditsBeforeTheNextWaypointMovesIn)
{
    useMission(letterPath("ABC"));
    WaypointPathEditor *w = openPaths();
    typeWaypoint(w, QStringLiteral("1"));
    typeOver(box(w, "WPName"), QStringLiteral("edited B"));
    // Saving after the move would write the edits of B over C.
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdYes);
    click(w, QStringLiteral("cDelWpt"));
    // Yes first saves the edit into B, then C moves down over it, so no trace of "edited B"
    // remains and C keeps its own name.
    EXPECT_EQ(pathLayout(3), letterLayout("AC."));
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("nC"));
    EXPECT_FALSE(w->isDirty());
}

TEST_F(WaypointPathEditorTest, InsertOffersUnsavedEditsForTheCopyAtTheShownIndex)
{
    useMission(letterPath("ABC"));
    WaypointPathEditor *w = openPaths();
    typeWaypoint(w, QStringLiteral("1"));
    typeOver(box(w, "WPName"), QStringLiteral("new"));
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdYes);
    click(w, QStringLiteral("cInsWPt"));
    // The stored B moves up to index 2 with its old name nB, and the edit is saved only into index
    // 1. Saving before the copy would have put "new" into both. Delete needs the opposite order,
    // with the prompt first.
    EXPECT_EQ(pathLayout(4), QStringLiteral("A/nA/tA B/new/tB B/nB/tB C/nC/tC"));
}

TEST_F(WaypointPathEditorTest, RenumberingCopiesSharedTextsAsTheirText)
{
    useMission("[waypoint_path.0]\r\nwaypoint.0=A\r\nwaypointname.0=%s1%\r\nwaypoint.1=B\r\nwaypointname.1=nB\r\n"
               "[strings]\r\n\"s1\"=Dover\r\n");
    WaypointPathEditor *w = openPaths();
    click(w, QStringLiteral("cInsWPt"));
    // Reading a key already replaces %s1% by its text from [strings], so this layout cannot tell a
    // reference from plain text; the raw bytes checked next do. Each item ends in a slash because
    // no tips are stored.
    EXPECT_EQ(pathLayout(3), QStringLiteral("A/Dover/ A/Dover/ B/nB/"));
    EXPECT_TRUE(missionBytes().contains("waypointname.1=Dover\r\n"));
}

} // namespace
