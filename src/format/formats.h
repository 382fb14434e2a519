#pragma once
// The layout of the mission file, the settings file Brisca.ini and the simulator's files, held
// as data: section prefixes, keys, code lists and catalogue value layouts. Windows, the map and
// the import name keys and code labels only through this header; nothing here touches a file.
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <span>

namespace brisca::fmt {

// ---------------------------------------------------------------------------------------------
// Numbered names

// Numbered sections and numbered keys are prefix "." index. Prefixes are held without the dot,
// the form the store's section searches take, and these helpers add it.
inline constexpr QChar indexSeparator = u'.';

// "unit", 5 -> "unit.5": the index in decimal without blanks or leading zeros.
QString sectionName(QStringView prefix, int index);
// The editors name the section after the index box's text as it stands ("007" stays "007").
QString sectionName(QStringView prefix, QStringView indexText);
// "waypoint", 12 -> "waypoint.12"; the same rule for keys numbered inside a section.
QString numberedKey(QStringView prefix, int index);
QString numberedKey(QStringView prefix, QStringView indexText);
// The index the digits of a numbered name spell ("12" of "unit.12"), by the rule the two above
// write it: ASCII decimal digits without sign, blanks or leading zeros. -1 for any other text;
// an index beyond the range of qint64 reads as the largest one.
qint64 indexFromText(QStringView digits);
// The index of `name` as a numbered name of `prefix` ("unit.12" of "unit" -> 12), the prefix
// matched as the readers match names (ASCII letters in either case); -1 when it is none.
qint64 numberedIndex(QStringView name, QStringView prefix);
// The same for a name as the file's bytes.
qint64 numberedIndex(QByteArrayView name, QStringView prefix);

// A key list read with an empty key: each name followed by one NUL character.
inline constexpr QChar keyListDelimiter = QChar(u'\0');
// The names of such a list in order, taken one by one with NextToken on NUL.
QStringList keyNames(QString list);

// Flag values: "1" is yes, anything else (including "0" and "") is no.
namespace flag {
inline constexpr QStringView yes = u"1";
inline constexpr QStringView no = u"0";
bool isSet(QStringView value);
} // namespace flag

// ---------------------------------------------------------------------------------------------
// Record kinds

// What the readers and the import need to know about one kind of numbered section.
struct RecordKind
{
    QStringView prefix;
    // The key whose empty value ends an enumeration; "" where no reader enumerates the kind.
    QStringView presenceKey;
    // The key the map's enumeration tests instead (units only differ).
    QStringView mapPresenceKey;
    // Fixed keys in the order the file format lists them.
    std::span<const QStringView> keys;
    // Prefixes of keys numbered inside the section (waypoint.K, unit_id_position.R).
    std::span<const QStringView> numberedKeys;
    // Keys the mission import copies, in the order it writes them; empty when not imported.
    std::span<const QStringView> importKeys;
};

// ---------------------------------------------------------------------------------------------
// Mission file

namespace mission {
inline constexpr QStringView section = u"mission";
inline constexpr QStringView version = u"version";
inline constexpr QStringView type = u"type";
inline constexpr QStringView title = u"title";
inline constexpr QStringView situation = u"situation";
inline constexpr QStringView summary = u"summary";
inline constexpr QStringView objective = u"objective";
inline constexpr QStringView tip = u"tip";
inline constexpr QStringView allegiance = u"allegiance";
inline constexpr QStringView requiredSuccess = u"required_success";
inline constexpr QStringView playerAircraft = u"player_aircraft";
inline constexpr QStringView allowedAircraft = u"allowed_aircraft";
inline constexpr QStringView airfield = u"airfield";
inline constexpr QStringView date = u"date";
inline constexpr QStringView time = u"time";
inline constexpr QStringView cloud = u"cloud";
inline constexpr QStringView visibility = u"visibility";
inline constexpr QStringView wind = u"wind";
inline constexpr QStringView map = u"map";
// The top bound is stored as "map_1"; there is no key named after "top".
inline constexpr QStringView mapTop = u"map_1";
inline constexpr QStringView mapLeft = u"map_left";
inline constexpr QStringView mapBottom = u"map_bottom";
inline constexpr QStringView mapRight = u"map_right";
inline constexpr QStringView preVideo = u"pre_video";
inline constexpr QStringView postVideo = u"post_video";

inline constexpr std::array keys{
    version, type, title, situation, summary, objective, tip, allegiance,
    requiredSuccess, playerAircraft, allowedAircraft, airfield, date, time,
    cloud, visibility, wind, map, mapTop, mapLeft, mapBottom, mapRight, preVideo, postVideo,
};
static_assert(keys.size() == 24);
} // namespace mission

namespace unit {
inline constexpr QStringView prefix = u"unit";
inline constexpr QStringView id = u"id";
inline constexpr QStringView typeId = u"type_id";
inline constexpr QStringView name = u"name";
inline constexpr QStringView positionLat = u"position_lat";
inline constexpr QStringView positionLon = u"position_lon";
inline constexpr QStringView positionAlt = u"position_alt";
inline constexpr QStringView positionPbh = u"position_pbh";
inline constexpr QStringView speed = u"speed";
inline constexpr QStringView skill = u"skill";
inline constexpr QStringView isPlayerAircraft = u"is_player_aircraft";
inline constexpr QStringView level = u"level";
inline constexpr QStringView points = u"points";
inline constexpr QStringView damage = u"damage";

inline constexpr std::array keys{
    id, typeId, name, positionLat, positionLon, positionAlt, positionPbh,
    speed, skill, isPlayerAircraft, level, points, damage,
};
static_assert(keys.size() == 13);
// The import leaves out is_player_aircraft, so an imported unit is never the player's.
inline constexpr std::array importKeys{
    id, typeId, name, positionLat, positionLon, positionAlt, positionPbh,
    speed, skill, level, points, damage,
};
static_assert(importKeys.size() == 12);

// Lower ends of the identifier bands the import renumbers in; the last band is open above.
inline constexpr std::array<int, 4> idBandStarts{1000, 2000, 3000, 4000};

inline constexpr RecordKind record{prefix, id, typeId, keys, {}, importKeys};

// The map draws a unit as a ground unit when its type identifier begins with "3" or "4".
bool isGroundTypeId(QStringView typeId);
} // namespace unit

namespace unitType {
inline constexpr QStringView prefix = u"unit_type";
inline constexpr QStringView typeId = u"type_id";
inline constexpr QStringView name = u"name";
inline constexpr QStringView unitFamily = u"unit_family";
inline constexpr QStringView allegiance = u"allegiance";
inline constexpr QStringView gunAmmo = u"gun_ammo";
inline constexpr QStringView cannonAmmo = u"cannon_ammo";
inline constexpr QStringView rocketLoad = u"rocket_load";
inline constexpr QStringView bombLoad = u"bomb_load";
inline constexpr QStringView addons = u"addons";

inline constexpr std::array keys{
    typeId, name, unitFamily, allegiance, gunAmmo, cannonAmmo, rocketLoad, bombLoad, addons,
};
inline constexpr std::array importKeys{typeId, name, unitFamily, allegiance};

// What the unit type editor offers for an empty add-on string; never interpreted.
inline constexpr QStringView addonsDefault = u"0000000000000000000000000000000";
static_assert(addonsDefault.size() == 31);
// The family whose catalogue entry describes a static ground unit instead of weapons.
inline constexpr QStringView staticFamily = u"4";

inline constexpr RecordKind record{prefix, typeId, typeId, keys, {}, importKeys};
} // namespace unitType

namespace formation {
inline constexpr QStringView prefix = u"formation";
inline constexpr QStringView name = u"name";
inline constexpr QStringView id = u"id";
inline constexpr QStringView xtype = u"xtype";
inline constexpr QStringView type = u"type";
inline constexpr QStringView playersFormation = u"players_formation";
inline constexpr QStringView waypointPathId = u"waypoint_path_id";
inline constexpr QStringView suspended = u"suspended";
inline constexpr QStringView directive = u"directive";
inline constexpr QStringView takeoffRunwayId = u"takeoff_runway_id";
inline constexpr QStringView landingRunwayId = u"landing_runway_id";
inline constexpr QStringView takeoffLandFlag = u"takeoff_land_flag";
// Member rows: "unit_id_position." + R for R = 0 to rowCount - 1.
inline constexpr QStringView unitIdPosition = u"unit_id_position";
inline constexpr int rowCount = 20;

inline constexpr std::array keys{
    name, id, xtype, type, playersFormation, waypointPathId, suspended, directive,
    takeoffRunwayId, landingRunwayId, takeoffLandFlag,
};
inline constexpr std::array numberedKeys{unitIdPosition};

// The two values of `type`, stored whole.
inline constexpr QStringView typeAir = u"air";
inline constexpr QStringView typeGround = u"ground";
inline constexpr std::array typeItems{typeAir, typeGround};

// Bases of the identifiers the editor proposes: base + record index.
inline constexpr int idBase = 6000;
inline constexpr int waypointPathIdBase = 5000;

// Formations are found by searching all candidate sections, never by enumerating up to a gap.
inline constexpr RecordKind record{prefix, {}, {}, keys, numberedKeys, {}};
} // namespace formation

namespace runway {
inline constexpr QStringView prefix = u"runway";
inline constexpr QStringView id = u"id";
inline constexpr QStringView heading = u"heading";
inline constexpr QStringView unitsAcross = u"units_across";
inline constexpr QStringView takeoffStartPos = u"takeoff_start_pos";
inline constexpr QStringView takeoffStopPos = u"takeoff_stop_pos";
inline constexpr QStringView landingStartPos = u"landing_start_pos";
inline constexpr QStringView landingTouchdownPos = u"landing_touchdown_pos";
inline constexpr QStringView landingStopPos = u"landing_stop_pos";
inline constexpr QStringView baseLat = u"base_lat";
inline constexpr QStringView baseLon = u"base_lon";
inline constexpr QStringView baseAlt = u"base_alt";

inline constexpr std::array keys{
    id, heading, unitsAcross, takeoffStartPos, takeoffStopPos, landingStartPos,
    landingTouchdownPos, landingStopPos, baseLat, baseLon, baseAlt,
};
static_assert(keys.size() == 11);
// The import copies every key, in the file's order.
inline constexpr std::span<const QStringView> importKeys = keys;
// The five position pairs, in the order a catalogue detail entry holds them.
inline constexpr std::array positionPairKeys{
    takeoffStartPos, takeoffStopPos, landingStartPos, landingTouchdownPos, landingStopPos,
};

inline constexpr RecordKind record{prefix, id, id, keys, {}, importKeys};
} // namespace runway

namespace waypointPath {
inline constexpr QStringView prefix = u"waypoint_path";
inline constexpr QStringView id = u"id";
// Numbered keys of waypoint K; the path ends at the first K whose waypoint value is "".
inline constexpr QStringView waypoint = u"waypoint";
inline constexpr QStringView waypointName = u"waypointname";
inline constexpr QStringView waypointTip = u"waypointtip";

inline constexpr std::array keys{id};
inline constexpr std::array numberedKeys{waypoint, waypointName, waypointTip};

inline constexpr int idBase = 5000;

inline constexpr RecordKind record{prefix, id, id, keys, numberedKeys, {}};
} // namespace waypointPath

// Shared texts: a mission value "%name%" refers to key "\"name\"" of this section.
namespace strings {
inline constexpr QStringView section = u"strings";
inline constexpr QChar referenceMarker = u'%';
// The key of a shared text: its name enclosed in double quotes, which belong to the key.
QString key(QStringView name);
} // namespace strings

// ---------------------------------------------------------------------------------------------
// Waypoint values

namespace waypoint {
inline constexpr QChar fieldDelimiter = u',';
inline constexpr int fieldCount = 11;
// The guide label above the settings line; "B,H" without a blank is how it reads.
inline constexpr QStringView fieldCaption = u"Action, Map, Lat, Long, Alt, P, B,H, Speed, Time, CAP";
} // namespace waypoint

// The eleven fields of a waypoint value, as text.
struct Waypoint
{
    QString action;
    QString map;
    QString latitude;
    QString longitude;
    QString altitude;
    QString pitch;
    QString bank;
    QString heading;
    QString speed;
    QString time;
    QString cap;

    bool operator==(const Waypoint &) const = default;
};

// Splits with NextToken on ",": blanks around fields and one pair of quotes go, missing
// trailing fields are "", fields after the eleventh are ignored.
Waypoint parseWaypoint(QString value);
// The line the waypoint import writes: action,map,lat,lon,alt,,,,speed,,cap. P, B, H and Time
// are always left empty, so the line has eleven fields whatever `w` holds there.
QString importWaypointText(const Waypoint &w);

// ---------------------------------------------------------------------------------------------
// Coded values

// One item of a coded list: the one-character code stored in the file and its label.
struct CodeItem
{
    QStringView code;
    QStringView label;
};
using CodeList = std::span<const CodeItem>;

namespace codes {
inline constexpr auto allegiance = std::to_array<CodeItem>({
    {u"1", u"RAF"}, {u"2", u"Luftwaffe"}, {u"3", u"USAAF"},
});
inline constexpr auto cloud = std::to_array<CodeItem>({
    {u"0", u"None"}, {u"1", u"Haze"}, {u"2", u"Light"}, {u"3", u"Heavy"},
});
inline constexpr auto visibility = std::to_array<CodeItem>({
    {u"0", u"Unlimited"}, {u"1", u"20 miles"}, {u"2", u"5 miles"}, {u"3", u"1 mile"},
    {u"4", u".25 mile"},
});
// There is no code 3.
inline constexpr auto wind = std::to_array<CodeItem>({
    {u"0", u"None"}, {u"1", u"Light"}, {u"2", u"Moderate"}, {u"4", u"Heavy"},
});
inline constexpr auto skill = std::to_array<CodeItem>({
    {u"0", u"Rookie"}, {u"1", u"Rookie+"}, {u"2", u"Veteran"}, {u"3", u"Veteran+"},
    {u"4", u"Ace"},
});
inline constexpr auto level = std::to_array<CodeItem>({
    {u"0", u"All"}, {u"1", u"Veteran"}, {u"2", u"Ace"},
});
inline constexpr auto damage = std::to_array<CodeItem>({
    {u"0", u"None"}, {u"1", u"Minor"}, {u"2", u"Major"},
});
inline constexpr auto unitFamily = std::to_array<CodeItem>({
    {u"1", u"Fighter"}, {u"2", u"Bomber"}, {u"3", u"Moving Ground Unit"},
    {u"4", u"Static Ground Unit"},
});
inline constexpr auto directive = std::to_array<CodeItem>({
    {u"1", u"Fighters"}, {u"2", u"Bombers"}, {u"3", u"Vehicles"},
    {u"4", u"Ground Units & Ships"},
});
inline constexpr auto takeoffLand = std::to_array<CodeItem>({
    {u"0", u"Neither"}, {u"1", u"Take-Off"}, {u"2", u"Land"}, {u"3", u"Both"},
});
// Mission and unit type allegiance share one list; the map compares the two as text.
inline constexpr const auto &missionAllegiance = allegiance;
inline constexpr const auto &unitTypeAllegiance = allegiance;
} // namespace codes

inline constexpr QStringView codeSeparator = u" - ";
inline constexpr QStringView unknownCodeSuffix = u" - ???";

// The list item: code, " - ", label ("2 - Veteran").
QString codeItemText(const CodeItem &item);
// Every item text of a list, in order, ready for a combo box.
QStringList codeItemTexts(CodeList list);
// Index of the item whose code equals the whole stored value; -1 when none does. An empty
// value matches nothing: a coded box shows an empty value as empty text.
int codeIndex(CodeList list, QStringView value);
// What a coded box shows for a stored value: "" for "", the item text for a code of the
// list, otherwise the value followed by " - ???" ("7 - ???").
QString codeDisplayText(CodeList list, QStringView value);
// The label alone, or the value followed by " - ???"; "" for "" (the unit type's family box).
QString codeLabelText(CodeList list, QStringView value);
// What a coded box stores: the first character of its text ("" for an empty box).
QString codeFromItemText(QStringView shown);

// ---------------------------------------------------------------------------------------------
// Record references (all compared as text, case-sensitive)

enum class RefMatch {
    Whole,     // the target key equals the whole reference
    FirstFour, // the target key equals the first 4 characters of the reference
};

// Where a reference field points: the first target section, enumerated up to its first gap,
// whose key matches.
struct ReferenceRule
{
    QStringView targetPrefix;
    QStringView targetKey;
    RefMatch match;
};

namespace reference {
// Characters of a formation row or waypoint_path_id that name the referred record.
inline constexpr int shortLength = 4;
inline constexpr ReferenceRule unitTypeOfUnit{unitType::prefix, unitType::typeId, RefMatch::Whole};
inline constexpr ReferenceRule unitTypeOfPlayerAircraft{unitType::prefix, unitType::typeId,
                                                        RefMatch::Whole};
inline constexpr ReferenceRule unitOfFormationRow{unit::prefix, unit::id, RefMatch::FirstFour};
// The editor's rule; the map instead looks for the first formation whose
// waypoint_path_id contains the path's id (formationFliesPath).
inline constexpr ReferenceRule pathOfFormation{waypointPath::prefix, waypointPath::id,
                                               RefMatch::FirstFour};
inline constexpr ReferenceRule runwayOfFormation{runway::prefix, runway::id, RefMatch::Whole};
} // namespace reference

// The text a target key must equal for `reference` under `match`.
QString referenceKey(RefMatch match, QStringView reference);
bool referenceMatches(const ReferenceRule &rule, QStringView targetValue, QStringView reference);
// The unit a formation row names: its first 4 characters.
QString formationRowUnitId(QStringView row);
// The map's ownership test: a formation flies a path when its waypoint_path_id contains the
// path's id anywhere.
bool formationFliesPath(QStringView formationWaypointPathId, QStringView pathId);

// ---------------------------------------------------------------------------------------------
// Settings file Brisca.ini (read only)

namespace settings {
inline constexpr QStringView fileName = u"Brisca.ini";
inline constexpr QStringView section = u"Brisca";
inline constexpr QStringView cfsdir = u"cfsdir";
inline constexpr QStringView printfile = u"printfile";
inline constexpr QStringView map = u"map";
inline constexpr QStringView mapwrite = u"mapwrite";
} // namespace settings

namespace catalogue {
inline constexpr QStringView unitTypes = u"unit_types";
inline constexpr QStringView formationPatterns = u"formation_patterns";
inline constexpr QStringView runways = u"runways";
inline constexpr QStringView landmarks = u"landmarks";
inline constexpr QStringView maps = u"maps";

inline constexpr QChar fieldDelimiter = u',';
// Unit type, formation pattern and runway entries have 4-character keys; row and detail keys
// in the same sections have other lengths and are left out of the lists.
inline constexpr int entryKeyLength = 4;
bool isEntryKey(QStringView key);
// The mission header editor looks a typed map name up only when it is this long.
inline constexpr int mapNameLookupLength = 7;

// Item texts of the catalogue lists, and the parts the windows take back out of them.
// "1234,Alpha": unit type identifier, ",", name.
QString unitTypeItemText(QStringView typeId, QStringView name);
// "0101-Vic": pattern key, "-", name; stored whole as a formation's xtype.
QString patternItemText(QStringView key, QStringView name);
// "0123-Name": runway identifier, "-", name.
QString runwayItemText(QStringView key, QStringView name);
// The key at the front of any of these items: its first 4 characters.
QString itemKey(QStringView item);
// The name of a unit type item: everything from its 6th character on.
QString unitTypeItemName(QStringView item);
} // namespace catalogue

// unit_types: family, name, allegiance, then five family-dependent fields.
struct UnitTypeEntry
{
    QString family;
    QString name;
    QString allegiance; // as the catalogue holds it, normally the bare code
    // Families other than "4": the weapons.
    QString gunAmmo;
    QString cannonAmmo;
    QString rocketLoad;
    QString bombLoad;
    QString addons; // "" when missing; the editor then offers unitType::addonsDefault
    // Family "4": the static ground unit's description, shown only.
    QString description;
    QString facing;
    QString dxKm;
    QString dyKm;
    QString aaArmament;

    bool isStatic() const;
};
// Fields 4 to 8 go to the weapons or, for family "4", to the description; the other group
// stays "". A missing field is "".
UnitTypeEntry parseUnitTypeEntry(QString value);

// formation_patterns: the entry's first field is the pattern's name.
QString parsePatternName(QString value);
// The row key of a pattern: pattern key "." row ("0101", 3 -> "0101.3").
QString patternRowKey(QStringView patternKey, int row);
// A row entry without its first field: the row's position fields, as the list left them.
QString parsePatternRowPositions(QString value);
// A member row filled from a pattern: id, ",0,", positions; "" when positions is "" (the row
// stays empty). The level of a filled row is always 0.
QString patternRowText(QStringView unitId, QStringView positions);

// runways, 4-character key: one airfield.
struct RunwayEntry
{
    QString name;
    QString detailKey;
    QString latitude;
    QString longitude;
    QString baseAltitude;
    QString heading;
    QString seventh;  // not used by the editor
    QString corners;  // the rest of the value after the seventh field, verbatim
};
RunwayEntry parseRunwayEntry(QString value);

struct RunwayCorner
{
    QString latitude;
    QString longitude;
};
// The given outline of an airfield from its corner list: four latitude, longitude pairs.
// None when the list is "" or begins with ","; missing fields are "".
std::optional<std::array<RunwayCorner, 4>> parseRunwayCorners(QString corners);

// runways, detail key: units across and the five position pairs.
struct RunwayDetail
{
    QString unitsAcross;
    // In the order of runway::positionPairKeys, each first field "," second field
    // (a missing pair reads ",").
    std::array<QString, 5> positionPairs;
};
RunwayDetail parseRunwayDetail(QString value);

// landmarks: position and a number nothing uses.
struct LandmarkEntry
{
    QString latitude;
    QString longitude;
    QString number;
};
LandmarkEntry parseLandmarkEntry(QString value);

// maps: the area and an optional background picture.
struct MapEntry
{
    QString top;
    QString left;
    QString bottom;
    QString right;
    // The rest of the value after the fourth field, verbatim (a path may hold commas);
    // "" when the value holds just the four bounds.
    QString picture;
};
MapEntry parseMapEntry(QString value);

// ---------------------------------------------------------------------------------------------
// Simulator files (read only)

namespace simulator {
inline constexpr QStringView configFile = u"combatfs.cfg";
inline constexpr QStringView prefsSection = u"Prefs";
inline constexpr QStringView logFileKey = u"log_file";
inline constexpr QStringView defaultLogFile = u"error.log"; // when log_file is ""
inline constexpr QStringView logSection = u"Mission file error";
// The error log window's fallback when the settings hold no cfsdir.
inline constexpr QStringView defaultDirectory = u"C:\\fs\\combatfs";
} // namespace simulator

} // namespace brisca::fmt

namespace brisca {

// A mission value longer than 2 characters that starts with "%" refers to a shared text in
// section "strings": "%name%" stands for the key "name" there, double quotes included (its
// first and last characters give way to the quotes, whatever they are).
bool isReference(QStringView value);
// The key of section "strings" that a reference stands for.
QString stringsKeyOf(QStringView reference);

} // namespace brisca

