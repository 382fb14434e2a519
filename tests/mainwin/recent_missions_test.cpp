// The Recent list of the main window: the last eight missions made current, newest first,
// kept in the user's own settings; choosing one browses to its folder and makes it current
// as a click in the mission list does; a mission that is gone leaves the list with a message.
#include "mainwin_fixture.h"
#include "ui/recent_missions.h"
#include "ui/user_settings.h"
#include "support/current_mission.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>

using namespace brisca;
using namespace brisca::test;

namespace {

class RecentMissionsTest : public MainWinTest
{
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        writeSettings();
        QDir().mkpath(cfs() + S("/other"));
        a = mission(S("Alpha.mis"), profile({"[mission]", "title=Alpha patrol"}));
        b = mission(S("Bravo.mis"), profile({"[mission]", "title=Bravo patrol"}));
        c = mission(S("other/Charlie.mis"), profile({"[mission]", "title=Charlie patrol"}));
    }

    QComboBox *recent() const { return control<QComboBox>("Recent"); }
    QStringList shown() const
    {
        QStringList out;
        for (int i = 0; i < recent()->count(); ++i)
            out.append(recent()->itemText(i));
        return out;
    }
    static QStringList native(const QStringList &paths)
    {
        QStringList out;
        for (const QString &p : paths)
            out.append(QDir::toNativeSeparators(p));
        return out;
    }

    // Picks an entry in the drop-down with the mouse.
    void chooseRecent(const QString &path)
    {
        const int i = recent()->findText(QDir::toNativeSeparators(path));
        ASSERT_GE(i, 0) << qPrintable(path);
        recent()->showPopup();
        QAbstractItemView *view = recent()->view();
        const QModelIndex index = view->model()->index(i, 0);
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        if (view->isVisible())
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    }

    QString a, b, c;
};

TEST_F(RecentMissionsTest, TheMissionsMadeCurrentAreListedNewestFirstAndKeptForTheNextRun)
{
    appState().CommandArgument = c; // a mission given on the command line counts
    openMenu(cfs());
    auto *label = menu->findChild<QLabel *>(S("lRecent"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), S("Recent:"));
    EXPECT_EQ(label->buddy(), recent());
    EXPECT_EQ(shown(), native({c}));

    clickMission(S("Alpha.mis"));
    clickMission(S("Bravo.mis"));
    clickMission(S("Alpha.mis")); // again: moves to the front, once
    EXPECT_EQ(shown(), native({a, b, c}));
    EXPECT_EQ(recent()->currentIndex(), 0) << "the current mission is the one shown";

    // New Mission makes its file current too, with its full path.
    {
        ScriptedDialogs d;
        d.expectInput(S("Mission filename"), S("Delta"));
        click("Command2");
    }
    EXPECT_EQ(shown().front(), QDir::toNativeSeparators(cfs() + S("/Delta.mis")));

    // The next run shows the same list, from the user's settings, not Brisca.ini.
    menu.reset();
    appState().CommandArgument.clear();
    MakeCurrent(QString());
    openMenu(cfs());
    EXPECT_EQ(shown(), native({cfs() + S("/Delta.mis"), a, b, c}));
    EXPECT_EQ(RecentMissions(), (QStringList{cfs() + S("/Delta.mis"), a, b, c}));
    EXPECT_FALSE(readBytes(settingsPath()).contains("Alpha"));
    EXPECT_EQ(recent()->currentIndex(), -1) << "no mission is current yet";
}

TEST_F(RecentMissionsTest, TheListHoldsTheLastEight)
{
    QStringList paths;
    for (int i = 0; i < 10; ++i)
        paths.append(mission(S("m%1.mis").arg(i), profile({"[mission]", "title=m"})));
    openMenu(cfs());
    for (int i = 0; i < 10; ++i)
        clickMission(S("m%1.mis").arg(i));
    QStringList expected;
    for (int i = 9; i >= 2; --i)
        expected.append(paths[i]);
    EXPECT_EQ(shown(), native(expected));
    EXPECT_EQ(WithRecentMission(expected, paths[5]).mid(0, 2), (QStringList{paths[5], paths[9]}));
    EXPECT_EQ(WithRecentMission(expected, paths[0]).size(), 8);
}

TEST_F(RecentMissionsTest, ChoosingOneBrowsesToItsFolderAndClosesTheEditorsAsAClickDoes)
{
    std::vector<QString> closes;
    registerFake(windows::Unit, &closes);
    SetRecentMissions({c, a});
    openMenu(cfs());
    clickMission(S("Alpha.mis"));
    click("Command1_1");
    {
        // The unit editor asks about its edit; Yes saves it into Alpha, the mission it edited.
        ScriptedDialogs d;
        d.expectMessage(S("Save Changes ?"), mb::Question | mb::YesNo, mb::IdYes);
        chooseRecent(c);
    }
    settle();
    EXPECT_EQ(closes, std::vector<QString>{windows::Unit});
    ProfileCache::instance().clear();
    EXPECT_EQ(ReadProfileString(a, u"unit.0", u"name", u"", kMissionBuffer), S("saved by Unit"));
    EXPECT_EQ(CurrentMission(), c);
    EXPECT_EQ(menu->listedDirectory(), cfs() + S("/other"));
    EXPECT_EQ(listed(), QStringList{S("Charlie.mis")});
    EXPECT_EQ(currentRow(files()), 0) << "the list shows the current mission chosen";
    EXPECT_EQ(control<QLabel>("MTitle")->text(), S("Charlie patrol"));
    EXPECT_EQ(shown(), native({c, a}));

    // An editor that refuses to close keeps the mission current.
    registerFake(windows::Unit, nullptr, false);
    click("Command1_1");
    dynamic_cast<FakeEditor *>(WindowRegistry::instance().find(windows::Unit))->refuse = true;
    chooseRecent(a);
    EXPECT_EQ(CurrentMission(), c);
    EXPECT_EQ(recent()->currentIndex(), 0);
    dynamic_cast<FakeEditor *>(WindowRegistry::instance().find(windows::Unit))->refuse = false;
}

TEST_F(RecentMissionsTest, AMissionThatIsGoneLeavesTheListWithAMessage)
{
    SetRecentMissions({b, a});
    openMenu(cfs());
    clickMission(S("Bravo.mis"));
    ASSERT_TRUE(QFile::remove(a));
    {
        ScriptedDialogs d;
        d.expectMessage(QDir::toNativeSeparators(a) +
                            S(" no longer exists; it is taken off the Recent list."),
                        mb::Exclamation | mb::OkOnly);
        chooseRecent(a);
    }
    EXPECT_EQ(shown(), native({b}));
    EXPECT_EQ(RecentMissions(), QStringList{b});
    EXPECT_EQ(CurrentMission(), b) << "the current mission stays";
}

} // namespace
