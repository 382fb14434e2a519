// The three-way merge of missions: key by key, paths as one value, records added on both
// sides kept both, the result written from OURS's bytes; the line removal it relies on; and
// the command.
#include "vcs/mission_merge.h"
#include "store/profile_document.h"
#include "tool/tool_commands.h"
#include "support/temp_files.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace brisca;

namespace {

// Feeds base, OURS and THEIRS to MergeMissions, applies the operations it returns to OURS's bytes
// with ApplyMergeOperations, and compares the outcome byte for byte, together with the conflicts
// and notes. Most inputs are small edits of one base mission, so a case shows just what differs
// between the sides. The later parts remove single lines through ProfileDocument, and run the
// merge command on real files for its exit status, its output and what it leaves on disk.
QString S(const char *s) { return QString::fromUtf8(s); }

QStringList lines(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *s : l)
        out.append(S(s));
    return out;
}

// The text with each replacement made once; a replacement whose text is missing fails.
QByteArray edited(QByteArray text, std::initializer_list<std::pair<const char *, const char *>> edits)
{
    // Edits run in order, each searching from the start of the text as the earlier ones left it,
    // and each replaces the first match alone. A search text therefore has to be long enough to
    // miss what an earlier edit put in.
    for (const auto &[from, to] : edits) {
        const qsizetype at = text.indexOf(from);
        if (at < 0) {
            // The function returns a value, so a fatal assertion cannot be used here. The failure
            // is recorded and the remaining edits still run.
            ADD_FAILURE() << "fixture lacks " << from;
            continue;
        }
        text.replace(at, qsizetype(qstrlen(from)), to);
    }
    return text;
}

QByteArray lf(QByteArray text)
{
    // OURS has CR LF in the merge tables while THEIRS goes in with LF, so a line taken over with
    // its foreign ending would show in the byte comparison.
    return text.replace("\r\n", "\n");
}

// The records refer to each other: the title to text t1, the formation to path 5000 and to units
// 1000 and 1001. The blank line and the comment before [unit.1] belong to the section of unit.0,
// which reaches to the next header, so they stay when unit.1 is removed. The name Dover sits on
// waypoint 1 and has to move with it when the path is renumbered.
const QByteArray kBase = "; team mission\r\n[mission]\r\ntitle=%t1%\r\n"
                         "[unit.0]\r\nid=1000\r\nname=Spitfire\r\nposition_lat=N51 16.000\r\nspeed=300\r\n"
                         "\r\n; the second flight\r\n"
                         "[unit.1]\r\nid=1001\r\nname=Hurricane\r\nposition_lat=N51 10.000\r\n"
                         "[waypoint_path.0]\r\nid=5000\r\nwaypoint.0=0,1,N51 0.000,E1 0.000,1000,,,,300,,0\r\n"
                         "waypoint.1=0,1,N51 1.000,E1 0.000,1000,,,,300,,0\r\nwaypointname.1=Dover\r\n"
                         "waypoint.2=0,1,N51 2.000,E1 0.000,1000,,,,300,,0\r\n"
                         "[formation.0]\r\nid=6000\r\nwaypoint_path_id=5000\r\n"
                         "unit_id_position.0=1000,0,0,0,0\r\nunit_id_position.1=1001,0,50,0,0\r\n"
                         "[strings]\r\n\"t1\"=Eagle Day\r\n";

// A waypoint inserted at 1: the later ones move up a number.
const std::initializer_list<std::pair<const char *, const char *>> kInsertAt1 = {
    {"waypoint.1=0,1,N51 1.000", "waypoint.1=0,1,N50 5.000,E1 0.000,500,,,,250,,0\r\nwaypoint.2=0,1,N51 1.000"},
    {"waypointname.1=Dover", "waypointname.2=Dover"},
    {"waypoint.2=0,1,N51 2.000", "waypoint.3=0,1,N51 2.000"},
};

// One row of a merge table. The result is the whole expected file, so a case also fails when an
// unrelated line, a comment or a line break changes. A difference settled by a favour is expected
// in notes, an open one in conflicts.
struct MergeCase
{
    const char *what;
    QByteArray ours, theirs; // of the base; THEIRS is read with LF line ends
    MergeFavour favour;
    QByteArray result;
    QStringList conflicts;
    QStringList notes;
    QByteArray base = {}; // kBase when empty
};

void expectMerge(const MergeCase &c)
{
    SCOPED_TRACE(c.what);
    const MissionMergeResult r =
        MergeMissions(MissionRecords(c.base.isEmpty() ? kBase : c.base), MissionRecords(c.ours),
                      MissionRecords(lf(c.theirs)), c.favour);
    // The merge yields operations and no bytes. Applying them to OURS leaves the lines they do not
    // name as they were, comments and spacing included.
    const Result<QByteArray> out = ApplyMergeOperations(c.ours, r.operations);
    ASSERT_TRUE(out.ok()) << out.reason().toStdString();
    EXPECT_EQ(out->toStdString(), c.result.toStdString());
    EXPECT_EQ(r.conflicts, c.conflicts);
    EXPECT_EQ(r.notes, c.notes);
    // Notes do not make a merge unclean: one settled by --ours or --theirs counts as clean
    // although it reports what it took.
    EXPECT_EQ(r.clean(), c.conflicts.isEmpty());
}

TEST(MissionMerge, KeyByKey)
{
    const QByteArray oursSpeed = edited(kBase, {{"speed=300", "speed=320"}});
    const QByteArray oursLat = edited(kBase, {{"N51 16.000", "N51 17.650"}});
    const QByteArray theirsLat = edited(kBase, {{"N51 16.000", "N51 19.000"}});
    // With no favour a conflict keeps OURS's value: for N51 17.650 against N51 19.000 over a base
    // of N51 16.000, the file stays at 17.650 and the line names all three. With a favour the same
    // line turns into a note that ends in the side taken. An added key goes right after the
    // section's last key, ahead of the blank line and comment that close unit.0. In the title case
    // %t2% has no entry in [strings], which the message says, while %t1% is shown with its text.
    const MergeCase cases[] = {
        {"a key changed on their side", oursSpeed, edited(kBase, {{"N51 10.000", "N51 11.000"}}), MergeFavour::None,
         edited(oursSpeed, {{"N51 10.000", "N51 11.000"}}), {}, {}},
        {"changed on our side only", oursSpeed, kBase, MergeFavour::None, oursSpeed, {}, {}},
        {"changed alike on both", oursSpeed, oursSpeed, MergeFavour::None, oursSpeed, {}, {}},
        {"changed differently", oursLat, theirsLat, MergeFavour::None, oursLat,
         lines({"unit.0 position_lat: ours N51 17.650, theirs N51 19.000, base N51 16.000"}), {}},
        {"changed differently, --theirs", oursLat, theirsLat, MergeFavour::Theirs, theirsLat, {},
         lines({"unit.0 position_lat: ours N51 17.650, theirs N51 19.000, base N51 16.000 (took theirs)"})},
        {"changed differently, --ours", oursLat, theirsLat, MergeFavour::Ours, oursLat, {},
         lines({"unit.0 position_lat: ours N51 17.650, theirs N51 19.000, base N51 16.000 (took ours)"})},
        {"a key added: after the section's last key, in OURS's line breaks", oursSpeed,
         edited(kBase, {{"speed=300\r\n", "speed=300\r\nskill=2\r\n"}}), MergeFavour::None,
         edited(oursSpeed, {{"speed=320\r\n", "speed=320\r\nskill=2\r\n"}}), {}, {}},
        {"a key removed: only its line goes", oursLat, edited(kBase, {{"speed=300\r\n", ""}}), MergeFavour::None,
         edited(oursLat, {{"speed=300\r\n", ""}}), {}, {}},
        {"removed on one side, changed on the other", oursSpeed, edited(kBase, {{"speed=300\r\n", ""}}),
         MergeFavour::None, oursSpeed, lines({"unit.0 speed: ours 320, theirs absent, base 300"}), {}},
        {"a text of strings, shown with the references' texts", edited(kBase, {{"title=%t1%", "title=%t2%"}}),
         edited(kBase, {{"title=%t1%", "title=Adlertag"}}), MergeFavour::None,
         edited(kBase, {{"title=%t1%", "title=%t2%"}}),
         lines({"mission title: ours %t2% (no text), theirs Adlertag, base %t1% (-> Eagle Day)"}), {}},
        {"a value that needs quotes to read back", kBase, edited(kBase, {{"name=Spitfire", "name=\" Spitfire \""}}),
         MergeFavour::None, edited(kBase, {{"name=Spitfire", "name=\" Spitfire \""}}), {}, {}},
    };
    for (const MergeCase &c : cases)
        expectMerge(c);
}

TEST(MissionMerge, SectionsAddedAndRemoved)
{
    const QByteArray oursLat = edited(kBase, {{"N51 10.000", "N51 10.500"}});
    // Takes out the header and keys of unit.1 and nothing above them, which is what removing that
    // section from OURS has to give.
    const QByteArray noUnit1 = edited(kBase, {{"[unit.1]\r\nid=1001\r\nname=Hurricane\r\nposition_lat=N51 10.000\r\n", ""}});
    // A second copy of unit.1, which no reader sees while the first is there.
    const QByteArray unit1Twice = kBase + "[unit.1]\r\nid=1001\r\nname=Hurricane\r\n";
    const QByteArray onlyCustom = "[custom]\r\nx=1\r\n";
    // Added sections go to the end of the file, and so does one that --theirs brings back: unit.1
    // returns behind [strings], not in its old place. When a removed section stands twice, both
    // copies must go, since the second would become visible once the first is gone. When the
    // removal empties the file there is no line left to show the line break, yet the new section
    // still gets CR LF. Section names match without regard to case, so [Custom] merges into
    // [custom]: Y is added, and x, 1 against 3, is a conflict with no base.
    const MergeCase cases[] = {
        {"a section added: at the end", oursLat, kBase + "[runway.0]\r\nid=HAWK\r\n", MergeFavour::None,
         oursLat + "[runway.0]\r\nid=HAWK\r\n", {}, {}},
        {"a section removed: header to the next header", edited(kBase, {{"speed=300", "speed=320"}}), noUnit1,
         MergeFavour::None, edited(noUnit1, {{"speed=300", "speed=320"}}), {}, {}},
        {"removed on one side, changed on the other", oursLat, noUnit1, MergeFavour::None, oursLat,
         lines({"unit.1: ours changed (id 1001, Hurricane), theirs removed, base (id 1001, Hurricane)"}), {}},
        {"removed on one side, changed on the other, --theirs", oursLat, noUnit1, MergeFavour::Theirs, noUnit1, {},
         lines({"unit.1: ours changed (id 1001, Hurricane), theirs removed, base (id 1001, Hurricane) (took theirs)"})},
        {"removed on both", noUnit1, noUnit1, MergeFavour::None, noUnit1, {}, {}},
        {"removed by them, held twice by us and the base: no copy stays to be read", unit1Twice, noUnit1,
         MergeFavour::None, noUnit1, {}, {}, unit1Twice},
        {"the file's only section removed and another added: still CR LF", onlyCustom, "[other]\r\ny=2\r\n",
         MergeFavour::None, "[other]\r\ny=2\r\n", {}, {}, onlyCustom},
        {"a section that is no record added on both: merged key by key", kBase + "[custom]\r\nx=1\r\n",
         kBase + "[Custom]\r\nY=2\r\nx=3\r\n", MergeFavour::None, kBase + "[custom]\r\nx=1\r\nY=2\r\n",
         lines({"custom x: ours 1, theirs 3, base absent"}), {}},
        {"removed by us, changed by them, --theirs brings it back", noUnit1, edited(kBase, {{"N51 10.000", "N51 10.500"}}),
         MergeFavour::Theirs, noUnit1 + "[unit.1]\r\nid=1001\r\nname=Hurricane\r\nposition_lat=N51 10.500\r\n", {},
         lines({"unit.1: ours removed, theirs changed (id 1001, Hurricane), base (id 1001, Hurricane) (took theirs)"})},
    };
    for (const MergeCase &c : cases)
        expectMerge(c);
}

TEST(MissionMerge, PathsMergeAsOneValue)
{
    // The last edit searches for waypoint.2 together with its latitude, N51 2.000. By then the
    // first edit has made another waypoint.2, at N51 1.000, which a shorter search text would have
    // hit. The path ends up with four waypoints, and the name Dover moves from 1 to 2 with its
    // waypoint.
    const QByteArray inserted = edited(kBase, kInsertAt1);
    const QByteArray oursSpeed = edited(kBase, {{"speed=300", "speed=320"}});
    // Waypoint 2 deleted the editor's way: its value emptied, so the path ends there.
    const QByteArray deleted = edited(kBase, {{"waypoint.2=0,1,N51 2.000,E1 0.000,1000,,,,300,,0", "waypoint.2="}});
    // Keeps the three waypoints and changes the value of the last, the very one that the other
    // variant empties.
    const QByteArray moved = edited(kBase, {{"waypoint.2=0,1,N51 2.000", "waypoint.2=0,1,N51 2.500"}});
    // An insertion changes the value of each later number, so a merge by single keys could mix two
    // numberings into a route neither side drew. A path is therefore taken whole, names included.
    // Conflicts count waypoints as they are read: the emptied waypoint.2 ends the path, which
    // makes ours 2 against 4 theirs and 3 in the base, and they give the first number that differs
    // from the base. Taking a shorter path also removes OURS's keys past its end, here waypoint.2
    // and the name at 1, while the speed of 320 in unit.0 stays.
    const MergeCase cases[] = {
        {"renumbered on their side: the whole path is theirs", oursSpeed, inserted, MergeFavour::None,
         edited(oursSpeed, kInsertAt1), {}, {}},
        {"renumbered on our side, another record on theirs", inserted, edited(kBase, {{"speed=300", "speed=320"}}),
         MergeFavour::None, edited(inserted, {{"speed=300", "speed=320"}}), {}, {}},
        {"changed on both differently: one conflict", deleted, inserted, MergeFavour::None, deleted,
         lines({"waypoint_path.0 waypoints: ours 2 waypoints (changed from waypoint.2), theirs 4 waypoints "
                "(changed from waypoint.1), base 3 waypoints"}),
         {}},
        {"a waypoint changed against a deletion, --theirs", deleted, moved, MergeFavour::Theirs, moved, {},
         lines({"waypoint_path.0 waypoints: ours 2 waypoints (changed from waypoint.2), theirs 3 waypoints "
                "(changed from waypoint.2), base 3 waypoints (took theirs)"})},
        {"a shorter path taken: their left-over keys go", inserted, edited(inserted, {{"speed=300", "speed=1"}}),
         MergeFavour::None, edited(inserted, {{"speed=300", "speed=1"}}), {}, {}},
        {"their path shrank: our keys past its end go", oursSpeed,
         edited(kBase, {{"waypoint.1=0,1,N51 1.000,E1 0.000,1000,,,,300,,0\r\nwaypointname.1=Dover\r\n"
                         "waypoint.2=0,1,N51 2.000,E1 0.000,1000,,,,300,,0\r\n",
                         "waypoint.1=0,1,N51 2.000,E1 0.000,1000,,,,300,,0\r\n"}}),
         MergeFavour::None,
         edited(oursSpeed, {{"waypoint.1=0,1,N51 1.000,E1 0.000,1000,,,,300,,0\r\nwaypointname.1=Dover\r\n"
                             "waypoint.2=0,1,N51 2.000,E1 0.000,1000,,,,300,,0\r\n",
                             "waypoint.1=0,1,N51 2.000,E1 0.000,1000,,,,300,,0\r\n"}}),
         {}, {}},
    };
    for (const MergeCase &c : cases)
        expectMerge(c);
}

TEST(MissionMerge, RecordsAddedOnBothSidesAreBothKept)
{
    const char *oursUnit = "[unit.2]\r\nid=1002\r\nname=Bf 109E\r\n";
    const char *theirsUnit = "[unit.2]\r\nid=1002\r\nname=Ju 87\r\n";
    // Both sides add a unit.2 with id 1002 but another aircraft, ahead of the first path. The
    // temporary byte array lives to the end of the full expression, so the pointer into it stays
    // valid while edited runs.
    const QByteArray ours = edited(kBase, {{"[waypoint_path.0]", QByteArray(oursUnit + QByteArray("[waypoint_path.0]")).constData()}});
    // Here OURS's formation points at 1002 as well, which leaves open whose unit a merged
    // reference would mean.
    const QByteArray oursAlsoLeads = edited(ours, {{"unit_id_position.1=1001", "unit_id_position.1=1002"}});
    const QByteArray theirs = edited(kBase, {{"[waypoint_path.0]", QByteArray(theirsUnit + QByteArray("[waypoint_path.0]")).constData()},
                                             {"unit_id_position.1=1001", "unit_id_position.1=1002"}});
    // 1999 is the last id of the band 1000 to 1999. Although ids below it are free, the merge
    // reports the band as used up, since a fresh id comes after the highest one and does not fill
    // gaps.
    const QByteArray full = edited(kBase, {{"[waypoint_path.0]", "[unit.2]\r\nid=1999\r\nname=Bf 109E\r\n[waypoint_path.0]"}});
    const QByteArray fullTheirs = edited(kBase, {{"[waypoint_path.0]", "[unit.2]\r\nid=1999\r\nname=Ju 87\r\n[waypoint_path.0]"}});
    // Paths: THEIRS's new formation flies THEIRS's new path, and follows it to its new id.
    const QByteArray oursPath = kBase + "[waypoint_path.1]\r\nid=5001\r\nwaypoint.0=0,1,N52 0.000,E1 0.000,1000,,,,300,,0\r\n";
    const QByteArray theirsPath = kBase + "[waypoint_path.1]\r\nid=5001\r\nwaypoint.0=0,1,N53 0.000,E1 0.000,1000,,,,300,,0\r\n"
                                          "[formation.1]\r\nid=6001\r\nwaypoint_path_id=5001\r\n";
    const QByteArray oursType = kBase + "[unit_type.0]\r\ntype_id=1100\r\nname=Spitfire I\r\n";
    const QByteArray theirsType = kBase + "[unit_type.0]\r\ntype_id=1200\r\nname=Bf 109E\r\n";
    const QByteArray theirsSameType = kBase + "[unit_type.0]\r\ntype_id=1100\r\nname=Spitfire II\r\n";

    // OURS's record keeps its place, and THEIRS's moves to the next free number and id: unit.2
    // with 1002 becomes unit.3 with 1003, and THEIRS's references to 1002 follow. A reference to
    // 1001 stays, because unit.1 holds that id first, even though THEIRS's new unit carries it
    // too. Where both sides refer to the shared id, the reference could mean either unit, so the
    // merge leaves a conflict. Unit types keep type_id and change just the section number, so two
    // types with the same type_id cannot stand side by side.
    const MergeCase cases[] = {
        {"a unit: theirs's goes to the first free number with a fresh id, and its references follow", ours, theirs,
         MergeFavour::None,
         edited(ours, {{"unit_id_position.1=1001", "unit_id_position.1=1003"}}) + "[unit.3]\r\nid=1003\r\nname=Ju 87\r\n",
         {},
         lines({"unit.2 was added on both sides: theirs's is now unit.3 with id 1003 (was 1002)",
                "formation.0 unit_id_position.1: 1002,0,50,0,0 -> 1003,0,50,0,0 (follows theirs's unit.2 to unit.3)"})},
        {"the same record added alike on both: one copy", ours, ours, MergeFavour::None, ours, {}, {}},
        {"their references to an id an earlier unit holds stay with that unit", ours,
         edited(kBase, {{"[waypoint_path.0]", "[unit.2]\r\nid=1001\r\nname=Ju 87\r\n[waypoint_path.0]"},
                        {"unit_id_position.0=1000", "unit_id_position.0=1001"}}),
         MergeFavour::None,
         edited(ours, {{"unit_id_position.0=1000", "unit_id_position.0=1001"}}) + "[unit.3]\r\nid=1003\r\nname=Ju 87\r\n",
         {}, lines({"unit.2 was added on both sides: theirs's is now unit.3 with id 1003 (was 1001)"})},
        {"a reference both sides hold could mean either unit", oursAlsoLeads, theirs, MergeFavour::None, oursAlsoLeads,
         lines({"unit.2: ours (id 1002, Bf 109E), theirs (id 1002, Ju 87), base absent; formation.0 "
                "unit_id_position.1 refers to 1002,0,50,0,0 on both sides, which may mean either record"}),
         {}},
        {"no id left in the band", full, fullTheirs, MergeFavour::None, full,
         lines({"unit.2: ours (id 1999, Bf 109E), theirs (id 1999, Ju 87), base absent; no id is left in the band "
                "1000 to 1999"}),
         {}},
        {"no id left in the band, --theirs", full, fullTheirs, MergeFavour::Theirs,
         edited(full, {{"name=Bf 109E", "name=Ju 87"}}), {},
         lines({"unit.2: ours (id 1999, Bf 109E), theirs (id 1999, Ju 87), base absent; no id is left in the band "
                "1000 to 1999 (took theirs)"})},
        {"a path, and a formation that flies it", oursPath, theirsPath, MergeFavour::None,
         oursPath + "[waypoint_path.2]\r\nid=5002\r\nwaypoint.0=0,1,N53 0.000,E1 0.000,1000,,,,300,,0\r\n"
                    "[formation.1]\r\nid=6001\r\nwaypoint_path_id=5002\r\n",
         {},
         lines({"waypoint_path.1 was added on both sides: theirs's is now waypoint_path.2 with id 5002 (was 5001)",
                "formation.1 waypoint_path_id: 5001 -> 5002 (follows theirs's waypoint_path.1 to waypoint_path.2)"})},
        {"unit types keep their catalogue key", oursType, theirsType, MergeFavour::None,
         oursType + "[unit_type.1]\r\ntype_id=1200\r\nname=Bf 109E\r\n", {},
         lines({"unit_type.0 was added on both sides: theirs's is now unit_type.1"})},
        {"two unit types of one key cannot both be kept", oursType, theirsSameType, MergeFavour::None, oursType,
         lines({"unit_type.0: ours (type_id 1100, Spitfire I), theirs (type_id 1100, Spitfire II), base absent; both "
                "hold type_id 1100"}),
         {}},
    };
    for (const MergeCase &c : cases)
        expectMerge(c);
}

// Merging with one side unchanged gives the other side, as the readers see it.
TEST(MissionMerge, OneSidedMergeReadsAsThatSide)
{
    // Covers a renumbered path, a removed section, removed and changed keys with a replaced
    // string, and new records that refer to each other.
    const QByteArray sides[] = {
        edited(kBase, kInsertAt1),
        edited(kBase, {{"[unit.1]\r\nid=1001\r\nname=Hurricane\r\nposition_lat=N51 10.000\r\n", ""}}),
        edited(kBase, {{"speed=300\r\n", ""}, {"title=%t1%", "title=New"}, {"\"t1\"=Eagle Day", "\"t9\"=x"}}),
        kBase + "[unit.2]\r\nid=1002\r\n[formation.1]\r\nid=6001\r\nunit_id_position.0=1002,0,0,0,0\r\n",
    };
    for (const QByteArray &side : sides) {
        // Each side is tried as THEIRS, where the change has to be carried over, and as OURS,
        // where it is in place already and the bytes must come out untouched.
        for (bool theirsChanged : {true, false}) {
            const QByteArray ours = theirsChanged ? kBase : side;
            const QByteArray theirs = theirsChanged ? side : kBase;
            const MissionMergeResult r = MergeMissions(MissionRecords(kBase), MissionRecords(ours), MissionRecords(theirs));
            const Result<QByteArray> out = ApplyMergeOperations(ours, r.operations);
            ASSERT_TRUE(out.ok());
            EXPECT_TRUE(r.clean());
            // The comparison goes by content as read, because a change carried over from THEIRS
            // may stand elsewhere in the file, as an added section does at the end.
            const MissionDifference d = DiffMissions(*out, side);
            EXPECT_TRUE(d.same()) << d.lines.join(u'\n').toStdString();
            if (!theirsChanged) {
                EXPECT_EQ(*out, ours);
            }
        }
    }
}

TEST(MissionMerge, ValuesOursCannotHoldAreAnError)
{
    // A UTF-16 THEIRS may hold characters OURS's single-byte code page has no place for.
    const QString text = S("[unit.0]\nid=1000\nname=\xE2\x82\xAC \xCE\xA9\n");
    // The two bytes are the little-endian UTF-16 byte order mark. The loop then writes the low
    // byte of each code unit before the high one, to match it.
    QByteArray theirs("\xFF\xFE", 2);
    for (QChar c : text)
        theirs.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    const QByteArray base = "[unit.0]\nid=1000\nname=x\n";
    // OURS equals the base, so the new name is a plain change on THEIRS's side and no conflict.
    // The merge itself goes through; the error comes when the value has to be written in OURS's
    // encoding, and its reason names the section and key.
    const MissionMergeResult r = MergeMissions(MissionRecords(base), MissionRecords(base), MissionRecords(theirs));
    const Result<QByteArray> out = ApplyMergeOperations(base, r.operations);
    EXPECT_FALSE(out.ok());
    EXPECT_TRUE(out.reason().contains(S("unit.0 name"))) << out.reason().toStdString();
}

// ---- Removing lines -----------------------------------------------------------------------------

// The removals the merge makes, one at a time, through the document the store edits.
struct Removal
{
    ProfileDocument doc;
    explicit Removal(const QByteArray &bytes) : doc(bytes) {}
    bool removeKey(QStringView section, QStringView key)
    {
        // Names are first turned into the document's own encoding. If a name cannot be expressed
        // in it, the chain stops there and the result is false, the same answer as for a key that
        // is not found.
        QByteArray s, k;
        return doc.encodeName(section, s) && doc.encodeName(key, k) && doc.removeKey(s, k);
    }
    bool removeSection(QStringView section)
    {
        QByteArray s;
        return doc.encodeName(section, s) && doc.removeSection(s);
    }
    QByteArray bytes() const { return doc.serialize(); }
};

TEST(MergeRemovals, OnlyThatKeysLineOrThatSectionsLinesGo)
{
    // Holds the awkward shapes together: a key before the first section, a comment, a key with
    // blanks around it, a blank line, a header with inner blanks and trailing text, and a last
    // line without a break.
    const QByteArray file = "preamble=1\r\n[a]\r\nx=1\r\n ; note\r\n Speed = 3 \r\ny=2\r\n\r\n[b]\r\nz=3\r\n[ c ] tail\r\nw=4";
    // Where removed is false, expected repeats the input, so a refused removal must leave the
    // bytes alone. In the case of the line without an equals sign, the bare x is passed over and
    // x=1 goes. Where a name occurs twice, one call removes the first occurrence and the second
    // stays.
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool section; // remove a section, else a key
        const char *sectionName, *key;
        bool removed;
        QByteArray expected;
    } cases[] = {
        {"a key between others", file, false, "a", "x", true,
         "preamble=1\r\n[a]\r\n ; note\r\n Speed = 3 \r\ny=2\r\n\r\n[b]\r\nz=3\r\n[ c ] tail\r\nw=4"},
        {"names match without case, blanks around them", file, false, "A", "speed", true,
         "preamble=1\r\n[a]\r\nx=1\r\n ; note\r\ny=2\r\n\r\n[b]\r\nz=3\r\n[ c ] tail\r\nw=4"},
        {"the last line, without a break", file, false, "c", "w", true,
         "preamble=1\r\n[a]\r\nx=1\r\n ; note\r\n Speed = 3 \r\ny=2\r\n\r\n[b]\r\nz=3\r\n[ c ] tail\r\n"},
        {"a key of another section is not touched", file, false, "b", "x", false, file},
        {"lines before the first section are no keys", file, false, "", "preamble", false, file},
        {"a comment is no key", "[a]\r\n;x=1\r\n", false, "a", ";x", false, "[a]\r\n;x=1\r\n"},
        {"a section: its header up to the next header", file, true, "a", "", true,
         "preamble=1\r\n[b]\r\nz=3\r\n[ c ] tail\r\nw=4"},
        {"the last section", file, true, "C", "", true,
         "preamble=1\r\n[a]\r\nx=1\r\n ; note\r\n Speed = 3 \r\ny=2\r\n\r\n[b]\r\nz=3\r\n"},
        {"a missing section", file, true, "d", "", false, file},
        {"the first of two sections of a name", "[a]\nx=1\n[a]\nx=2\n", true, "a", "", true, "[a]\nx=2\n"},
        {"the first of two keys of a name", "[a]\nx=1\nx=2\n", false, "a", "x", true, "[a]\nx=2\n"},
        {"CR line ends", "[a]\rx=1\ry=2\r", false, "a", "x", true, "[a]\ry=2\r"},
        {"a line without = is no key", "[a]\nx\nx=1\n", false, "a", "x", true, "[a]\nx\n"},
        {"an empty key name", "[a]\n=v\nx=1\n", false, "a", "", true, "[a]\nx=1\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own document, so one removal does not affect the next.
        Removal r(c.bytes);
        const bool removed = c.section ? r.removeSection(S(c.sectionName)) : r.removeKey(S(c.sectionName), S(c.key));
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(r.bytes(), c.expected);
    }
}

TEST(MergeRemovals, KeepByteOrderMarksAndUtf16)
{
    // The mark has to stay in front and must not count as part of the first line, or [a] would not
    // be recognised as a header.
    Removal utf8(QByteArray("\xEF\xBB\xBF[a]\nx=1\ny=2\n"));
    EXPECT_TRUE(utf8.removeKey(u"a", u"x"));
    EXPECT_EQ(utf8.bytes(), QByteArray("\xEF\xBB\xBF[a]\ny=2\n"));

    // Follows each byte with a zero byte, which gives valid UTF-16 for the ASCII text used here.
    auto utf16 = [](const char *text) {
        QByteArray b("\xFF\xFE", 2);
        for (const char *p = text; *p; ++p)
            b.append(*p).append('\0');
        return b;
    };
    // The key is the last in the file, so its line goes with its break, both two bytes to a
    // character, and what remains is the same text without that line.
    Removal wide(utf16("[a]\r\nx=1\r\ny=2\r\n"));
    EXPECT_TRUE(wide.removeKey(u"a", u"y"));
    EXPECT_EQ(wide.bytes(), utf16("[a]\r\nx=1\r\n"));
}

// ---- The command --------------------------------------------------------------------------------

using test::CommandRun;

// Runs the command inside the test process and gives back its status and what it wrote to its
// output and error streams.
CommandRun merge(const QStringList &args) { return test::RunCommand(&RunMergeCommand, args); }

TEST(MissionMerge, CommandStatusAndFiles)
{
    // THEIRS comes in two forms: one changes the latitude of unit.1, which combines with OURS's
    // speed, the other sets the speed to 310 against OURS's 320. Neither side touches more than
    // one line, so favouring theirs in the second form gives exactly THEIRS's file.
    const QByteArray oursBytes = edited(kBase, {{"speed=300", "speed=320"}});
    const QByteArray theirsClean = edited(kBase, {{"N51 10.000", "N51 11.000"}});
    const QByteArray theirsConflict = edited(kBase, {{"speed=300", "speed=310"}});
    const QByteArray merged = edited(oursBytes, {{"N51 10.000", "N51 11.000"}});
    const char *conflictLine = "unit.0 speed: ours 320, theirs 310, base 300\n";

    // Status 0 stands for a clean merge, also one settled by an option, and 1 for open conflicts.
    // Even with status 1 the result is written, with OURS's value at the conflict.
    struct Case
    {
        const char *what;
        QByteArray theirs;
        QStringList options;
        bool toOut; // -o OUT, else the result replaces OURS
        int status;
        QByteArray result;
        QString out;
    } cases[] = {
        {"clean, into OUT", theirsClean, {}, true, 0, merged, S("")},
        {"clean, into OURS", theirsClean, {}, false, 0, merged, S("")},
        {"a conflict keeps OURS's value", theirsConflict, {}, true, 1, oursBytes, S(conflictLine)},
        {"--theirs", theirsConflict, {S("--theirs")}, true, 0, theirsConflict,
         S("unit.0 speed: ours 320, theirs 310, base 300 (took theirs)\n")},
        {"--ours", theirsConflict, {S("--ours")}, false, 0, oursBytes,
         S("unit.0 speed: ours 320, theirs 310, base 300 (took ours)\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, because a run without -o replaces ours.mis.
        test::TempDir dir;
        const QString base = dir.write(S("base.mis"), kBase);
        const QString ours = dir.write(S("ours.mis"), oursBytes);
        const QString theirs = dir.write(S("theirs.mis"), c.theirs);
        const QString outFile = dir.file(S("out.mis"));
        QStringList args = {base, ours, theirs};
        if (c.toOut)
            args << S("-o") << outFile;
        args << c.options;
        const CommandRun r = merge(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        // Conflicts and notes are results and go to the normal output; the error stream stays
        // empty even with status 1.
        EXPECT_EQ(r.err, QString());
        EXPECT_EQ(test::readBytes(c.toOut ? outFile : ours), c.result);
        if (c.toOut) {
            EXPECT_EQ(test::readBytes(ours), oursBytes) << "OURS stays as it was";
        }
    }
}

// A result the target already holds is not written again: the file keeps its time. The
// target is OURS (its bytes read for the merge) or OUT (read to compare).
TEST(MissionMerge, CommandLeavesATargetThatHoldsTheResultAlone)
{
    const QByteArray theirs = edited(kBase, {{"speed=300", "speed=310"}});
    // Two days back, so a file written during the test cannot carry this time by chance.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-2);
    struct Case
    {
        const char *what;
        QByteArray theirs;
        bool toOut;
        QByteArray outBefore; // what OUT holds before, when it is the target
        bool written;
    } cases[] = {
        {"OURS already is the result", kBase, false, {}, false},
        {"OURS changes", theirs, false, {}, true},
        {"OUT already is the result", theirs, true, theirs, false},
        {"OUT holds something else", theirs, true, kBase, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const QString base = dir.write(S("base.mis"), kBase);
        const QString ours = dir.write(S("ours.mis"), kBase);
        const QString theirsFile = dir.write(S("theirs.mis"), c.theirs);
        const QString target = c.toOut ? dir.write(S("out.mis"), c.outBefore) : ours;
        {
            // QFile sets a time on an open file only, and ReadWrite opens it without truncating
            // it. The scope closes the file before the command runs.
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        QStringList args = {base, ours, theirsFile};
        if (c.toOut)
            args << S("-o") << target;
        ASSERT_EQ(merge(args).status, 0);
        // OURS equals the base in each case, so the merged result is THEIRS's text whether or not
        // a write was needed to get there.
        EXPECT_EQ(test::readBytes(target), c.theirs);
        EXPECT_EQ(QFileInfo(target).lastModified() != old, c.written);
    }
}

TEST(MissionMerge, CommandErrors)
{
    test::TempDir dir;
    const QString base = dir.write(S("base.mis"), kBase);
    const QString ours = dir.write(S("ours.mis"), kBase);
    const QString theirs = dir.write(S("theirs.mis"), edited(kBase, {{"speed=300", "speed=310"}}));
    const QString missing = dir.file(S("missing.mis"));
    const QString readOnly = dir.write(S("ro.mis"), "x");
    ASSERT_TRUE(QFile::setPermissions(readOnly, brisca::test::kModeReadOnly));
    // The cases share one folder, which works because a failing run must leave the files as they
    // were. They cover wrong arguments, inputs that cannot be read and outputs that cannot be
    // written. Each has to end with status 2, apart from the 1 that stands for conflicts, so a
    // caller can tell an error from a merge that needs a decision.
    struct Case
    {
        const char *what;
        QStringList args;
        QString errHas;
    } cases[] = {
        {"too few files", {base, ours}, S("usage: brisca-tool merge")},
        {"-o without a file", {base, ours, theirs, S("-o")}, S("usage: brisca-tool merge")},
        {"both sides favoured", {base, ours, theirs, S("--ours"), S("--theirs")}, S("usage: brisca-tool merge")},
        {"an unreadable base", {missing, ours, theirs}, S("cannot read ") + missing},
        {"an unreadable theirs", {base, ours, missing}, S("cannot read ") + missing},
        {"a read-only OUT", {base, ours, theirs, S("-o"), readOnly}, S("cannot write ") + readOnly},
        {"a folder that does not exist", {base, ours, theirs, S("-o"), dir.file(S("none/out.mis"))},
         S("the folder does not exist")},
        {"OUT is a folder", {base, ours, theirs, S("-o"), dir.path()}, S("not a file")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CommandRun r = merge(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(c.errHas)) << r.err.toStdString();
    }
    // Checked once after the loop: no failed run may have touched OURS, nor the read-only file it
    // was told to write.
    EXPECT_EQ(test::readBytes(ours), kBase);
    EXPECT_EQ(test::readBytes(readOnly), QByteArray("x"));
}

TEST(MissionMerge, CommandKeepsThePermissionsOfTheFile)
{
    test::TempDir dir;
    const QString base = dir.write(S("base.mis"), kBase);
    const QString ours = dir.write(S("ours.mis"), kBase);
    const QString theirs = dir.write(S("theirs.mis"), edited(kBase, {{"speed=300", "speed=310"}}));
    // Unlike the usual defaults, this mode lets the group read and shuts out others, so a newly
    // created file in place of OURS would probably show different rights.
    const QFileDevice::Permissions mode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(ours, mode));
    ASSERT_EQ(merge({base, ours, theirs}).status, 0);
    ASSERT_TRUE(QFileInfo::exists(ours));
    // The mask limits the comparison to the mode bits, as Qt can also report the current user's
    // own rights.
    EXPECT_EQ(QFile::permissions(ours) & brisca::test::kModeBits, mode);
    // Shows that the content was really replaced, without which the kept permissions would prove
    // nothing.
    EXPECT_EQ(test::readBytes(ours), edited(kBase, {{"speed=300", "speed=310"}}));
}

} // namespace
