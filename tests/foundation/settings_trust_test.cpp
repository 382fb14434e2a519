// What a settings file may have the editor write: the editor's own file anything, a mission
// folder's own file only paths inside that folder. Also start-up's print file (never a FIFO or
// device) and the print itself (never left torn), and a folder that cannot be listed.
#include "base/app_state.h"
#include "base/file_safety.h"
#include "format/formats.h"
#include "mission/print_file.h"
#include "mission/startup.h"
#include "support/fifo_watchdog.h"
#include "support/system_faults.h"
#include "support/temp_files.h"
#include "support/current_mission.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace brisca;
using namespace brisca::test;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

bool isRoot()
{
    // Root opens a file of mode 0; the probe says so without asking who we are.
    TempDir d;
    const QString p = d.write(S("probe"), "x");
    QFile::setPermissions(p, QFileDevice::Permissions());
    return QFile(p).open(QIODevice::ReadOnly);
}

// A mission pack's folder with its own Brisca.ini, a file of the user's outside it and the
// current folder put back afterwards.
class SettingsTrust : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_cwd = QDir::currentPath();
        QDir().mkpath(pack());
        QDir().mkpath(dir.file(S("home")));
        ini = dir.write(S("pack/Brisca.ini"), "[Brisca]\r\n");
        outside = dir.write(S("home/.bashrc"), "alias ll='ls -l'\n");
    }
    void TearDown() override
    {
        QDir::setCurrent(m_cwd);
        ResetAppState();
    }
    QString pack() const { return dir.file(S("pack")); }
    static void link(const QString &target, const QString &at)
    {
        ASSERT_TRUE(QFile::link(target, at)) << qPrintable(at);
    }

    TempDir dir;
    QString ini, outside;

private:
    QString m_cwd;
};

// The table for both keys: where the path leads, and whether the folder's own file may name it.
TEST_F(SettingsTrust, AFolderFileWritesOnlyInsideItsFolder)
{
    QDir().mkpath(dir.file(S("pack/maps")));
    link(outside, dir.file(S("pack/link-out")));
    link(dir.file(S("home/not-yet")), dir.file(S("pack/dangling-out")));
    link(dir.file(S("home")), dir.file(S("pack/home-dir")));
    QDir().mkpath(dir.file(S("home/cfg")));
    link(dir.file(S("home/cfg")), dir.file(S("pack/home-cfg")));
    link(dir.file(S("pack/maps")), dir.file(S("pack/maps-link")));
    link(dir.file(S("home/gone")), dir.file(S("pack/gone-dir")));
    link(dir.file(S("pack/loop-a")), dir.file(S("pack/loop-b")));
    link(dir.file(S("pack/loop-b")), dir.file(S("pack/loop-a")));
    const QString lies = S(" lies outside that file's folder");
    const QString leads = S(" leads through a link outside that file's folder");
    struct Case
    {
        const char *what;
        QString path;      // as the setting names it
        bool trusted;
        bool allowed;
        QString shown;     // the path the refusal names
        QString why;
    } cases[] = {
        {"a file in the folder", dir.file(S("pack/print.txt")), false, true, {}, {}},
        {"a file in a sub-folder", dir.file(S("pack/maps/coast.bin")), false, true, {}, {}},
        {"an existing file in the folder", ini, false, true, {}, {}},
        {"a link to a sub-folder of it", dir.file(S("pack/maps-link/coast.bin")), false, true, {}, {}},
        {"a file elsewhere", outside, false, false, outside, lies},
        {"up and out with ..", dir.file(S("pack/../home/.bashrc")), false, false, outside, lies},
        {"down and up again with ..", dir.file(S("pack/maps/../print.txt")), false, true, {}, {}},
        {"the folder itself", pack(), false, false, pack(), lies},
        {"a link to a file elsewhere", dir.file(S("pack/link-out")), false, false, dir.file(S("pack/link-out")), leads},
        {"a link to nothing yet, elsewhere", dir.file(S("pack/dangling-out")), false, false,
         dir.file(S("pack/dangling-out")), leads},
        {"a file in a linked folder elsewhere", dir.file(S("pack/home-dir/.bashrc")), false, false,
         dir.file(S("pack/home-dir/.bashrc")), leads},
        // The system takes the link first, then "..": this is home/.bashrc, not pack/.bashrc.
        {"through a link, then up with ..", dir.file(S("pack/home-cfg/../.bashrc")), false, false,
         dir.file(S("pack/.bashrc")), leads},
        // Read as text the folder "pack/cfg" is missing, but the system reaches home/cfg by the link.
        {"through a link, up and down into a folder only the link reaches",
         dir.file(S("pack/home-cfg/../cfg/print.txt")), false, false, dir.file(S("pack/cfg/print.txt")), leads},
        {"a loop of links", dir.file(S("pack/loop-a")), false, false, dir.file(S("pack/loop-a")), leads},
        {"the editor's own file, elsewhere", outside, true, true, {}, {}},
        {"the editor's own file, through a link", dir.file(S("pack/link-out")), true, true, {}, {}},
        {"nothing named", QString(), false, true, {}, {}},
        // Nothing can be written there: the write itself fails, with its usual message.
        {"in a folder that does not exist", dir.file(S("home/none/print.txt")), false, true, {}, {}},
        {"through a link to a folder that does not exist", dir.file(S("pack/gone-dir/print.txt")), false, true, {}, {}},
    };
    for (const QStringView key : {fmt::settings::printfile, fmt::settings::mapwrite}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(qPrintable(key.toString() + S(": ") + S(c.what)));
            const Result<QString> r = CheckSettingsWritePath(ini, c.trusted, key, c.path);
            if (c.allowed) {
                ASSERT_TRUE(r.ok()) << qPrintable(r.reason());
                EXPECT_EQ(*r, c.path) << "used as named";
            } else {
                ASSERT_FALSE(r.ok()) << "no path to write to";
                EXPECT_EQ(r.refusal().file, ini);
                EXPECT_EQ(r.reason(), S("Settings key ") + key.toString() + S(" in ") + QDir::toNativeSeparators(ini) +
                                         S(" refused: ") + QDir::toNativeSeparators(c.shown) + c.why);
            }
        }
    }
    // Nothing was created or changed on the way.
    EXPECT_FALSE(QFileInfo::exists(dir.file(S("home/not-yet"))));
    EXPECT_EQ(readBytes(outside), QByteArray("alias ll='ls -l'\n"));
}

// A relative path is resolved as the editor opens it, from the current folder, not the file's.
TEST_F(SettingsTrust, ARelativePathIsTakenFromTheCurrentFolder)
{
    QDir::setCurrent(pack());
    EXPECT_TRUE(CheckSettingsWritePath(ini, false, fmt::settings::printfile, S("print.txt")).ok());
    EXPECT_FALSE(CheckSettingsWritePath(ini, false, fmt::settings::printfile, S("../home/.bashrc")).ok());
    QDir::setCurrent(dir.file(S("home")));
    const Result<QString> r = CheckSettingsWritePath(ini, false, fmt::settings::printfile, S("print.txt"));
    EXPECT_EQ(r.reason(), S("Settings key printfile in ") + QDir::toNativeSeparators(ini) + S(" refused: ") +
                             QDir::toNativeSeparators(QDir(dir.file(S("home"))).canonicalPath() + S("/print.txt")) +
                             S(" lies outside that file's folder"));
}

// The settings in use decide: start-up marks which file it took and whether it is the editor's.
TEST_F(SettingsTrust, StartUpTrustsOnlyTheFileBesideTheProgram)
{
    const QString program = dir.file(S("bin"));
    QDir().mkpath(program);
    const QString own = dir.write(S("bin/Brisca.ini"), "[Brisca]\r\ncfsdir=" + pack().toUtf8() + "\r\n");
    const QString elsewhere = dir.file(S("home"));
    struct Case
    {
        const char *what;
        QString argument, startedIn, settings;
        bool trusted;
    } cases[] = {
        {"no argument", QString(), elsewhere, own, true},
        {"a mission, started in a folder with its own Brisca.ini", S("a.mis"), pack(),
         QDir(pack()).canonicalPath() + S("/Brisca.ini"), false},
        {"a mission, started in a folder without one", S("a.mis"), elsewhere, own, true},
        {"a mission, started in the program's folder", S("a.mis"), program,
         QDir(program).canonicalPath() + S("/Brisca.ini"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetAppState();
        appState().SettingsTrusted = !c.trusted;
        QDir::setCurrent(c.startedIn);
        StartUp(c.argument, program);
        EXPECT_EQ(appState().SettingsFile, c.settings);
        EXPECT_EQ(appState().SettingsTrusted, c.trusted);
        // The check for the settings in use follows.
        EXPECT_EQ(!CheckSettingsWritePath(fmt::settings::mapwrite, outside).ok(), !c.trusted);
    }
}

// Start-up's print file: used or created where it is a regular file or nothing; anything else
// counts as missing and is never opened; a refused one is not created.
TEST_F(SettingsTrust, StartUpPrintFileIsARegularFileOrNone)
{
    using St = PrintFileSetUp::Status;
    QDir().mkpath(dir.file(S("pack/folder.txt")));
    struct Case
    {
        const char *what;
        QString setting;
        bool trusted;
        St status;
        bool existsAfter;
    } cases[] = {
        {"missing: created empty", dir.file(S("pack/new.txt")), false, St::Ready, true},
        {"an existing file", ini, false, St::Ready, true},
        {"a folder", dir.file(S("pack/folder.txt")), false, St::NotFound, true},
        {"in a folder that does not exist", dir.file(S("pack/none/print.txt")), false, St::NotFound, false},
        {"outside, from a folder's file: not created", dir.file(S("home/print.txt")), false, St::Refused, false},
        {"outside, from the editor's own file", dir.file(S("home/print.txt")), true, St::Ready, true},
        {"not set", QString(), false, St::NotDefined, false},
#ifndef Q_OS_WIN
        {"the null device", S("/dev/null"), true, St::NotFound, true},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PrintFileSetUp r = SetUpPrintFileAt(c.setting, ini, c.trusted);
        EXPECT_EQ(int(r.status), int(c.status));
        EXPECT_EQ(r.file, c.status == St::Ready ? c.setting : QString());
        EXPECT_EQ(!r.refusal, c.status != St::Refused) << qPrintable(r.refusal.value_or(Refusal{}).reason);
        if (!c.setting.isEmpty()) {
            EXPECT_EQ(QFileInfo::exists(c.setting), c.existsAfter);
        }
    }
    EXPECT_EQ(readBytes(dir.file(S("pack/new.txt"))), QByteArray());
    EXPECT_EQ(readBytes(ini), QByteArray("[Brisca]\r\n"));
}

// A FIFO as the print file would block start-up in its open until some reader came.
TEST_F(SettingsTrust, AFifoAsPrintFileIsNeverOpened)
{
    const QString fifo = dir.file(S("pack/print.fifo"));
    QString why;
    if (!makeFifo(fifo, &why))
        GTEST_SKIP() << "no FIFO here: " << why.toStdString();
    {
        FifoWatchdog watchdog(fifo);
        const PrintFileSetUp r = SetUpPrintFileAt(fifo, ini, true);
        EXPECT_FALSE(watchdog.fired()) << "start-up blocked opening the FIFO";
        EXPECT_EQ(int(r.status), int(PrintFileSetUp::Status::NotFound));
    }
    // One put there after start-up is not opened by a print either.
    {
        FifoWatchdog watchdog(fifo);
        const PrintResult p = AppendToPrintFileAt(fifo, {S("Mission: Eagle Day")});
        EXPECT_FALSE(watchdog.fired()) << "the print blocked opening the FIFO";
        EXPECT_EQ(p.status, PrintResult::Status::NotWritten);
        EXPECT_FALSE(p.refusal.value_or(Refusal{}).reason.isEmpty());
    }
    EXPECT_EQ(fileKind(fifo), FileKind::Special);
}

// A print the disk has no room for leaves the print file as it was, and the retry with room
// appends whole, right after the earlier prints.
TEST_F(SettingsTrust, APrintThatFailsPartWayLeavesThePrintFileAsItWas)
{
    const QByteArray earlier = "Mission: Dover Patrol\r\n";
    const QString print = dir.write(S("pack/print.txt"), earlier);
    const QStringList lines{S("Mission: Eagle Day"), S("Summary: ") + QString(200, u'x'), S("End")};
    const QByteArray whole = "Mission: Eagle Day\r\nSummary: " + QByteArray(200, 'x') + "\r\nEnd\r\n";
    {
        FileSizeLimit limit(earlier.size() + 40);
        if (!limit.ok())
            GTEST_SKIP() << "no file-size limit on this system";
        const PrintResult r = AppendToPrintFileAt(print, lines);
        EXPECT_EQ(r.status, PrintResult::Status::NotWritten);
        EXPECT_FALSE(r.refusal.value_or(Refusal{}).reason.isEmpty());
        EXPECT_EQ(readBytes(print), earlier) << "a torn print is left";

        // A print file that was gone is not left behind as a fragment either.
        const QString gone = dir.file(S("pack/gone.txt"));
        EXPECT_EQ(AppendToPrintFileAt(gone, lines).status, PrintResult::Status::NotWritten);
        EXPECT_FALSE(QFileInfo::exists(gone));
    }
    EXPECT_TRUE(AppendToPrintFileAt(print, lines).ok());
    EXPECT_EQ(readBytes(print), earlier + whole);
}

#ifndef Q_OS_WIN
// Another program's line, appended at the moment the print's write fails: the file is capped,
// so the kernel says so with SIGXFSZ, and its handler lifts the cap and appends, as a second
// writer of the same print file would between the failed write and the cut-back.
char g_otherPath[4096];
const char kOtherLine[] = "Other program: still here\r\n";
volatile sig_atomic_t g_otherAppends = 0;

void appendAsAnotherProgram(int)
{
    const int saved = errno;
    rlimit lifted{};
    if (getrlimit(RLIMIT_FSIZE, &lifted) == 0) {
        lifted.rlim_cur = lifted.rlim_max;
        setrlimit(RLIMIT_FSIZE, &lifted);
    }
    const int fd = ::open(g_otherPath, O_WRONLY | O_APPEND);
    if (fd >= 0) {
        if (::write(fd, kOtherLine, sizeof kOtherLine - 1) == ssize_t(sizeof kOtherLine - 1))
            g_otherAppends = g_otherAppends + 1;
        ::close(fd);
    }
    errno = saved;
}

// The cut-back takes off the print's own part only: what another program appended meanwhile
// stays, in a file that was there and in one the print made.
TEST_F(SettingsTrust, AFailedPrintNeverCutsWhatAnotherProgramAppended)
{
    const QByteArray earlier = "Mission: Dover Patrol\r\n";
    const QStringList lines{S("Mission: Eagle Day"), S("Summary: ") + QString(200, u'x'), S("End")};
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "an existing print file" : "a print file the print makes");
        const QString print = dir.file(existed ? S("pack/shared.txt") : S("pack/made.txt"));
        if (existed)
            dir.write(S("pack/shared.txt"), earlier);
        const QByteArray name = QFile::encodeName(print);
        ASSERT_LT(size_t(name.size()), sizeof g_otherPath);
        std::memcpy(g_otherPath, name.constData(), size_t(name.size()) + 1);
        g_otherAppends = 0;
        PrintResult r;
        {
            FileSizeLimit limit((existed ? earlier.size() : 0) + 40);
            if (!limit.ok())
                GTEST_SKIP() << "no file-size limit on this system";
            struct sigaction other{}, before{};
            other.sa_handler = appendAsAnotherProgram;
            sigemptyset(&other.sa_mask);
            ASSERT_EQ(sigaction(SIGXFSZ, &other, &before), 0);
            r = AppendToPrintFileAt(print, lines);
            sigaction(SIGXFSZ, &before, nullptr);
        }
        ASSERT_EQ(g_otherAppends, 1) << "the other program's append did not happen";
        EXPECT_EQ(r.status, PrintResult::Status::NotWritten);
        ASSERT_TRUE(QFileInfo::exists(print)) << "the other program's line went with the file";
        const QByteArray now = readBytes(print);
        EXPECT_TRUE(now.startsWith(existed ? earlier : QByteArray())) << now.toStdString();
        EXPECT_TRUE(now.endsWith(kOtherLine)) << "the other program's line was cut: " << now.toStdString();
    }
}
#endif

TEST_F(SettingsTrust, AFolderThatCannotBeListedSaysWhy)
{
    EXPECT_TRUE(CheckFolderListable(pack()).ok());
    EXPECT_EQ(CheckFolderListable(dir.file(S("none"))).reason(),
              S("Cannot read folder ") + QDir::toNativeSeparators(dir.file(S("none"))) + S(": No such folder"));
    if (isRoot())
        GTEST_SKIP() << "root reads every folder; the unprivileged CI run covers a closed one";
    const QString closed = dir.file(S("closed"));
    QDir().mkpath(closed);
    QFile::setPermissions(closed, QFileDevice::Permissions());
    const QString why = CheckFolderListable(closed).reason();
    QFile::setPermissions(closed, kModeBits);
    EXPECT_EQ(why, S("Cannot read folder ") + QDir::toNativeSeparators(closed) + S(": Permission denied"));
}

} // namespace
