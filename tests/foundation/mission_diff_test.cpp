// The record-level diff: one line per difference in the order of the second mission's
// records, waypoints renumbered by an insertion or deletion shown as moves, and the command.
#include "tool/tool_commands.h"
#include "vcs/mission_diff.h"
#include "support/temp_files.h"

#include <QTextStream>

#include <gtest/gtest.h>

using namespace brisca;

namespace {

// UTF-8 matters for the accented names below: the bytes C3 A9 must become the single character é,
// where a Latin-1 reading would give two.
QString S(const char *s) { return QString::fromUtf8(s); }

QStringList lines(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *s : l)
        out.append(S(s));
    return out;
}

// The four waypoints differ in nothing but the minutes of latitude, 0 to 3, so their content tells
// which is which after a renumbering. Two of them have names. The tests edit copies with replace,
// which changes every occurrence of a text, so a new key or value here must not repeat one of the
// texts they search for.
const QByteArray kPath = "[waypoint_path.0]\nid=5000\n"
                         "waypoint.0=0,1,N51 0.000,E1 0.000,1000,,,,300,,0\nwaypointname.0=Base\n"
                         "waypoint.1=0,1,N51 1.000,E1 0.000,1000,,,,300,,0\nwaypointname.1=Dover\n"
                         "waypoint.2=0,1,N51 2.000,E1 0.000,1000,,,,300,,0\n"
                         "waypoint.3=0,1,N51 3.000,E1 0.000,1000,,,,300,,0\n";

// expected lists the whole output in order; an empty list states that the two missions read the
// same.
struct DiffCase
{
    const char *what;
    QByteArray a, b;
    QStringList expected;
};

TEST(MissionDiff, LinesInTheOrderOfTheSecondMission)
{
    // The base mission that most cases below edit. Its number and key names are what the edits
    // search for: speed=300, for example, occurs in unit.2 alone, so replacing it touches one
    // record.
    const QByteArray units = "[mission]\r\ntitle=Eagle\r\n[unit.0]\r\nid=1000\r\nname=Spitfire\r\n"
                             "position_lat=N51 17.650\r\n[unit.1]\r\nid=1001\r\nname=Hurricane\r\n"
                             "[unit.2]\r\nid=1002\r\nname=Defiant\r\nspeed=300\r\n";
    QByteArray lf = units;
    lf.replace("\r\n", "\n");
    QByteArray mixedCase = units;
    mixedCase.replace("[unit.1]", "[UNIT.1]").replace("position_lat", "Position_Lat").replace("name=Defiant", "NAME = Defiant");
    QByteArray changed = units;
    changed.replace("N51 17.650", "N51 18.000");
    QByteArray recased = units;
    recased.replace("name=Spitfire", "name=SPITFIRE");
    QByteArray keyAdded = units;
    // The second key is added with an empty value. It still counts as present and is shown as a
    // pair of quotes, so an added empty key is not mistaken for no change.
    keyAdded.replace("name=Hurricane\r\n", "name=Hurricane\r\nskill=2\r\nspeed=\r\n");
    QByteArray keyRemoved = units;
    keyRemoved.replace("speed=300\r\n", "");
    // Number 31 leaves a wide gap after unit.2, and the record must be reported all the same: the
    // diff does not end a list of units at a gap. Its line names the record by id and name.
    QByteArray recordAdded = units + "[unit.31]\r\nid=1031\r\nname=Bf 109E\r\n";
    QByteArray recordRemoved = units;
    // Two edits at once, to fix where a removal is listed: unit.1 stood before unit.2, so its line
    // comes ahead of the change of speed in unit.2, although the second mission has no place for
    // it.
    recordRemoved.replace("[unit.1]\r\nid=1001\r\nname=Hurricane\r\n", "");
    recordRemoved.replace("speed=300", "speed=320");
    // unit.2 first, then unit.0: the lines follow that order.
    const QByteArray reordered = "[mission]\r\ntitle=Eagle\r\n[unit.2]\r\nid=1002\r\nname=Defiant II\r\nspeed=300\r\n"
                                 "[unit.1]\r\nid=1001\r\nname=Hurricane\r\n"
                                 "[unit.0]\r\nid=1000\r\nname=Spitfire I\r\nposition_lat=N51 17.650\r\n";
    // unit.1 has become unit.3 with the same id and name. Neither number exists on the other side,
    // so the equal content pairs them, and one move is reported instead of a removal and an
    // addition.
    const QByteArray moved = "[mission]\r\ntitle=Eagle\r\n[unit.0]\r\nid=1000\r\nname=Spitfire\r\n"
                             "position_lat=N51 17.650\r\n[unit.2]\r\nid=1002\r\nname=Defiant\r\nspeed=300\r\n"
                             "[unit.3]\r\nid=1001\r\nname=Hurricane\r\n";
    // Only the first of two sections of a name, and the first of two keys, is read.
    QByteArray duplicates = units + "[unit.0]\r\nid=9999\r\n";
    duplicates.replace("name=Defiant\r\n", "name=Defiant\r\nname=Other\r\n");
    QByteArray quoted = units;
    quoted.replace("name=Spitfire", "name=\"Spitfire\"").replace("id=1001", "id=  1001  ");
    // Two records alike in all but their number, both renumbered: they pair in order.
    const QByteArray twins = "[unit.3]\r\nname=Spitfire\r\nspeed=300\r\n[unit.4]\r\nname=Spitfire\r\nspeed=300\r\n";
    QByteArray twinsMoved = twins;
    twinsMoved.replace("[unit.3]", "[unit.8]").replace("[unit.4]", "[unit.9]");
    QByteArray headerGone = units;
    headerGone.replace("[mission]\r\ntitle=Eagle\r\n", "");

    // The two titles agree in their first 1,200 characters and differ at index 1200. A comparison
    // that stopped after 1,023 characters would call them the same.
    const QString longA = QString(1500, u'x');
    QString longB = longA;
    // Writing through the index gives longB its own copy of the shared text first, so longA keeps
    // its x at this place.
    longB[1200] = u'y';
    const QByteArray longValueA = "[mission]\ntitle=" + longA.toLatin1() + "\n";
    const QByteArray longValueB = "[mission]\ntitle=" + longB.toLatin1() + "\n";

    // The rows also fix the notation. A sign at the start of a line stands for a whole record, a
    // sign after the record's name for one key, and an arrow for a changed value.
    const DiffCase cases[] = {
        {"identical", units, units, {}},
        {"CR LF against LF", units, lf, {}},
        {"case of names and blanks around them", units, mixedCase, {}},
        {"outer quotes and blanks are not part of a value", units, quoted, {}},
        {"a later duplicate is never read", units, duplicates, {}},
        {"key changed", units, changed, lines({"unit.0 position_lat: N51 17.650 -> N51 18.000"})},
        {"a value changed only in letter case", units, recased, lines({"unit.0 name: Spitfire -> SPITFIRE"})},
        {"keys added, one of them empty", units, keyAdded, lines({"unit.1 + skill: 2", "unit.1 + speed: \"\""})},
        {"key removed", units, keyRemoved, lines({"unit.2 - speed: 300"})},
        {"record added", units, recordAdded, lines({"+ unit.31 (id 1031, Bf 109E)"})},
        {"record removed, listed where it stood", units, recordRemoved,
         lines({"- unit.1 (id 1001, Hurricane)", "unit.2 speed: 300 -> 320"})},
        {"record header removed", units, headerGone, lines({"- mission (Eagle)"})},
        {"order of the second mission", units, reordered,
         lines({"unit.2 name: Defiant -> Defiant II", "unit.0 name: Spitfire -> Spitfire I"})},
        {"a record renumbered with its content", units, moved, lines({"unit.1 moved to unit.3 (id 1001, Hurricane)"})},
        {"records alike renumbered keep their order", twins, twinsMoved,
         lines({"unit.3 moved to unit.8 (Spitfire)", "unit.4 moved to unit.9 (Spitfire)"})},
        {"values compared whole, beyond 1,023 characters", longValueA, longValueB,
         {QStringLiteral("mission title: %1 -> %2").arg(longA, longB)}},
    };
    for (const DiffCase &c : cases) {
        SCOPED_TRACE(c.what);
        const MissionDifference d = DiffMissions(c.a, c.b);
        EXPECT_EQ(d.lines, c.expected);
        // same() has to agree with the list of lines, so a difference that yields no line, or the
        // reverse, fails here.
        EXPECT_EQ(d.same(), c.expected.isEmpty());
    }
}

TEST(MissionDiff, EncodingsReadAlike)
{
    // The same mission as Windows-1252 bytes and as UTF-16 with a byte-order mark.
    const QByteArray ansi = "[unit.0]\r\nname=Caf\xE9\r\n";
    QByteArray utf16("\xFF\xFE", 2);
    // Latin-1 and Windows-1252 give é the same code, E9, so fromLatin1 reads the text correctly.
    // Each character is then written low byte first, é as E9 00.
    for (QChar c : QString::fromLatin1(ansi))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    EXPECT_TRUE(DiffMissions(ansi, utf16).same());
    QByteArray other = ansi;
    other.replace("Caf\xE9", "Caf\xE8");
    // The first mission is UTF-16 and the second is single bytes, yet the line shows one changed
    // name and no trace of the encodings. The accents in the expected text are written as UTF-8
    // because S reads that.
    EXPECT_EQ(DiffMissions(utf16, other).lines, QStringList{S("unit.0 name: Caf\xC3\xA9 -> Caf\xC3\xA8")});
}

TEST(MissionDiff, WaypointsRenumberedShowAsMoves)
{
    // The numbers are raised from the highest down. Starting with waypoint.1 would turn it into
    // waypoint.2, and the next step would then raise it again together with the real one. Dover's
    // name goes from 1 to 2 with its waypoint, so the expected lines hold no separate entry for
    // it. The new waypoint is put in last, once number 1 is free.
    QByteArray inserted = kPath;
    inserted.replace("waypoint.3=", "waypoint.4=")
        .replace("waypoint.2=", "waypoint.3=")
        .replace("waypointname.1=", "waypointname.2=")
        .replace("waypoint.1=", "waypoint.2=")
        .replace("waypointname.0=Base\n", "waypointname.0=Base\nwaypoint.1=0,1,N50 0.000,E1 0.000,500,,,,250,,0\n");
    // Waypoint 1 deleted: the rest move down, the old last number is emptied, as the editor
    // leaves it, and its name stays behind after the path's end.
    const QByteArray deleted = "[waypoint_path.0]\nid=5000\n"
                               "waypoint.0=0,1,N51 0.000,E1 0.000,1000,,,,300,,0\nwaypointname.0=Base\n"
                               "waypoint.1=0,1,N51 2.000,E1 0.000,1000,,,,300,,0\nwaypointname.1=\n"
                               "waypoint.2=0,1,N51 3.000,E1 0.000,1000,,,,300,,0\n"
                               "waypoint.3=\nwaypointname.3=Left over\n";
    // kPath ends after waypoint.3. An empty waypoint.4 does not extend it, so the name given to
    // number 4 and the filled waypoint.6 beyond it are not part of the path, and no difference is
    // expected.
    QByteArray emptiedAfterEnd = kPath + "waypoint.4=\nwaypointname.4=Gone\nwaypoint.6=0,1,N0 0.000,E0 0.000,1,,,,1,,0\n";
    QByteArray changedInPlace = kPath;
    // Waypoint 2 keeps its number on both sides while its latitude changes, so it is shown as one
    // changed value and not as a waypoint removed and another added.
    changedInPlace.replace("N51 2.000", "N51 2.500").replace("waypointname.1=Dover", "waypointname.1=Deal");
    QByteArray tipAdded = kPath + "waypointtip.3=Turn for home\n";
    QByteArray idChanged = kPath;
    idChanged.replace("id=5000", "id=5007");

    // For the insertion the new waypoint 1 comes first and the moves follow by their new numbers.
    // For the deletion, the removed waypoint and its name come before the moves that closed the
    // gap. A move line covers the note keys that went along with the waypoint.
    const DiffCase cases[] = {
        {"inserted at 1", kPath, inserted,
         lines({"waypoint_path.0 + waypoint.1: 0,1,N50 0.000,E1 0.000,500,,,,250,,0",
                "waypoint_path.0 waypoint.1 moved to waypoint.2", "waypoint_path.0 waypoint.2 moved to waypoint.3",
                "waypoint_path.0 waypoint.3 moved to waypoint.4"})},
        {"deleted at 1", kPath, deleted,
         lines({"waypoint_path.0 - waypoint.1: 0,1,N51 1.000,E1 0.000,1000,,,,300,,0",
                "waypoint_path.0 - waypointname.1: Dover", "waypoint_path.0 waypoint.2 moved to waypoint.1",
                "waypoint_path.0 waypoint.3 moved to waypoint.2"})},
        {"keys after the path's end count as absent", kPath, emptiedAfterEnd, {}},
        {"changed in place", kPath, changedInPlace,
         lines({"waypoint_path.0 waypointname.1: Dover -> Deal",
                "waypoint_path.0 waypoint.2: 0,1,N51 2.000,E1 0.000,1000,,,,300,,0 -> "
                "0,1,N51 2.500,E1 0.000,1000,,,,300,,0"})},
        {"note added", kPath, tipAdded, lines({"waypoint_path.0 + waypointtip.3: Turn for home"})},
        {"other keys of a path", kPath, idChanged, lines({"waypoint_path.0 id: 5000 -> 5007"})},
    };
    for (const DiffCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DiffMissions(c.a, c.b).lines, c.expected);
    }
}

TEST(MissionDiff, ReferencesShowTheirTextAndTextsTheirUsers)
{
    // t1 is used twice, s once and old not at all, which covers the forms of the "used by" list:
    // several keys, one key, and no list.
    const QByteArray a = "[mission]\ntitle=%t1%\nsummary=%s%\n[unit.0]\nid=1000\nname=%t1%\n"
                         "[strings]\n\"t1\"=Eagle Day\n\"s\"=Cross the coast\n\"old\"=Unused\n";
    QByteArray retitled = a;
    // The title now points to t2, whose entry takes the place of old. t1 stays, as the name of
    // unit.0 still uses it, so no line about t1 itself is expected.
    retitled.replace("title=%t1%", "title=%t2%").replace("\"old\"=Unused", "\"t2\"=Adlertag");
    QByteArray textChanged = a;
    // The values of title and name remain %t1%, so neither gets a line of its own. The one line
    // under strings names both keys, which is how a reader learns what the new text affects.
    textChanged.replace("Eagle Day", "Adlertag");
    QByteArray textRecased = a;
    textRecased.replace("Eagle Day", "EAGLE DAY");
    QByteArray dangling = a;
    dangling.replace("\"s\"=Cross the coast\n", "");
    QByteArray noStrings = a;
    // Cutting at the header removes the whole section because [strings] is the last one in a; a
    // section added after it would be lost too.
    noStrings.truncate(noStrings.indexOf("[strings]"));
    QByteArray unitName = a;
    unitName.replace("name=%t1%", "name=Bf 109E");

    // A reference is shown with the text it has in its own mission, so the two sides of an arrow
    // can resolve differently. The last two rows compare the same pair in both directions.
    const DiffCase cases[] = {
        {"a reference changed", a, retitled,
         lines({"mission title: %t1% (-> Eagle Day) -> %t2% (-> Adlertag)", "strings + \"t2\": Adlertag (used by mission title)",
                "strings - \"old\": Unused"})},
        {"a text changed, with the keys that use it", a, textChanged,
         lines({"strings \"t1\": Eagle Day -> Adlertag (used by mission title, unit.0 name)"})},
        {"a text changed only in letter case", a, textRecased,
         lines({"strings \"t1\": Eagle Day -> EAGLE DAY (used by mission title, unit.0 name)"})},
        {"a text removed that is still used", a, dangling,
         lines({"strings - \"s\": Cross the coast (used by mission summary)"})},
        {"the whole section gone", a, noStrings,
         lines({"strings - \"t1\": Eagle Day (used by mission title, unit.0 name)",
                "strings - \"s\": Cross the coast (used by mission summary)", "strings - \"old\": Unused"})},
        {"a reference replaced by text", a, unitName, lines({"unit.0 name: %t1% (-> Eagle Day) -> Bf 109E"})},
        {"a reference to nothing", unitName, a, lines({"unit.0 name: Bf 109E -> %t1% (-> Eagle Day)"})},
    };
    for (const DiffCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DiffMissions(c.a, c.b).lines, c.expected);
    }
    EXPECT_EQ(DiffMissions(noStrings, a).lines.first(), S("strings + \"t1\": Eagle Day (used by mission title, unit.0 name)"));
    // With no strings section the reference has nothing to resolve to, and the shown value says so
    // instead of leaving the bracket empty.
    const MissionRecords m(noStrings);
    EXPECT_EQ(ShownValue(m, u"%t1%"), S("%t1% (no text)"));
    EXPECT_EQ(ShownValue(m, u"%%"), S("%%")) << "two characters are no reference";
}

TEST(MissionDiff, StatCountsPerKind)
{
    const QByteArray a = "[mission]\ntitle=T\n[unit_type.0]\ntype_id=1100\n[unit.0]\nid=1000\n[unit.1]\nid=1001\n"
                         "[unit.4]\nid=1004\n" + kPath + "[strings]\n\"a\"=1\n\"b\"=2\n[custom]\nx=1\n";
    QByteArray b = a;
    // Three edits with different outcomes: unit.1 is removed, unit.4 turns up unchanged as unit.5
    // and counts as moved, and the title is a change within mission.
    b.replace("[unit.1]\nid=1001\n", "").replace("[unit.4]", "[unit.5]").replace("title=T", "title=U");
    b.replace("\"a\"=1", "\"a\"=9").replace("x=1", "x=2");
    b.replace("[strings]", "[unit.7]\nid=1007\n[unit.8]\nid=1008\n[strings]");
    // Old waypoints 3 and 2 become 4 and 3, again from the highest down, which makes 2 waypoints
    // moved. The new waypoint.2 is written ahead of waypoint.1 in the file; its number, not its
    // place, sets where it belongs in the path. For the record count the path is 1 changed.
    b.replace("waypoint.3=", "waypoint.4=")
        .replace("waypoint.2=", "waypoint.3=")
        .replace("waypointname.0=Base\n", "waypointname.0=Base\nwaypoint.2=0,1,N50 0.000,E1 0.000,500,,,,250,,0\n");
    const MissionDifference d = DiffMissions(a, b);
    // Kinds without a difference get no line, as unit_type shows, and the moved part is left out
    // where nothing moved. The section custom has no line of its own and is counted under other.
    EXPECT_EQ(DiffStatLines(d), lines({"mission: 0 added, 0 removed, 1 changed", "unit: 2 added, 1 removed, 0 changed, 1 moved",
                                       "waypoint_path: 0 added, 0 removed, 1 changed, 2 waypoints moved",
                                       "strings: 0 added, 0 removed, 1 changed", "other: 0 added, 0 removed, 1 changed"}));
    EXPECT_TRUE(DiffStatLines(DiffMissions(a, a)).isEmpty());
}

using test::CommandRun;

CommandRun diff(const QStringList &args) { return test::RunCommand(&RunDiffCommand, args); }

TEST(MissionDiff, CommandStatusAndOutput)
{
    test::TempDir dir;
    const QString a = dir.write(S("a.mis"), "[unit.0]\r\nid=1000\r\nname=Spitfire\r\n");
    const QString b = dir.write(S("b.mis"), "[unit.0]\nid=1000\nname=Hurricane\n");
    const QString same = dir.write(S("same.mis"), "[UNIT.0]\nID=1000\nName=Spitfire\n");
    // Only the path is made here and no file is written, so opening it must fail.
    const QString missing = dir.file(S("missing.mis"));
    const QString empty = dir.write(S("empty.mis"), "");
    // The seven arguments Git hands to an external diff program follow --git: path, old file, its
    // hash and mode, new file, its hash and mode. For an added file Git gives /dev/null with a dot
    // for hash and mode. A rename appends the new path and a text on similarity, making nine, and
    // an unmerged path comes alone.
    const QStringList git = {S("--git"), S("m/a.mis"), a, S("1234567"), S("100644"), b, S("89abcde"), S("100644")};
    const QStringList gitAdded = {S("--git"), S("m/a.mis"), S("/dev/null"), S("."), S("."), b, S("89abcde"), S("100644")};
    const QStringList gitMissing = {S("--git"), S("m/a.mis"), missing, S("1234567"), S("100644"), b, S("89abcde"), S("100644")};
    QStringList gitRenamed = git;
    gitRenamed << S("n/b.mis") << S("similarity index 90%");

    // A plain call returns 0 for the same, 1 for different and 2 for trouble, as diff does. After
    // --git the status is 0 even when a file cannot be read or the call is wrong, because Git
    // stops its whole diff when the external program exits with another status. The error text
    // still has to appear.
    struct Case
    {
        const char *what;
        QStringList args;
        int status;
        QString out;
        QString errHas; // a part of the error output; "" when there must be none
    } cases[] = {
        {"the same", {a, same}, 0, S(""), S("")},
        {"different", {a, b}, 1, S("unit.0 name: Spitfire -> Hurricane\n"), S("")},
        {"stat", {S("--stat"), a, b}, 1, S("unit: 0 added, 0 removed, 1 changed\n"), S("")},
        {"an empty file holds nothing", {empty, a}, 1, S("+ unit.0 (id 1000, Spitfire)\n"), S("")},
        {"unreadable", {a, missing}, 2, S(""), S("cannot read ") + missing},
        {"a folder", {dir.path(), a}, 2, S(""), S("cannot read ") + dir.path()},
        {"wrong call", {a}, 2, S(""), S("usage: brisca-tool diff")},
        {"git", git, 0, S("brisca diff a/m/a.mis b/m/a.mis\nunit.0 name: Spitfire -> Hurricane\n"), S("")},
        {"git, new file", gitAdded, 0, S("brisca diff a/m/a.mis b/m/a.mis\n+ unit.0 (id 1000, Hurricane)\n"), S("")},
        {"git, renamed", gitRenamed, 0, S("brisca diff a/m/a.mis b/n/b.mis\nunit.0 name: Spitfire -> Hurricane\n"), S("")},
        {"git, same", {S("--git"), S("p"), a, S("1"), S("100644"), same, S("2"), S("100644")}, 0,
         S("brisca diff a/p b/p\n(the missions read the same)\n"), S("")},
        {"git, unreadable still exits 0", gitMissing, 0, S(""), S("cannot read ") + missing},
        {"git, unmerged path", {S("--git"), S("m/a.mis")}, 0, S("* Unmerged path m/a.mis\n"), S("")},
        {"git, wrong call still exits 0", {S("--git"), a, b}, 0, S(""), S("usage: brisca-tool diff")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CommandRun r = diff(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        // The empty case needs its own branch, since any text contains the empty string and
        // contains would let unexpected error output pass.
        if (c.errHas.isEmpty())
            EXPECT_EQ(r.err, QString());
        else
            EXPECT_TRUE(r.err.contains(c.errHas)) << r.err.toStdString();
    }
}

} // namespace
