// The checker reads keys as every reader of the file does: names in any letter case and with
// blanks around them, the first of a repeated key or section, quotes around a value, %name%
// texts of section strings, and numbered keys only in their plain decimal form.
#include "mission/mission_check.h"
#include "store/profile_cache.h"
#include "support/temp_files.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace brisca;
using namespace Qt::StringLiterals;

namespace {

// Writes one mission text full of unusual spellings to a temporary file, runs CheckMission on it
// and compares the resulting lines. Some entries must be understood to give a finding, as
// LEVEL="5" is once its quotes are gone; others must stay silent, as skill=9 does behind the
// earlier skill=2. A reading rule that changes therefore adds, drops or alters a line of the
// result.
const QByteArray kOdd =
    "[mission]\r\n"
    "map_1=N52 0.000\r\n"
    "map_left=W2 0.000\r\n"
    "map_bottom=N50 0.000\r\n"
    "map_right=E3 0.000\r\n"
    "[unit_type.0]\r\n"
    "type_id=1101\r\n"
    "UNIT_FAMILY=9\r\n"
    "[unit.0]\r\n"
    "id=1000\r\n"
    "type_id=%t%\r\n"
    "POSITION_LAT = N51 0.000  \r\n"
    "position_lon=\"E1 0.000\"\r\n"
    "skill=2\r\n"
    "skill=9\r\n"
    "LEVEL=\"5\"\r\n"
    "damage=%d1%\r\n"
    "is_player_aircraft=1\r\n"
    "[unit.1]\r\n"
    "ID=1001\r\n"
    "Type_ID=1101\r\n"
    "position_lat=N51 0.000\r\n"
    "position_lon=E9 0.000\r\n"
    "[unit.1]\r\n"
    "id=1002\r\n"
    "type_id=7777\r\n"
    "[unit.2]\r\n"
    "id=1002\r\n"
    "type_id=1101\r\n"
    "position_lat=N51 0.000\r\n"
    "position_lon=E1 0.000\r\n"
    "level=0\r\n"
    "level=8\r\n"
    "[waypoint_path.0]\r\n"
    "id=5000\r\n"
    "WAYPOINT.0=0,1,n51 0.000,E1 0.000,10000,,,,300,,0\r\n"
    "waypoint.01=0,1\r\n"
    "waypoint.2=0,1\r\n"
    "[waypoint_path.1]\r\n"
    "id=5001\r\n"
    "waypoint.0=%w%\r\n"
    "waypoint.1=0,1,N51 0.000,E1 0.000,10000,,,,300,,0\r\n"
    "waypoint.1=0,1\r\n"
    "waypoint.2=\r\n"
    "waypoint.3=0,1\r\n"
    "[formation.0]\r\n"
    "id=6000\r\n"
    "UNIT_ID_POSITION.3=1999,0,0,0,0\r\n"
    "unit_id_position.03=1998,0,0,0,0\r\n"
    "unit_id_position.20=1997,0,0,0,0\r\n"
    "unit_id_position.0=%u%\r\n"
    "Directive=1\r\n"
    "directive=9\r\n"
    "takeoff_land_flag=\"8\"\r\n"
    "waypoint_path_id=5001\r\n"
    "unit_id_position.4=1000,0,0,0,0\r\n"
    "unit_id_position.5=1000,0,0,0,0\r\n"
    "unit_id_position.6=1000,0,0,0,0\r\n"
    "unit_id_position.7=1000,0,0,0,0\r\n"
    "unit_id_position.8=1000,0,0,0,0\r\n"
    "unit_id_position.9=1000,0,0,0,0\r\n"
    "unit_id_position.10=1000,0,0,0,0\r\n"
    "unit_id_position.11=1000,0,0,0,0\r\n"
    "unit_id_position.12=1000,0,0,0,0\r\n"
    "unit_id_position.13=1000,0,0,0,0\r\n"
    "unit_id_position.14=1000,0,0,0,0\r\n"
    "unit_id_position.15=1000,0,0,0,0\r\n"
    "unit_id_position.16=1000,0,0,0,0\r\n"
    "unit_id_position.17=1000,0,0,0,0\r\n"
    "unit_id_position.18=1000,0,0,0,0\r\n"
    "unit_id_position.19=1000,0,0,0,0\r\n"
    "unit_id_position.5=1995,0,0,0,0\r\n"
    "UNIT_ID_POSITION.6=1994,0,0,0,0\r\n"
    "[strings]\r\n"
    "\"t\"=1101\r\n"
    "\"d1\"=7\r\n"
    "\"w\"=0,1,N51 0.000,E9 0.000,10000,,,,300,,0\r\n"
    "\"u\"=1996,0,0,0,0\r\n";

TEST(MissionCheckReads, ReadsKeysAsTheReadersDo)
{
    test::TempDir dir;
    const QString path = dir.write(QStringLiteral("odd.mis"), kOdd);
    ProfileCache::instance().beginAction();
    // The cache is one instance for the whole process, so it is emptied before the check to keep
    // what earlier tests left there out of this one.
    ProfileCache::instance().clear();
    QStringList lines;
    // The bare file name is passed in place of the temporary path, so the expected lines do not
    // depend on the directory.
    for (const Finding &f : CheckMission(path))
        lines.append(FindingLine(QStringLiteral("odd.mis"), f));
    // The order is the checker's, not the file's: units come before unit types, and position 0
    // before position 3. E9 is reported because the map ends at E3. Units 1994, 1995, 1997 and
    // 1998 exist nowhere either, yet must not appear: two stand in repeated keys, one under index
    // 20 and one under "03". Nor is a line expected for waypoint.2 of the first path, behind the
    // gap that "waypoint.01" does not fill.
    const QStringList expected = {
        u"odd.mis:unit.0:level: error: \"5\" is not one of the codes 0, 1, 2"_s,
        u"odd.mis:unit.0:damage: error: \"7\" is not one of the codes 0, 1, 2"_s,
        u"odd.mis:unit.1:position_lat: warning: N51 0.000 E9 0.000 lies outside the mission's map area"_s,
        u"odd.mis:unit_type.0:unit_family: error: \"9\" is not one of the codes 1, 2, 3, 4"_s,
        u"odd.mis:waypoint_path.0:waypoint.0: error: \"n51 0.000\" cannot be read as a coordinate: the hemisphere letter must be a capital: a lower-case letter reads as south"_s,
        u"odd.mis:waypoint_path.1:waypoint.0: warning: N51 0.000 E9 0.000 lies outside the mission's map area"_s,
        u"odd.mis:formation.0:unit_id_position.0: error: unit 1996 matches no unit"_s,
        u"odd.mis:formation.0:unit_id_position.3: error: unit 1999 matches no unit"_s,
        u"odd.mis:formation.0:takeoff_land_flag: error: \"8\" is not one of the codes 0, 1, 2, 3"_s,
    };
    // Comparing the whole lists makes a surplus finding fail as surely as a missing one, which is
    // what tests the silent entries.
    EXPECT_EQ(lines, expected);
}

} // namespace
