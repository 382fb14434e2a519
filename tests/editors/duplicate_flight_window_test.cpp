// "Duplicate Flight" in the formation editor: a formation of three units copied with its path
// in one write, every reference of the copies checked in the file, the refusal, and unsaved
// edits offered first.
#include "editor_support.h"

#include "editors/formation_editor.h"
#include "store/profile_store.h"

using namespace brisca;
using namespace brisca::test;

namespace {

// Presses cDupFlight in the formation window, then checks the message, the file and the undo text.
// The mission holds a formation whose rows name units by id and whose waypoint_path_id names a
// path, so a correct copy needs new ids in every place that refers to them. unit.3 is outside the
// flight, and its id 1010 is the highest, so the copies are expected from 1011 on and not from
// 1004. Each test queues the messages it expects before the click that raises them.
const QByteArray kFlight =
    "[unit.0]\r\nid=1001\r\nname=Red 1\r\nis_player_aircraft=1\r\nposition_lat=N51 6.684\r\n"
    "[unit.1]\r\nid=1002\r\nname=Red 2\r\n"
    "[unit.2]\r\nid=1003\r\nname=Red 3\r\n"
    "[unit.3]\r\nid=1010\r\nname=Elsewhere\r\n"
    "[formation.0]\r\nname=Red Section\r\nid=6000\r\nplayers_formation=1\r\nwaypoint_path_id=5000\r\n"
    "unit_id_position.0=1001,0,0,0,0\r\nunit_id_position.1=1002,1,40,-30,0\r\nunit_id_position.2=1003,1,-40,-30,0\r\n"
    "[waypoint_path.0]\r\nid=5000\r\nwaypoint.0=1,0,N51 6.684,E1 9.000,550,,,,300,,0\r\nwaypointname.0=Base\r\n"
    "waypoint.1=1,0,N51 20.000,E1 9.000,5000,,,,400,,0\r\n";

class DuplicateFlightWindow : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        RegisterFormationEditor();
    }
    QWidget *openFormations() { return open(windows::Formation); }
    static QString key(const char *section, const char *k)
    {
        return ReadMissionKey(QString::fromLatin1(section), QString::fromLatin1(k));
    }
    // The unit section whose id is `id`, found the way the formation rows are read.
    static QString unitWithId(const QString &id)
    {
        // Stops at the first section without an id, so a unit beyond a gap is not found and the
        // caller gets an empty string.
        for (int i = 0; i < 100; ++i) {
            const QString section = fmt::sectionName(u"unit", i);
            const QString value = ReadMissionKey(section, u"id");
            if (value.isEmpty())
                break;
            if (value == id)
                return section;
        }
        return {};
    }
};

TEST_F(DuplicateFlightWindow, CopiesAFormationOfThreeUnitsAndItsPathInOneWrite)
{
    useMission(kFlight);
    QWidget *w = openFormations();
    // The copies go after the last section of their kind: unit.3 is in use, so they land in unit.4
    // to unit.6, with ids rising in the order of the originals.
    prompts.expectMessage(QStringLiteral("Duplicate Flight made:\n"
                                         "formation.1 (id 6001), a copy of formation.0 (id 6000)\n"
                                         "waypoint_path.1 (id 5001), a copy of waypoint_path.0 (id 5000)\n"
                                         "unit.4 (id 1011), a copy of unit.0 (id 1001)\n"
                                         "unit.5 (id 1012), a copy of unit.1 (id 1002)\n"
                                         "unit.6 (id 1013), a copy of unit.2 (id 1003)"),
                          64);
    click(w, QStringLiteral("cDupFlight"));
    // Formation, path and three units go in as one write, and the undo text below names them as
    // one step.
    EXPECT_EQ(writes(), 1u);
    EXPECT_TRUE(missionBytes().startsWith(original)) << "the copies are added; nothing before them changes";
    EXPECT_EQ(UndoProfileText(mission), QStringLiteral("Duplicate Flight (3 units, path 5001)"));

    // Every row of the copy names a copied unit, which holds its original's values.
    const char *originals[] = {"unit.0", "unit.1", "unit.2"};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        // The pointer from qPrintable lives only until the end of this statement; key() has made a
        // QString of it by then.
        const QString row = key("formation.1", qPrintable(QStringLiteral("unit_id_position.%1").arg(r)));
        const QString orig = key("formation.0", qPrintable(QStringLiteral("unit_id_position.%1").arg(r)));
        // Ids here have four digits, so mid(4) drops the id and compares the rest: for row 1,
        // ",1,40,-30,0" on both sides.
        EXPECT_EQ(row.mid(4), orig.mid(4)) << "level and position stay";
        const QString unit = unitWithId(row.left(4));
        EXPECT_EQ(unit, QStringLiteral("unit.%1").arg(4 + r));
        EXPECT_EQ(ReadMissionKey(unit, u"name"), key(originals[r], "name"));
    }
    EXPECT_EQ(key("unit.4", "position_lat"), QStringLiteral("N51 6.684"));
    // unit.0 has this flag set to 1; in the copy the key reads back empty, not as 0.
    EXPECT_EQ(key("unit.4", "is_player_aircraft"), QString()) << "never the player's aircraft";
    EXPECT_EQ(key("formation.1", "players_formation"), QString());
    EXPECT_EQ(key("formation.1", "name"), QStringLiteral("Red Section"));
    // The copy flies the copied path, which holds the original's waypoints.
    EXPECT_EQ(key("formation.1", "waypoint_path_id"), QStringLiteral("5001"));
    EXPECT_EQ(key("waypoint_path.1", "id"), QStringLiteral("5001"));
    EXPECT_EQ(key("waypoint_path.1", "waypoint.1"), key("waypoint_path.0", "waypoint.1"));
    EXPECT_EQ(key("waypoint_path.1", "waypointname.0"), QStringLiteral("Base"));
    // The window stays on the formation it showed.
    EXPECT_EQ(indexBox(w)->text(), QStringLiteral("0"));
}

TEST_F(DuplicateFlightWindow, AMissingRecordRefusesAndWritesNothing)
{
    // This local hides the fixture's member of the same name, the path of the mission file, which
    // is why the message below needs this->mission.
    QByteArray mission = kFlight;
    mission.replace("unit_id_position.2=1003", "unit_id_position.2=1099");
    useMission(mission);
    QWidget *w = openFormations();
    prompts.expectMessage(QStringLiteral("Duplicate Flight was refused, nothing was written: ") + this->mission +
                              QStringLiteral(": row 2 of formation.0 names unit 1099, which no unit up to the first "
                                             "gap has as its id"),
                          48);
    click(w, QStringLiteral("cDupFlight"));
    // Rows 0 and 1 name units that exist, yet nothing of them is copied: one bad row refuses the
    // whole flight.
    EXPECT_EQ(missionBytes(), original);
    EXPECT_EQ(writes(), 0u);
}

TEST_F(DuplicateFlightWindow, UnsavedEditsAreOfferedFirstAndCopiedWhenSaved)
{
    useMission(kFlight);
    QWidget *w = openFormations();
    // Left unsaved, so the file still says Red Section when the button is pressed.
    typeOver(child<QLineEdit>(w, QStringLiteral("tName")), QStringLiteral("Blue Section"));
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdYes);
    prompts.expectMessage(QStringLiteral("Duplicate Flight made:\n"
                                         "formation.1 (id 6001), a copy of formation.0 (id 6000)\n"
                                         "waypoint_path.1 (id 5001), a copy of waypoint_path.0 (id 5000)\n"
                                         "unit.4 (id 1011), a copy of unit.0 (id 1001)\n"
                                         "unit.5 (id 1012), a copy of unit.1 (id 1002)\n"
                                         "unit.6 (id 1013), a copy of unit.2 (id 1003)"),
                          64);
    click(w, QStringLiteral("cDupFlight"));
    EXPECT_EQ(key("formation.0", "name"), QStringLiteral("Blue Section"));
    // The copy can have the new name only if the save came before the formation was read for
    // copying.
    EXPECT_EQ(key("formation.1", "name"), QStringLiteral("Blue Section"));
}

} // namespace
