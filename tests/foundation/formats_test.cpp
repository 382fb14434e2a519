// Layout rules of the mission, settings and simulator files: names, coded values, waypoint
// lines and the catalogue entries of Brisca.ini.
#include "format/formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>

using namespace Qt::StringLiterals;
namespace fmt = brisca::fmt;

// Feeds literal strings to the brisca::fmt parsers, builders and match rules and compares what
// comes back, so a changed separator, trim or cut shows up as a failing literal. Field values stay
// text all the way, which is why numbers are compared as strings. Several tests run two functions
// against each other: an import line is parsed again, or the corner text of a runway entry goes on
// to its own parser. The tests share no state and touch no file. The PrintTo overloads serve
// GoogleTest, which finds them by argument-dependent lookup when it prints a failed comparison.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace brisca::fmt {
// The import line leaves pitch, bank, heading and time empty, so they are appended here; without
// them two waypoints that differ in pitch alone would print the same in a failure. It has to stand
// in the namespace of Waypoint to be found.
static void PrintTo(const Waypoint &w, std::ostream *os)
{
    *os << '[' << importWaypointText(w).toStdString() << " | P=" << w.pitch.toStdString()
        << " B=" << w.bank.toStdString() << " H=" << w.heading.toStdString()
        << " T=" << w.time.toStdString() << ']';
}
} // namespace brisca::fmt

namespace {

// ---- Names ----------------------------------------------------------------------------------

TEST(FormatNames, NumberedSectionsAndKeysJoinPrefixDotIndex)
{
    EXPECT_EQ(fmt::sectionName(fmt::unit::prefix, 5), u"unit.5"_s);
    EXPECT_EQ(fmt::sectionName(fmt::runway::prefix, 12), u"runway.12"_s);
    EXPECT_EQ(fmt::sectionName(fmt::waypointPath::prefix, 0), u"waypoint_path.0"_s);
    EXPECT_EQ(fmt::sectionName(fmt::unitType::prefix, 300), u"unit_type.300"_s);
    EXPECT_EQ(fmt::numberedKey(fmt::waypointPath::waypoint, 12), u"waypoint.12"_s);
    EXPECT_EQ(fmt::numberedKey(fmt::formation::unitIdPosition, 19), u"unit_id_position.19"_s);
    // A pattern's four-character key takes the place of the prefix and keeps its leading zero. The
    // result is longer than an entry key, so isEntryKey turns "0101.3" down further below.
    EXPECT_EQ(fmt::patternRowKey(u"0101", 3), u"0101.3"_s);
}

TEST(FormatNames, IndexTextIsTakenAsTyped)
{
    // The editors name sections after the index box as it stands: "03" is not "3".
    EXPECT_EQ(fmt::numberedKey(fmt::waypointPath::waypointTip, u"03"), u"waypointtip.03"_s);
    // The text overload pads, trims and converts nothing, so the name may be one that
    // numberedIndex does not read back: "007" has leading zeros, as "unit.012" has below, and that
    // gives -1.
    EXPECT_EQ(fmt::sectionName(fmt::formation::prefix, u"007"), u"formation.007"_s);
}

// A numbered name's index is read back only in the spelling sectionName and numberedKey give
// it, with the prefix in either case of its letters; in text and in a file's bytes alike.
TEST(FormatNames, NumberedNamesReadBackTheirIndex)
{
    // Stands both for the real index 9223372036854775807 and for a digit run too long for qint64.
    // Two different names can therefore give this index, so it does not identify one section.
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
    const struct
    {
        // Kept as bytes because each name goes through the QString and the QByteArrayView
        // overload. In the last case C3 9A is the UTF-8 form of one accented capital U; the hex
        // escape ends there because "n" is no hex digit.
        const char *name;
        qint64 index;
    } cases[] = {
        {"unit.0", 0},
        {"unit.12", 12},
        {"UNIT.12", 12},
        {"Unit.2147483648", 2147483648},
        {"unit.9223372036854775807", kLargest},
        {"unit.99999999999999999999999", kLargest}, // past qint64: an index still, the largest
        {"unit.012", -1},
        {"unit.00", -1},
        {"unit.", -1},
        {"unit", -1},
        {"unit12", -1},
        {"unit_12", -1},
        {"unit.+1", -1},
        {"unit.-1", -1},
        {"unit. 1", -1},
        {"unit.1 ", -1},
        {"unit.1e2", -1},
        {"unit.1.2", -1},
        {"unit_type.3", -1}, // another prefix that starts alike
        {"uni.3", -1},
        {"\xC3\x9Anit.3", -1}, // a non-ASCII letter is never an ASCII one
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes(c.name);
        EXPECT_EQ(fmt::numberedIndex(QString::fromUtf8(bytes), u"unit"), c.index);
        EXPECT_EQ(fmt::numberedIndex(QByteArrayView(bytes), u"unit"), c.index);
        // Only names with the dot right after a four-byte prefix go on to indexFromText. In
        // "uni.3" and "unit_type.3" the tail "3" is a good index by itself although the whole name
        // gives -1, so comparing them would fail. "unit." does pass, with an empty tail.
        const qsizetype dot = bytes.indexOf('.');
        if (dot == 4) {
            EXPECT_EQ(fmt::indexFromText(QString::fromUtf8(bytes.sliced(5))), c.index);
        }
    }
    // QChar::isDigit accepts this character as a digit, so the index has to be tested against
    // ASCII 0 to 9.
    EXPECT_EQ(fmt::indexFromText(u"\u0661"), -1); // digits of another script
    EXPECT_EQ(fmt::indexFromText(u""), -1);
}

TEST(FormatNames, SharedTextKeyIsTheQuotedName)
{
    // The quotes are part of the key text itself, not decoration around it: a lookup under the
    // bare s12 asks for another key.
    EXPECT_EQ(fmt::strings::key(u"s12"), u"\"s12\""_s);
}

TEST(FormatNames, KeyListSplitsAtNul)
{
    // A NUL closes each name instead of standing between two, so the last one must not add a
    // fourth, empty name. The _s literal passes its length along, which keeps the inner NULs in
    // the string.
    EXPECT_EQ(fmt::keyNames(u"cfsdir\0printfile\0map\0"_s),
              (QStringList{u"cfsdir"_s, u"printfile"_s, u"map"_s}));
    EXPECT_TRUE(fmt::keyNames(QString()).isEmpty());
}

TEST(FormatNames, FlagIsSetOnlyByExactlyOne)
{
    EXPECT_TRUE(fmt::flag::isSet(u"1"));
    // The value is neither trimmed nor judged by its first character: "1 " and "11" both leave the
    // flag off.
    for (QStringView v : {u"0", u"", u" 1", u"1 ", u"yes", u"11"})
        EXPECT_FALSE(fmt::flag::isSet(v)) << v.toString().toStdString();
}

// The first character decides and the length does not matter, since "312" and "4001" both pass. An
// empty id has no first character and counts as not ground.
TEST(FormatNames, GroundUnitTypesBeginWithThreeOrFour)
{
    EXPECT_TRUE(fmt::unit::isGroundTypeId(u"312"));
    EXPECT_TRUE(fmt::unit::isGroundTypeId(u"4001"));
    EXPECT_FALSE(fmt::unit::isGroundTypeId(u"1001"));
    EXPECT_FALSE(fmt::unit::isGroundTypeId(u"5001"));
    EXPECT_FALSE(fmt::unit::isGroundTypeId(u""));
}

// ---- Record kinds ---------------------------------------------------------------------------

// The import writes keys in its own order; each list must be a run of the kind's own keys in
// the file's order, or a typo in one list would silently copy a key nobody reads.
TEST(FormatRecordKinds, ImportKeysAreTheKindsKeysInFileOrder)
{
    for (const fmt::RecordKind *kind :
         {&fmt::unit::record, &fmt::unitType::record, &fmt::runway::record}) {
        SCOPED_TRACE(kind->prefix.toString().toStdString());
        // An empty import list would skip the loop below and pass without checking a key, so kinds
        // that have none are tested separately at the end.
        ASSERT_FALSE(kind->importKeys.empty());
        auto at = kind->keys.begin();
        for (QStringView key : kind->importKeys) {
            // Each search starts at the previous hit instead of at the front, which is what checks
            // the order. With file keys a, b, c and import keys c, a, the search for a starts at c
            // and runs to the end.
            at = std::find(at, kind->keys.end(), key);
            // Has to stop the test: once the iterator is at the end, the search for each later key
            // would fail too and bury the one that is wrong.
            ASSERT_NE(at, kind->keys.end()) << key.toString().toStdString();
        }
    }
    // The sizes are pinned by number, so adding or removing an import key means changing the count
    // here as well.
    EXPECT_EQ(fmt::unit::record.importKeys.size(), 12u);
    // The player flag is deliberately counted at zero: it must not be among the keys an import
    // writes for a unit.
    EXPECT_EQ(std::count(fmt::unit::record.importKeys.begin(), fmt::unit::record.importKeys.end(),
                         fmt::unit::isPlayerAircraft),
              0);
    EXPECT_EQ(fmt::runway::record.importKeys.size(), 11u);
    EXPECT_TRUE(fmt::formation::record.importKeys.empty());
    EXPECT_TRUE(fmt::waypointPath::record.importKeys.empty());
}

// A walk over numbered sections ends where the presence key is empty. A misspelt presence key
// would read empty in the first section already, and the whole list would seem to have no entries.
TEST(FormatRecordKinds, PresenceKeysAreKeysOfTheirKind)
{
    for (const fmt::RecordKind *kind : {&fmt::unit::record, &fmt::unitType::record,
                                        &fmt::runway::record, &fmt::waypointPath::record}) {
        SCOPED_TRACE(kind->prefix.toString().toStdString());
        for (QStringView key : {kind->presenceKey, kind->mapPresenceKey})
            EXPECT_NE(std::find(kind->keys.begin(), kind->keys.end(), key), kind->keys.end());
    }
    // Units: the import and look-ups stop at an empty id, the map at an empty type_id.
    EXPECT_EQ(fmt::unit::record.presenceKey, u"id");
    EXPECT_EQ(fmt::unit::record.mapPresenceKey, u"type_id");
}

// ---- Coded values ---------------------------------------------------------------------------

TEST(FormatCodes, DisplayTextOfStoredValues)
{
    struct Case
    {
        fmt::CodeList list;
        QStringView stored;
        QStringView shown;
    };
    const Case cases[] = {
        {fmt::codes::skill, u"2", u"2 - Veteran"},
        {fmt::codes::skill, u"1", u"1 - Rookie+"},
        {fmt::codes::skill, u"7", u"7 - ???"},
        // The whole value must be a code; a longer value is shown whole.
        {fmt::codes::skill, u"27", u"27 - ???"},
        {fmt::codes::skill, u" 2", u" 2 - ???"},
        {fmt::codes::wind, u"4", u"4 - Heavy"},
        {fmt::codes::wind, u"3", u"3 - ???"},
        {fmt::codes::visibility, u"4", u"4 - .25 mile"},
        {fmt::codes::cloud, u"2", u"2 - Light"},
        {fmt::codes::takeoffLand, u"2", u"2 - Land"},
        {fmt::codes::unitTypeAllegiance, u"5", u"5 - ???"},
        {fmt::codes::directive, u"4", u"4 - Ground Units & Ships"},
        {fmt::codes::damage, u"Major", u"Major - ???"},
        // An empty or missing value leaves the box empty.
        {fmt::codes::allegiance, u"", u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        EXPECT_EQ(fmt::codeDisplayText(c.list, c.stored), c.shown.toString());
    }
}

TEST(FormatCodes, IndexIsThePositionInTheListNotTheCode)
{
    // Wind skips code 3, so code 4 is the fourth item; a combo box selecting by code breaks here.
    EXPECT_EQ(fmt::codeIndex(fmt::codes::wind, u"4"), 3);
    // -1 means no such item, which a Qt combo box takes as no selection. It must not be mixed up
    // with 0, the first item: allegiance has no code 0, so its code "1" sits at position 0.
    EXPECT_EQ(fmt::codeIndex(fmt::codes::wind, u"3"), -1);
    EXPECT_EQ(fmt::codeIndex(fmt::codes::allegiance, u"1"), 0);
    EXPECT_EQ(fmt::codeIndex(fmt::codes::allegiance, u"0"), -1);
    EXPECT_EQ(fmt::codeIndex(fmt::codes::skill, u""), -1);
    // The texts come in the same order as the positions codeIndex returns. A box filled from this
    // list can be selected by that index: "4" gives 3, and item 3 is "4 - Heavy".
    EXPECT_EQ(fmt::codeItemTexts(fmt::codes::wind),
              (QStringList{u"0 - None"_s, u"1 - Light"_s, u"2 - Moderate"_s, u"4 - Heavy"_s}));
}

TEST(FormatCodes, StoredCodeIsTheFirstCharacterOfTheShownText)
{
    EXPECT_EQ(fmt::codeFromItemText(u"2 - Veteran"), u"2"_s);
    EXPECT_EQ(fmt::codeFromItemText(u"7 - ???"), u"7"_s);
    EXPECT_EQ(fmt::codeFromItemText(u"27 - ???"), u"2"_s);
    EXPECT_EQ(fmt::codeFromItemText(u"Moderate"), u"M"_s);
    EXPECT_EQ(fmt::codeFromItemText(u""), QString());
}

// Every list must survive load (display) and save (first character) unchanged; a code of two
// characters or a missing separator would not.
TEST(FormatCodes, EveryItemRoundTripsThroughItsBox)
{
    // The lists are entered by hand, so a new code list is covered only after it has been added
    // here.
    const fmt::CodeList lists[] = {
        fmt::codes::allegiance, fmt::codes::cloud,  fmt::codes::visibility, fmt::codes::wind,
        fmt::codes::skill,      fmt::codes::level,  fmt::codes::damage,     fmt::codes::unitFamily,
        fmt::codes::directive,  fmt::codes::takeoffLand,
    };
    for (fmt::CodeList list : lists) {
        for (const fmt::CodeItem &item : list) {
            const QString shown = fmt::codeDisplayText(list, item.code);
            SCOPED_TRACE(shown.toStdString());
            EXPECT_TRUE(shown.startsWith(item.code.toString() + u" - "_s));
            EXPECT_EQ(fmt::codeFromItemText(shown), item.code.toString());
        }
    }
}

TEST(FormatCodes, LabelTextForTheFamilyBox)
{
    EXPECT_EQ(fmt::codeLabelText(fmt::codes::unitFamily, u"4"), u"Static Ground Unit"_s);
    EXPECT_EQ(fmt::codeLabelText(fmt::codes::unitFamily, u"1"), u"Fighter"_s);
    // A known code is replaced by its label alone, but an unknown one keeps its number in front,
    // otherwise the text would no longer say which value was stored.
    EXPECT_EQ(fmt::codeLabelText(fmt::codes::unitFamily, u"9"), u"9 - ???"_s);
    EXPECT_EQ(fmt::codeLabelText(fmt::codes::unitFamily, u""), QString());
}

// ---- Waypoint values ------------------------------------------------------------------------

TEST(FormatWaypoint, ParsesElevenFields)
{
    // Neighbouring fields hold different values, so a swap is caught: pitch 2, bank 3 and heading
    // 270 could not trade places unnoticed. The numbers are not converted, and "1500" stays text.
    const fmt::Waypoint w = fmt::parseWaypoint(u"1,0,N51 30.000,W1 15.250,1500,2,3,270,320,12,1"_s);
    EXPECT_EQ(w.action, u"1"_s);
    EXPECT_EQ(w.map, u"0"_s);
    EXPECT_EQ(w.latitude, u"N51 30.000"_s);
    EXPECT_EQ(w.longitude, u"W1 15.250"_s);
    EXPECT_EQ(w.altitude, u"1500"_s);
    EXPECT_EQ(w.pitch, u"2"_s);
    EXPECT_EQ(w.bank, u"3"_s);
    EXPECT_EQ(w.heading, u"270"_s);
    EXPECT_EQ(w.speed, u"320"_s);
    EXPECT_EQ(w.time, u"12"_s);
    EXPECT_EQ(w.cap, u"1"_s);
}

// Trimming also applies to fields holding nothing but a blank: the " " in the place of pitch must
// equal the empty pitch of the second line. The blank inside "N51 30.000" is part of the value and
// stays.
TEST(FormatWaypoint, BlanksAfterCommasReadTheSame)
{
    EXPECT_EQ(fmt::parseWaypoint(u"1, 0, N51 30.000, W1 15.250, 1500, , , , 320, , 0"_s),
              fmt::parseWaypoint(u"1,0,N51 30.000,W1 15.250,1500,,,,320,,0"_s));
}

TEST(FormatWaypoint, MissingTrailingFieldsAreEmptyAndExtraFieldsIgnored)
{
    // Three fields fill action, map and latitude, and the other eight stay empty. QString()
    // compares equal to an empty string, so these checks do not tell a null string from an empty
    // one.
    const fmt::Waypoint shortLine = fmt::parseWaypoint(u"1,0,N51"_s);
    EXPECT_EQ(shortLine.latitude, u"N51"_s);
    EXPECT_EQ(shortLine.longitude, QString());
    EXPECT_EQ(shortLine.speed, QString());
    EXPECT_EQ(shortLine.cap, QString());

    const fmt::Waypoint longLine = fmt::parseWaypoint(u"1,0,N1,E1,1,,,,2,,1,extra,more"_s);
    EXPECT_EQ(longLine.cap, u"1"_s);

    EXPECT_EQ(fmt::parseWaypoint(QString()), fmt::Waypoint{});
}

// Splitting at every comma would give map the piece "0 and shift all later fields by one, so
// latitude would no longer be N51. The quotes themselves are dropped from the value.
TEST(FormatWaypoint, QuotedFieldKeepsItsComma)
{
    const fmt::Waypoint w = fmt::parseWaypoint(u"1,\"0,5\",N51,E1,100,,,,300,,0"_s);
    EXPECT_EQ(w.map, u"0,5"_s);
    EXPECT_EQ(w.latitude, u"N51"_s);
    EXPECT_EQ(w.cap, u"0"_s);
}

TEST(FormatWaypoint, ImportLineLeavesPBHAndTimeEmpty)
{
    fmt::Waypoint w;
    w.action = u"1"_s;
    w.map = u"0"_s;
    w.latitude = u"N51 30.000"_s;
    w.longitude = u"W1 15.250"_s;
    w.altitude = u"1500"_s;
    w.speed = u"320"_s;
    w.cap = u"0"_s;
    const QString line = u"1,0,N51 30.000,W1 15.250,1500,,,,320,,0"_s;
    EXPECT_EQ(fmt::importWaypointText(w), line);
    // Reading the line back gives w again only because its pitch, bank, heading and time are
    // empty. With the pitch of 5 set below, the line is the same and the 5 is lost on the way
    // back.
    EXPECT_EQ(fmt::parseWaypoint(line), w);

    // Whatever the struct holds in P, B, H and Time, the import line has them empty.
    w.pitch = u"5"_s;
    w.time = u"9"_s;
    EXPECT_EQ(fmt::importWaypointText(w), line);
}

TEST(FormatWaypoint, ImportLineOfEmptyFieldsStillHasElevenFields)
{
    const QString line = fmt::importWaypointText(fmt::Waypoint{});
    EXPECT_EQ(line, u",,,,,,,,,,"_s);
    // Eleven fields need ten commas. Tying the count to fieldCount makes the literal above fail
    // along with it if the number of fields changes.
    EXPECT_EQ(line.count(u','), fmt::waypoint::fieldCount - 1);
}

// ---- Catalogue: unit types ------------------------------------------------------------------

TEST(FormatUnitTypeCatalogue, AircraftEntryFillsTheWeapons)
{
    // The family decides how fields four to eight are read, so it has to be known first. For
    // family 2 they are guns, cannon, rockets, bombs and add-ons; for family 4 the same places
    // hold description, facing, the two offsets and the AA armament. The half that does not apply
    // stays empty.
    const fmt::UnitTypeEntry e =
        fmt::parseUnitTypeEntry(u"2, Blenheim IV, 1, 1200, 0, 0, 1000, 0101000000000000000000000000000"_s);
    EXPECT_EQ(e.family, u"2"_s);
    EXPECT_EQ(e.name, u"Blenheim IV"_s);
    EXPECT_EQ(e.allegiance, u"1"_s);
    EXPECT_EQ(e.gunAmmo, u"1200"_s);
    EXPECT_EQ(e.cannonAmmo, u"0"_s);
    EXPECT_EQ(e.rocketLoad, u"0"_s);
    EXPECT_EQ(e.bombLoad, u"1000"_s);
    EXPECT_EQ(e.addons, u"0101000000000000000000000000000"_s);
    EXPECT_FALSE(e.isStatic());
    EXPECT_EQ(e.description, QString());
    EXPECT_EQ(e.aaArmament, QString());
}

TEST(FormatUnitTypeCatalogue, StaticGroundEntryFillsTheDescription)
{
    const fmt::UnitTypeEntry e =
        fmt::parseUnitTypeEntry(u" 4 ,Flak Battery,2,\"Light flak, 4 guns\",90,0.2,0.1,20mm"_s);
    // The entry has " 4 " in its first field: the blanks are trimmed before the family is
    // compared, or the description would land in gunAmmo.
    EXPECT_TRUE(e.isStatic());
    EXPECT_EQ(e.name, u"Flak Battery"_s);
    EXPECT_EQ(e.description, u"Light flak, 4 guns"_s);
    EXPECT_EQ(e.facing, u"90"_s);
    EXPECT_EQ(e.dxKm, u"0.2"_s);
    EXPECT_EQ(e.dyKm, u"0.1"_s);
    EXPECT_EQ(e.aaArmament, u"20mm"_s);
    // The weapon fields of the window keep what they held, so the entry gives them nothing.
    EXPECT_EQ(e.gunAmmo, QString());
    EXPECT_EQ(e.addons, QString());
}

TEST(FormatUnitTypeCatalogue, MissingTrailingFieldsAreEmpty)
{
    const fmt::UnitTypeEntry e = fmt::parseUnitTypeEntry(u"1,\"Spitfire, Mk I\",1,300"_s);
    EXPECT_EQ(e.name, u"Spitfire, Mk I"_s);
    EXPECT_EQ(e.gunAmmo, u"300"_s);
    EXPECT_EQ(e.cannonAmmo, QString());
    EXPECT_EQ(e.bombLoad, QString());
    EXPECT_EQ(e.addons, QString());

    const fmt::UnitTypeEntry empty = fmt::parseUnitTypeEntry(QString());
    EXPECT_EQ(empty.family, QString());
    // With no family at all the entry counts as not static, so a caller who needs to know whether
    // an entry exists has to look at its fields.
    EXPECT_FALSE(empty.isStatic());
}

TEST(FormatUnitTypeCatalogue, OnlyFamilyFourExactlyIsStatic)
{
    // "4x" is not the static family: its fields are read as weapons.
    const fmt::UnitTypeEntry e = fmt::parseUnitTypeEntry(u"4x,Odd,1,10,20"_s);
    // Testing only the first character would take "4x" for static and put the "10" into the
    // description.
    EXPECT_FALSE(e.isStatic());
    EXPECT_EQ(e.gunAmmo, u"10"_s);
    EXPECT_EQ(e.description, QString());
}

TEST(FormatCatalogueItems, ItemTextsAndTheirParts)
{
    const QString unitItem = fmt::catalogue::unitTypeItemText(u"1234", u"Alpha");
    EXPECT_EQ(unitItem, u"1234,Alpha"_s);
    // One itemKey serves every kind of item, whether a comma or a dash follows the key. A text
    // shorter than a key comes back whole, as "12" does.
    EXPECT_EQ(fmt::catalogue::itemKey(unitItem), u"1234"_s);
    EXPECT_EQ(fmt::catalogue::unitTypeItemName(unitItem), u"Alpha"_s);
    EXPECT_EQ(fmt::catalogue::unitTypeItemName(u"1234,"), QString());
    EXPECT_EQ(fmt::catalogue::unitTypeItemName(u"12"), QString());

    EXPECT_EQ(fmt::catalogue::patternItemText(u"0101", u"Vic"), u"0101-Vic"_s);
    EXPECT_EQ(fmt::catalogue::runwayItemText(u"0123", u"Name"), u"0123-Name"_s);
    EXPECT_EQ(fmt::catalogue::itemKey(u"0123-Name"), u"0123"_s);
    EXPECT_EQ(fmt::catalogue::itemKey(u"12"), u"12"_s);

    // A catalogue section also holds keys such as "0101.3", which are the rows of a pattern. The
    // length of exactly four keeps them from being taken for entries of their own.
    EXPECT_FALSE(fmt::catalogue::isEntryKey(u"012"));
    EXPECT_TRUE(fmt::catalogue::isEntryKey(u"0123"));
    EXPECT_FALSE(fmt::catalogue::isEntryKey(u"01234"));
    EXPECT_FALSE(fmt::catalogue::isEntryKey(u"0101.3"));
}

// ---- Catalogue: formation patterns ----------------------------------------------------------

TEST(FormatPatternCatalogue, PatternNameIsTheFirstField)
{
    EXPECT_EQ(fmt::parsePatternName(u" Vic , 3, air"_s), u"Vic"_s);
    EXPECT_EQ(fmt::parsePatternName(u"\"Line, astern\",4"_s), u"Line, astern"_s);
    EXPECT_EQ(fmt::parsePatternName(QString()), QString());
}

TEST(FormatPatternCatalogue, RowTextIsIdLevelZeroAndTheRemainderAsItStands)
{
    // Everything after the first comma is kept untrimmed, including the leading blank, while the
    // name "row4" is dropped. The new unit id and the 0 then go in front of it, which explains the
    // blank after "1005,0," below.
    const QString positions = fmt::parsePatternRowPositions(u"row4, -40, 20,0"_s);
    EXPECT_EQ(positions, u" -40, 20,0"_s);
    EXPECT_EQ(fmt::patternRowText(u"1005", positions), u"1005,0, -40, 20,0"_s);
}

TEST(FormatPatternCatalogue, RowWithoutPositionsStaysEmpty)
{
    const QString positions = fmt::parsePatternRowPositions(u"row4"_s);
    EXPECT_EQ(positions, QString());
    // Without positions no row is built at all. Plain joining would give "1005,0,", a row that
    // names unit 1005 but places it nowhere.
    EXPECT_EQ(fmt::patternRowText(u"1005", positions), QString());
    EXPECT_EQ(fmt::patternRowText(u"1005", fmt::parsePatternRowPositions(QString())), QString());
}

// ---- Catalogue: runways ---------------------------------------------------------------------

TEST(FormatRunwayCatalogue, EntryWithCorners)
{
    // The first seven fields are trimmed one by one; whatever follows the seventh comma is kept as
    // a single text, so corners still starts with a blank. parseRunwayCorners trims later, and its
    // first latitude is "N51 20".
    const fmt::RunwayEntry e = fmt::parseRunwayEntry(
        u"Biggin Hill, BH01D, N51 19.5, E0 2.0, 600, 210, 0, N51 20, E0 1,N51 19,E0 1,N51 19,E0 3,N51 20,E0 3"_s);
    EXPECT_EQ(e.name, u"Biggin Hill"_s);
    EXPECT_EQ(e.detailKey, u"BH01D"_s);
    EXPECT_EQ(e.latitude, u"N51 19.5"_s);
    EXPECT_EQ(e.longitude, u"E0 2.0"_s);
    EXPECT_EQ(e.baseAltitude, u"600"_s);
    EXPECT_EQ(e.heading, u"210"_s);
    EXPECT_EQ(e.seventh, u"0"_s);
    EXPECT_EQ(e.corners, u" N51 20, E0 1,N51 19,E0 1,N51 19,E0 3,N51 20,E0 3"_s);

    const auto corners = fmt::parseRunwayCorners(e.corners);
    ASSERT_TRUE(corners.has_value());
    EXPECT_EQ((*corners)[0].latitude, u"N51 20"_s);
    EXPECT_EQ((*corners)[0].longitude, u"E0 1"_s);
    EXPECT_EQ((*corners)[2].longitude, u"E0 3"_s);
    EXPECT_EQ((*corners)[3].latitude, u"N51 20"_s);
}

TEST(FormatRunwayCatalogue, EntryWithoutCorners)
{
    const fmt::RunwayEntry six = fmt::parseRunwayEntry(u"Name,D1,N51,E0,100,90"_s);
    EXPECT_EQ(six.heading, u"90"_s);
    EXPECT_EQ(six.seventh, QString());
    EXPECT_EQ(six.corners, QString());
    EXPECT_FALSE(fmt::parseRunwayCorners(six.corners).has_value());

    // An empty corner list written out as commas begins with "," and gives no outline.
    const fmt::RunwayEntry commas = fmt::parseRunwayEntry(u"Name,D1,N51,E0,100,90,0,,,,,,,,"_s);
    EXPECT_EQ(commas.corners, u",,,,,,,"_s);
    EXPECT_FALSE(fmt::parseRunwayCorners(commas.corners).has_value());

    EXPECT_EQ(fmt::parseRunwayEntry(QString()).name, QString());
}

TEST(FormatRunwayCatalogue, ShortCornerListLeavesMissingFieldsEmpty)
{
    // A result only says that the list begins with something, not that four corners are filled.
    // Here corner 1 has a latitude without a longitude and corner 3 is empty, so each field has to
    // be checked before use.
    const auto corners = fmt::parseRunwayCorners(u"N1,E1,N2"_s);
    ASSERT_TRUE(corners.has_value());
    EXPECT_EQ((*corners)[1].latitude, u"N2"_s);
    EXPECT_EQ((*corners)[1].longitude, QString());
    EXPECT_EQ((*corners)[3].latitude, QString());
}

TEST(FormatRunwayCatalogue, DetailEntryJoinsPairs)
{
    // After the first field the values are taken two at a time, trimmed and joined by a bare
    // comma: " 0" and " -700" become "0,-700". One count and five pairs make eleven fields.
    const fmt::RunwayDetail d =
        fmt::parseRunwayDetail(u"2, 0, -700, 0,-200, 0, 800, 0,600, 0 ,-500"_s);
    EXPECT_EQ(d.unitsAcross, u"2"_s);
    EXPECT_EQ(d.positionPairs[0], u"0,-700"_s);
    EXPECT_EQ(d.positionPairs[1], u"0,-200"_s);
    EXPECT_EQ(d.positionPairs[2], u"0,800"_s);
    EXPECT_EQ(d.positionPairs[3], u"0,600"_s);
    EXPECT_EQ(d.positionPairs[4], u"0,-500"_s);
}

TEST(FormatRunwayCatalogue, ShortDetailEntryGivesCommaPairs)
{
    const fmt::RunwayDetail d = fmt::parseRunwayDetail(u"3,5"_s);
    EXPECT_EQ(d.unitsAcross, u"3"_s);
    // The comma is written even where a value is missing. An absent pair is therefore "," and not
    // an empty string, and a test for emptiness would not notice it.
    EXPECT_EQ(d.positionPairs[0], u"5,"_s);
    for (std::size_t i = 1; i < d.positionPairs.size(); ++i)
        EXPECT_EQ(d.positionPairs[i], u","_s) << i;
}

// ---- Catalogue: landmarks and maps ----------------------------------------------------------

TEST(FormatLandmarkCatalogue, Fields)
{
    const fmt::LandmarkEntry e = fmt::parseLandmarkEntry(u"N51 30, W0 7, 12"_s);
    EXPECT_EQ(e.latitude, u"N51 30"_s);
    EXPECT_EQ(e.longitude, u"W0 7"_s);
    EXPECT_EQ(e.number, u"12"_s);
    EXPECT_EQ(fmt::parseLandmarkEntry(u"N51"_s).number, QString());
}

TEST(FormatMapCatalogue, FourCoordinatesHaveNoPicture)
{
    const fmt::MapEntry e = fmt::parseMapEntry(u"N55 33, W6 16, N43 31, E14 17"_s);
    EXPECT_EQ(e.top, u"N55 33"_s);
    EXPECT_EQ(e.left, u"W6 16"_s);
    EXPECT_EQ(e.bottom, u"N43 31"_s);
    EXPECT_EQ(e.right, u"E14 17"_s);
    EXPECT_EQ(e.picture, QString());
}

TEST(FormatMapCatalogue, PictureIsTheVerbatimRestAfterTheFourthComma)
{
    EXPECT_EQ(fmt::parseMapEntry(u"N55 33,W6 16,N43 31,E14 17,C:\\maps\\uk, north.bmp"_s).picture,
              u"C:\\maps\\uk, north.bmp"_s);
    // Taken verbatim: a blank after the fourth comma belongs to the path.
    EXPECT_EQ(fmt::parseMapEntry(u"N1,W1,S1,E1, C:\\a.bmp"_s).picture, u" C:\\a.bmp"_s);
    // A fourth comma with nothing after it is no picture.
    EXPECT_EQ(fmt::parseMapEntry(u"N1,W1,S1,E1,"_s).picture, QString());
}

TEST(FormatMapCatalogue, MissingFieldsAreEmpty)
{
    const fmt::MapEntry e = fmt::parseMapEntry(u"N1,W1"_s);
    EXPECT_EQ(e.left, u"W1"_s);
    EXPECT_EQ(e.bottom, QString());
    EXPECT_EQ(e.right, QString());
    EXPECT_EQ(e.picture, QString());
}

// ---- References -----------------------------------------------------------------------------

TEST(FormatReferences, MatchRules)
{
    struct Case
    {
        const fmt::ReferenceRule *rule;
        QStringView target;
        QStringView reference;
        bool matches;
    };
    // Only the reference is cut, never the target: "10011,0" is cut to "1001", which equals the
    // target "1001" but not the target "10011". A reference shorter than four characters is
    // compared as it is, so "12" matches "12".
    const Case cases[] = {
        // A formation row names its unit by the first 4 characters.
        {&fmt::reference::unitOfFormationRow, u"1001", u"1001,0,10,20", true},
        {&fmt::reference::unitOfFormationRow, u"1001", u"10011,0", true},
        {&fmt::reference::unitOfFormationRow, u"10011", u"10011,0", false},
        {&fmt::reference::unitOfFormationRow, u"12", u"12", true},
        {&fmt::reference::pathOfFormation, u"5000", u"5000 (north)", true},
        // Runways and unit types compare the whole value.
        {&fmt::reference::runwayOfFormation, u"0123", u"0123", true},
        {&fmt::reference::runwayOfFormation, u"0123", u"01234", false},
        {&fmt::reference::unitTypeOfUnit, u"1234", u"1234 ", false},
        {&fmt::reference::unitTypeOfPlayerAircraft, u"abcd", u"ABCD", false},
        // An empty target value is the end of the list, never a match.
        {&fmt::reference::unitTypeOfUnit, u"", u"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reference.toString().toStdString());
        EXPECT_EQ(fmt::referenceMatches(*c.rule, c.target, c.reference), c.matches);
    }
    EXPECT_EQ(fmt::formationRowUnitId(u"1001,0,x,y"), u"1001"_s);
}

// The second argument is searched for inside the first, so their order matters: swapped, "500"
// would be found within "5001" and the last case would match.
TEST(FormatReferences, MapFindsThePathsFormationBySubstring)
{
    EXPECT_TRUE(fmt::formationFliesPath(u"5001", u"5001"));
    EXPECT_TRUE(fmt::formationFliesPath(u"x5001y", u"5001"));
    EXPECT_FALSE(fmt::formationFliesPath(u"500", u"5001"));
}

} // namespace
