// The error log window lists the simulator's "Mission file error" entries newest first; the
// progress window is the bar the map drives through the progress link.
#include "mainwin/error_log.h"
#include "mainwin/progress_window.h"
#include "mainwin_fixture.h"
#include "ui/twips.h"
#include "ui/user_settings.h"

#include <QLabel>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

using namespace brisca;
using namespace brisca::test;

namespace {

// Two ways in are used by these tests. openLog() shows the window through the registry, with no
// main window needed, while tests about reuse or first-time size click Command1_7 in the main
// window.
class ErrorLogTest : public MainWinTest
{
protected:
    QStringList openLog()
    {
        // The cast gives null both when show() returns nothing and when the registered window is
        // of another class. ASSERT macros cannot be used in a function that returns a value, hence
        // the EXPECT followed by an early return before w is used.
        auto *w = qobject_cast<ErrorLogWindow *>(WindowRegistry::instance().show(windows::ErrLog));
        EXPECT_NE(w, nullptr);
        if (!w)
            return {};
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Error Log"));
        auto *list = w->findChild<QListView *>(QStringLiteral("List1"));
        return rowTexts(list);
    }
    void closeLog()
    {
        // A window that is not open is no error here. The settling afterwards lets the close
        // finish, so that the next open makes a new window and reads the log again.
        if (QWidget *w = WindowRegistry::instance().find(windows::ErrLog))
            w->close();
        settle();
    }
};

TEST_F(ErrorLogTest, ListsTheNamedLogNewestFirstWithValuesCutTo63)
{
    writeSettings();
    // Two log_file keys in different sections: the one under [Prefs] counts, and its relative path
    // is taken from the simulator's folder. Reading the first match in the file would look for
    // wrong.log.
    dir.write(QStringLiteral("cfs/combatfs.cfg"), profile({"[Display]", "log_file=wrong.log", "[Prefs]", "log_file=logs/sim.log"}));
    QDir().mkpath(cfs() + QStringLiteral("/logs"));
    const QByteArray long100(100, 'x');
    // Sections before and after the wanted one, and a comment line inside it, must add no rows.
    dir.write(QStringLiteral("cfs/logs/sim.log"),
              profile({"[Session]", "x=1", "[Mission file error]", "a=first", "; a comment", "b=second",
                       ("c=" + long100).constData(), "[Mission load]", "d=other"}));
    // A decoy under the default name. It would show as "wrong:file" if the setting were ignored.
    dir.write(QStringLiteral("cfs/error.log"), profile({"[Mission file error]", "wrong=file"}));
    ScriptedDialogs d;
    // The file holds a, b, c, so the rows come as c, b, a, with ':' in place of '='. The 100
    // characters of c's value are cut to 63; the key and colon are not part of that count.
    EXPECT_EQ(openLog(), (QStringList{S("c:") + QString(63, QLatin1Char('x')), S("b:second"), S("a:first")}));
    EXPECT_TRUE(d.calls.isEmpty());
}

TEST_F(ErrorLogTest, WithoutALogFileSettingTheLogIsErrorLog)
{
    writeSettings();
    // The key is present but empty, which has to count the same as no key at all.
    dir.write(QStringLiteral("cfs/combatfs.cfg"), profile({"[Prefs]", "log_file=", "pilot=x"}));
    dir.write(QStringLiteral("cfs/error.log"), profile({"[Mission file error]", "Eagle Day.mis(388)=no unit 2018"}));
    EXPECT_EQ(openLog(), QStringList{S("Eagle Day.mis(388):no unit 2018")});
}

TEST_F(ErrorLogTest, MissingFilesOrAnEmptySectionGiveAnEmptyListSilently)
{
    writeSettings();
    ScriptedDialogs d;
    EXPECT_EQ(openLog(), QStringList()); // no combatfs.cfg, no error.log
    // The open window would be reused with its old rows, so it must go before the new file can be
    // read.
    closeLog();
    // The section exists but holds nothing; k=v belongs to the next one and must not be taken in.
    dir.write(QStringLiteral("cfs/error.log"), profile({"[Mission file error]", "[Other]", "k=v"}));
    EXPECT_EQ(openLog(), QStringList());
    EXPECT_TRUE(d.calls.isEmpty());
}

TEST_F(ErrorLogTest, WithoutSettingsTheDefaultFolderIsUsedAfterTheMessage)
{
    // Names a settings file that is not written here, so the simulator's folder cannot be read
    // from it.
    appState().SettingsFile = dir.file(QStringLiteral("bin/Brisca.ini"));
    ScriptedDialogs d;
    // Queued before openLog(), because the message comes while the window is being opened.
    d.expectMessage(QStringLiteral("Cannot read ") + appState().SettingsFile, mb::Critical | mb::OkOnly);
    EXPECT_EQ(openLog(), QStringList());
    EXPECT_EQ(ErrorLogWindow::defaultSimulatorDirectory(), QStringLiteral("/fs/combatfs"));
}

TEST_F(ErrorLogTest, IsReadWhenOpenedAndAgainOnlyAfterClosing)
{
    writeSettings();
    const QString log = dir.write(QStringLiteral("cfs/error.log"), profile({"[Mission file error]", "a=1"}));
    ageFile(log);
    openMenu(cfs());
    click("Command1_7");
    QWidget *first = WindowRegistry::instance().find(windows::ErrLog);
    ASSERT_NE(first, nullptr);
    dir.write(QStringLiteral("cfs/error.log"), profile({"[Mission file error]", "a=1", "b=2"}));
    ageFile(log, 60);
    // The file has two entries by now, but the second click gives back the same window, still with
    // the one row it read at first.
    click("Command1_7");
    EXPECT_EQ(WindowRegistry::instance().find(windows::ErrLog), first);
    EXPECT_EQ(rowCount(first->findChild<QListView *>(QStringLiteral("List1"))), 1);
    closeLog();
    click("Command1_7");
    EXPECT_EQ(rowCount(WindowRegistry::instance().find(windows::ErrLog)->findChild<QListView *>(QStringLiteral("List1"))), 2);
}

// The entries are what the simulator wrote: neither F2 nor a double-click opens one for editing.
TEST_F(ErrorLogTest, EntriesAreNotEditable)
{
    writeSettings();
    dir.write(QStringLiteral("cfs/error.log"), profile({"[Mission file error]", "a=no unit 2018"}));
    ASSERT_EQ(openLog(), QStringList{S("a:no unit 2018")});
    auto *list = WindowRegistry::instance().find(windows::ErrLog)->findChild<QListView *>(QStringLiteral("List1"));
    EXPECT_FALSE(opensAnEditor(list, rowIndex(list, 0)));
    // The attempts to edit must also leave the row's text as it was.
    EXPECT_EQ(rowTexts(list), QStringList{S("a:no unit 2018")});
}

// Opened for the first time, the window is as wide as its widest entry needs (the list then
// scrolls no way but down), never narrower than its old size, and within the screen.
TEST_F(ErrorLogTest, OpensWideEnoughForItsEntries)
{
    writeSettings();
    const QByteArray longKey = "Eagle Day at the Channel coast.mis(1388)";
    const QByteArray longValue = "no unit_type 2018 for unit 1044";
    const struct
    {
        const char *what;
        QByteArray entry;
        bool fits; // whether the widest entry can be shown whole on this screen
    } cases[] = {
        {"short entries", "a=no unit 2018", true},
        {"a long entry", longKey + "=" + longValue, true},
        {"an entry wider than the screen", QByteArray(900, 'k') + "=" + longValue, false},
    };
    // At 15 twips to the pixel this is 259 pixels, the lower limit for each case below.
    const int oldWidth = twips(3885);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dir.write(QStringLiteral("cfs/error.log"), "[Mission file error]\r\nb=short\r\n" + c.entry + "\r\n");
        openMenu(cfs());
        click("Command1_7");
        QWidget *w = WindowRegistry::instance().find(windows::ErrLog);
        ASSERT_NE(w, nullptr);
        auto *list = w->findChild<QListView *>(QStringLiteral("List1"));
        // Lets the layout run, so that the widths measured next are the final ones.
        QCoreApplication::processEvents();
        int widest = 0;
        for (const QString &entry : rowTexts(list))
            widest = std::max(widest, list->fontMetrics().horizontalAdvance(entry));
        EXPECT_GE(w->width(), oldWidth);
        // The frame is measured, not just the contents, since the borders have to fit on the
        // screen too.
        EXPECT_LE(w->frameGeometry().width(), w->screen()->availableGeometry().width());
        // When the entry fits, the viewport holds it whole and there is nothing to scroll
        // sideways. The 900-letter key cannot fit, so the window grows past its old width but
        // stops at the screen's.
        if (c.fits) {
            EXPECT_GE(list->viewport()->width(), widest);
            EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "nothing is cut";
        } else {
            EXPECT_LT(list->viewport()->width(), widest);
            EXPECT_GT(w->width(), oldWidth);
        }
        if (S(c.what) == S("short entries"))
            EXPECT_EQ(w->width(), oldWidth) << "no wider than it always was";
        closeLog();
        menu.reset();
        // Each case opens the window for the first time.
        UserSettings().clear();
    }
}

TEST_F(ErrorLogTest, ProgressWindowShowsTheBarItsCallerSets)
{
    openMenu(cfs());
    ShowProgress(AppTitle + QStringLiteral(" Loading coast.txt"));
    auto *w = qobject_cast<ProgressWindow *>(WindowRegistry::instance().find(ProgressWindowName));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Brisca Mission Editor Loading coast.txt"));
    auto *bar = w->findChild<QLabel *>(QStringLiteral("prgBar"));
    auto *base = w->findChild<QLabel *>(QStringLiteral("prgBase"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(bar->width(), 0);
    // Callers give twips and the label is sized in pixels: 2500 / 15 is 166.7, rounded to 167.
    SetProgressBarWidth(2500);
    EXPECT_EQ(w->barWidth(), 2500);
    EXPECT_EQ(bar->width(), 167);
    SetProgressBarWidth(ProgressWindow::kFullWidthTwips);
    EXPECT_EQ(bar->width(), 333);
    // right() is the last pixel inside the bar, so it has to be less than the window's width.
    EXPECT_LT(bar->geometry().right(), w->width());
    HideProgress();
    EXPECT_EQ(WindowRegistry::instance().find(ProgressWindowName), nullptr);

    // Left open, it closes with the main window.
    ShowProgress(QStringLiteral("again"));
    // Closing the main window must take the progress window with it at once: the lookup follows
    // without settling.
    EXPECT_TRUE(menu->close());
    EXPECT_EQ(WindowRegistry::instance().find(ProgressWindowName), nullptr);
}

// Built directly, without the registry or a main window, so these are the values the constructor
// alone sets.
TEST(ProgressWindow, StartsAsABareCentredBar)
{
    ProgressWindow w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Progress"));
    EXPECT_EQ(w.size(), QSize(349, 31));
    EXPECT_EQ(w.barWidth(), 0);
}

} // namespace
