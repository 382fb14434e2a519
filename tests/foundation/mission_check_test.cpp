// The mission checker, finding by finding, on a mission holding one fault of each kind.
#include "mission/mission_check.h"
#include "store/profile_cache.h"
#include "support/temp_files.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace brisca;

namespace {

const QByteArray kFaulty =
    "[mission]\r\ntitle=%t1%\r\nsummary=%nosuch%\r\nallegiance=5\r\nwind=3\r\nplayer_aircraft=9999\r\n"
    "map_1=N51 40.000\r\nmap_left=W1 0.000\r\nmap_bottom=N50 20.000\r\nmap_right=E2 40.000\r\n"
    "[unit_type.0]\r\ntype_id=1101\r\nunit_family=1\r\n"
    "[unit_type.1]\r\ntype_id=1101\r\nunit_family=7\r\n"
    "[unit_type.3]\r\ntype_id=3301\r\n"
    "[unit.0]\r\nid=1000\r\ntype_id=1101\r\nposition_lat=N51 0.000\r\nposition_lon=E1 0.000\r\nis_player_aircraft=1\r\n"
    "[unit.1]\r\nid=1001\r\ntype_id=3301\r\nposition_lat=n51 0.000\r\nposition_lon=E1 0.000\r\nskill=9\r\n"
    "[unit.2]\r\nid=1000\r\ntype_id=1101\r\nposition_lat=N55 0.000\r\nposition_lon=E1 0.000\r\nis_player_aircraft=1\r\n"
    "[unit.3]\r\nid=1003\r\nposition_lat=N51 0.000\r\nposition_lon=E1 0.000\r\n"
    "[unit.5]\r\nid=1005\r\ntype_id=1101\r\n"
    "[runway.0]\r\nid=HAWK\r\nbase_lat=N51 5.000\r\nbase_lon=E1 10.000\r\n"
    "[waypoint_path.0]\r\nid=5000\r\nwaypoint.0=0,1,N51 0.000,E1 0.000,10000,,,,300,,0\r\nwaypoint.1=0,1,N51 0.000,E1 0.000\r\n"
    "waypoint.2=0,1,N51 0.000,E9 0.000,10000,,,,300,,0\r\n"
    "[formation.0]\r\nid=6000\r\nwaypoint_path_id=5001\r\ntakeoff_runway_id=BIGG\r\nlanding_runway_id=HAWK\r\n"
    "unit_id_position.0=1000,0,0,0,0\r\nunit_id_position.1=1005,0,50,0,0\r\ndirective=1\r\n"
    "[strings]\r\n\"t1\"=Title\r\n";

// One expected finding. Section, key and severity are compared whole, while words has to occur
// somewhere in the message, so the rest of a sentence can be reworded without touching the table.
struct Expected {
    const char *section;
    const char *key;
    Finding::Severity severity;
    const char *words; // a part of the message that says what is wrong
};

TEST(MissionCheck, FindsOneFaultOfEachKind)
{
    brisca::test::TempDir dir;
    const QString path = dir.write(QStringLiteral("faulty.mis"), kFaulty);
    const QByteArray before = brisca::test::readBytes(path);
    // The cache is reached through one shared instance, so its write counter may already stand
    // above zero here. auto copies the value before the check, and the end of the test compares
    // with that copy instead of with 0.
    const auto writes = ProfileCache::instance().counters().writes;
    const std::vector<Finding> found = CheckMission(path);

    using S = Finding::Severity;
    // The rows stand in the order in which CheckMission returns its findings, which is not the
    // order of the file: the gap at unit.4 comes before the position of unit.1, and the unknown
    // player_aircraft of the first section comes after the fault of unit.3. The loop below pairs
    // them by index, so moving a check inside CheckMission means moving its rows here. The
    // lower-case n of unit.1 brings its own error and no second finding about the map area.
    const Expected expected[] = {
        {"mission", "allegiance", S::Error, "\"5\" is not one of the codes 1, 2, 3"},
        {"mission", "wind", S::Error, "\"3\" is not one of the codes 0, 1, 2, 4"},
        {"unit.5", "id", S::Warning, "after the gap at unit.4"},
        {"unit_type.3", "type_id", S::Warning, "after the gap at unit_type.2"},
        {"unit.2", "id", S::Error, "same id 1000 as unit.0"},
        {"unit_type.1", "type_id", S::Warning, "same type_id 1101 as unit_type.0"},
        {"unit.1", "position_lat", S::Error, "lower-case letter reads as south"},
        {"unit.1", "skill", S::Error, "\"9\" is not one of the codes"},
        {"unit.2", "position_lat", S::Warning, "outside the mission's map area"},
        {"unit.2", "is_player_aircraft", S::Error, "and so is unit.0"},
        {"unit_type.1", "unit_family", S::Error, "\"7\" is not one of the codes"},
        {"waypoint_path.0", "waypoint.1", S::Error, "4 fields instead of 11"},
        {"waypoint_path.0", "waypoint.2", S::Warning, "outside the mission's map area"},
        {"unit.1", "type_id", S::Error, "matches no unit_type: unit_type.3 holds it, but after the gap at unit_type.2"},
        {"unit.3", "type_id", S::Error, "no type_id: the map stops listing units here"},
        {"mission", "player_aircraft", S::Error, "player aircraft 9999 matches no unit_type"},
        {"formation.0", "unit_id_position.1", S::Error, "unit 1005 matches no unit: unit.5 holds it"},
        {"formation.0", "waypoint_path_id", S::Error, "waypoint path 5001 matches no waypoint_path"},
        {"formation.0", "takeoff_runway_id", S::Error, "runway BIGG matches no runway"},
        {"mission", "summary", S::Error, "%nosuch% refers to the text \"nosuch\""},
    };
    // ASSERT_EQ leaves the test on a mismatch. With EXPECT_EQ a 21st finding would make the loop
    // read past the 20 rows of expected.
    ASSERT_EQ(found.size(), std::size(expected));
    for (size_t i = 0; i < found.size(); ++i) {
        // The trace prints the finding that was returned, so a failure shows its whole text beside
        // the row it was compared with.
        SCOPED_TRACE(FindingLine(QStringLiteral("faulty.mis"), found[i]).toStdString());
        EXPECT_EQ(found[i].section, QString::fromLatin1(expected[i].section));
        EXPECT_EQ(found[i].key, QString::fromLatin1(expected[i].key));
        EXPECT_EQ(found[i].severity, expected[i].severity);
        EXPECT_TRUE(found[i].message.contains(QString::fromLatin1(expected[i].words))) << expected[i].words;
    }
    // Comparing raw bytes instead of parsed values also catches a rewrite that changes nothing but
    // line ends or the order of keys.
    EXPECT_EQ(brisca::test::readBytes(path), before);
    EXPECT_EQ(ProfileCache::instance().counters().writes, writes) << "the check never writes";
}

// Faults of the map area itself, one to a case, and the finding must name the right edge. Top and
// bottom both at N51 0.000 give no height, reported at map_bottom; a top at N50 under a bottom at
// N51 is reported at map_1. In the second case "E1" without minutes counts as E1 0.000, the same
// as the left edge, hence no width. N51 61.000 would still lie north of the bottom at N50, so the
// minutes are the one thing wrong there.
TEST(MissionCheck, MapAreaWithoutHeightOrWidth)
{
    brisca::test::TempDir dir;
    struct Case { QByteArray area; const char *key; const char *words; } cases[] = {
        {"map_1=N51 0.000\r\nmap_left=W1 0.000\r\nmap_bottom=N51 0.000\r\nmap_right=E1 0.000\r\n", "map_bottom", "no height"},
        {"map_1=N52 0.000\r\nmap_left=E1 0.000\r\nmap_bottom=N51 0.000\r\nmap_right=E1\r\n", "map_right", "no width"},
        {"map_1=N50 0.000\r\nmap_left=W1 0.000\r\nmap_bottom=N51 0.000\r\nmap_right=E1 0.000\r\n", "map_1", "south of its bottom"},
        {"map_1=N51 61.000\r\nmap_left=W1 0.000\r\nmap_bottom=N50 0.000\r\nmap_right=E1 0.000\r\n", "map_1", "60 minutes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words);
        const QString path = dir.write(QStringLiteral("area.mis"), "[mission]\r\n" + c.area);
        // The cases write to one path in turn. The cache is cleared after the write and before the
        // check, so that nothing held from the previous case's text can decide this one.
        ProfileCache::instance().beginAction();
        ProfileCache::instance().clear();
        const auto found = CheckMission(path);
        // Exactly one finding: these files have no title, units or unit types, and neither that
        // nor a knock-on effect of the bad edge may add a second. The assertion also guards the
        // two reads of found[0].
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].key, QString::fromLatin1(c.key));
        EXPECT_TRUE(found[0].message.contains(QString::fromLatin1(c.words))) << qPrintable(found[0].message);
    }
}

// The map's edges belong to its area: a unit on an edge or a corner is inside, one a thousandth
// of a minute beyond an edge is not.
TEST(MissionCheck, AUnitOnTheMapsEdgeIsInsideIt)
{
    brisca::test::TempDir dir;
    // The text has to end inside [unit.0], because the loop appends position_lat and position_lon
    // to it and they belong to whichever section was opened last.
    const QByteArray head = "[mission]\r\ntitle=T\r\n"
                            "map_1=N51 40.000\r\nmap_left=W1 0.000\r\nmap_bottom=N50 20.000\r\nmap_right=E2 40.000\r\n"
                            "[unit_type.0]\r\ntype_id=1101\r\n[unit.0]\r\nid=1000\r\ntype_id=1101\r\n";
    // The first four cases put the unit on one edge each, the next two on the top left and bottom
    // right corners, and the last four 0.001 minutes beyond an edge. West of Greenwich the number
    // grows outwards, so W1 0.001 is outside a left edge of W1 0.000. An area test with strict
    // comparisons would fail the first six cases.
    const struct
    {
        const char *lat, *lon;
        bool outside;
    } cases[] = {
        {"N51 40.000", "E1 0.000", false}, {"N50 20.000", "E1 0.000", false},
        {"N51 0.000", "W1 0.000", false},  {"N51 0.000", "E2 40.000", false},
        {"N51 40.000", "W1 0.000", false}, {"N50 20.000", "E2 40.000", false},
        {"N51 40.001", "E1 0.000", true},  {"N50 19.999", "E1 0.000", true},
        {"N51 0.000", "W1 0.001", true},   {"N51 0.000", "E2 40.001", true},
    };
    for (const auto &c : cases) {
        // The first operand is turned into a std::string because two C strings cannot be joined
        // with +.
        SCOPED_TRACE(std::string(c.lat) + ", " + c.lon);
        const QString path = dir.write(QStringLiteral("edge.mis"), head + "position_lat=" + c.lat +
                                                                       "\r\nposition_lon=" + c.lon + "\r\n");
        ProfileCache::instance().beginAction();
        ProfileCache::instance().clear();
        const auto found = CheckMission(path);
        ASSERT_EQ(found.size(), c.outside ? 1u : 0u);
        if (c.outside) {
            EXPECT_EQ(found[0].section, QStringLiteral("unit.0"));
            EXPECT_EQ(found[0].severity, Finding::Severity::Warning);
            EXPECT_TRUE(found[0].message.contains(QStringLiteral("outside the mission's map area")))
                << qPrintable(found[0].message);
        }
    }
}

// With the mark in front, a header on the first line no longer begins with its bracket, so the
// finding names that section as the one never found. When the first line is a comment or plain
// text no header is lost, and the message says that the mark is read as part of that line. The
// section is then still the file's first one, mission, or empty if there is none.
TEST(MissionCheck, AUtf8ByteOrderMarkIsAWarning)
{
    brisca::test::TempDir dir;
    const QByteArray mark = "\xEF\xBB\xBF";
    const QByteArray body = "[mission]\r\ntitle=T\r\n[unit_type.0]\r\ntype_id=1101\r\n";
    struct Case { const char *what; QByteArray bytes; const char *section; const char *words; } cases[] = {
        {"first section's header", mark + body, "mission", "they never find section mission"},
        {"CR-only line ends", mark + "[mission]\rtitle=T\r", "mission", "they never find section mission"},
        {"blanks before the header", mark + "  [mission]\r\ntitle=T\r\n", "mission", "never find section mission"},
        {"a comment first", mark + "; made by hand\r\n" + body, "mission", "they read it as part of the first line"},
        {"no section at all", mark + "just text\r\n", "", "they read it as part of the first line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.write(QStringLiteral("bom.mis"), c.bytes);
        ProfileCache::instance().beginAction();
        ProfileCache::instance().clear();
        const auto found = CheckMission(path);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].severity, Finding::Severity::Warning);
        EXPECT_EQ(found[0].section, QString::fromLatin1(c.section));
        // The key stays empty because the fault belongs to the start of the file and not to a
        // value.
        EXPECT_EQ(found[0].key, QString());
        EXPECT_TRUE(found[0].message.startsWith(QStringLiteral("the file starts with a UTF-8 byte-order mark")))
            << qPrintable(found[0].message);
        EXPECT_TRUE(found[0].message.contains(QString::fromLatin1(c.words))) << qPrintable(found[0].message);
    }

    // Without the mark, or with a UTF-16 one (which the simulator's functions do read), nothing.
    const QByteArray others[] = {body, QByteArray("\xEF\xBB") + body, QByteArray("\xFF\xFE[\0m\0]\0\r\0\n\0", 12)};
    // The second text carries two of the mark's three bytes, which must not pass for a mark. The
    // third holds zero bytes, so its length of 12 is given; without it QByteArray would stop at
    // the first zero, after "[".
    for (const QByteArray &bytes : others) {
        const QString path = dir.write(QStringLiteral("plain.mis"), bytes);
        ProfileCache::instance().beginAction();
        ProfileCache::instance().clear();
        // Passing means that the loop has nothing to go through; whatever is found is printed as a
        // failure of its own.
        for (const Finding &f : CheckMission(path))
            ADD_FAILURE() << qPrintable(FindingLine(path, f));
    }
}

// Only a section the readers take for "strings" is spared the reference check: a name that
// folds to it under Unicode rules (a long s, U+017F) is another section to them.
TEST(MissionCheck, ASectionThatOnlyLooksLikeStringsHasItsReferencesChecked)
{
    brisca::test::TempDir dir;
    // A UTF-16 file, where the readers take every character as it is.
    const QString text = QStringLiteral("[mission]\r\ntitle=T\r\n[\u017Ftrings]\r\nx=%nosuch%\r\n"
                                        "[STRINGS]\r\ny=%alsonot%\r\n");
    // Two bytes of UTF-16 byte-order mark, then each character with its low byte first: the long
    // s, U+017F, becomes 7F 01 and x becomes 78 00. The marker bytes contain no zero, so no length
    // is needed.
    QByteArray bytes("\xFF\xFE");
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    const QString path = dir.write(QStringLiteral("s.mis"), bytes);
    ProfileCache::instance().beginAction();
    const auto found = CheckMission(path);
    // One finding proves both halves: %nosuch% in the look-alike section is reported, and
    // %alsonot% under [STRINGS] is not, since capitals still name the real section.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].section, QStringLiteral("\u017Ftrings"));
    EXPECT_EQ(found[0].key, QStringLiteral("x"));
    EXPECT_TRUE(found[0].message.contains(QStringLiteral("%nosuch% refers to the text"))) << qPrintable(found[0].message);
}

TEST(MissionCheck, DemoMissionsAreClean)
{
    const QDir demo(QStringLiteral(BRISCA_DEMO_DIR "/combatfs"));
    const QStringList missions = demo.entryList({QStringLiteral("*.mis")}, QDir::Files);
    // Without this a wrong or empty folder would pass, because the loop would check no mission at
    // all.
    ASSERT_FALSE(missions.isEmpty());
    for (const QString &m : missions) {
        SCOPED_TRACE(m.toStdString());
        for (const Finding &f : CheckMission(demo.filePath(m)))
            ADD_FAILURE() << qPrintable(FindingLine(m, f));
    }
}

} // namespace

// Values the simulator reads as numbers: text that is not one is a warning (the check's exit
// status counts errors only), named by its key, or by its field for a waypoint.
TEST(MissionCheck, WarnsAboutTextTheSimulatorCannotReadAsANumber)
{
    // The lines in unit and runway must each end in CR LF, as the next header is joined straight
    // onto them; waypoint has no line end, since the text built in the loop adds it. An empty
    // found means that the case must bring no finding.
    struct Case
    {
        const char *what;
        const char *unit;     // extra lines of unit.0
        const char *runway;   // extra lines of runway.0
        const char *waypoint; // waypoint.0 of waypoint_path.0
        std::vector<std::pair<const char *, const char *>> found; // key, message
    };
    // Eleven fields, counted from 1 in the messages: field 5 is the altitude 10000 and field 9 the
    // speed 300. Cases about other records use this line so that the path adds no finding.
    const char *plain = "0,1,N51 0.000,E1 0.000,10000,,,,300,,0";
    // The whole value must be a number: "1000 ft" fails despite its leading digits and 1e3 fails
    // for its exponent, while -25 and 55.5 pass. An empty or blank value counts as not set.
    // Messages show the value after quotes are removed and references are resolved, so speed=%spd%
    // is reported as "quick", the text from [strings].
    const Case cases[] = {
        {"numbers everywhere", "position_alt=1000\r\nspeed=300\r\npoints=-25\r\n",
         "heading=270\r\nbase_alt=55.5\r\n", plain, {}},
        {"empty values are not set", "position_alt=\r\nspeed= \r\n", "heading=\r\n",
         "0,1,N51 0.000,E1 0.000,,,,,,,0", {}},
        {"blanks around a field and quotes the readers remove", "speed=\"300\"\r\n", "",
         "0,1,N51 0.000,E1 0.000, \"12000\" ,,,, 300 ,,0", {}},
        {"a unit's speed in words", "speed=fast\r\n", "", plain,
         {{"speed", "\"fast\" is not a number the simulator can read"}}},
        {"a unit's altitude and points with words after the number",
         "position_alt=1000 ft\r\npoints=10 pts\r\n",
         "",
         plain,
         {{"position_alt", "\"1000 ft\" is not a number the simulator can read"},
          {"points", "\"10 pts\" is not a number the simulator can read"}}},
        {"a %name% text is read through", "speed=%spd%\r\n", "", plain,
         {{"speed", "\"quick\" is not a number the simulator can read"}}},
        {"a runway's heading and base altitude", "", "heading=west\r\nbase_alt=1e3\r\n", plain,
         {{"heading", "\"west\" is not a number the simulator can read"},
          {"base_alt", "\"1e3\" is not a number the simulator can read"}}},
        {"a waypoint's altitude", "", "", "0,1,N51 0.000,E1 0.000,angels 12,,,,300,,0",
         {{"waypoint.0", "Alt (field 5): \"angels 12\" is not a number the simulator can read"}}},
        {"a waypoint's speed, quoted", "", "", "0,1,N51 0.000,E1 0.000,10000,,,,\"300 kts\",,0",
         {{"waypoint.0", "Speed (field 9): \"300 kts\" is not a number the simulator can read"}}},
        {"P, B, H and Time are the simulator's own", "", "",
         "0,1,N51 0.000,E1 0.000,10000,up,left,north,300,noon,0", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // This loop makes a folder for each case and does not clear ProfileCache, unlike the loops
        // above that rewrite one path. Moving dir out of the loop would call for the same clearing
        // here.
        brisca::test::TempDir dir;
        const QByteArray file = QByteArray("[mission]\r\ntitle=Numbers\r\n"
                                           "[unit_type.0]\r\ntype_id=1101\r\nunit_family=1\r\nallegiance=1\r\n"
                                           "[unit.0]\r\nid=1000\r\ntype_id=1101\r\nposition_lat=N51 0.000\r\n"
                                           "position_lon=E1 0.000\r\n") +
                                c.unit + "[runway.0]\r\nid=HAWK\r\nbase_lat=N51 5.000\r\nbase_lon=E1 10.000\r\n" +
                                c.runway + "[waypoint_path.0]\r\nid=5000\r\nwaypoint.0=" + c.waypoint +
                                "\r\n[strings]\r\n\"spd\"=quick\r\n";
        const QString path = dir.write(QStringLiteral("n.mis"), file);
        const std::vector<Finding> found = CheckMission(path);
        ASSERT_EQ(found.size(), c.found.size());
        for (size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE(FindingLine(QStringLiteral("n.mis"), found[i]).toStdString());
            EXPECT_EQ(found[i].severity, Finding::Severity::Warning);
            EXPECT_EQ(found[i].key, QString::fromLatin1(c.found[i].first));
            // Here the message is compared whole, so the field name, the field number and the
            // quoted value are all fixed by the table.
            EXPECT_EQ(found[i].message, QString::fromLatin1(c.found[i].second));
        }
    }
}
