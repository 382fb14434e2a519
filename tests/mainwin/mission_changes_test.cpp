// Lists that follow the mission file: a unit type saved in its editor shows in the Units
// window's name list, the Check window checks the file as it now is (and the new mission
// after a switch), and a mission first saved after New Mission appears in the mission list.
// One change is one announcement, so each window refreshes once.
#include "editors/record_editors.h"
#include "editors/unit_editor.h"
#include "mainwin/check_window.h"
#include "mainwin_fixture.h"
#include "editors/mission_editors.h"
#include "ui/status_events.h"
#include "support/current_mission.h"
#include "store/mission_document.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeView>

#include <functional>
#include <memory>

using namespace brisca;
using namespace brisca::test;

namespace {

class MissionChangesTest : public MainWinTest
{
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        RegisterRecordEditors();
        RegisterMissionEditors();
        writeSettings();
        m = mission(S("Patrol.mis"),
                    profile({"[mission]", "title=Patrol", "[unit_type.0]", "type_id=2201", "name=Heinkel",
                             "[unit.0]", "id=1001", "type_id=1101", "name=Spit"}));
    }

    QWidget *window(const QString &name) const { return WindowRegistry::instance().find(name); }
    template <class T> T *in(const QString &window, const char *name) const
    {
        T *w = WindowRegistry::instance().find(window)->findChild<T *>(S(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QStringList items(QComboBox *combo) const
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out.append(combo->itemText(i));
        return out;
    }
    void typeOver(QLineEdit *box, const QString &text) const
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    bool findsMissingType(const char *type) const
    {
        auto *check = qobject_cast<CheckWindow *>(window(CheckWindowName));
        for (const Finding &f : check->findings())
            if (f.message.contains(S(type) + S(" matches no")))
                return true;
        return false;
    }

    // Patrol.mis made current and `title` saved into it in the mission header window, which
    // is then closed.
    void saveTitleOfPatrol(const QString &title)
    {
        openMenu(cfs());
        clickMission(S("Patrol.mis"));
        click("Command1_0"); // Mission
        typeOver(in<QLineEdit>(windows::Mission, "MTitle"), title);
        QTest::mouseClick(window(windows::Mission)->findChild<QPushButton *>(S("cSave")), Qt::LeftButton);
        window(windows::Mission)->close();
    }

    QString m;
};

TEST_F(MissionChangesTest, ASavedUnitTypeShowsInTheUnitsListAndTheCheckWindowChecksAgain)
{
    openMenu(cfs());
    clickMission(S("Patrol.mis"));
    click("cCheck");
    ASSERT_TRUE(findsMissingType("1101"));
    click("Command1_1"); // Units
    auto *unitNames = in<QComboBox>(windows::Unit, "UName");
    EXPECT_EQ(items(unitNames), QStringList{S("2201,Heinkel")});
    // An unsaved edit in the Units window survives the refresh with its flag.
    typeOver(unitNames->lineEdit(), S("Spitfire Mk I"));
    click("Command1_2"); // Unit Types
    QWidget *types = window(windows::UnitTypes);
    auto *index = in<QLineEdit>(windows::UnitTypes, "UnitIx");
    typeOver(index, S("1"));
    typeOver(in<QLineEdit>(windows::UnitTypes, "TypeId"), S("1101"));
    typeOver(in<QComboBox>(windows::UnitTypes, "UName")->lineEdit(), S("Spitfire"));

    QSignalSpy changes(WindowRegistry::instance().document().get(), &MissionDocument::changed);
    ASSERT_EQ(CurrentMission(), m);
    QTest::mouseClick(types->findChild<QPushButton *>(S("cSave")), Qt::LeftButton);
    ASSERT_EQ(changes.size(), 1) << "one save, one announcement";
    EXPECT_EQ(changes.front().front().value<const QObject *>(), types) << "made by the Unit Types window";

    EXPECT_EQ(items(unitNames), (QStringList{S("1101,Spitfire"), S("2201,Heinkel")}));
    EXPECT_EQ(unitNames->currentText(), S("Spitfire Mk I"));
    auto *units = dynamic_cast<UnitEditor *>(window(windows::Unit));
    ASSERT_NE(units, nullptr);
    EXPECT_TRUE(units->isDirty());
    EXPECT_TRUE(units->isChanged(S("name")));
    EXPECT_FALSE(findsMissingType("1101")) << "the Check window saw the new unit type";

    // Another program's change, as the mission's watch finds it, is seen the same way.
    dir.write(S("cfs/Patrol.mis"), profile({"[unit_type.0]", "type_id=4101", "name=Bofors"}));
    WindowRegistry::instance().document()->checkFile();
    EXPECT_EQ(items(unitNames), QStringList{S("4101,Bofors")});
    EXPECT_TRUE(qobject_cast<CheckWindow *>(window(CheckWindowName))->findings().empty());

    // A change of another file leaves both windows alone.
    CurrentMissionSpy none;
    AnnounceMissionChange(cfs() + S("/Other.mis"));
    EXPECT_EQ(items(unitNames), QStringList{S("4101,Bofors")});
    EXPECT_TRUE(none.paths.isEmpty());
    // The edit is still unsaved: closing Units asks about it.
    ScriptedDialogs d;
    d.expectMessage(S("Save Changes ?"), mb::Question | mb::YesNo, mb::IdNo);
    EXPECT_TRUE(units->close());
}

TEST_F(MissionChangesTest, ANewMissionSavedAppearsInTheListAndTheCheckWindowFollowsTheCurrentMission)
{
    openMenu(cfs());
    clickMission(S("Patrol.mis"));
    click("cCheck");
    ASSERT_TRUE(findsMissingType("1101"));
    {
        ScriptedDialogs d;
        d.expectInput(S("Mission filename"), S("Fresh"));
        click("Command2");
    }
    EXPECT_FALSE(findsMissingType("1101")) << "the findings of the mission before are gone";
    EXPECT_FALSE(listed().contains(S("Fresh.mis")));

    click("Command1_0"); // Mission
    typeOver(in<QLineEdit>(windows::Mission, "MTitle"), S("Fresh start"));
    QTest::mouseClick(window(windows::Mission)->findChild<QPushButton *>(S("cSave")), Qt::LeftButton);
    EXPECT_EQ(listed(), (QStringList{S("Fresh.mis"), S("Patrol.mis")}));
    EXPECT_EQ(currentText(files()), S("Fresh.mis")) << "the current mission is the one selected";
    EXPECT_EQ(CurrentMission(), cfs() + S("/Fresh.mis"));
}

// New bytes in a listed mission leave the list as it is; a mission file that comes (a first
// save) or goes (its creation undone) fills it again.
TEST_F(MissionChangesTest, TheListIsFilledAgainOnlyWhenAMissionFileComesOrGoes)
{
    openMenu(cfs());
    {
        ScriptedDialogs d;
        d.expectInput(S("Mission filename"), S("Fresh"));
        click("Command2");
    }
    click("Command1_0"); // Mission
    QPushButton *save = window(windows::Mission)->findChild<QPushButton *>(S("cSave"));
    typeOver(in<QLineEdit>(windows::Mission, "MTitle"), S("Fresh start"));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(listed(), (QStringList{S("Fresh.mis"), S("Patrol.mis")}));

    // A mark on a row survives only as long as the row does.
    constexpr int kMark = Qt::UserRole + 100;
    files()->model()->setData(rowIndex(files(), 0), true, kMark);
    typeOver(in<QLineEdit>(windows::Mission, "MTitle"), S("Fresh again"));
    QTest::mouseClick(save, Qt::LeftButton);
    click("cUndo");
    EXPECT_TRUE(rowIndex(files(), 0).data(kMark).toBool()) << "a change of a listed file keeps the list's rows";
    EXPECT_EQ(currentRow(files()), 0);

    click("cUndo"); // takes back the first save, which made the file
    ASSERT_FALSE(QFileInfo::exists(cfs() + S("/Fresh.mis")));
    EXPECT_EQ(listed(), QStringList{S("Patrol.mis")});
}

// The main window's keys take back and do again the mission's newest step, whichever window
// made it.
TEST_F(MissionChangesTest, TheMainWindowsKeysUndoAndRedoTheMissionsNewestStep)
{
    saveTitleOfPatrol(S("Dawn patrol"));
    menu->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(menu.get()));

    const struct
    {
        const char *what;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        const char *title;
    } keys[] = {
        {"Ctrl+Z", Qt::ControlModifier, Qt::Key_Z, "Patrol"},
        {"Ctrl+Shift+Z", Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, "Dawn patrol"},
        {"Ctrl+Z again", Qt::ControlModifier, Qt::Key_Z, "Patrol"},
        {"Ctrl+Y", Qt::ControlModifier, Qt::Key_Y, "Dawn patrol"},
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(k.what);
        QTest::keyClick(menu.get(), k.key, k.modifiers);
        EXPECT_EQ(ReadProfileString(m, u"mission", u"title", u"", kMissionBuffer), S(k.title));
    }
}

// The buttons and the keys of the main window act on the current mission, and each step they
// take back or do again is announced as the main window's, once.
TEST_F(MissionChangesTest, TheMainWindowsUndoAndRedoAreAnnouncedAsItsOwn)
{
    saveTitleOfPatrol(S("Dawn patrol"));
    settle();
    menu->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(menu.get()));
    const std::shared_ptr<MissionDocument> document = WindowRegistry::instance().document();
    ASSERT_NE(document, nullptr);
    const struct
    {
        const char *what;
        std::function<void()> act;
        const char *title;
    } steps[] = {
        {"Undo clicked", [&] { click("cUndo"); }, "Patrol"},
        {"Redo clicked", [&] { click("cRedo"); }, "Dawn patrol"},
        {"Ctrl+Z", [&] { QTest::keyClick(menu.get(), Qt::Key_Z, Qt::ControlModifier); }, "Patrol"},
        {"Ctrl+Y", [&] { QTest::keyClick(menu.get(), Qt::Key_Y, Qt::ControlModifier); }, "Dawn patrol"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        QSignalSpy changes(document.get(), &MissionDocument::changed);
        step.act();
        ASSERT_EQ(changes.size(), 1);
        EXPECT_EQ(changes.front().front().value<const QObject *>(), menu.get());
        EXPECT_EQ(control<QLabel>("MTitle")->text(), S(step.title));
    }
}

// A mission made current elsewhere (a tool window, a test) is the one the main window then
// follows: its changes show in the title and the Undo button.
TEST_F(MissionChangesTest, TheMainWindowFollowsAMissionMadeCurrentElsewhere)
{
    const QString other = mission(S("Other.mis"), profile({"[mission]", "title=Other"}));
    openMenu(cfs());
    clickMission(S("Patrol.mis"));
    auto *title = control<QLabel>("MTitle");
    auto *undo = control<QPushButton>("cUndo");
    ASSERT_EQ(title->text(), S("Patrol"));

    MakeCurrent(other);
    EXPECT_FALSE(undo->isEnabled()) << "Other.mis has no steps yet";
    ASSERT_EQ(WriteMissionKey(*WindowRegistry::instance().document(), u"mission", u"title", u"Other at dawn"), 1);
    EXPECT_EQ(title->text(), S("Other at dawn"));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(undo->toolTip().startsWith(S("Undo: "))) << qPrintable(undo->toolTip());
}

// The title above the file name is the mission's as it is now, also once the window that
// changed it has closed: after an undo or a redo from the main window, and after another program
// rewrote the file.
TEST_F(MissionChangesTest, TheMainWindowsTitleFollowsUndoRedoAndOtherPrograms)
{
    saveTitleOfPatrol(S("Dawn patrol"));
    settle();
    auto *title = control<QLabel>("MTitle");
    ASSERT_EQ(title->text(), S("Dawn patrol"));

    click("cUndo");
    EXPECT_EQ(title->text(), S("Patrol"));
    click("cRedo");
    EXPECT_EQ(title->text(), S("Dawn patrol"));

    QByteArray bytes = readBytes(m);
    bytes.replace("title=Dawn patrol", "title=Night patrol");
    dir.write(S("cfs/Patrol.mis"), bytes);
    EXPECT_TRUE(QTest::qWaitFor([&] { return title->text() == S("Night patrol"); }, 5000)) << qPrintable(title->text());
}

// Fixing one finding keeps the user's place among the rest: the finding chosen stays chosen
// when the window checks again after the save, wherever its row has moved to.
TEST_F(MissionChangesTest, TheCheckWindowKeepsTheChosenFindingAcrossACheck)
{
    mission(S("Patrol.mis"), profile({"[mission]", "title=Patrol", "[unit.0]", "id=1001", "type_id=1101",
                                      "[unit.1]", "id=1002", "type_id=1102", "[unit.2]", "id=1003",
                                      "type_id=1103"}));
    openMenu(cfs());
    clickMission(S("Patrol.mis"));
    click("cCheck");
    auto *list = in<QTreeView>(CheckWindowName, "lstFindings");
    auto rowOf = [&](const char *section) { return rowOfText(list, S(section), 1); };
    ASSERT_GT(rowOf("unit.2"), rowOf("unit.0"));
    setCurrentRow(list, rowOf("unit.2"));

    const struct
    {
        const char *what;
        const char *section, *key, *value;
        const char *chosen;
    } steps[] = {
        {"a row above goes", "unit_type.0", "type_id", "1101", "unit.2"},
        {"another record changes", "unit.1", "name", "Spitfire", "unit.2"},
        // The finding that took its row is chosen.
        {"the chosen finding goes", "unit_type.1", "type_id", "1103", "unit.1"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        WriteMissionKey(S(step.section), S(step.key), S(step.value));
        ASSERT_TRUE(list->currentIndex().isValid());
        EXPECT_EQ(currentText(list, 1), S(step.chosen));
    }
    EXPECT_EQ(rowOf("unit.2"), -1);
}

// A long list stays scrolled where the user left it.
TEST_F(MissionChangesTest, TheCheckWindowStaysScrolledAcrossACheck)
{
    QByteArray bytes = profile({"[mission]", "title=Patrol"});
    for (int i = 0; i < 300; ++i)
        bytes += "[unit." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(1000 + i) + "\r\ntype_id=1101\r\n";
    mission(S("Patrol.mis"), bytes);
    openMenu(cfs());
    clickMission(S("Patrol.mis"));
    click("cCheck");
    auto *list = in<QTreeView>(CheckWindowName, "lstFindings");
    ASSERT_GT(rowCount(list), 200);
    setCurrentRow(list, 150);
    list->scrollTo(list->currentIndex(), QAbstractItemView::PositionAtTop);
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    WriteMissionKey(S("mission"), S("title"), S("Patrol at dawn"));
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(currentRow(list), 150);

    // Scrolled with nothing chosen.
    setCurrentRow(list, -1);
    list->verticalScrollBar()->setValue(scrolled / 2);
    WriteMissionKey(S("mission"), S("title"), S("Patrol at dusk"));
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled / 2);
}

} // namespace
