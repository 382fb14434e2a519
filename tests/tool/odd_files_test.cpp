// brisca-tool given what is not a file: a FIFO, a device, a link to /dev/zero, the null device
// and a folder, where it reads a FILE and where it writes an output; and the mission text it
// shows people, escaped so a hostile mission cannot drive the terminal.
#include "base/file_safety.h"
#include "support/fifo_reader.h"
#include "support/system_faults.h"
#include "support/temp_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <grp.h>
#include <unistd.h>
#endif

using brisca::FileKind;
using brisca::fileKind;
using brisca::test::TempDir;
using brisca::test::readBytes;

#ifndef Q_OS_WIN
namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out, err;
};

// The process's resident memory in KB, from /proc (-1 where the system does not say).
qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

enum class As { Tester, Unprivileged };

// The tool where user nobody may start it: the build's own copy may lie under a private folder
// (a checkout in a home folder of mode 700), so it is copied once into a folder anyone may
// pass through.
QString toolFor(As as)
{
    const QString built = QStringLiteral(BRISCA_BIN_DIR "/brisca-tool");
    if (as != As::Unprivileged || ::geteuid() != 0)
        return built;
    static QTemporaryDir shared;
    static const QString copy = [&] {
        const QString to = shared.filePath(QStringLiteral("brisca-tool"));
        QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                 QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                                 QFileDevice::ExeGroup);
        return QFile::copy(built, to) ? to : built;
    }();
    return copy;
}

// Runs the tool, killing it after 10 s or past 1 GB of memory, so a command that blocks on a
// FIFO or reads an endless device fails the test instead of hanging it or exhausting the
// machine. The limits belong to the harness; no case asserts how fast a command is.
// As::Unprivileged runs it as user nobody when the tests run as root: a case that writes to
// /dev/null or /dev/full then cannot replace the real device, however wrong the tool is.
ToolRun tool(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
             As as = As::Tester)
{
    ToolRun r;
    QProcess p;
    p.setProcessEnvironment(env);
    if (as == As::Unprivileged && ::geteuid() == 0) {
        p.setChildProcessModifier([] {
            const gid_t nobody = 65534;
            if (::setgroups(1, &nobody) != 0 || ::setgid(nobody) != 0 || ::setuid(65534) != 0)
                ::_exit(126);
        });
    }
    p.start(toolFor(as), args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "the tool did not start";
        return r;
    }
    QElapsedTimer clock;
    clock.start();
    while (!p.waitForFinished(10)) {
        const qint64 kb = residentKb(p.processId());
        if (clock.elapsed() > 10000 || kb > 1024 * 1024) {
            p.kill();
            p.waitForFinished(5000);
            ADD_FAILURE() << "killed: " << (kb > 1024 * 1024 ? "past 1 GB of memory" : "still running after 10 s");
            return r;
        }
    }
    r.finished = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

const QByteArray kMission = "[mission]\r\ntitle=Eagle Day\r\n[unit_type.0]\r\ntype_id=1101\r\n"
                            "[unit.0]\r\nid=1000\r\ntype_id=1101\r\nposition_lat=N51 6.684\r\n"
                            "position_lon=E1 9.000\r\n[waypoint_path.0]\r\nid=5000\r\n"
                            "waypointname.0=Hawkinge\r\nwaypoint.0=0,1,N51 6.684,E1 9.000,550,,,,180,,0\r\n"
                            "waypointname.1=Calais\r\nwaypoint.1=0,1,N50 57.000,E1 51.000,5000,,,,400,,0\r\n";

const QByteArray kRoute = "<?xml version=\"1.0\"?><gpx version=\"1.1\"><rte>"
                          "<rtept lat=\"51.1\" lon=\"1.1\"/><rtept lat=\"51.2\" lon=\"1.2\"/></rte></gpx>";

// Every command, with `bad` in each place where it reads a FILE.
QList<QStringList> readingCalls(const TempDir &dir, const QString &bad)
{
    const QString good = dir.file(S("good.mis"));
    const QString other = dir.file(S("other.mis"));
    const QString out = dir.file(S("out.file"));
    return {
        {S("get"), bad, S("mission"), S("title")},
        {S("keys"), bad, S("mission")},
        {S("sections"), bad},
        {S("set"), bad, S("mission"), S("title"), S("x")},
        {S("check"), bad},
        {S("check"), good, bad},
        {S("summary"), bad},
        {S("flightplan"), bad},
        {S("diff"), bad, good},
        {S("diff"), good, bad},
        {S("merge"), bad, good, other, S("-o"), out},
        {S("merge"), good, bad, other, S("-o"), out},
        {S("merge"), good, other, bad, S("-o"), out},
        {S("kneeboard"), bad, out},
        {S("import"), bad, other},
        {S("import"), good, bad},
        {S("import-route"), bad, other, S("0")},
        {S("import-route"), dir.file(S("route.gpx")), bad, S("0")},
        {S("export"), bad, S("--format"), S("gpx"), S("-o"), out},
        {S("export"), good, S("--format"), S("gpx"), S("--settings"), bad, S("-o"), out},
        {S("pack-outline"), bad, out},
    };
}

TEST(ToolOddFiles, WhatIsNotAFileIsRefusedAtOnceWhereAFileIsRead)
{
    TempDir dir;
    dir.write(S("good.mis"), kMission);
    dir.write(S("other.mis"), kMission);
    dir.write(S("route.gpx"), kRoute);
    QString why;
    const QString fifo = dir.file(S("pipe.mis"));
    if (!brisca::test::makeFifo(fifo, &why))
        GTEST_SKIP() << "no FIFO here: " << why.toStdString();
    const QString zeroLink = dir.file(S("zero.mis"));
    ASSERT_TRUE(QFile::link(S("/dev/zero"), zeroLink));
    struct Odd
    {
        QString path;
        FileKind kind;
    } odds[] = {{fifo, FileKind::Special}, {zeroLink, FileKind::Special}, {S("/dev/zero"), FileKind::Special},
                {dir.path(), FileKind::Folder}};
    for (const Odd &odd : odds) {
        for (const QStringList &args : readingCalls(dir, odd.path)) {
            if (odd.kind == FileKind::Folder && args[0] == QLatin1String("check"))
                continue; // check takes a folder for the missions in it
            SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
            const ToolRun r = tool(args);
            ASSERT_TRUE(r.finished);
            EXPECT_EQ(r.exitCode, 2) << r.err.constData();
            EXPECT_TRUE(r.err.contains(QFile::encodeName(odd.path) + ": ")) << r.err.constData();
            EXPECT_TRUE(r.err.contains(odd.kind == FileKind::Folder ? "a folder" : "not a regular file"))
                << r.err.constData();
            // diff keeps its own words for a folder.
            if (odd.kind == FileKind::Folder && args[0] == QLatin1String("diff")) {
                EXPECT_TRUE(r.err.contains(": it is a folder")) << r.err.constData();
            }
            EXPECT_EQ(fileKind(odd.path), odd.kind);
        }
        // Nothing was written anywhere.
        EXPECT_EQ(readBytes(dir.file(S("good.mis"))), kMission);
        EXPECT_EQ(readBytes(dir.file(S("other.mis"))), kMission);
        EXPECT_FALSE(QFile::exists(dir.file(S("out.file"))));
    }

    // git's diff driver always exits 0, saying on standard error what it could not read.
    const ToolRun git = tool({S("diff"), S("--git"), S("m.mis"), fifo, S("0000"), S("100644"), dir.file(S("good.mis")),
                          S("1111"), S("100644")});
    ASSERT_TRUE(git.finished);
    EXPECT_EQ(git.exitCode, 0);
    EXPECT_TRUE(git.err.contains("not a regular file")) << git.err.constData();

    // get --raw is the profile function: what is not a file reads as missing, so as DEFAULT.
    for (const QString &odd : {fifo, zeroLink}) {
        const ToolRun raw = tool({S("get"), S("--raw"), odd, S("mission"), S("title"), S("dflt")});
        ASSERT_TRUE(raw.finished);
        EXPECT_EQ(raw.exitCode, 0);
        EXPECT_EQ(raw.out, QByteArray("dflt\n"));
    }
}

// The folder readable by everyone, so the tool run without privilege reads its files.
void openToAll(const TempDir &dir)
{
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
}

TEST(ToolOddFiles, TheNullDeviceReadsAsAnEmptyFileButIsNeverAMissionWrittenTo)
{
    TempDir dir;
    openToAll(dir);
    const QString good = dir.write(S("good.mis"), kMission);
    const QString dest = dir.write(S("dest.mis"), kMission);
    const QString null = S("/dev/null");
    ASSERT_EQ(fileKind(null), FileKind::NullDevice);
    struct Case
    {
        QStringList args;
        int exitCode;
        const char *out; // what standard output starts with
        As as = As::Tester;
    } cases[] = {
        {{S("get"), null, S("mission"), S("title")}, 0, "\n"},
        {{S("keys"), null, S("mission")}, 0, ""},
        {{S("sections"), null}, 0, ""},
        {{S("check"), null}, 0, ""},
        {{S("summary"), null}, 0, "Mission: \n"},
        {{S("flightplan"), null}, 0, ""},
        // git passes the null device for the old side of an added file.
        {{S("diff"), null, good}, 1, "+ mission"},
        {{S("diff"), S("--git"), S("m.mis"), null, S("0000"), S("100644"), good, S("1111"), S("100644")}, 0,
         "brisca diff a/m.mis b/m.mis\n+ mission"},
        {{S("merge"), null, null, good, S("-o"), dir.file(S("merged.mis"))}, 0, ""},
        {{S("import"), null, dest}, 0, "imported 0 unit types, 0 units, 0 runways\n"},
        {{S("kneeboard"), null, dir.file(S("cards.pdf"))}, 1, ""},
        // A mission that is written as well as read is never the null device: a save renames a
        // new file over what it replaces.
        {{S("set"), null, S("mission"), S("title"), S("x")}, 2, "", As::Unprivileged},
        {{S("import"), good, null}, 2, "", As::Unprivileged},
        {{S("import-route"), dir.write(S("route.gpx"), kRoute), null, S("0")}, 2, "", As::Unprivileged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const ToolRun r = tool(c.args, QProcessEnvironment::systemEnvironment(), c.as);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.constData();
        EXPECT_TRUE(r.out.startsWith(c.out)) << r.out.constData();
        if (c.exitCode == 2) {
            EXPECT_TRUE(r.err.contains("/dev/null: not a regular file (the null device)")) << r.err.constData();
        }
        ASSERT_EQ(fileKind(null), FileKind::NullDevice);
    }
    EXPECT_EQ(readBytes(dir.file(S("merged.mis"))), kMission);
    EXPECT_EQ(readBytes(dest), kMission);
}

// Each command that writes an output, with `target` as the output.
struct Output
{
    const char *name;
    QStringList args;
    bool sameBytesEachRun; // a PDF carries the time it was made
};

std::vector<Output> outputs(const TempDir &dir, const QString &target)
{
    const QString mission = dir.file(S("good.mis"));
    return {
        {"export", {S("export"), mission, S("--format"), S("geojson"), S("-o"), target}, true},
        {"kneeboard", {S("kneeboard"), mission, target}, false},
        {"pack-outline", {S("pack-outline"), dir.file(S("coast.txt")), target}, true},
        {"merge", {S("merge"), mission, mission, dir.file(S("theirs.mis")), S("-o"), target}, true},
    };
}

TEST(ToolOddFiles, AnOutputThatIsNotAFileIsWrittenIntoOrRefusedNeverReplaced)
{
    TempDir dir;
    openToAll(dir);
    dir.write(S("good.mis"), kMission);
    QByteArray theirs = kMission;
    dir.write(S("theirs.mis"), theirs.replace("title=Eagle Day", "title=Adlertag"));
    dir.write(S("coast.txt"), "55.5 -6.2\n55.6 -6.1\n\n56.0 -6.0\n56.1 -5.9\n");
    QString why;
    const QString fifo = dir.file(S("out.pipe"));
    if (!brisca::test::makeFifo(fifo, &why))
        GTEST_SKIP() << "no FIFO here: " << why.toStdString();
    const QString folder = dir.file(S("out.folder"));
    ASSERT_TRUE(QDir().mkdir(folder));

    // A new file first: what each command writes, to compare the other targets with.
    QMap<QString, QByteArray> written;
    for (const Output &o : outputs(dir, dir.file(S("new.out")))) {
        SCOPED_TRACE(o.name);
        QFile::remove(dir.file(S("new.out")));
        const ToolRun r = tool(o.args);
        ASSERT_TRUE(r.finished);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        written[QString::fromLatin1(o.name)] = readBytes(dir.file(S("new.out")));
        ASSERT_FALSE(written[QString::fromLatin1(o.name)].isEmpty());
    }
    auto same = [&](const Output &o, const QByteArray &bytes) {
        if (o.sameBytesEachRun)
            return bytes == written[QString::fromLatin1(o.name)];
        return bytes.startsWith("%PDF") && bytes.trimmed().endsWith("%%EOF");
    };

    for (const Output &o : outputs(dir, dir.file(S("old.out")))) {
        SCOPED_TRACE(std::string(o.name) + " over an existing file");
        dir.write(S("old.out"), "12345678abcdefgh");
        const ToolRun r = tool(o.args);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_TRUE(same(o, readBytes(dir.file(S("old.out")))));
    }
    for (const Output &o : outputs(dir, fifo)) {
        SCOPED_TRACE(std::string(o.name) + " into a FIFO");
        brisca::test::FifoReader reader(fifo);
        ASSERT_TRUE(reader.ok());
        const ToolRun r = tool(o.args);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_TRUE(same(o, reader.take()));
        EXPECT_EQ(fileKind(fifo), FileKind::Special);
    }
    for (const Output &o : outputs(dir, S("/dev/null"))) {
        SCOPED_TRACE(std::string(o.name) + " into /dev/null");
        const ToolRun r = tool(o.args, QProcessEnvironment::systemEnvironment(), As::Unprivileged);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        ASSERT_EQ(fileKind(S("/dev/null")), FileKind::NullDevice);
    }
    for (const Output &o : outputs(dir, folder)) {
        SCOPED_TRACE(std::string(o.name) + " onto a folder");
        const ToolRun r = tool(o.args);
        ASSERT_TRUE(r.finished);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QFile::encodeName(folder))) << r.err.constData();
        EXPECT_EQ(fileKind(folder), FileKind::Folder);
        EXPECT_TRUE(QDir(folder).isEmpty());
    }

    // A full device: the write fails with a message and the device stays a device. Run without
    // privilege, and only once the rows above show outputs are written into devices: a faulty
    // tool run as root would replace /dev/full itself.
    if (HasFailure() || fileKind(S("/dev/full")) != FileKind::Special)
        return;
    for (const Output &o : outputs(dir, S("/dev/full"))) {
        SCOPED_TRACE(std::string(o.name) + " into /dev/full");
        const ToolRun r = tool(o.args, QProcessEnvironment::systemEnvironment(), As::Unprivileged);
        ASSERT_TRUE(r.finished);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains("/dev/full")) << r.err.constData();
        ASSERT_EQ(fileKind(S("/dev/full")), FileKind::Special);
    }
}

TEST(ToolOddFiles, SettingsAndSimulatorFoldersThatCannotBeReadExitTwo)
{
    TempDir dir;
    const QString mission = dir.write(S("good.mis"), kMission);
    QString why;
    const QString fifo = dir.file(S("Brisca.ini"));
    if (!brisca::test::makeFifo(fifo, &why))
        GTEST_SKIP() << "no FIFO here: " << why.toStdString();
    const QString locked = dir.write(S("locked.ini"), "[runways]\r\n");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    const bool rootReadsAll = QFile(locked).open(QIODevice::ReadOnly);
    struct Case
    {
        QStringList args;
        QString named;
        const char *why;
    } cases[] = {
        {{S("export"), mission, S("--format"), S("kml"), S("--settings"), dir.file(S("none.ini"))},
         dir.file(S("none.ini")), "no such file"},
        {{S("export"), mission, S("--format"), S("kml"), S("--settings"), fifo}, fifo, "not a regular file"},
        {{S("export"), mission, S("--format"), S("kml"), S("--settings"), locked}, locked, "cannot be read"},
        {{S("errlog"), dir.file(S("no such sim"))}, dir.file(S("no such sim")), "no such folder"},
        {{S("errlog"), mission}, mission, "not a folder"},
    };
    for (const Case &c : cases) {
        if (rootReadsAll && c.named == locked)
            continue; // root reads every file
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const ToolRun r = tool(c.args);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.left(r.err.indexOf(':', 13)), "brisca-tool: " + QFile::encodeName(c.named));
        EXPECT_TRUE(r.err.contains(c.why)) << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.constData();
    }
    // A simulator folder without a log lists nothing and is no error.
    EXPECT_EQ(tool({S("errlog"), dir.path()}).exitCode, 0);
}

TEST(ToolOddFiles, StandardErrorHoldsOnlyTheToolsOwnWords)
{
    TempDir dir;
    const QString mission = dir.write(S("good.mis"), kMission);
    QProcessEnvironment unset = QProcessEnvironment::systemEnvironment();
    unset.remove(S("XDG_RUNTIME_DIR"));
    QProcessEnvironment missing = unset;
    missing.insert(S("XDG_RUNTIME_DIR"), dir.file(S("no such folder")));
    struct Case
    {
        QStringList args;
        int exitCode;
        QByteArray err;
    } cases[] = {
        {{S("kneeboard"), mission, dir.file(S("cards.pdf"))}, 0, ""},
        {{S("kneeboard"), dir.file(S("none.mis")), dir.file(S("cards.pdf"))}, 2,
         "brisca-tool: " + QFile::encodeName(dir.file(S("none.mis"))) + ": no such file\n"},
        {{S("get"), mission, S("mission"), S("title")}, 0, ""},
        {{S("summary"), mission}, 0, ""},
    };
    for (const QProcessEnvironment &env : {unset, missing}) {
        for (const Case &c : cases) {
            SCOPED_TRACE((c.args.join(QLatin1Char(' ')) + S(" with XDG_RUNTIME_DIR=") +
                          env.value(S("XDG_RUNTIME_DIR"), S("(unset)")))
                             .toStdString());
            const ToolRun r = tool(c.args, env);
            ASSERT_TRUE(r.finished);
            EXPECT_EQ(r.exitCode, c.exitCode);
            EXPECT_EQ(r.err, c.err);
        }
    }
}

TEST(ToolOddFiles, MissionTextShownToPeopleHasItsControlCharactersEscaped)
{
    TempDir dir;
    // ESC, BEL, DEL and the undefined code-page byte 0x81 (a C1 control) in a title, a unit's
    // type and a waypoint name; a tab and the code page's 0x9B (a closing quote) are text.
    const QByteArray hostile = "[mission]\r\ntitle=Eagle\x1b]0;owned\x07\tDay\x7f\x81\x9b\r\n"
                               "[unit.0]\r\nid=1000\r\ntype_id=9\x1b[2J\r\n";
    const QString plain = dir.write(S("plain.mis"), "[mission]\r\ntitle=Eagle Day\r\n");
    const QString mission = dir.write(S("hostile.mis"), hostile);
    const QByteArray shownTitle = "Eagle\\x1b]0;owned\\x07\tDay\\x7f\\x81\x9b";
    struct Case
    {
        QStringList args;
        QByteArray line; // a line of standard output, as shown
    } cases[] = {
        {{S("summary"), mission}, "Mission: " + shownTitle + "\n"},
        {{S("check"), mission},
         QFile::encodeName(mission) + ":unit.0:type_id: error: unit type 9\\x1b[2J matches no unit_type\n"},
        {{S("diff"), plain, mission}, "mission title: Eagle Day -> " + QByteArray(shownTitle).replace("\x9b", "\xe2\x80\xba") + "\n"},
        {{S("diff"), S("--git"), S("m.mis"), plain, S("0000"), S("100644"), mission, S("1111"), S("100644")},
         "mission title: Eagle Day -> " + QByteArray(shownTitle).replace("\x9b", "\xe2\x80\xba") + "\n"},
        // get prints the value's bytes, as documented.
        {{S("get"), mission, S("mission"), S("title")}, "Eagle\x1b]0;owned\x07\tDay\x7f\x81\x9b\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const ToolRun r = tool(c.args);
        ASSERT_TRUE(r.finished);
        EXPECT_TRUE(r.out.contains(c.line)) << r.out.constData();
    }

    // A flight plan shows no mission text but its path ids.
    const QString paths = dir.write(S("paths.mis"), "[waypoint_path.0]\r\nid=50\x1b[1m00\r\n"
                                                    "waypoint.0=0,1,N51 6.684,E1 9.000,550,,,,180,,0\r\n");
    EXPECT_TRUE(tool({S("flightplan"), paths}).out.contains("Waypoint Path 0:50\\x1b[1m00\n"));

    // A merge writes a file, not a page for people: its result keeps every byte.
    const QString merged = dir.file(S("merged.mis"));
    const ToolRun r = tool({S("merge"), plain, plain, mission, S("-o"), merged});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(readBytes(merged).contains("title=Eagle\x1b]0;owned\x07\tDay\x7f\x81\x9b\r\n"));
}

} // namespace
#endif // !Q_OS_WIN
