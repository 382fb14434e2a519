// The mission list follows the listed folder as other programs change it: a mission a script
// makes shows, one removed goes, and neither closes an editor or moves the selection. A current
// mission another program saves by a rename stays current; one that is gone for good stops
// being current unless an open editor still needs it.
#include "editors/record_editors.h"
#include "mainwin_fixture.h"
#include "ui/status_events.h"
#include "ui/status_line.h"
#include "support/current_mission.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>

#include <cstdio>
#include <functional>

using namespace brisca;
using namespace brisca::test;

namespace {

class FolderWatchTest : public MainWinTest
{
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        RegisterRecordEditors();
        writeSettings();
        alpha = mission(S("Alpha.mis"), profile({"[mission]", "title=Alpha"}));
        bravo = mission(S("Bravo.mis"), profile({"[mission]", "title=Bravo"}));
    }

    // Writes a file the way a script does: straight to the disk, the editor not told.
    static void scriptWrites(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Lets the event loop run until `done` holds (the watch's news arrive through it); the
    // limit only keeps a broken build from hanging.
    static bool eventually(const std::function<bool()> &done) { return QTest::qWaitFor(done, 10000); }

    QString currentRowText() const { return currentText(files()); }
    QString status() const { return control<StatusLine>("StatusLine")->status(); }

    // Makes a marker mission and waits until the list shows it: every change of the folder made
    // before it has then been seen.
    void waitForFolder(const char *marker)
    {
        scriptWrites(cfs() + S("/") + S(marker), profile({"[mission]", "title=marker"}));
        ASSERT_TRUE(eventually([&] { return listed().contains(S(marker)); })) << marker;
    }

    QString alpha, bravo;
};

TEST_F(FolderWatchTest, MissionsMadeOrRemovedByAScriptComeAndGoWithoutClosingTheEditors)
{
    std::vector<QString> closes;
    registerFake(windows::Unit, &closes);
    QDir().mkpath(cfs() + S("/sub"));
    openMenu(cfs());
    clickMission(S("Bravo.mis"));
    click("Command1_1"); // Units: it holds unsaved edits and would ask if it were closed
    auto *units = dynamic_cast<FakeEditor *>(WindowRegistry::instance().find(windows::Unit));
    ASSERT_NE(units, nullptr);
    ScriptedDialogs d; // any question asked from here on fails the test

    scriptWrites(cfs() + S("/Charlie.mis"), profile({"[mission]", "title=Charlie"}));
    scriptWrites(cfs() + S("/notes.txt"), "not a mission\r\n");
    ASSERT_TRUE(eventually([&] { return listed().contains(S("Charlie.mis")); }));
    EXPECT_EQ(listed(), (QStringList{S("Alpha.mis"), S("Bravo.mis"), S("Charlie.mis")}));
    EXPECT_EQ(currentRowText(), S("Bravo.mis")) << "the current mission stays selected";

    ASSERT_TRUE(QFile::remove(alpha));
    ASSERT_TRUE(eventually([&] { return !listed().contains(S("Alpha.mis")); }));
    EXPECT_EQ(listed(), (QStringList{S("Bravo.mis"), S("Charlie.mis")}));
    EXPECT_EQ(currentRowText(), S("Bravo.mis"));

    // A refresh is no choice: the editor was never asked to close and the mission did not change.
    EXPECT_EQ(units->closeRequests, 0);
    EXPECT_EQ(WindowRegistry::instance().find(windows::Unit), units);
    EXPECT_EQ(CurrentMission(), bravo);
    EXPECT_TRUE(d.calls.isEmpty());

    // Another folder entered is followed instead of this one.
    ASSERT_NO_FATAL_FAILURE(waitForFolder("Delta.mis"));
    settle();
    enterFolder(cfs() + S("/sub"));
    ASSERT_TRUE(listed().isEmpty());
    scriptWrites(cfs() + S("/sub/Echo.mis"), profile({"[mission]", "title=Echo"}));
    EXPECT_TRUE(eventually([&] { return listed() == QStringList{S("Echo.mis")}; })) << qPrintable(listed().join(u' '));
}

// Another program's save: the new text replaces the mission at once (a rename over it) or the
// old file goes and the new one is written straight after.
TEST_F(FolderWatchTest, AMissionReplacedByAnotherProgramsSaveStaysCurrentSelectedAndEdited)
{
    const struct
    {
        const char *what;
        bool byRename;
    } cases[] = {{"renamed over", true}, {"removed and written again", false}};
    openMenu(cfs());
    clickMission(S("Alpha.mis"));
    click("Command1_1"); // the real Units window
    QWidget *units = WindowRegistry::instance().find(windows::Unit);
    ASSERT_NE(units, nullptr);
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString title = S("Alpha, saved elsewhere ") + QString::number(++n);
        const QByteArray bytes = profile({"[mission]", (S("title=") + title).toUtf8().constData()});
        if (c.byRename) {
            const QString temp = cfs() + S("/.Alpha.mis.part");
            scriptWrites(temp, bytes);
            ASSERT_EQ(std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(alpha).constData()), 0);
        } else {
            ASSERT_TRUE(QFile::remove(alpha));
            scriptWrites(alpha, bytes);
        }
        ASSERT_TRUE(eventually([&] { return control<QLabel>("MTitle")->text() == title; }))
            << qPrintable(control<QLabel>("MTitle")->text());
        ASSERT_NO_FATAL_FAILURE(waitForFolder(c.byRename ? "Marker1.mis" : "Marker2.mis"));
        EXPECT_EQ(CurrentMission(), alpha);
        EXPECT_EQ(currentRowText(), S("Alpha.mis"));
        EXPECT_EQ(WindowRegistry::instance().find(windows::Unit), units) << "its editor stays open";
        EXPECT_TRUE(listed().contains(S("Alpha.mis")));
    }
}

// The current mission removed for good: with no editor open there is nothing left to save into
// it, so no mission is current; an open editor keeps it current, so its unsaved edits can
// still be saved (which makes the file again).
TEST_F(FolderWatchTest, ACurrentMissionRemovedForGoodIsCurrentOnlyWhileAnEditorNeedsIt)
{
    const struct
    {
        const char *what;
        bool editorOpen;
        const char *statusEnd;
    } cases[] = {
        {"no editor open", false, " is no longer in the folder; no mission is current."},
        {"an editor open", true,
         " is no longer in the folder; it stays the current mission of the open editors, and a save makes it "
         "again."},
    };
    std::vector<QString> closes;
    registerFake(windows::Runway, &closes);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        mission(S("Alpha.mis"), profile({"[mission]", "title=Alpha"}));
        openMenu(cfs());
        clickMission(S("Alpha.mis"));
        if (c.editorOpen)
            click("Command1_5"); // Runways
        ScriptedDialogs d;
        CurrentMissionSpy currentChanges;

        ASSERT_TRUE(QFile::remove(alpha));
        ASSERT_TRUE(eventually([&] { return status().endsWith(S(c.statusEnd)); })) << qPrintable(status()) << qPrintable(listed().join(u' ')) << qPrintable(CurrentMission());
        EXPECT_EQ(status(), QDir::toNativeSeparators(alpha) + S(c.statusEnd));
        EXPECT_EQ(listed(), QStringList{S("Bravo.mis")});
        EXPECT_EQ(currentRow(files()), -1);
        EXPECT_TRUE(d.calls.isEmpty()) << "nobody was asked anything";
        if (c.editorOpen) {
            EXPECT_EQ(CurrentMission(), alpha);
            EXPECT_NE(WindowRegistry::instance().find(windows::Runway), nullptr);
            EXPECT_TRUE(currentChanges.paths.isEmpty());
            // Its save makes the mission again, and the list shows it current once more.
            d.expectMessage(S("Save Changes ?"), mb::Question | mb::YesNo, mb::IdYes);
            WindowRegistry::instance().find(windows::Runway)->close();
            EXPECT_TRUE(QFileInfo(alpha).isFile());
            EXPECT_EQ(currentRowText(), S("Alpha.mis"));
        } else {
            EXPECT_EQ(CurrentMission(), QString());
            EXPECT_EQ(control<QLabel>("FName")->text(), QString());
            EXPECT_EQ(control<QLabel>("MTitle")->text(), QString());
            ASSERT_EQ(currentChanges.paths.size(), 1);
            EXPECT_EQ(currentChanges.paths.front(), QString());
            EXPECT_FALSE(control<QPushButton>("cUndo")->isEnabled());
            // The list taking the focus again marks no row: that would choose a mission.
            files()->clearFocus();
            files()->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(currentRow(files()), -1);
            EXPECT_EQ(CurrentMission(), QString());
        }
        menu.reset();
        settle();
    }
}

} // namespace
