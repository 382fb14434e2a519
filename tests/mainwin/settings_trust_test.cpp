// A mission folder's own Brisca.ini, driven through the real windows: what it names for writing
// (the print file, the map's packed copy) is used only inside that folder, and the status line
// says what was refused. Also a FIFO as the print file at start-up, and a folder the user
// cannot read.
#include "base/file_safety.h"
#include "map/map_window.h"
#include "map/map_drawing.h"
#include "mainwin_fixture.h"
#include "editors/mission_editors.h"
#include "support/fifo_watchdog.h"
#include "support/system_faults.h"
#include "ui/status_line.h"
#include "support/current_mission.h"

#include <QFile>
#include <QFileInfo>

using namespace brisca;
using namespace brisca::test;

namespace {

// What a shell start-up file of the user's might hold: 34 bytes.
const QByteArray kUserFile = "export PATH=$HOME/bin:$PATH\nls -l\n";

class SettingsTrustWindows : public MainWinTest
{
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        RegisterMissionEditors();
        RegisterMapWindow();
        QDir().mkpath(pack());
        QDir().mkpath(dir.file(S("home")));
        outside = dir.write(S("home/.bashrc"), kUserFile);
        const QByteArray demo = readBytes(S(BRISCA_DEMO_DIR "/combatfs/Eagle Day.mis"));
        ageFile(dir.write(S("cfs/pack/Eagle Day.mis"), demo));
    }

    // The pack, a mission folder of the simulator's, as unzipped from somewhere.
    QString pack() const { return dir.file(S("cfs/pack")); }
    QString packSettings() const { return dir.file(S("cfs/pack/Brisca.ini")); }
    void writePackSettings(const QByteArray &keys)
    {
        dir.write(S("cfs/pack/Brisca.ini"), "[Brisca]\r\ncfsdir=" + cfs().toUtf8() + "\r\n" + keys);
        ageFile(packSettings());
        ProfileCache::instance().clear();
    }
    QString status() const { return control<StatusLine>("StatusLine")->status(); }
    // The status line's text for a key of the settings in use that names `path`.
    static QString refusal(const char *key, const QString &path)
    {
        return S("Settings key ") + S(key) + S(" in ") + QDir::toNativeSeparators(appState().SettingsFile) +
               S(" refused: ") + QDir::toNativeSeparators(path) + S(" lies outside that file's folder");
    }
    void clickIn(QWidget *w, const char *button)
    {
        auto *b = w->findChild<QPushButton *>(S(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void closeEditorsAndMenu()
    {
        WindowRegistry::instance().closeAll();
        menu.reset();
        settle();
    }

    QString outside;
};

// Started in the pack's folder on one of its missions, the pack's Brisca.ini is the settings; a
// print file it names outside the folder is neither created nor printed to.
TEST_F(SettingsTrustWindows, APrintFileOutsideTheFolderStartedInIsNotPrintedTo)
{
    const QString inside = dir.file(S("cfs/pack/print.txt"));
    const QString outsideNew = dir.file(S("home/print.txt"));
    struct Case
    {
        const char *what;
        QString printfile;
        QString shown; // the path the status line names as refused, "" when it is used
    } cases[] = {
        {"the user's start-up file", outside, outside},
        {"up and out with ..", dir.file(S("cfs/pack/../../home/.bashrc")), outside},
        {"a new file elsewhere", outsideNew, outsideNew},
        {"a file in the folder", inside, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writePackSettings("printfile=" + c.printfile.toUtf8() + "\r\n");
        QDir::setCurrent(pack());
        StartUp(S("Eagle Day.mis"), dir.file(S("bin")));
        ASSERT_EQ(appState().SettingsFile, QDir(pack()).canonicalPath() + S("/Brisca.ini"));
        {
            // No box: the print file is set, it is refused, and the status line says so.
            ScriptedDialogs d;
            menu = std::make_unique<MainWindow>();
            menu->show();
            EXPECT_EQ(status(), c.shown.isEmpty() ? QString() : refusal("printfile", c.shown));
            EXPECT_EQ(appState().PrintFile, c.shown.isEmpty() ? c.printfile : QString());
            click("Command1_0");
            QWidget *editor = WindowRegistry::instance().find(windows::Mission);
            ASSERT_NE(editor, nullptr);
            clickIn(editor, "cPrint");
            EXPECT_TRUE(d.calls.isEmpty());
        }
        EXPECT_EQ(readBytes(outside), kUserFile);
        EXPECT_FALSE(QFileInfo::exists(outsideNew));
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(readBytes(inside).startsWith("Mission: Eagle Day\r\n")) << "printed inside the folder";
        }
        closeEditorsAndMenu();
        QFile::remove(inside);
    }
}

// Entering the pack's folder makes its Brisca.ini the settings; the map then reads its mapwrite,
// and a packed copy outside the folder is refused while one inside is written.
TEST_F(SettingsTrustWindows, APackedCopyOutsideAnEnteredFolderIsNotWritten)
{
    const QString coast = dir.write(S("cfs/pack/coast.txt"), readBytes(S(BRISCA_DEMO_DIR "/coast.txt")));
    const QString inside = dir.file(S("cfs/pack/coast.bin"));
    struct Case
    {
        const char *what;
        QString mapwrite;
        bool written;
    } cases[] = {
        {"over the user's file", outside, false},
        {"in the folder", inside, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writePackSettings("printfile=\r\nmap=" + coast.toUtf8() + "\r\nmapwrite=" + c.mapwrite.toUtf8() +
                          "\r\n[maps]\r\nChannel=N51 40.000,W1 0.000,N50 20.000,E2 40.000\r\n");
        writeSettings();
        ScriptedDialogs d;
        openMenu(cfs());
        enterFolder(pack());
        EXPECT_EQ(appState().SettingsFile, packSettings());
        EXPECT_FALSE(appState().SettingsTrusted);
        clickMission(S("Eagle Day.mis"));
        click("Command1_6");
        auto *map = qobject_cast<MapWindow *>(WindowRegistry::instance().find(windows::Map2));
        ASSERT_NE(map, nullptr);
        // The map has read the outline once its whole copy is in memory; the packed copy is
        // written, if at all, on that read.
        for (int i = 0; i < 100 && map->outline().whole().isEmpty(); ++i)
            QTest::qWait(20);
        ASSERT_FALSE(map->outline().whole().isEmpty()) << "the map never read its outline";
        EXPECT_EQ(readBytes(outside), kUserFile);
        if (c.written) {
            EXPECT_EQ(readBytes(inside).size(), 985 * 8);
        } else {
            EXPECT_EQ(status(), refusal("mapwrite", outside));
            EXPECT_FALSE(QFileInfo::exists(inside));
        }
        EXPECT_TRUE(d.calls.isEmpty());
        closeEditorsAndMenu();
    }
}

// The editor's own Brisca.ini is trusted as ever: its print file may lie anywhere.
TEST_F(SettingsTrustWindows, TheEditorsOwnSettingsPrintAnywhere)
{
    writeSettings(outside.toUtf8());
    ScriptedDialogs d;
    openMenu(cfs());
    EXPECT_EQ(appState().PrintFile, outside);
    EXPECT_EQ(status(), QString());
    // Entering the pack does not move the print file: it is start-up's.
    writePackSettings("printfile=" + dir.file(S("cfs/pack/print.txt")).toUtf8() + "\r\n");
    enterFolder(pack());
    clickMission(S("Eagle Day.mis"));
    click("Command1_0");
    QWidget *editor = WindowRegistry::instance().find(windows::Mission);
    ASSERT_NE(editor, nullptr);
    clickIn(editor, "cPrint");
    EXPECT_TRUE(readBytes(outside).startsWith(kUserFile + "Mission: Eagle Day\r\n"));
    EXPECT_TRUE(d.calls.isEmpty());
}

// Even the editor's own settings cannot have the map replace a file that is no packed outline:
// the map says so in its error summary, and the file stays as it was.
TEST_F(SettingsTrustWindows, ThePackedCopyReplacesOnlyPackedRecords)
{
    const QString coast = dir.write(S("coast.txt"), readBytes(S(BRISCA_DEMO_DIR "/coast.txt")));
    dir.write(S("bin/Brisca.ini"), "[Brisca]\r\ncfsdir=" + cfs().toUtf8() + "\r\nprintfile=\r\nmap=" +
                                       coast.toUtf8() + "\r\nmapwrite=" + outside.toUtf8() +
                                       "\r\n[maps]\r\nChannel=N51 40.000,W1 0.000,N50 20.000,E2 40.000\r\n");
    appState().SettingsFile = settingsPath();
    MakeCurrent(dir.file(S("cfs/pack/Eagle Day.mis")));
    ScriptedDialogs d;
    d.expectMessage(ErrorSummary(1, S("Packed copy not written over ") + outside +
                                        S(": it is not a packed outline (its size is not a whole number of "
                                          "8-byte records)")),
                    mb::OkOnly);
    QWidget *w = WindowRegistry::instance().show(windows::Map2);
    auto *map = qobject_cast<MapWindow *>(w);
    ASSERT_NE(map, nullptr);
    for (int i = 0; i < 100 && map->outline().whole().isEmpty(); ++i)
        QTest::qWait(20);
    ASSERT_FALSE(map->outline().whole().isEmpty()) << "the map never read its outline";
    EXPECT_EQ(readBytes(outside), kUserFile);
}

// A FIFO (or another file that is not a regular one) as the print file counts as missing: the
// start-up box, and no print file. Opening a FIFO would block start-up until a reader came.
TEST_F(SettingsTrustWindows, APrintFileThatIsNoRegularFileCountsAsMissing)
{
    const QString fifo = dir.file(S("print.fifo"));
    QString why;
    if (!makeFifo(fifo, &why))
        GTEST_SKIP() << "no FIFO here: " << why.toStdString();
    const QString folder = dir.file(S("print-folder"));
    QDir().mkpath(folder);
    for (const QString &printfile : {fifo, folder, S("/dev/null")}) {
        SCOPED_TRACE(qPrintable(printfile));
        writeSettings(printfile.toUtf8());
        ProfileCache::instance().clear();
        ScriptedDialogs d;
        d.expectMessage(S("Couldn't find Print File ") + printfile, mb::Exclamation | mb::OkOnly);
        {
            FifoWatchdog watchdog(fifo);
            openMenu(cfs());
            EXPECT_FALSE(watchdog.fired()) << "start-up blocked opening the FIFO";
        }
        EXPECT_EQ(appState().PrintFile, QString());
        EXPECT_EQ(fileKind(fifo), FileKind::Special);
        EXPECT_TRUE(QFileInfo(folder).isDir());
        menu.reset();
    }
}

// A folder the user may not read is said to be so, not shown as a folder without missions.
TEST_F(SettingsTrustWindows, AFolderThatCannotBeReadSaysSo)
{
    writeSettings();
    const QString closed = dir.file(S("cfs/closed"));
    QDir().mkpath(closed);
    dir.write(S("cfs/closed/Hidden.mis"), "[mission]\r\ntitle=Hidden\r\n");
    QFile::setPermissions(closed, QFileDevice::Permissions());
    const bool readable = !QDir(closed).entryList(QDir::Files).isEmpty();
    if (readable) {
        QFile::setPermissions(closed, kModeBits);
        GTEST_SKIP() << "root reads every folder; the unprivileged CI run covers this";
    }
    ScriptedDialogs d;
    openMenu(cfs());
    EXPECT_EQ(status(), QString());
    enterFolder(closed);
    EXPECT_EQ(menu->listedDirectory(), closed);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(status(), S("Cannot read folder ") + QDir::toNativeSeparators(closed) + S(": Permission denied"));
    // A readable folder lists again, and its missions are there.
    enterFolder(cfs());
    enterFolder(pack());
    EXPECT_EQ(listed(), QStringList{S("Eagle Day.mis")});
    QFile::setPermissions(closed, kModeBits);
}

} // namespace
