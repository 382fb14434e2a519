// Duplicate Flight on a formation of three units: where each copy goes, its id, and every
// reference between the copies, read back from the file.
#include "mission/duplicate_flight.h"
#include "format/formats.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "support/temp_files.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace brisca;
using brisca::test::readBytes;
using brisca::test::TempDir;

namespace {

// The ids here decide those of the copies. Id 1500 in unit.5 is the highest in use between 1000
// and 1999, so the copies of 1001 and 1002 become 1501 and 1502, while 2001 leads to 2002. No
// formation row names unit.3, so it must not be copied. Both values of is_player_aircraft occur, 1
// and 0, to show that the line is dropped whatever it holds.
const QByteArray kUnits =
    "[mission]\r\ntitle=Flights\r\n"
    "[unit_type.0]\r\ntype_id=1101\r\nname=Spitfire\r\nallegiance=1\r\n"
    "[unit.0]\r\nid=1001\r\ntype_id=1101\r\nname=%n1%\r\nposition_lat=N51 6.684\r\nposition_lon=E1 9.000\r\n"
    "position_alt=550\r\nskill=2\r\nis_player_aircraft=1\r\n"
    "[unit.1]\r\nid=1002\r\ntype_id=1101\r\nname=Red 2\r\nposition_lat=N51 6.700\r\nposition_lon=E1 9.010\r\n"
    "is_player_aircraft=0\r\n"
    "[unit.2]\r\nid=2001\r\ntype_id=2101\r\nname=Yellow 1\r\nposition_lat=N50 50.000\r\nposition_lon=E1 "
    "48.000\r\n"
    "[unit.3]\r\nid=1010\r\ntype_id=1101\r\nname=Not in the flight\r\n"
    // Hidden behind the gap at unit.4, but its id is in use all the same.
    "[unit.5]\r\nid=1500\r\ntype_id=1101\r\n";

// Rows 0, 1, 2 and 5 leave a hole in the numbering, and rows 1 and 5 both name unit 1002, so four
// rows must give three copied units. formation.1 and waypoint_path.1 hold ids 6001 and 5001, which
// pushes the copies to 6002 and 5002. The texts behind %n1% and %tip% sit in section strings,
// where a copy and its original share them.
const QByteArray kFlights = "[formation.0]\r\nname=No. 64 "
                            "Squadron\r\nid=6000\r\nxtype=0101-Vic\r\ntype=air\r\nplayers_formation=1\r\n"
                            "waypoint_path_id=5000\r\ntakeoff_runway_id=HAWK\r\n"
                            "unit_id_position.0=1001,0,0,0,0\r\nunit_id_position.1=1002,0,40,-30,0\r\nunit_"
                            "id_position.2=2001,1,-40,-30,0\r\n"
                            "unit_id_position.5=1002,2,0,-150,-15\r\n"
                            "[formation.1]\r\nname=Other\r\nid=6001\r\nwaypoint_path_id=5001\r\n"
                            "[waypoint_path.0]\r\nid=5000\r\nwaypointname.0=Hawkinge\r\nwaypoint.0=0,1,N51 "
                            "6.684,E1 9.000,550,,,,180,,0\r\n"
                            "waypointtip.0=%tip%\r\nwaypoint.1=0,1,N51 8.000,E1 19.000,8000,,,,420,,0\r\n"
                            "[waypoint_path.1]\r\nid=5001\r\n"
                            "[strings]\r\n\"n1\"=Red 1\r\n\"tip\"=Scramble\r\n";

// The units stay a separate constant because another test puts its own formation after them. Both
// parts are defined above in this same file, so they are initialised before this line joins them.
const QByteArray kMission = kUnits + kFlights;

// What the file's readers find for a formation row or a path reference.
QString unitOfRow(const QString &path, const QString &row)
{
    // The walk ends at the first section without an id, so a unit beyond a gap is not found:
    // unit.5 stays out of reach until something fills unit.4. An empty result means that no
    // reachable unit has the row's id.
    for (int i = 0;; ++i) {
        const QString id = ReadMissionKeyAt(path, fmt::sectionName(u"unit", i), u"id");
        if (id.isEmpty())
            return {};
        if (id == fmt::formationRowUnitId(row))
            return fmt::sectionName(u"unit", i);
    }
}

// Follows a waypoint_path_id to its section with the same walk as unitOfRow, stopping at the first
// section that has no id. An empty reference matches nothing, because an empty id ends the walk
// before the comparison.
QString pathOf(const QString &path, const QString &reference)
{
    for (int i = 0;; ++i) {
        const QString id = ReadMissionKeyAt(path, fmt::sectionName(u"waypoint_path", i), u"id");
        if (id.isEmpty())
            return {};
        // Only the first four characters of the reference count, which is the full length of the
        // path ids used here, such as 5002.
        if (id == reference.left(4))
            return fmt::sectionName(u"waypoint_path", i);
    }
}

// Checks one copy from three sides: the lines it reports, the exact bytes it adds, and the
// references followed through the readers. It then edits a shared text and copies the same
// formation again, so the later steps depend on the file the earlier ones left behind.
TEST(DuplicateFlight, CopiesTheFormationItsUnitsAndItsPathWiredToEachOther)
{
    TempDir dir;
    const QString path = dir.write(QStringLiteral("f.mis"), kMission);
    // The counter belongs to a shared cache and may already have counted other writes, so only the
    // difference across the call means anything.
    const auto writes = ProfileCache::instance().counters().writes;
    const Result<DuplicatedFlight> r = DuplicateFlight(path, 0);
    ASSERT_TRUE(r.ok()) << r.reason().toStdString();
    EXPECT_EQ(ProfileCache::instance().counters().writes, writes + 1) << "one write of the file";
    // The formation comes first, then the path, then the units in the order the rows first name
    // them. unit.4 is free and is used, unit.5 is taken, so the next two copies go to unit.6 and
    // unit.7. Unit 1002 is listed once although two rows name it.
    EXPECT_EQ(r->madeLines(),
              (QStringList{
                  QStringLiteral("formation.2 (id 6002), a copy of formation.0 (id 6000)"),
                  QStringLiteral("waypoint_path.2 (id 5002), a copy of waypoint_path.0 (id 5000)"),
                  QStringLiteral("unit.4 (id 1501), a copy of unit.0 (id 1001)"),
                  QStringLiteral("unit.6 (id 1502), a copy of unit.1 (id 1002)"),
                  QStringLiteral("unit.7 (id 2002), a copy of unit.2 (id 2001)"),
              }));

    // Every copy is a new section at the end; nothing before it moved.
    const QByteArray after = readBytes(path);
    ASSERT_TRUE(after.startsWith(kMission));
    // Only the ids and the references to them change: row 1 turns from 1002,0,40,-30,0 into
    // 1502,0,40,-30,0. The players_formation and is_player_aircraft lines are left out, and %n1%
    // and %tip% are copied as references, not as the texts they stand for. [unit.4] comes after
    // [unit.5] in the file, since a section's number does not decide its place.
    EXPECT_EQ(after.mid(kMission.size()),
              QByteArray("[formation.2]\r\nname=No. 64 Squadron\r\nid=6002\r\nxtype=0101-Vic\r\ntype=air\r\n"
                         "waypoint_path_id=5002\r\ntakeoff_runway_id=HAWK\r\n"
                         "unit_id_position.0=1501,0,0,0,0\r\nunit_id_position.1=1502,0,40,-30,0\r\n"
                         "unit_id_position.2=2002,1,-40,-30,0\r\nunit_id_position.5=1502,2,0,-150,-15\r\n"
                         "[waypoint_path.2]\r\nid=5002\r\nwaypointname.0=Hawkinge\r\n"
                         "waypoint.0=0,1,N51 6.684,E1 9.000,550,,,,180,,0\r\nwaypointtip.0=%tip%\r\n"
                         "waypoint.1=0,1,N51 8.000,E1 19.000,8000,,,,420,,0\r\n"
                         "[unit.4]\r\nid=1501\r\ntype_id=1101\r\nname=%n1%\r\nposition_lat=N51 6.684\r\n"
                         "position_lon=E1 9.000\r\nposition_alt=550\r\nskill=2\r\n"
                         "[unit.6]\r\nid=1502\r\ntype_id=1101\r\nname=Red 2\r\nposition_lat=N51 6.700\r\n"
                         "position_lon=E1 9.010\r\n"
                         "[unit.7]\r\nid=2002\r\ntype_id=2101\r\nname=Yellow 1\r\nposition_lat=N50 50.000\r\n"
                         "position_lon=E1 48.000\r\n"));

    // Every reference, followed the way the readers follow it.
    const QString copy = QStringLiteral("formation.2");
    // Rows 1 and 5 must both lead to unit.6, as their originals both led to unit.1. The walk can
    // get there now because the new unit.4 has closed the gap in front of unit.5.
    const std::pair<int, const char *> rows[] = {{0, "unit.4"}, {1, "unit.6"}, {2, "unit.7"}, {5, "unit.6"}};
    for (const auto &[row, unit] : rows) {
        const QString text = ReadMissionKeyAt(path, copy, fmt::numberedKey(u"unit_id_position", row));
        EXPECT_EQ(unitOfRow(path, text), QString::fromLatin1(unit)) << row;
    }
    EXPECT_EQ(pathOf(path, ReadMissionKeyAt(path, copy, u"waypoint_path_id")),
              QStringLiteral("waypoint_path.2"));
    EXPECT_EQ(ReadMissionKeyAt(path, copy, u"players_formation"), QString());
    for (const char *unit : {"unit.4", "unit.6", "unit.7"})
        EXPECT_EQ(ReadMissionKeyAt(path, QString::fromLatin1(unit), u"is_player_aircraft"), QString())
            << unit;
    // The originals still point at the originals.
    for (int row : {0, 1, 2, 5}) {
        const QString text =
            ReadMissionKeyAt(path, u"formation.0", fmt::numberedKey(u"unit_id_position", row));
        EXPECT_TRUE(
            QStringList({QStringLiteral("unit.0"), QStringLiteral("unit.1"), QStringLiteral("unit.2")})
                .contains(unitOfRow(path, text)));
    }
    EXPECT_EQ(pathOf(path, ReadMissionKeyAt(path, u"formation.0", u"waypoint_path_id")),
              QStringLiteral("waypoint_path.0"));
    // The step's name counts copied units, not rows, so four rows give 3, and it shows the id of
    // the new path rather than the one copied.
    EXPECT_EQ(UndoProfileText(path), QStringLiteral("Duplicate Flight (3 units, path 5002)"));

    // The copies share the %name% texts: an edit of the copy's note is an edit of the shared text.
    EXPECT_EQ(ReadMissionKeyAt(path, u"waypoint_path.2", u"waypointtip.0"), QStringLiteral("Scramble"));
    // The key holds the reference %tip%, so the write goes to the entry in section strings and
    // leaves the reference in place. That is why the original path reads the new text as well.
    ASSERT_TRUE(WriteMissionKeyAt(path, u"waypoint_path.2", u"waypointtip.0", u"Climb").ok());
    EXPECT_EQ(ReadMissionKeyAt(path, u"waypoint_path.0", u"waypointtip.0"), QStringLiteral("Climb"));
    // The quotation marks are part of the key's name in section strings, so they have to be in the
    // name asked for.
    EXPECT_EQ(ReadProfileString(path, u"strings", u"\"tip\"", u"", kMissionBuffer), QStringLiteral("Climb"));
    EXPECT_EQ(ReadMissionKeyAt(path, u"unit.4", u"name"), QStringLiteral("Red 1"));

    // A second copy goes to the next free places, with the next ids.
    const Result<DuplicatedFlight> again = DuplicateFlight(path, 0);
    ASSERT_TRUE(again.ok()) << again.reason().toStdString();
    EXPECT_EQ(again->madeLines().first(),
              QStringLiteral("formation.3 (id 6003), a copy of formation.0 (id 6000)"));
    // Units 4 to 7 are all taken after the first copy, so the three new ones take unit.8 to
    // unit.10. The last is again a copy of 2001, and 2002 is now in use, which gives 2003.
    EXPECT_EQ(again->madeLines().last(), QStringLiteral("unit.10 (id 2003), a copy of unit.2 (id 2001)"));
    EXPECT_EQ(UndoProfileText(path), QStringLiteral("Duplicate Flight (3 units, path 5003)"));
}

TEST(DuplicateFlight, AFormationWithoutAPathAndAReusedSection)
{
    TempDir dir;
    // unit.4 was cleared once (its id emptied): the copy goes there, and what it held is emptied.
    const QString path = dir.write(
        QStringLiteral("f.mis"), kUnits + "[unit.4]\r\nid=\r\nis_player_aircraft=1\r\nspeed=99\r\n"
                                          "[formation.0]\r\nid=6000\r\nunit_id_position.0=2001,0,0,0,0\r\n");
    const Result<DuplicatedFlight> r = DuplicateFlight(path, 0);
    ASSERT_TRUE(r.ok()) << r.reason().toStdString();
    // A section whose id is empty counts as free, so unit.4 is used even though it exists. With no
    // path to copy, no line for one appears between the formation and the unit.
    EXPECT_EQ(r->madeLines(),
              (QStringList{QStringLiteral("formation.1 (id 6001), a copy of formation.0 (id 6000)"),
                           QStringLiteral("unit.4 (id 2002), a copy of unit.2 (id 2001)")}));
    EXPECT_EQ(ReadMissionKeyAt(path, u"unit.4", u"id"), QStringLiteral("2002"));
    // The source, unit.2, has neither is_player_aircraft nor speed. Without the emptying, the old
    // 1 and 99 would show up as values of the new unit.
    EXPECT_EQ(ReadMissionKeyAt(path, u"unit.4", u"is_player_aircraft"), QString());
    EXPECT_EQ(ReadMissionKeyAt(path, u"unit.4", u"speed"), QString());
    EXPECT_EQ(ReadMissionKeyAt(path, u"unit.4", u"name"), QStringLiteral("Yellow 1"));
    EXPECT_EQ(ReadMissionKeyAt(path, u"formation.1", u"waypoint_path_id"), QString());
    EXPECT_EQ(UndoProfileText(path), QStringLiteral("Duplicate Flight (1 unit)"));
}

// Key names compare as the readers compare them: only ASCII letters fold, so two keys that
// differ in a letter such as Ä and ä are two keys, and the copy carries both.
TEST(DuplicateFlight, KeysThatDifferOnlyInANonAsciiLettersCaseAreBothCopied)
{
    TempDir dir;
    // The bytes C4 and E4 are Ä and ä in the file's single-byte encoding. The third key differs
    // from the second only in its ASCII letter X, so it names the same key, and the reader answers
    // with the first of the two, "lower".
    const QString path = dir.write(QStringLiteral("f.mis"), "[unit.0]\r\nid=1001\r\ntype_id=1101\r\n"
                                                            "x\xC4=upper\r\nx\xE4=lower\r\nX\xE4=again\r\n"
                                                            "[formation.0]\r\nid=6000\r\n"
                                                            "unit_id_position.0=1001,0,0,0,0\r\n");
    // These two reads establish the premise before anything is copied: if the reader folded Ä and
    // ä together, both would give "upper" and the checks on the copy would prove nothing.
    ASSERT_EQ(ReadMissionKeyAt(path, u"unit.0", u"x\u00C4"), QStringLiteral("upper"));
    ASSERT_EQ(ReadMissionKeyAt(path, u"unit.0", u"x\u00E4"), QStringLiteral("lower"));
    const Result<DuplicatedFlight> r = DuplicateFlight(path, 0);
    ASSERT_TRUE(r.ok()) << r.reason().toStdString();
    EXPECT_EQ(ReadMissionKeyAt(path, u"unit.1", u"x\u00C4"), QStringLiteral("upper"));
    EXPECT_EQ(ReadMissionKeyAt(path, u"unit.1", u"x\u00E4"), QStringLiteral("lower"));
}

// The last id of a band is still free to take, names in capitals are the names the copy looks
// for and leaves out, as the readers compare them, and each copy is one step named by what it
// made.
TEST(DuplicateFlight, TheLastIdOfABandAndNamesInCapitals)
{
    struct Case
    {
        const char *what;
        QByteArray file;
        QStringList made;
        QByteArray added; // the copies, after the file's bytes
        const char *step; // the undo step's name
    };
    // In the first case 2500 lies outside the band 1000 to 1999 and has no say, so 1998 is
    // followed by 1999. In the second, the new section names are written in lower case, while
    // copied keys such as ID and UNIT_ID_POSITION.0 keep their spelling.
    const Case cases[] = {
        {"1998 is the highest of its band: the copy gets 1999",
         "[unit.0]\r\nid=1998\r\ntype_id=1101\r\n[unit.1]\r\nid=2500\r\n"
         "[formation.0]\r\nid=6000\r\nunit_id_position.0=1998,0,0,0,0\r\n",
         {QStringLiteral("formation.1 (id 6001), a copy of formation.0 (id 6000)"),
          QStringLiteral("unit.2 (id 1999), a copy of unit.0 (id 1998)")},
         "[formation.1]\r\nid=6001\r\nunit_id_position.0=1999,0,0,0,0\r\n[unit.2]\r\nid=1999\r\ntype_id=1101\r\n",
         "Duplicate Flight (1 unit)"},
        {"FORMATION.0 and PLAYERS_FORMATION",
         "[unit.0]\r\nid=1001\r\nIS_PLAYER_AIRCRAFT=1\r\n"
         "[FORMATION.0]\r\nID=6000\r\nPLAYERS_FORMATION=1\r\nUNIT_ID_POSITION.0=1001,0,0,0,0\r\n",
         {QStringLiteral("formation.1 (id 6001), a copy of formation.0 (id 6000)"),
          QStringLiteral("unit.1 (id 1002), a copy of unit.0 (id 1001)")},
         "[formation.1]\r\nID=6001\r\nUNIT_ID_POSITION.0=1002,0,0,0,0\r\n[unit.1]\r\nid=1002\r\n",
         "Duplicate Flight (1 unit)"},
        // A reference whose text section strings lacks is copied as it stands; a formation of no
        // rows names its step by the path alone.
        {"a path and no units; a %name% with no text",
         "[waypoint_path.0]\r\nid=5000\r\nwaypointname.0=%gone%\r\n"
         "waypoint.0=0,1,N51 0.000,E1 0.000,100,,,,300,,0\r\n"
         "[formation.0]\r\nid=6000\r\nname=%gone%\r\nwaypoint_path_id=5000\r\n",
         {QStringLiteral("formation.1 (id 6001), a copy of formation.0 (id 6000)"),
          QStringLiteral("waypoint_path.1 (id 5001), a copy of waypoint_path.0 (id 5000)")},
         "[formation.1]\r\nid=6001\r\nname=%gone%\r\nwaypoint_path_id=5001\r\n"
         "[waypoint_path.1]\r\nid=5001\r\nwaypointname.0=%gone%\r\n"
         "waypoint.0=0,1,N51 0.000,E1 0.000,100,,,,300,,0\r\n",
         "Duplicate Flight (0 units, path 5001)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const QString path = dir.write(QStringLiteral("f.mis"), c.file);
        const Result<DuplicatedFlight> r = DuplicateFlight(path, 0);
        ASSERT_TRUE(r.ok()) << r.reason().toStdString();
        EXPECT_EQ(r->madeLines(), c.made);
        // Comparing the whole file covers both halves at once: the old bytes are untouched and the
        // copies follow them directly.
        EXPECT_EQ(readBytes(path), c.file + c.added);
        EXPECT_EQ(UndoProfileText(path), QString::fromLatin1(c.step));
    }
}

TEST(DuplicateFlight, RefusesAndWritesNothing)
{
    struct Case
    {
        const char *what;
        QByteArray file;
        int formation;
        const char *words;
    };
    QByteArray fullBand = kMission;
    // unit.3 now holds 1999. Lower ids such as 1003 are still unused, but a new id is taken above
    // the highest in use, so the band counts as full.
    fullBand.replace("id=1010", "id=1999");
    // formation.7 is found although formation.2 to formation.6 do not exist, as the index is used
    // directly. Unit 1500 counts as an id in use, yet a row cannot name it from behind the gap.
    // The added unit.4 makes 0999 reachable, so that case fails on its band and not on a missing
    // unit. In the last case 5001 leads to 5002, and the clash is refused rather than skipped.
    const Case cases[] = {
        {"no such formation", kMission, 9, "there is no formation.9"},
        {"negative index", kMission, -1, "there is no formation.-1"},
        {"a row names no unit", kMission + "[formation.7]\r\nunit_id_position.0=1005,0,0,0,0\r\n", 7,
         "row 0 of formation.7 names unit 1005"},
        {"a row names a unit behind the gap",
         kMission + "[formation.7]\r\nunit_id_position.3=1500,0,0,0,0\r\n", 7,
         "row 3 of formation.7 names unit 1500"},
        {"the path is missing", kMission + "[formation.7]\r\nwaypoint_path_id=5009\r\n", 7,
         "flies waypoint path 5009"},
        {"the band is full", fullBand, 0, "the id band 1000 to 1999 is full (1999 is in use), so unit 1001"},
        {"an id in no band",
         kMission + "[unit.4]\r\nid=0999\r\n[formation.7]\r\nunit_id_position.0=0999,0,0,0,0\r\n", 7,
         "unit 0999 has an id in no id band"},
        {"the new path id is taken", kMission + "[waypoint_path.7]\r\nid=5002\r\n", 0,
         "the new path's id 5002 is already used by waypoint_path.7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const QString path = dir.write(QStringLiteral("f.mis"), c.file);
        const Result<DuplicatedFlight> r = DuplicateFlight(path, c.formation);
        ASSERT_FALSE(r.ok()) << "nothing is made";
        EXPECT_TRUE(r.refusal().text().startsWith(path + QStringLiteral(": "))) << r.reason().toStdString();
        EXPECT_TRUE(r.reason().contains(QString::fromLatin1(c.words))) << r.reason().toStdString();
        EXPECT_EQ(readBytes(path), c.file);
    }

    TempDir dir;
    const QString path = dir.write(QStringLiteral("f.mis"), kMission);
    // The content would copy without trouble, as the first test shows, so the refusal here can
    // only come from the file's permissions.
    QFile::setPermissions(path, QFile::ReadOwner);
    const Result<DuplicatedFlight> r = DuplicateFlight(path, 0);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.reason().contains(QStringLiteral("read-only"))) << r.reason().toStdString();
    EXPECT_EQ(readBytes(path), kMission);
}

// A unit holding a line "[odd=1" (a key named "[odd", which no write can make) is copied last:
// the copies made before it must go as well, also inside the batch the formation window holds.
TEST(DuplicateFlight, AKeyRefusedPartWayLeavesTheFileAndItsHistoryAsTheyWere)
{
    QByteArray odd = kMission;
    // The line goes into unit.2, which becomes unit.7, the last copy made. By then the formation,
    // the path and two units have already been copied, so there is something to take back.
    odd.replace("name=Yellow 1\r\n", "name=Yellow 1\r\n[odd=1\r\n");
    for (bool enclosed : {false, true}) {
        SCOPED_TRACE(enclosed ? "inside a batch" : "alone");
        TempDir dir;
        const QString path = dir.write(QStringLiteral("f.mis"), odd);
        // This write gives the history a step of its own, named "Change". The checks at the end
        // use it to see that the refused copy neither added a step nor removed this one.
        ASSERT_EQ(WriteProfileString(path, u"mission", u"title", u"Before"), 1);
        const QByteArray before = readBytes(path);
        const auto writes = ProfileCache::instance().counters().writes;
        std::optional<Result<DuplicatedFlight>> r;
        if (enclosed) {
            // The outer batch is still open when the copy fails, so the copies made so far must be
            // dropped without waiting for it to end. Finishing it afterwards must not bring them
            // to the file.
            WriteBatch outer;
            r.emplace(DuplicateFlight(path, 0));
            EXPECT_TRUE(outer.finish().empty());
        } else {
            r.emplace(DuplicateFlight(path, 0));
        }
        ASSERT_FALSE(r->ok()) << "nothing is made";
        // The message names the section being made, unit.7, and not unit.2, where the key was
        // read.
        EXPECT_EQ(r->refusal().text(),
                  path + QStringLiteral(": [odd of unit.7 was refused: a key name the file cannot hold"));
        EXPECT_EQ(readBytes(path), before);
        // An unchanged count shows that the partial copy never reached the file, which equal bytes
        // alone could not tell from a write that was later put back.
        EXPECT_EQ(ProfileCache::instance().counters().writes, writes);
        EXPECT_TRUE(ReadMissionKeyAt(path, u"formation.2", u"id").isEmpty());
        EXPECT_EQ(UndoProfileText(path), QStringLiteral("Change"));
        // One undo must lead straight back to the file as it was before the title changed, which
        // is the content of odd.
        ASSERT_TRUE(UndoProfile(path));
        EXPECT_EQ(readBytes(path), odd) << "the step before is still the newest";
    }
}

} // namespace
