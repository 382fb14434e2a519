// brisca-tool end to end: real processes, real files, exit codes and output bytes.
#include "support/temp_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using brisca::test::TempDir;
using brisca::test::readBytes;

namespace {

// Both streams are kept as raw bytes, because a mission's text can hold single bytes such as \xE9
// that are not valid UTF-8.
struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the built program to its end and collects what it left. A run longer than 20 seconds fails
// the test through EXPECT, since ASSERT cannot be used in a function that returns a value; the
// caller still gets a result and goes on.
ToolRun tool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(BRISCA_BIN_DIR "/brisca-tool"), args);
    EXPECT_TRUE(p.waitForFinished(20000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Each oddity here serves a test: a comment before the first section, a title that is a reference
// into section strings, spaces round an equals sign and after a value, and an e-acute stored as
// the single byte E9. The tests compare whole files with it, so a change here changes what they
// expect.
const QByteArray kMission = "; made by hand\r\n[mission]\r\ntitle=%t1%\r\nSummary = Cross the coast \r\n"
                            "[unit.0]\r\nid=1000\r\nname=Caf\xE9\r\n[strings]\r\n\"t1\"=Eagle Day\r\n";

// Reads the literal as UTF-8, unlike the mission bytes: an e-acute is \xC3\xA9 in an argument and
// \xE9 in a file.
QString S(const char *s) { return QString::fromUtf8(s); }

TEST(Tool, GetFollowsReferencesAndRawDoesNot)
{
    TempDir dir;
    const QString f = dir.write(S("m.mis"), kMission);
    // The cases fix these rules: section and key names match in any case, spaces round a value are
    // dropped, and keys are listed in file order with their own spelling. An absent key still
    // prints an empty line, whereas the keys of an absent section print nothing at all. None of
    // these is an error, so the status is 0 throughout.
    struct Case { QStringList args; QByteArray out; } cases[] = {
        {{S("get"), f, S("mission"), S("title")}, "Eagle Day\n"},
        {{S("get"), f, S("MISSION"), S("summary")}, "Cross the coast\n"},
        {{S("get"), f, S("unit.0"), S("name")}, "Caf\xE9\n"},
        {{S("get"), f, S("unit.0"), S("absent")}, "\n"},
        {{S("get"), S("--raw"), f, S("mission"), S("title")}, "%t1%\n"},
        {{S("get"), S("--raw"), f, S("mission"), S("absent"), S("fallback")}, "fallback\n"},
        {{S("get"), S("--raw"), f, S("nosection"), S("title")}, "\n"},
        {{S("keys"), f, S("mission")}, "title\nSummary\n"},
        {{S("keys"), f, S("absent")}, ""},
        {{S("sections"), f}, "mission\nunit.0\nstrings\n"},
        // The raw form is the profile function itself: a missing file gives the default.
        {{S("get"), S("--raw"), dir.file(S("missing.mis")), S("mission"), S("title"), S("fallback")}, "fallback\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(Tool, SetWritesOneKeyAndKeepsEveryOtherByte)
{
    TempDir dir;
    const QString f = dir.write(S("m.mis"), kMission);
    // The same copy of the expected bytes is carried from this set to the next, so the second
    // comparison also proves that the first edit stayed.
    ToolRun r = tool({S("set"), f, S("unit.0"), S("name"), S("Spitfire")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    QByteArray expected = kMission;
    expected.replace("name=Caf\xE9", "name=Spitfire");
    EXPECT_EQ(readBytes(f), expected);

    // A referenced text changes in section strings; the reference stays.
    r = tool({S("set"), f, S("mission"), S("title"), S("Adlertag")});
    EXPECT_EQ(r.exitCode, 0);
    expected.replace("\"t1\"=Eagle Day", "\"t1\"=Adlertag");
    EXPECT_EQ(readBytes(f), expected);

    // New section at the end; non-ASCII text stored as the file's single bytes.
    r = tool({S("set"), f, S("unit.1"), S("name"), S("Bf 109 \xC3\xA9")});
    EXPECT_EQ(r.exitCode, 0);
    // The argument's two bytes C3 A9 must arrive as the one byte E9, and the new section must use
    // the file's CR LF line ends.
    EXPECT_TRUE(readBytes(f).endsWith("[unit.1]\r\nname=Bf 109 \xE9\r\n"));

    // A file that does not exist yet is created when its folder is there, with CR LF line ends and
    // nothing before the section.
    const QString created = dir.file(S("new.mis"));
    EXPECT_EQ(tool({S("set"), created, S("mission"), S("title"), S("T")}).exitCode, 0);
    EXPECT_EQ(readBytes(created), QByteArray("[mission]\r\ntitle=T\r\n"));
}

TEST(Tool, RefusedSetExitsOneAndLeavesTheFile)
{
    TempDir dir;
    const QString f = dir.write(S("m.mis"), kMission);
    ASSERT_TRUE(QFile::setPermissions(f, brisca::test::kModeReadOnly));
    const QString missingFolder = dir.file(S("none/m.mis"));
    // Three different reasons to refuse: the file's permissions, a value that would break the line
    // structure, and a path whose folder is not there. The table is built after the permissions
    // are set, and its second case gets a writable file of its own so that the value alone is at
    // fault.
    struct Case { QString file; QString value; const char *reason; } cases[] = {
        {f, S("x"), "read-only"},
        {dir.write(S("w.mis"), kMission), S("two\nlines"), "line break"},
        {missingFolder, S("x"), "folder does not exist"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        // For the path in the missing folder this is empty both before and after, so the
        // comparison cannot tell whether a file was made; the check after the loop does that.
        const QByteArray before = readBytes(c.file);
        const ToolRun r = tool({S("set"), c.file, S("mission"), S("title"), c.value});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("Error  0 Writing to " + QFile::encodeName(c.file))) << r.err.constData();
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.constData();
        EXPECT_EQ(readBytes(c.file), before);
    }
    EXPECT_FALSE(QFile::exists(missingFolder));
}

TEST(Tool, WriteThatFailsPartWayLeavesTheOldFile)
{
    // A file-size limit of 8 KB makes the rewrite of a 16 KB mission fail half-way.
    TempDir dir;
    QByteArray mission = kMission + "[padding]\r\n";
    // Adds whole lines until the mission has at least 16384 bytes, twice the limit set below.
    for (int i = 0; mission.size() < 16 * 1024; ++i)
        mission += "line" + QByteArray::number(i) + "=text to make the file larger than the limit\r\n";
    const QString f = dir.write(S("big.mis"), mission);
    QProcess p;
    // The shell counts this limit in blocks of 512 bytes, so 16 blocks are 8192 bytes. With -c,
    // the first argument after the script is $0, here the tool, and the next is $1, the mission.
    // exec puts the tool in the shell's place, so the status read below is the tool's own.
    p.start(S("/bin/sh"), {S("-c"), S("ulimit -f 16; exec \"$0\" set \"$1\" unit.0 name Hurricane"),
                           S(BRISCA_BIN_DIR "/brisca-tool"), f});
    ASSERT_TRUE(p.waitForFinished(20000));
    // Writing past the limit raises SIGXFSZ, which ends a process by default. A normal exit shows
    // that the tool got the failure as a write error and could report it.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "the limit must not kill the program";
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("Error  0 Writing to " + QFile::encodeName(f)));
    EXPECT_EQ(readBytes(f), mission);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{S("big.mis")}) << "no temporary file left behind";
}

TEST(Tool, CheckTakesFilesAndFoldersOfMissions)
{
    TempDir dir;
    QDir().mkdir(dir.file(S("missions")));
    // The folder holds one mission with an upper-case suffix, one with nothing to report, and a
    // text file with mission content. The text file's unit must not appear in the output, so the
    // choice goes by name and not by content.
    dir.write(S("missions/b.MIS"), "[unit.0]\r\nid=1000\r\ntype_id=9999\r\n");
    dir.write(S("missions/a.mis"), "[mission]\r\ntitle=clean\r\n");
    dir.write(S("missions/notes.txt"), "[unit.0]\r\nid=1000\r\n");
    // Unit type 1 exists, so the units' types raise no error. The numbering jumps from unit.0 to
    // unit.2, which gives the one warning.
    const QString warnOnly = dir.write(S("w.mis"), "[unit.0]\r\nid=1000\r\ntype_id=1\r\n[unit_type.0]\r\ntype_id=1\r\n"
                                                   "[unit.2]\r\nid=1002\r\ntype_id=1\r\n");
    ToolRun r = tool({S("check"), warnOnly});
    EXPECT_EQ(r.exitCode, 0) << "warnings alone do not fail a script";
    EXPECT_EQ(r.out, QFile::encodeName(warnOnly) +
                         ":unit.2:id: warning: unit.2 comes after the gap at unit.1 (no id there): the map, the import "
                         "and the look-ups never see it\n");
    r = tool({S("check"), dir.file(S("missions"))});
    // An error makes the status 1, where the warning above left it at 0. Each finding is one line
    // made of the file, section, key, severity and text.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QFile::encodeName(dir.file(S("missions/b.MIS"))) +
                         ":unit.0:type_id: error: unit type 9999 matches no unit_type\n")
        << "only the missions of the folder, and a.mis has nothing to say";
}

// Every command that reads a FILE names a file it cannot read and exits 2, printing nothing
// on standard output; `bad` is such a file. A folder is a valid argument of check only.
void expectEveryReaderRefuses(const TempDir &dir, const QString &bad, const char *why, bool checkToo = true)
{
    // Both files are written before any call: one that check can read without a finding, and one
    // whose bytes show whether a refused import touched its destination.
    const QString good = dir.write(S("good.mis"), "[mission]\r\ntitle=clean\r\n");
    const QString dest = dir.write(S("dest.mis"), kMission);
    // The bad path takes the place of the file to be read in each call. For import and
    // pack-outline that is the source, and the destination is usable, so a failure can come from
    // the source alone.
    QList<QStringList> calls = {
        {S("get"), bad, S("mission"), S("title")},
        {S("keys"), bad, S("mission")},
        {S("sections"), bad},
        {S("summary"), bad},
        {S("flightplan"), bad},
        {S("import"), bad, dest},
        {S("pack-outline"), bad, dir.file(S("packed.bin"))},
    };
    if (checkToo)
        calls.append({S("check"), bad});
    for (const QStringList &args : calls) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const ToolRun r = tool(args);
        // Status 2 means the input could not be read. It is kept apart from 1, which stands for a
        // failed write or for errors found by check.
        EXPECT_EQ(r.exitCode, 2) << r.err.constData();
        // The message must start with the program and the path, which also tells it apart from the
        // usage text that goes with status 2 for a wrong call.
        EXPECT_TRUE(r.err.startsWith("brisca-tool: " + QFile::encodeName(bad) + ": ")) << r.err.constData();
        EXPECT_TRUE(r.err.contains(why)) << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.constData();
    }
    EXPECT_EQ(readBytes(dest), kMission) << "an import from a file that cannot be read writes nothing";
    EXPECT_FALSE(QFile::exists(dir.file(S("packed.bin"))));
    if (!checkToo)
        return;

    // check goes on with the files it can read, and still exits 2.
    const QString faulty = dir.write(S("faulty.mis"), "[unit.0]\r\nid=1000\r\ntype_id=9999\r\n");
    // The bad file stands between two readable ones. The first file's finding must still be
    // printed, and the status is 2 although that finding alone would give 1. The last file is
    // clean and adds no line.
    const ToolRun r = tool({S("check"), faulty, bad, good});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, QFile::encodeName(faulty) + ":unit.0:type_id: error: unit type 9999 matches no unit_type\n");
}

TEST(Tool, AMissingFileIsNamedAndExitsTwo)
{
    TempDir dir;
    expectEveryReaderRefuses(dir, dir.file(S("typo.mis")), "no such file");
}

TEST(Tool, AFolderInPlaceOfAFileIsNamedAndExitsTwo)
{
    TempDir dir;
    // The name ends like a mission's, so the refusal has to come from its being a folder and not
    // from its suffix.
    const QString folder = dir.file(S("folder.mis"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // Only check takes a folder (it stands for the missions in it); the others refuse it.
    TempDir other;
    expectEveryReaderRefuses(other, folder, "a folder", false);
    const ToolRun r = tool({S("check"), folder});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.err.isEmpty() && r.out.isEmpty()) << "a folder without missions has nothing to say";
}

TEST(Tool, AnUnreadableFileIsNamedAndExitsTwo)
{
    TempDir dir;
    const QString locked = dir.write(S("locked.mis"), kMission);
    // Write permission alone remains, so the file exists but its owner cannot open it for reading.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    // Root passes over permission bits, so the test tries to open the file and skips if that
    // works.
    if (QFile probe(locked); probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "root reads every file";
    expectEveryReaderRefuses(dir, locked, "cannot be read");
    // The raw form is the profile function: it reads an unreadable file as empty.
    const ToolRun raw = tool({S("get"), S("--raw"), locked, S("mission"), S("title"), S("dflt")});
    EXPECT_EQ(raw.exitCode, 0);
    // The default comes back with status 0, where the same call without --raw exits 2.
    EXPECT_EQ(raw.out, QByteArray("dflt\n"));
}

TEST(Tool, ImportIntoAFileThatCannotBeWrittenExitsOne)
{
    TempDir dir;
    const QString src = dir.write(S("src.mis"), "[unit_type.0]\r\ntype_id=1101\r\n[unit.0]\r\nid=1005\r\n");
    const QString readOnly = dir.write(S("ro.mis"), kMission);
    ASSERT_TRUE(QFile::setPermissions(readOnly, brisca::test::kModeReadOnly));
    struct Case { QString dest; const char *reason; } cases[] = {
        {readOnly, "read-only"},
        {dir.file(S("none/dest.mis")), "folder does not exist"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        // Existence is asked first because the second destination must stay absent. An absent file
        // counts as empty on both sides, and the check after the loop shows that its folder was
        // not made either.
        const QByteArray before = QFile::exists(c.dest) ? readBytes(c.dest) : QByteArray();
        const ToolRun r = tool({S("import"), src, c.dest});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("Error  0 Writing to " + QFile::encodeName(c.dest))) << r.err.constData();
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty()) << "no count of records that were not copied";
        EXPECT_EQ(QFile::exists(c.dest) ? readBytes(c.dest) : QByteArray(), before);
    }
    EXPECT_FALSE(QDir(dir.file(S("none"))).exists());

    // Into a file that does not exist yet in a folder that does: created.
    const QString fresh = dir.file(S("fresh.mis"));
    const ToolRun r = tool({S("import"), src, fresh});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out, QByteArray("imported 1 unit types, 1 units, 0 runways\n"));
    // The source has no id 1001: its unit is 1005 and its type is 1101. The number therefore comes
    // from the import, which does not simply copy the source's ids.
    EXPECT_TRUE(readBytes(fresh).contains("id=1001"));
}

TEST(Tool, WrongCallsPrintUsageAndExitTwo)
{
    // The calls have too few arguments, too many, an unknown command, or an option where the
    // command belongs. With --raw, get takes three arguments and an optional default, so two and
    // five are both wrong. The names f, s and k need not exist: the expected answer is the usage
    // text, not a complaint about a file.
    const QStringList calls[] = {{}, {S("get")}, {S("get"), S("f"), S("s")}, {S("set"), S("f"), S("s"), S("k")},
                                 {S("frobnicate")}, {S("keys"), S("f")}, {S("sections")},
                                 {S("get"), S("--raw"), S("f"), S("s")},
                                 {S("get"), S("--raw"), S("f"), S("s"), S("k"), S("d"), S("extra")},
                                 {S("check")}, {S("import"), S("a")}, {S("sections"), S("a"), S("b")},
                                 {S("--raw"), S("f"), S("s"), S("k")}};
    for (const QStringList &args : calls) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const ToolRun r = tool(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.startsWith("usage: brisca-tool"));
        EXPECT_TRUE(r.out.isEmpty());
    }
    const ToolRun help = tool({S("--help")});
    EXPECT_EQ(help.exitCode, 0);
    // Each command's call appears in the usage and as the head of its entry in --help.
    for (const char *call : {"get FILE SECTION KEY", "get --raw FILE SECTION KEY [DEFAULT]", "keys FILE SECTION",
                             "sections FILE", "set FILE SECTION KEY VALUE", "check FILE...", "import SRC DEST",
                             "errlog SIMDIR", "summary FILE", "flightplan FILE", "pack-outline TEXTFILE PACKEDFILE"}) {
        // The line break right after the call makes the whole call match, so an entry with further
        // arguments would not pass. The second check wants the call indented by two spaces and its
        // description by six on the next line.
        EXPECT_TRUE(help.out.contains(QByteArray("brisca-tool ") + call + '\n')) << call;
        EXPECT_TRUE(help.out.contains(QByteArray("\n  ") + call + "\n      ")) << call;
    }
    EXPECT_TRUE(help.out.contains("2 wrong call or a FILE that"));
}

} // namespace

// A path exported as GPX and imported again into another path comes back with the same
// positions, and the tool keeps to its exit codes on the way.
TEST(Tool, ExportedRouteImportsBackIntoAPath)
{
    TempDir dir;
    // The first path has two waypoints and the second has just its id, so waypoints read from the
    // second path later can only have come from the import.
    const QString mission = dir.write(S("m.mis"),
                                      "[mission]\r\ntitle=t\r\n[waypoint_path.0]\r\nid=5000\r\n"
                                      "waypointname.0=Base\r\nwaypoint.0=0,1,N51 6.684,E1 9.000,550,,,,180,,0\r\n"
                                      "waypoint.1=0,1,N51 5.000,E1 12.000,5000,,,,400,,0\r\n"
                                      "[waypoint_path.1]\r\nid=5001\r\n");
    const QString gpx = dir.file(S("route.gpx"));
    const ToolRun out = tool({S("export"), mission, S("--format"), S("gpx"), S("-o"), gpx});
    ASSERT_EQ(out.exitCode, 0) << out.err.constData();
    // rtept is the GPX element for a route point; finding it shows that the file holds a route
    // before it is read back.
    ASSERT_TRUE(readBytes(gpx).contains("<rtept"));

    // The last argument is the number of the path to fill, here waypoint_path.1.
    const ToolRun in = tool({S("import-route"), gpx, mission, S("1")});
    ASSERT_EQ(in.exitCode, 0) << in.err.constData();
    for (const char *key : {"waypoint.0", "waypoint.1"}) {
        const ToolRun a = tool({S("get"), mission, S("waypoint_path.0"), S(key)});
        const ToolRun b = tool({S("get"), mission, S("waypoint_path.1"), S(key)});
        // Action, map, latitude and longitude are fields 0 to 3.
        const QList<QByteArray> fa = a.out.trimmed().split(','), fb = b.out.trimmed().split(',');
        // An absent waypoint prints an empty line, which splits into a single field. Stopping here
        // keeps the reads of fields 2 and 3 within the list.
        ASSERT_GE(fb.size(), 4) << b.out.constData();
        // For waypoint.0 these two checks compare N51 6.684 and E1 9.000. The remaining fields,
        // such as the 550 and 180, are not compared.
        EXPECT_EQ(fb[2], fa[2]) << key;
        EXPECT_EQ(fb[3], fa[3]) << key;
    }

    // A missing route file, a missing mission and an unknown format each give 2, the status for
    // bad input or a wrong call.
    EXPECT_EQ(tool({S("import-route"), dir.file(S("none.gpx")), mission, S("1")}).exitCode, 2);
    EXPECT_EQ(tool({S("export"), dir.file(S("none.mis")), S("--format"), S("gpx")}).exitCode, 2);
    EXPECT_EQ(tool({S("export"), mission, S("--format"), S("shp")}).exitCode, 2);
}

// The tool makes the same kneeboard cards as the waypoint path editor, without a display.
TEST(Tool, KneeboardWritesAPdfOfEveryPath)
{
    TempDir dir;
    const QString mission = dir.write(S("m.mis"),
                                      "[mission]\r\ntitle=Channel Run\r\n[waypoint_path.0]\r\nid=5000\r\n"
                                      "waypointname.0=Hawkinge\r\nwaypoint.0=0,1,N51 6.684,E1 9.000,550,,,,180,,0\r\n"
                                      "waypointname.1=Calais\r\nwaypoint.1=0,1,N50 57.000,E1 51.000,5000,,,,400,,0\r\n");
    const QString pdf = dir.file(S("cards.pdf"));
    // The process is started here and not through the helper, because it needs an environment of
    // its own. The test program's own platform setting would otherwise be inherited and hide a
    // wrong choice by the tool.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(S("QT_QPA_PLATFORM")); // the tool must choose a platform that needs no display
    env.remove(S("DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRISCA_BIN_DIR "/brisca-tool"), {S("kneeboard"), mission, pdf});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    QProcess text;
    // Text in a PDF is often compressed, so it is extracted before the search. The dash sends it
    // to standard output. pdftotext must be installed: if it cannot start, the wait below fails
    // the test.
    text.start(S("pdftotext"), {pdf, S("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QByteArray words = text.readAllStandardOutput();
    EXPECT_TRUE(words.contains("Channel Run")) << words.constData();
    // Calais is the second waypoint, so the cards must go beyond the title and the first point.
    EXPECT_TRUE(words.contains("Calais")) << words.constData();

    EXPECT_EQ(tool({S("kneeboard"), dir.file(S("none.mis")), pdf}).exitCode, 2);
    // The mission is readable and the destination's folder is missing, so this is a failed write
    // with status 1, not the 2 of the unreadable mission above.
    EXPECT_EQ(tool({S("kneeboard"), mission, dir.file(S("no/such/folder/c.pdf"))}).exitCode, 1);
}
