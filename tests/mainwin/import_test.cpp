// Import Mission through the main window's button: which records are copied, where they go,
// the unit id bands, a mission imported into itself, refused writes and sources that are no
// missions.
#include "mission/mission_import.h"
#include "mainwin_fixture.h"
#include "editors/mission_editors.h"
#include "ui/status_events.h"
#include "ui/status_line.h"
#include "support/current_mission.h"

#include <QFile>

#include <functional>

using namespace brisca;
using namespace brisca::test;

namespace {

// The text the input box is expected to show; each scripted answer in these tests is queued
// together with it.
const QString kPrompt = QStringLiteral("Import from\r\n[a mission of the listed folder, or a full path]");

// Each test writes a destination and a source mission, makes the destination current, runs the
// import by its button and reads the destination back from the file. The scripted dialogs stand in
// for the user and record the boxes, beeps and pointer changes.
class ImportTest : public MainWinTest
{
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        writeSettings();
    }

    // Opens the main window with `dest` current.
    void openOn(const QString &dest)
    {
        // The mission is chosen as if named on the command line, so it must be set before the main
        // window is opened.
        appState().CommandArgument = dest;
        openMenu(cfs());
    }

    // The answer is queued before the click, because the box appears while the click is being
    // handled. The caller owns the dialogs, so it can add further expectations first and look at
    // the recorded calls afterwards.
    void importFrom(const QString &source, ScriptedDialogs &d)
    {
        d.expectInput(kPrompt, source);
        click("cImportMiss");
    }

    // A missing key and an empty one both read as an empty string, so this cannot tell them apart;
    // ProfileKeyNames is used where that matters.
    QString value(const QString &file, const QString &section, const char *key)
    {
        return ReadProfileString(file, section, S(key), u"", kMissionBuffer);
    }
    // Reads prefix.0 up to prefix.(count-1) without stopping at a gap, giving an empty string for
    // each missing one. Asking for one record more than expected therefore shows that nothing
    // further was appended.
    QStringList values(const QString &file, const char *prefix, const char *key, int count)
    {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out.append(value(file, QStringLiteral("%1.%2").arg(S(prefix)).arg(i), key));
        return out;
    }
};

TEST_F(ImportTest, UnitsGetTheNextIdsOfTheirBands)
{
    // Units 0 to 4 form the run that counts, with 1012 the highest id of the 1000s and 2999 that
    // of the 2000s. The id x7 is no number, yet it neither ends the run nor is changed.
    const QString dest = mission(QStringLiteral("dest.mis"), profile({
        "[unit.0]", "id=1012", "[unit.1]", "id=900", "[unit.2]", "id=2999", "[unit.3]", "id=3500",
        "[unit.4]", "id=x7", "[unit.6]", "id=1900", // after the gap: not counted
    }));
    // By thousands: 1005 becomes 1013 and 1000 becomes 1014, following 1012. 2000 becomes 3000,
    // the number after 2999, although that leaves the band. 4010 starts an unused band at 4001;
    // 3999.6 is rounded to 4000, so it joins that band as 4002. Ids below 1000 stay as they are:
    // 900 is kept though the destination has one, and the quoted 12 loses its spaces.
    const QString src = mission(QStringLiteral("src.mis"), profile({
        "[unit.0]", "id=1005", "[unit.1]", "id=4010", "[unit.2]", "id=900", "[unit.3]", "id=2000",
        "[unit.4]", "id=3999.6", "[unit.5]", "id=\" 12 \"", "[unit.6]", "id=1000",
    }));
    openOn(dest);
    {
        ScriptedDialogs d;
        importFrom(src, d);
        // Busy while it imports (the windows that refresh from the change may set it too), and
        // normal again at the end.
        ASSERT_FALSE(d.pointers.isEmpty());
        EXPECT_EQ(d.pointers.front(), Pointer::Busy);
        EXPECT_EQ(d.pointers.back(), Pointer::Normal);
    }
    // Empties the cache so that the values below are read from the file on disk and not from what
    // the import left in memory.
    ProfileCache::instance().clear();
    // Appended from unit.5, the first free index; unit.6, which lay beyond the gap, is stepped
    // over and keeps its keys instead of taking an imported unit's.
    EXPECT_EQ(values(dest, "unit", "id", 13),
              (QStringList{S("1012"), S("900"), S("2999"), S("3500"), S("x7"), S("1013"), S("1900"),
                           S("4001"), S("900"), S("3000"), S("4002"), S("12"), S("1014")}));
    // Importing changes the current mission's contents, not which mission is current.
    EXPECT_EQ(CurrentMission(), dest);
}

TEST_F(ImportTest, CopiesTheListedKeysOfEachKindAsReadWithTheirTexts)
{
    const QString dest = mission(QStringLiteral("dest.mis"), profile({"[mission]", "title=Home", "[unit_type.0]", "type_id=1101"}));
    // The source mixes what is to be copied with what is not: gun_ammo and is_player_aircraft
    // inside copied records, and the mission, formation, waypoint path and strings sections as a
    // whole.
    const QString src = mission(QStringLiteral("src.mis"), profile({
        "[mission]", "title=Away",
        "[unit_type.0]", "type_id=2101", "name=%n1%", "unit_family=1", "allegiance=2", "gun_ammo=2000",
        "[unit.0]", "id=2001", "type_id=2101", "name=Gruen 1", "position_lat=N50 50.000", "position_lon=E1 48.000",
        "position_alt=1500", "position_pbh=0,0,270", "speed=350", "skill=3", "is_player_aircraft=1", "level=0",
        "points=10", "damage=0",
        "[runway.0]", "id=CAFF", "heading=240", "units_across=4", "takeoff_start_pos=-400,0",
        "takeoff_stop_pos=400,0", "landing_start_pos=-2000,0", "landing_touchdown_pos=-350,0",
        "landing_stop_pos=350,0", "base_lat=N50 50.200", "base_lon=E1 48.300", "base_alt=390",
        "[formation.0]", "id=6000", "[waypoint_path.0]", "id=5000",
        "[strings]", "\"n1\"=Bf 109E-4",
    }));
    openOn(dest);
    {
        ScriptedDialogs d;
        importFrom(src, d);
    }
    ProfileCache::instance().clear();
    // The destination already has unit_type.0, so the imported type becomes number 1. The key
    // names are compared as a list, which checks the order too and that gun_ammo was left behind.
    EXPECT_EQ(ProfileKeyNames(dest, u"unit_type.1"), (QStringList{S("type_id"), S("name"), S("unit_family"), S("allegiance")}));
    // The source says %n1%, which its own [strings] section resolves. The text itself has to be
    // written, because that section is not copied and the reference would lead nowhere in the
    // destination.
    EXPECT_EQ(value(dest, S("unit_type.1"), "name"), S("Bf 109E-4"));
    // Twelve of the source's thirteen keys; is_player_aircraft is the one missing.
    EXPECT_EQ(ProfileKeyNames(dest, u"unit.0"),
              (QStringList{S("id"), S("type_id"), S("name"), S("position_lat"), S("position_lon"), S("position_alt"),
                           S("position_pbh"), S("speed"), S("skill"), S("level"), S("points"), S("damage")}));
    // Not simply kept: the destination has no units, so the first id given out in the 2000s is
    // 2001, which happens to equal the source's.
    EXPECT_EQ(value(dest, S("unit.0"), "id"), S("2001"));
    EXPECT_EQ(value(dest, S("unit.0"), "position_pbh"), S("0,0,270"));
    // All eleven keys of the source's runway come over.
    EXPECT_EQ(ProfileKeyNames(dest, u"runway.0").size(), 11);
    EXPECT_EQ(value(dest, S("runway.0"), "landing_touchdown_pos"), S("-350,0"));
    // The destination keeps its own title although the source has one as well.
    EXPECT_EQ(value(dest, S("mission"), "title"), S("Home"));
    const QStringList sections = ProfileSectionNames(dest);
    EXPECT_FALSE(sections.contains(S("formation.0")));
    EXPECT_FALSE(sections.contains(S("waypoint_path.0")));
    EXPECT_FALSE(sections.contains(S("strings")));
}

TEST_F(ImportTest, CopiesTheRunFromTheFirstPresentRecordToTheFirstGap)
{
    // The first record is looked for at numbers 0 to 999. Once found, the run may go on past 999,
    // which is why y at 1000 is copied after z at 999 but not when it stands alone. A record with
    // an empty type_id counts as absent even if it has other keys, so in the last case the run
    // starts at b.
    struct Case { const char *what; QByteArray source; QStringList expected; } cases[] = {
        {"starts at 3", profile({"[unit_type.3]", "type_id=a", "[unit_type.4]", "type_id=b"}), {S("a"), S("b")}},
        {"gap after 1", profile({"[unit_type.0]", "type_id=a", "[unit_type.1]", "type_id=b", "[unit_type.5]", "type_id=c"}),
         {S("a"), S("b")}},
        {"only at 999", profile({"[unit_type.999]", "type_id=z", "[unit_type.1000]", "type_id=y"}), {S("z"), S("y")}},
        {"only beyond 999", profile({"[unit_type.1000]", "type_id=y"}), {}},
        {"empty type_id", profile({"[unit_type.0]", "type_id=", "name=x", "[unit_type.1]", "type_id=b"}), {S("b")}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString dest = mission(QStringLiteral("dest%1.mis").arg(n), profile({"[unit_type.0]", "type_id=keep"}));
        // The number is raised here, after both names have used it, so each case gets its own pair
        // of files and nothing is left over from the case before.
        const QString src = mission(QStringLiteral("src%1.mis").arg(n++), c.source);
        openOn(dest);
        {
            ScriptedDialogs d;
            importFrom(src, d);
        }
        ProfileCache::instance().clear();
        // The record that was there, the imported ones, then one empty place to show that the run
        // ends. For "starts at 3" that is four reads: keep, a, b and nothing, so the copies are
        // numbered from 1 and not from 3.
        EXPECT_EQ(values(dest, "unit_type", "type_id", 1 + int(c.expected.size()) + 1),
                  QStringList{S("keep")} + c.expected + QStringList{QString()});
        // The main window has to go before the next openOn(), which makes another mission current
        // through a new one.
        menu.reset();
    }
}

TEST_F(ImportTest, AMissionImportedIntoItselfDoublesOnceAndIsWrittenOnce)
{
    // Source and destination are one file. Records to copy must be settled before any are added,
    // or the run would go on into its own copies and not end.
    const QString m = mission(QStringLiteral("self.mis"), profile({
        "[unit_type.0]", "type_id=1101", "name=Spitfire", "[unit_type.1]", "type_id=2101", "name=Bf 109",
        "[unit.0]", "id=1001", "type_id=1101", "[unit.1]", "id=2001", "type_id=2101", "[unit.2]", "id=700",
        "[runway.0]", "id=HAWK", "heading=250",
    }));
    openOn(m);
    // Taken after the window is open, so that writes made while opening do not count. Six records
    // then have to reach the disk in a single write.
    const quint64 writes = ProfileCache::instance().counters().writes;
    {
        ScriptedDialogs d;
        importFrom(m, d);
        EXPECT_TRUE(d.calls.size() == 1) << "no message";
    }
    EXPECT_EQ(ProfileCache::instance().counters().writes, writes + 1);
    ProfileCache::instance().clear();
    // Types 0 and 1 are copied to 2 and 3, and number 4 is empty: the copies were not copied in
    // turn.
    EXPECT_EQ(values(m, "unit_type", "type_id", 5), (QStringList{S("1101"), S("2101"), S("1101"), S("2101"), QString()}));
    EXPECT_EQ(values(m, "unit_type", "name", 4), (QStringList{S("Spitfire"), S("Bf 109"), S("Spitfire"), S("Bf 109")}));
    // The copies of 1001 and 2001 take the next ids of their bands, 1002 and 2002. 700 lies below
    // the bands and so appears twice.
    EXPECT_EQ(values(m, "unit", "id", 7), (QStringList{S("1001"), S("2001"), S("700"), S("1002"), S("2002"), S("700"), QString()}));
    // The third unit has no type_id, and its copy at index 5 gets none either. The others keep
    // their type ids, since unit types are copied without renumbering.
    EXPECT_EQ(values(m, "unit", "type_id", 6), (QStringList{S("1101"), S("2101"), QString(), S("1101"), S("2101"), QString()}));
    // Runway ids are copied unchanged, even where that makes a duplicate.
    EXPECT_EQ(values(m, "runway", "id", 3), (QStringList{S("HAWK"), S("HAWK"), QString()}));
}

TEST_F(ImportTest, AsksAgainWithABeepUntilTheFileExistsOrTheAnswerIsEmpty)
{
    const QString dest = mission(QStringLiteral("dest.mis"), profile({"[mission]", "title=Home"}));
    const QString src = mission(QStringLiteral("src.mis"), profile({"[runway.0]", "id=BIGG"}));
    openOn(dest);
    {
        ScriptedDialogs d;
        // The answers are used up in this order. The first two are refused with a beep each, and
        // the third is accepted and imported.
        d.expectInput(kPrompt, dir.file(QStringLiteral("missing.mis")));
        d.expectInput(kPrompt, cfs()); // a folder is no file
        d.expectInput(kPrompt, src);
        click("cImportMiss");
        EXPECT_EQ(d.beeps, 2);
        EXPECT_EQ(d.titles, (QStringList{QString(), QString(), QString()})) << "the box has no title of its own";
    }
    ProfileCache::instance().clear();
    EXPECT_EQ(value(dest, S("runway.0"), "id"), S("BIGG"));

    const QByteArray before = readBytes(dest);
    {
        ScriptedDialogs d;
        // One refusal, then an empty answer that ends the asking. The pointer is not touched at
        // all, so Busy is set only once there is a source to import.
        d.expectInput(kPrompt, dir.file(QStringLiteral("missing.mis")));
        d.expectInput(kPrompt, QString());
        click("cImportMiss");
        EXPECT_EQ(d.beeps, 1);
        EXPECT_TRUE(d.pointers.isEmpty());
    }
    EXPECT_EQ(readBytes(dest), before);
}

TEST_F(ImportTest, AMissionThatCannotBeWrittenIsReportedOnce)
{
    const QString dest = mission(QStringLiteral("dest.mis"), profile({"[mission]", "title=Home"}));
    const QString src = mission(QStringLiteral("src.mis"), profile({"[unit_type.0]", "type_id=1101", "name=Spitfire"}));
    // Made read-only before the mission is opened, and the bytes are kept to show afterwards that
    // no part of the import got in.
    QFile::setPermissions(dest, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray before = readBytes(dest);
    openOn(dest);
    {
        ScriptedDialogs d;
        d.expectInput(kPrompt, src);
        // One box, not one for each key of each record.
        d.expectMessage(QStringLiteral("Error  0 Writing to ") + dest +
                            QStringLiteral("\r\nThe file is read-only."),
                        mb::Exclamation | mb::OkOnly);
        click("cImportMiss");
    }
    EXPECT_EQ(readBytes(dest), before);
    EXPECT_EQ(CurrentMission(), dest);
}

TEST_F(ImportTest, WithoutACurrentMissionTheImportIsRefusedOnce)
{
    const QString src = mission(QStringLiteral("src.mis"), profile({"[unit_type.0]", "type_id=1101", "[unit.0]", "id=1000"}));
    // Opened without a command argument, so no mission is current. The source is still asked for
    // first, and the message then has nothing between "Writing to " and the line break, where the
    // path would stand.
    openMenu(cfs());
    ScriptedDialogs d;
    d.expectInput(kPrompt, src);
    d.expectMessage(QStringLiteral("Error  0 Writing to \r\nNo mission file is chosen."),
                    mb::Exclamation | mb::OkOnly);
    click("cImportMiss");
    EXPECT_EQ(CurrentMission(), QString());
}

TEST_F(ImportTest, ASourceThatIsNoMissionImportsNothingAndTouchesNothing)
{
    const QString dest = mission(QStringLiteral("dest.mis"), profile({"[mission]", "title=Home", "[unit.0]", "id=1001"}));
    // 37 is odd, so the product modulo 256 goes through each byte value once in 256 steps, zero
    // bytes and line ends included; 4096 bytes repeat that 16 times.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 37) & 0xFF);
    // None of these holds a record. The line "unit.0 id=1" in the text file looks like one, but
    // without brackets it is no section.
    const QString sources[] = {
        dir.write(QStringLiteral("empty.mis"), QByteArray()),
        dir.write(QStringLiteral("binary.bin"), binary),
        dir.write(QStringLiteral("text.txt"), "just some notes\r\nunit.0 id=1\r\n"),
    };
    openOn(dest);
    const QByteArray before = readBytes(dest);
    for (const QString &src : sources) {
        SCOPED_TRACE(qPrintable(src));
        const quint64 writes = ProfileCache::instance().counters().writes;
        ScriptedDialogs d;
        importFrom(src, d);
        EXPECT_EQ(d.calls.size(), 1) << "only the input box";
        EXPECT_EQ(d.beeps, 0);
        // Comparing the bytes would miss a rewrite with the same contents; the counter shows that
        // there was no write.
        EXPECT_EQ(ProfileCache::instance().counters().writes, writes);
        EXPECT_EQ(readBytes(dest), before);
    }
}

// The extension is added only where it is missing. ".mis" alone already ends in it, whereas "mis"
// has no dot and gets one.
TEST(ImportMissionName, KeepsAnyLetterCaseOfTheExtension)
{
    EXPECT_EQ(MissionFileName(QStringLiteral("a")), QStringLiteral("a.mis"));
    EXPECT_EQ(MissionFileName(QStringLiteral("a.mIs")), QStringLiteral("a.mIs"));
    EXPECT_EQ(MissionFileName(QStringLiteral(".mis")), QStringLiteral(".mis"));
    EXPECT_EQ(MissionFileName(QStringLiteral("mis")), QStringLiteral("mis.mis"));
}

} // namespace

namespace {

// A name without a folder is a mission of the listed folder, wherever the program runs; the
// status line then says what came in and from which file.
TEST_F(ImportTest, ARelativeNameIsTakenInTheListedFolderAndTheStatusLineSaysWhatCameIn)
{
    const QString dest = mission(QStringLiteral("dest.mis"), profile({"[mission]", "title=Home"}));
    const QString src = mission(QStringLiteral("src.mis"), profile({
                                                               "[unit_type.0]",
                                                               "type_id=1101",
                                                               "[unit.0]",
                                                               "id=1001",
                                                               "[unit.1]",
                                                               "id=1002",
                                                               "[runway.0]",
                                                               "id=BIGG",
                                                               "[runway.1]",
                                                               "id=HAWK",
                                                           }));
    // An empty folder to run in: a name resolved against the working directory would find no
    // mission there.
    QDir().mkpath(dir.file(QStringLiteral("elsewhere")));
    QDir().mkpath(cfs() + S("/sub/missions of the second squadron"));
    // The same file name as the source above, but with another type_id and in a folder below, so
    // that the two cannot be confused.
    mission(QStringLiteral("sub/missions of the second squadron/src.mis"), profile({"[unit_type.0]", "type_id=9999"}));
    openOn(dest);
    ASSERT_TRUE(QDir::setCurrent(dir.file(QStringLiteral("elsewhere")))) << "the program runs elsewhere now";
    auto *status = control<StatusLine>("StatusLine");
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->accessibleName().isEmpty());
    {
        ScriptedDialogs d;
        d.expectInput(kPrompt, S("nothing.mis")); // not in the listed folder: asked again
        d.expectInput(kPrompt, S("src.mis"));
        click("cImportMiss");
        EXPECT_EQ(d.beeps, 1);
    }
    ProfileCache::instance().clear();
    // 1101 is from the src.mis in the listed folder itself; 9999 would mean the one in the
    // subfolder had been taken.
    EXPECT_EQ(value(dest, S("unit_type.0"), "type_id"), S("1101"));
    // Each count has its own singular and plural, so one type reads "1 unit type" and two runways
    // "2 runways". A count of zero takes the plural, as the next import shows.
    const QString expected =
        S("Imported 2 units, 1 unit type, 2 runways from ") + QDir::toNativeSeparators(src);
    EXPECT_EQ(status->status(), expected);
    EXPECT_EQ(status->toolTip(), expected);

    // A folder below the listed one, named relatively, works too.
    {
        ScriptedDialogs d;
        // The slash in the name does not make it a full path; it is joined to the listed folder as
        // a plain name is.
        d.expectInput(kPrompt, S("sub/missions of the second squadron/src.mis"));
        click("cImportMiss");
    }
    EXPECT_EQ(status->toolTip(), S("Imported 0 units, 1 unit type, 0 runways from ") +
                                     QDir::toNativeSeparators(cfs() + S("/sub/missions of the second squadron/src.mis")));

    // On a narrow window the path is cut in the middle; the tooltip keeps all of it.
    menu->resize(menu->minimumSizeHint().width(), menu->height());
    // The resize has to reach the status line before its shortened text can be looked at.
    QCoreApplication::processEvents();
    // Makes sure the full text really is too wide here; otherwise the checks for a cut path would
    // say nothing. status() gives the whole line, text() what is shown of it.
    ASSERT_GT(status->fontMetrics().horizontalAdvance(status->status()), status->contentsRect().width());
    // The ellipsis character. The cut must leave both ends readable: what was done at the front
    // and the file's name at the back.
    EXPECT_TRUE(status->text().contains(QChar(0x2026))) << qPrintable(status->text());
    EXPECT_TRUE(status->text().startsWith(S("Imported ")));
    EXPECT_TRUE(status->text().endsWith(S("src.mis")));
    EXPECT_EQ(status->toolTip(), status->status());
}

TEST_F(ImportTest, AnImportThatAddsNothingSaysSo)
{
    const QString dest = mission(QStringLiteral("dest.mis"), profile({"[mission]", "title=Home"}));
    const QString src = mission(QStringLiteral("src.mis"), profile({"[mission]", "title=Nothing to bring"}));
    const QString empty = mission(QStringLiteral("empty.mis"), profile({"[mission]", "title=None"}));
    openOn(dest);
    {
        // The destination can be written here, so the line comes from the source having no units,
        // types or runways.
        ScriptedDialogs d;
        importFrom(empty, d);
    }
    EXPECT_EQ(control<StatusLine>("StatusLine")->status(),
              S("Nothing was imported from ") + QDir::toNativeSeparators(empty));
    // From here on the destination is read-only. This source has no records either, yet the box
    // about writing still comes. The status line then has to name src, which shows that it was set
    // anew and not left from the import before.
    QFile::setPermissions(dest, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    {
        ScriptedDialogs d;
        d.expectInput(kPrompt, src);
        d.expectMessage(QStringLiteral("Error  0 Writing to ") + dest +
                            QStringLiteral("\r\nThe file is read-only."),
                        mb::Exclamation | mb::OkOnly);
        click("cImportMiss");
    }
    EXPECT_EQ(control<StatusLine>("StatusLine")->status(),
              S("Nothing was imported from ") + QDir::toNativeSeparators(src));
}

} // namespace

namespace {

// The status line says what the mission holds: the import's line goes when its step is undone,
// whichever window undid it, and comes back when the step is done again. A step made after
// the import is undone first and leaves the line alone.
TEST_F(ImportTest, TheImportedLineGoesWhenItsStepIsUndoneAndComesBackOnRedo)
{
    const QString dest = mission(QStringLiteral("dest.mis"), profile({"[mission]", "title=Home"}));
    const QString src = mission(QStringLiteral("src.mis"), profile({"[unit_type.0]", "type_id=1101", "[unit.0]", "id=1001"}));
    openOn(dest);
    auto *status = control<StatusLine>("StatusLine");
    {
        ScriptedDialogs d;
        importFrom(src, d);
    }
    // The destination has no units, so the imported one gets 1001, the first id of its band, and
    // this is the id looked for further down.
    const QString imported = S("Imported 1 unit, 1 unit type, 0 runways from ") + QDir::toNativeSeparators(src);
    ASSERT_EQ(status->status(), imported);

    // A save made after the import is the newest step.
    ASSERT_EQ(WriteMissionKey(u"mission", u"title", u"Home again"), 1);
    // The steps run in order, each starting from what the one before left. The history is the
    // import and then the title save: the first undo takes back the save and leaves the line, the
    // second takes back the import and clears it. UndoMission(false) undoes and UndoMission(true)
    // redoes.
    const struct
    {
        const char *what;
        std::function<void()> act;
        const char *line; // "*" for the import's line
    } steps[] = {
        {"the later save undone", [&] { click("cUndo"); }, "*"},
        {"the import undone in the main window", [&] { click("cUndo"); }, ""},
        {"the import redone", [&] { click("cRedo"); }, "*"},
        // As an editor's or the map's Undo key does.
        {"the import undone from another window", [] { UndoMission(false); }, ""},
        {"redone from another window", [] { UndoMission(true); }, "*"},
    };
    for (const auto &step : steps) {
        // Names the step in a failure, since the same check runs for all of them.
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(status->status(), S(step.line) == S("*") ? imported : S(step.line));
    }
    // The last step was a redo, so the imported unit has to be in the mission again and not just
    // the line about it.
    EXPECT_EQ(ReadProfileString(dest, u"unit.0", u"id", u"", kMissionBuffer), S("1001"));

    // Another line said meanwhile is not taken off by an undo.
    PostStatus(S("Something else"));
    // The title save is still undone at this point, so this takes back the import itself; the
    // missing unit below proves it. Neither this undo nor the redo after it may replace the newer
    // line.
    click("cUndo");
    EXPECT_EQ(status->status(), S("Something else"));
    EXPECT_EQ(ReadProfileString(dest, u"unit.0", u"id", u"", kMissionBuffer), QString());
    click("cRedo");
    EXPECT_EQ(status->status(), S("Something else"));
}

} // namespace

namespace {

// Browse beside Import Mission: the platform's file dialog opens in the listed folder (not
// wherever the program runs) showing missions; what it chooses is imported as a typed path is,
// and cancelling it does nothing.
TEST_F(ImportTest, BrowseChoosesTheSourceInAFileDialogOpenedInTheListedFolder)
{
    const QString dest = mission(QStringLiteral("dest.mis"), profile({"[mission]", "title=Home"}));
    const QString src = mission(QStringLiteral("src.mis"), profile({"[runway.0]", "id=BIGG"}));
    QDir().mkpath(dir.file(QStringLiteral("elsewhere")));
    openOn(dest);
    // Moved away after the main window is open, so a dialog that started in the working directory
    // would fail the folder check below.
    ASSERT_TRUE(QDir::setCurrent(dir.file(QStringLiteral("elsewhere"))));
    auto *browse = control<QPushButton>("cImportBrowse");
    ASSERT_NE(browse, nullptr);
    EXPECT_FALSE(browse->accessibleName().isEmpty());
    auto *status = control<StatusLine>("StatusLine");
    const QByteArray before = readBytes(dest);

    // The importing case has to come last: the two before it compare the file with its first
    // contents and expect an empty status line. A vanished file gives one beep and ends there,
    // unlike a typed path, which is asked for again.
    const struct
    {
        const char *what;
        QString chosen;
        int beeps;
        bool imports;
    } cases[] = {
        {"cancelled", QString(), 0, false},
        {"a file gone since the dialog listed it", cfs() + S("/gone.mis"), 1, false},
        {"a mission chosen", src, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs d;
        d.expectFile(FileChoice::Open, c.chosen);
        click("cImportBrowse");
        ASSERT_EQ(d.calls.size(), 1) << "the file dialog alone: no typed-path box";
        EXPECT_EQ(d.calls.front().kind, ScriptedDialogs::Call::File);
        EXPECT_EQ(d.calls.front().text, S("Import Mission"));
        // Both paths are cleaned first, so that a trailing slash or a doubled separator makes no
        // difference.
        EXPECT_EQ(QDir::cleanPath(d.calls.front().startFolder), QDir::cleanPath(cfs()));
        EXPECT_TRUE(d.calls.front().filter.contains(S("*.mis"))) << qPrintable(d.calls.front().filter);
        EXPECT_EQ(d.beeps, c.beeps);
        ProfileCache::instance().clear();
        if (c.imports) {
            EXPECT_EQ(value(dest, S("runway.0"), "id"), S("BIGG"));
            EXPECT_EQ(status->status(),
                      S("Imported 0 units, 0 unit types, 1 runway from ") + QDir::toNativeSeparators(src));
            // The undo text names the import, so the whole of it can be taken back by a single
            // undo.
            EXPECT_TRUE(UndoProfileText(dest).startsWith(S("Import Mission"))) << "one undoable step";
        } else {
            EXPECT_EQ(readBytes(dest), before);
            EXPECT_TRUE(status->status().isEmpty());
        }
    }
}

} // namespace

// The other windows' file dialogs open in the folder the main window lists, which may be
// another than the current mission's once the user has browsed on.
TEST_F(ImportTest, OtherWindowsFileDialogsOpenInTheListedFolder)
{
    const QString dest = mission(QStringLiteral("dest.mis"), profile({"[mission]", "title=Home",
                                                                      "[waypoint_path.0]", "id=5000"}));
    // A folder below the mission's own, so that the listed folder and the current mission's folder
    // differ.
    const QString other = cfs() + QStringLiteral("/campaign");
    QDir().mkpath(other);
    // The fixture's set-up does not register these windows, and show() below needs the real
    // waypoint path window with its Browse button.
    RegisterMissionEditors();
    openOn(dest);
    enterFolder(other);
    ASSERT_EQ(QDir::cleanPath(CurrentMission()), QDir::cleanPath(dest)) << "entering a folder chooses nothing";
    QWidget *w = WindowRegistry::instance().show(windows::WyptPath);
    ASSERT_NE(w, nullptr);
    ScriptedDialogs d;
    // An empty choice cancels the dialog. Just the folder it opens in matters here, so nothing is
    // imported.
    d.expectFile(FileChoice::Open, QString());
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cImportRouteBrowse")), Qt::LeftButton);
    ASSERT_EQ(d.calls.size(), 1);
    EXPECT_EQ(QDir::cleanPath(d.calls.front().startFolder), QDir::cleanPath(other));
    w->close();
}
