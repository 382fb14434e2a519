// Start-up: where the settings come from, which folder becomes current, and what the user is
// told when the simulator folder is missing.
#include "mission/startup.h"
#include "mainwin_fixture.h"

using namespace brisca;
using namespace brisca::test;

namespace {

class StartUpTest : public MainWinTest
{
protected:
    QString program() const { return dir.file(QStringLiteral("bin")); }
    // Start-up as the editor runs it: the foundation's work, then what the user is told.
    StartUpResult startUp(const QString &argument)
    {
        const StartUpResult r = StartUp(argument, program());
        ReportStartUp(r);
        return r;
    }
};

TEST_F(StartUpTest, WithoutArgumentTheSimulatorFolderBecomesCurrent)
{
    writeSettings();
    mission(QStringLiteral("a.mis"), profile({"[mission]", "title=A"}));
    ScriptedDialogs d;
    startUp(QString());
    EXPECT_EQ(appState().CommandArgument, QString());
    EXPECT_EQ(appState().SettingsFile, settingsPath());
    EXPECT_EQ(QDir::currentPath(), QDir(cfs()).canonicalPath());
    EXPECT_TRUE(d.calls.isEmpty());
}

TEST_F(StartUpTest, AMissingOrFilelessSimulatorFolderFallsBackToTheRoot)
{
    struct Case { const char *what; QString cfsdir; std::function<void()> prepare; } cases[] = {
        {"missing", dir.file(QStringLiteral("nowhere")), [] {}},
        {"empty", dir.file(QStringLiteral("empty")), [this] { QDir().mkpath(dir.file(QStringLiteral("empty"))); }},
        {"only folders", dir.file(QStringLiteral("nested")),
         [this] { QDir().mkpath(dir.file(QStringLiteral("nested/sub"))); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        dir.write(QStringLiteral("bin/Brisca.ini"), "[Brisca]\r\ncfsdir=" + c.cfsdir.toUtf8() + "\r\n");
        ageFile(settingsPath());
        ProfileCache::instance().clear();
        QDir::setCurrent(dir.path());
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("CFS Directory ") + c.cfsdir + QStringLiteral(" not found!"),
                        mb::Exclamation | mb::OkOnly);
        const StartUpResult r = startUp(QString());
        EXPECT_TRUE(r.simulatorFolderMissing);
        EXPECT_EQ(r.simulatorFolder, c.cfsdir);
        EXPECT_EQ(d.titles, QStringList{QStringLiteral("Brisca")});
        EXPECT_EQ(QDir::currentPath(), QDir::rootPath());
    }
}

TEST_F(StartUpTest, WithoutSettingsTheProgramFolderIsTheSimulatorFolder)
{
    dir.write(QStringLiteral("bin/brisca"), "program");
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("Cannot read ") + settingsPath(), mb::Critical | mb::OkOnly);
    EXPECT_TRUE(startUp(QString()).settingsUnreadable);
    EXPECT_EQ(d.titles, QStringList{AppTitle});
    EXPECT_EQ(QDir::currentPath(), QDir(program()).canonicalPath());
}

TEST_F(StartUpTest, WithArgumentTheSettingsOfTheCurrentFolderWin)
{
    writeSettings();
    const QString work = dir.file(QStringLiteral("work"));
    QDir().mkpath(work);
    const QString arg = QStringLiteral("Eagle Day.mis");

    // No Brisca.ini where the editor was started: the program's own.
    QDir::setCurrent(work);
    {
        ScriptedDialogs d;
        startUp(arg);
        EXPECT_TRUE(d.calls.isEmpty());
    }
    EXPECT_EQ(appState().CommandArgument, arg);
    EXPECT_EQ(appState().SettingsFile, settingsPath());
    EXPECT_EQ(QDir::currentPath(), QDir(work).canonicalPath()); // the folder stays as it was

    // A Brisca.ini in the current folder is the one used.
    dir.write(QStringLiteral("work/Brisca.ini"), "[Brisca]\r\n");
    startUp(arg);
    EXPECT_EQ(appState().SettingsFile, JoinPath(QDir::currentPath(), QStringLiteral("Brisca.ini")));
}

TEST(CommandArgument, IsTheCommandLineAfterTheProgramName)
{
    EXPECT_EQ(CommandArgumentFrom({QStringLiteral("brisca")}), QString());
    EXPECT_EQ(CommandArgumentFrom({QStringLiteral("brisca"), QStringLiteral("/m/Eagle Day.mis")}),
              QStringLiteral("/m/Eagle Day.mis"));
    // An unquoted path with a blank arrives as two arguments and is one mission.
    EXPECT_EQ(CommandArgumentFrom({QStringLiteral("brisca"), QStringLiteral("Eagle"), QStringLiteral("Day.mis")}),
              QStringLiteral("Eagle Day.mis"));
}

} // namespace
