// The main window: its controls, the mission list, browsing and the settings switch, the
// print file, choosing a mission with editors open, New Mission, and closing.
#include "mission/mission_import.h"
#include "mainwin_fixture.h"
#include "support/current_mission.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace brisca;
using namespace brisca::test;

namespace {

// Drives a real main window over mission files on disk. A test first prepares what the window will
// find (settings, drive roots, a command line mission, fake editors), then calls openMenu() and
// acts through mouse and key events. Results are read back from the labels, CurrentMission(),
// appState(), WindowRegistry and the files themselves.
class MainWindowTest : public MainWinTest
{
protected:
    // Both missions have a [unit.0] section but no name key. Reading that key gives the empty
    // default until an editor saves, so the tests can tell which of the two files a save went
    // into. The titles differ from the file names, so MTitle can't pass by showing a name.
    void SetUp() override
    {
        MainWinTest::SetUp();
        writeSettings();
        a = mission(QStringLiteral("Alpha.mis"), profile({"[mission]", "title=Alpha raid", "[unit.0]", "id=1001"}));
        b = mission(QStringLiteral("Bravo.mis"), profile({"[mission]", "title=Bravo patrol", "[unit.0]", "id=1001"}));
    }
    QString label(const char *name) const { return control<QLabel>(name)->text(); }

    // Paths of the two missions, for reading and changing the files directly. Missions chosen in
    // the list are compared with a path built on QDir::currentPath() instead, because the window
    // works in the folder it lists.
    QString a, b;
};

TEST_F(MainWindowTest, HasTheControlsAndCaptionOfTheMainWindow)
{
    openMenu(cfs());
    // Only the start is compared, so the test does not depend on what follows "built ".
    EXPECT_TRUE(menu->windowTitle().startsWith(QStringLiteral("Brisca Mission Editor 0.97 (built ")))
        << qPrintable(menu->windowTitle());
    EXPECT_EQ(control<QGroupBox>("Frame1")->title(), QStringLiteral("Edit"));
    // The position is the button's number: "Units" is Command1_1, "Runways" is Command1_5, "Error
    // Log" is Command1_7. Other tests click the buttons by these numbers, so a change of order
    // here changes what they open.
    const char *captions[] = {"Mission", "Units", "Unit Types", "Waypoint Paths", "Formations", "Runways", "Map", "Error Log"};
    for (int i = 0; i < 8; ++i) {
        auto *button = menu->findChild<QPushButton *>(QStringLiteral("Command1_%1").arg(i));
        ASSERT_NE(button, nullptr) << i;
        EXPECT_EQ(button->text(), QString::fromLatin1(captions[i]));
        EXPECT_EQ(button->parentWidget(), control("Frame1"));
    }
    EXPECT_EQ(control<QPushButton>("cImportMiss")->text(), QStringLiteral("Import Mission"));
    EXPECT_EQ(control<QPushButton>("Command2")->text(), QStringLiteral("New Mission"));
    // These three carry no caption of their own, so the accessible name is what tells a screen
    // reader what they are.
    for (const char *input : {"Drive1", "Dir1", "Files"})
        EXPECT_FALSE(control(input)->accessibleName().isEmpty()) << input;
    EXPECT_FALSE(control("File1")->isVisible());
    // The folder already holds two missions, yet opening the window chooses neither.
    EXPECT_TRUE(label("MTitle").isEmpty());
    EXPECT_TRUE(label("FName").isEmpty());
}

TEST_F(MainWindowTest, ListsMissionFilesByNameWithoutRegardToCase)
{
    const QString folder = dir.file(QStringLiteral("list"));
    QDir().mkpath(folder + QStringLiteral("/e.mis"));        // a folder, not a mission
    // The extension counts in any case, but only at the very end: "b.MIS" and "d.Mis" are listed,
    // "a.mis.bak" is not.
    for (const char *name : {"b.MIS", "Channel Convoy.mis", "a.mis.bak", "notes.txt", "d.Mis", "back\\slash.mis", "apex.mis"})
        dir.write(QStringLiteral("list/") + S(name), "[mission]\r\n");
    ScriptedDialogs d;
    openMenu(folder);
    // The order ignores case: a plain byte comparison would put "Channel Convoy.mis" first, since
    // "C" sorts before "a". "b.MIS" comes before "back\slash.mis" because "." sorts before "a".
    EXPECT_EQ(listed(), (QStringList{S("apex.mis"), S("b.MIS"), S("back\\slash.mis"), S("Channel Convoy.mis"), S("d.Mis")}));
    // The listed folder is also the working directory of the process. The expected mission paths
    // in this file are built on that.
    EXPECT_EQ(menu->listedDirectory(), QDir::currentPath());
    // Opening shows the busy pointer once and puts it back. The dialogs object has to exist before
    // openMenu() to record this.
    EXPECT_EQ(d.pointers, (QList<Pointer>{Pointer::Busy, Pointer::Normal}));

    // A name holding a "\" is one name here: choosing it makes that very file current.
    clickMission(S("back\\slash.mis"));
    EXPECT_EQ(CurrentMission(), JoinPath(QDir::currentPath(), S("back\\slash.mis")));
}

// The hidden File1 and the shown Files are two columns of one list of missions, so they never
// disagree on a row; the names are chosen, never typed over.
TEST_F(MainWindowTest, FileListAndMissionListShareTheirRowsAndAreNotEdited)
{
    openMenu(cfs());
    auto *names = control<QListView>("File1");
    ASSERT_EQ(names->model(), files()->model());
    EXPECT_EQ(rowTexts(names), listed());
    // Fixes the rows for what follows: row 1, double-clicked below, is Bravo.
    ASSERT_EQ(listed(), (QStringList{S("Alpha.mis"), S("Bravo.mis")}));

    const QRect r = files()->visualRect(rowIndex(files(), 1));
    // An item view takes mouse events on its viewport but key events on the view itself, hence the
    // two different targets here.
    QTest::mouseDClick(files()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::keyClick(files(), Qt::Key_F2);
    // Qt's default editor for a text item is a line edit created inside the view, so finding none
    // means neither the double-click nor F2 started an edit.
    EXPECT_TRUE(files()->findChildren<QLineEdit *>().isEmpty()) << "no editor opened on a name";
    EXPECT_EQ(listed(), (QStringList{S("Alpha.mis"), S("Bravo.mis")}));
    // The double-click still chooses the mission, as a single click would.
    EXPECT_EQ(CurrentMission(), JoinPath(QDir::currentPath(), S("Bravo.mis")));
}

TEST_F(MainWindowTest, ChoosingAMissionByMouseOrKeyboardMakesItCurrent)
{
    openMenu(cfs());
    clickMission(QStringLiteral("Alpha.mis"));
    const QString here = QDir::currentPath();
    EXPECT_EQ(CurrentMission(), JoinPath(here, QStringLiteral("Alpha.mis")));
    // A mission chosen from the list shows its full path here. One from the command line shows
    // nothing, and one from New Mission shows the text as typed.
    EXPECT_EQ(label("FName"), JoinPath(here, QStringLiteral("Alpha.mis")));
    EXPECT_EQ(label("MTitle"), QStringLiteral("Alpha raid"));
    EXPECT_EQ(MainWindowFileName(), label("FName"));

    // The click above left the list on Alpha, so one step down lands on Bravo, and moving there is
    // enough to choose it.
    QTest::keyClick(files(), Qt::Key_Down);
    EXPECT_EQ(CurrentMission(), JoinPath(here, QStringLiteral("Bravo.mis")));
    EXPECT_EQ(label("MTitle"), QStringLiteral("Bravo patrol"));

    // The mission header editor types the title live into MTitle.
    SetMainWindowTitle(QStringLiteral("Retitled"));
    EXPECT_EQ(label("MTitle"), QStringLiteral("Retitled"));
}

TEST_F(MainWindowTest, AMissionWithoutTitleOrFileShowsAnEmptyTitle)
{
    // Has a [mission] section but no title key.
    mission(QStringLiteral("Untitled.mis"), profile({"[mission]", "type=1"}));
    openMenu(cfs());
    // Alpha goes first so that MTitle holds "Alpha raid" and the next click has something to
    // clear.
    clickMission(QStringLiteral("Alpha.mis"));
    clickMission(QStringLiteral("Untitled.mis"));
    EXPECT_EQ(label("MTitle"), QString());
    // The file goes while its row is still listed. Choosing the row makes the mission current all
    // the same, with an empty title in place of the one shown earlier.
    QFile::remove(a);
    clickMission(QStringLiteral("Alpha.mis"));
    EXPECT_EQ(label("MTitle"), QString());
    EXPECT_EQ(CurrentMission(), JoinPath(QDir::currentPath(), QStringLiteral("Alpha.mis")));
}

TEST_F(MainWindowTest, ACommandLineMissionIsCurrentAtOnceWithItsTitleButNoFileName)
{
    // Has to be set before the window opens, since no later step hands the mission over.
    appState().CommandArgument = b;
    openMenu(cfs());
    EXPECT_EQ(CurrentMission(), b);
    EXPECT_EQ(label("MTitle"), QStringLiteral("Bravo patrol"));
    EXPECT_EQ(label("FName"), QString());
}

// The mission named on the command line is watched as a chosen one is: another program's edit
// shows without a click.
TEST_F(MainWindowTest, ACommandLineMissionChangedByAnotherProgramIsSeen)
{
    appState().CommandArgument = b;
    openMenu(cfs());
    ASSERT_EQ(label("MTitle"), QStringLiteral("Bravo patrol"));
    // Rewrites the file on disk without going through the window or its list.
    dir.write(QStringLiteral("cfs/Bravo.mis"), profile({"[mission]", "title=Bravo at dusk", "[unit.0]", "id=1001"}));
    // Notice of the change arrives through the event loop, so this keeps handling events for up to
    // five seconds and stops as soon as the title matches. On failure it prints the title last
    // shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label("MTitle") == QStringLiteral("Bravo at dusk"); }, 5000))
        << qPrintable(label("MTitle"));
}

TEST_F(MainWindowTest, AFolderWithItsOwnSettingsTakesOverButADriveRootNever)
{
    // A folder of the test stands in for a mounted volume.
    const QString volume = dir.file(QStringLiteral("volume"));
    const QString sub = volume + QStringLiteral("/missions");
    const QString plain = volume + QStringLiteral("/plain");
    QDir().mkpath(sub);
    QDir().mkpath(plain);
    // The root and "missions" both have a Brisca.ini while "plain" has none. If the root's
    // settings are not taken, it is because it is a root and not because the file is absent.
    dir.write(QStringLiteral("volume/Brisca.ini"), "[Brisca]\r\n");
    dir.write(QStringLiteral("volume/missions/Brisca.ini"), "[Brisca]\r\n");
    dir.write(QStringLiteral("volume/missions/Delta.mis"), "[mission]\r\ntitle=Delta\r\n");
    SetDriveRootsSource([volume] { return QStringList{volume}; });

    openMenu(volume);
    EXPECT_EQ(appState().SettingsFile, settingsPath()); // opening switches nothing

    enterFolder(plain);
    EXPECT_EQ(menu->listedDirectory(), plain);
    EXPECT_EQ(appState().SettingsFile, settingsPath());

    enterFolder(volume);
    EXPECT_EQ(menu->listedDirectory(), volume);
    EXPECT_EQ(appState().SettingsFile, settingsPath()) << "a drive's root never brings settings";

    enterFolder(sub);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Delta.mis")});
    EXPECT_EQ(appState().SettingsFile, sub + QStringLiteral("/Brisca.ini"));

    // Leaving for folders without settings keeps the ones last found.
    enterFolder(volume);
    enterFolder(plain);
    // By now the root, whose own file is passed over, and "plain", which has none, have both been
    // entered again. The settings from "missions" outlast both.
    EXPECT_EQ(appState().SettingsFile, sub + QStringLiteral("/Brisca.ini"));
}

// Enter goes into the chosen folder as a double-click does; a folder's name is never edited
// here (F2 and a double-click on the folder shown leave it listed as it was).
TEST_F(MainWindowTest, EnterGoesIntoAFolderAndNoNameOpensForEditing)
{
    // The only folder inside cfs, so one step down from cfs in the tree reaches it.
    QDir().mkpath(cfs() + QStringLiteral("/sub"));
    openMenu(cfs());
    auto *tree = control<QTreeView>("Dir1");
    const QString shown = menu->listedDirectory();
    EXPECT_FALSE(opensAnEditor(tree, tree->currentIndex()));
    EXPECT_EQ(menu->listedDirectory(), shown);
    EXPECT_EQ(tree->currentIndex().data().toString(), QStringLiteral("cfs"));

    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(tree->currentIndex().data().toString(), QStringLiteral("sub"));
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(menu->listedDirectory(), shown + QStringLiteral("/sub"));
    EXPECT_EQ(tree->currentIndex().data().toString(), QStringLiteral("sub"));
}

TEST_F(MainWindowTest, ChoosingADriveReturnsToItsLastFolder)
{
    const QString volume = dir.file(QStringLiteral("volume"));
    QDir().mkpath(volume + QStringLiteral("/deep"));
    SetDriveRootsSource([volume] { return QStringList{volume}; });
    openMenu(cfs());
    auto *drives = control<QComboBox>("Drive1");
    // The source names only the volume, yet there are two entries: "/" is at index 0 and the
    // volume at index 1.
    ASSERT_EQ(drives->count(), 2);
    EXPECT_EQ(drives->currentIndex(), 0); // cfs lies on "/"

    drives->setFocus();
    QTest::keyClick(drives, Qt::Key_Down);
    // The volume has not been visited yet, so it opens at its root.
    EXPECT_EQ(menu->listedDirectory(), volume);
    enterFolder(volume + QStringLiteral("/deep"));
    QTest::keyClick(drives, Qt::Key_Up);
    // Compared in canonical form, because a temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(menu->listedDirectory(), QDir(cfs()).canonicalPath());
    QTest::keyClick(drives, Qt::Key_Down);
    // Each drive keeps its own last folder: the volume comes back at "deep", not at its root,
    // although "/" was chosen in between.
    EXPECT_EQ(menu->listedDirectory(), volume + QStringLiteral("/deep"));
}

TEST_F(MainWindowTest, PrintFileIsCreatedOrReported)
{
    const QString fresh = dir.file(QStringLiteral("fresh.txt"));
    const QString kept = dir.write(QStringLiteral("kept.txt"), "earlier output\r\n");
    const QString noFolder = dir.file(QStringLiteral("no/such/folder/print.txt"));
    const QString aFolder = dir.file(QStringLiteral("cfs"));
    // An empty message means no dialog is expected. After either error PrintFile is empty, so the
    // path that failed is not kept. A folder gets the same message as a path that does not exist.
    struct Case { const char *what; QString setting; QString message; QString printFile; } cases[] = {
        {"new file", fresh, {}, fresh},
        {"existing file", kept, {}, kept},
        {"no setting", QString(), QStringLiteral("No Print File defined!"), QString()},
        {"missing folder", noFolder, QStringLiteral("Couldn't find Print File ") + noFolder, QString()},
        {"a folder", aFolder, QStringLiteral("Couldn't find Print File ") + aFolder, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // An empty setting is passed as an empty but non-null array, because toUtf8() would turn
        // the null QString into a null one.
        writeSettings(c.setting.isEmpty() ? QByteArray("") : c.setting.toUtf8());
        // The settings file is rewritten in every round, so the cache is emptied to make the next
        // window read the new text and not the previous round's.
        ProfileCache::instance().clear();
        ScriptedDialogs d;
        if (!c.message.isEmpty())
            d.expectMessage(c.message, mb::Exclamation | mb::OkOnly);
        openMenu(cfs());
        EXPECT_EQ(appState().PrintFile, c.printFile);
        // The window reads the setting as it opens, so each round needs a new one.
        menu.reset();
    }
    EXPECT_TRUE(QFileInfo(fresh).isFile());
    // The new file is created empty, while the existing one below keeps its bytes, so opening the
    // window must not truncate it.
    EXPECT_EQ(readBytes(fresh), QByteArray());
    EXPECT_EQ(readBytes(kept), QByteArray("earlier output\r\n"));
    // Looks for the topmost folder of the missing path, which shows that no part of it was
    // created.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("no"))));
}

TEST_F(MainWindowTest, ChoosingAnotherMissionClosesTheEditorsInOrderSavingIntoTheOldOne)
{
    std::vector<QString> closes;
    // Only the Unit editor has unsaved changes, so exactly one question is scripted below. Each
    // fake adds its name to closes when it closes.
    for (const QString &name : {windows::Mission, windows::Formation, windows::Unit, windows::UnitTypes,
                                windows::Runway, windows::WyptPath, windows::Map2})
        registerFake(name, &closes, name == windows::Unit);
    openMenu(cfs());
    clickMission(QStringLiteral("Alpha.mis"));
    // This opens Units, Unit Types and Waypoint Paths before Formations, which is not the order
    // expected for closing. The check on closes can't pass just because windows close in the order
    // they were opened.
    for (int i = 0; i < 8; ++i) // every edit button, in button order
        QTest::mouseClick(menu->findChild<QPushButton *>(QStringLiteral("Command1_%1").arg(i)), Qt::LeftButton);

    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, mb::IdYes);
        clickMission(QStringLiteral("Bravo.mis"));
    }
    settle();
    EXPECT_EQ(closes, (std::vector<QString>{windows::Mission, windows::Formation, windows::Unit,
                                            windows::UnitTypes, windows::Runway, windows::WyptPath}));
    ProfileCache::instance().clear();
    // The text is in Alpha although Bravo is current by now, so the editor saved before the
    // current mission changed. The cache is emptied first so that the file itself is read.
    EXPECT_EQ(ReadProfileString(a, u"unit.0", u"name", u"", kMissionBuffer), QStringLiteral("saved by Unit"));
    EXPECT_EQ(ReadProfileString(b, u"unit.0", u"name", u"", kMissionBuffer), QString());
    EXPECT_EQ(CurrentMission(), JoinPath(QDir::currentPath(), QStringLiteral("Bravo.mis")));
    EXPECT_EQ(label("MTitle"), QStringLiteral("Bravo patrol"));
    // The map and the error log stay open.
    EXPECT_NE(WindowRegistry::instance().find(windows::Map2), nullptr);
    EXPECT_NE(WindowRegistry::instance().find(windows::ErrLog), nullptr);
    EXPECT_EQ(WindowRegistry::instance().find(windows::Unit), nullptr);
}

TEST_F(MainWindowTest, AnswerNoLeavesTheOldMissionAsItWas)
{
    registerFake(windows::Unit, nullptr);
    openMenu(cfs());
    clickMission(QStringLiteral("Alpha.mis"));
    // Taken before the editor opens. Comparing all bytes also catches a rewrite that leaves the
    // unit's name alone.
    const QByteArray before = readBytes(a);
    click("Command1_1");
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, mb::IdNo);
        clickMission(QStringLiteral("Bravo.mis"));
    }
    EXPECT_EQ(readBytes(a), before);
    EXPECT_EQ(CurrentMission(), JoinPath(QDir::currentPath(), QStringLiteral("Bravo.mis")));
}

TEST_F(MainWindowTest, AnEditorThatStaysOpenKeepsTheMissionCurrent)
{
    // Has no unsaved changes, so no question comes up and only the refuse flag keeps the editor
    // open.
    registerFake(windows::Unit, nullptr, false);
    openMenu(cfs());
    clickMission(QStringLiteral("Alpha.mis"));
    click("Command1_1");
    // The cast holds because the window was made by registerFake(). The pointer stays good for the
    // later checks because the editor refuses to close.
    auto *units = static_cast<FakeEditor *>(WindowRegistry::instance().find(windows::Unit));
    units->refuse = true;
    clickMission(QStringLiteral("Bravo.mis"));
    settle();
    EXPECT_EQ(CurrentMission(), JoinPath(QDir::currentPath(), QStringLiteral("Alpha.mis")));
    EXPECT_EQ(label("MTitle"), QStringLiteral("Alpha raid"));
    // One click asks the editor once; the list goes on marking the mission that is current,
    // not the one the click asked for.
    EXPECT_EQ(units->closeRequests, 1);
    ASSERT_TRUE(files()->currentIndex().isValid());
    EXPECT_EQ(currentText(files()), QStringLiteral("Alpha.mis"));
    // Qt keeps the current item and the selection apart, so both are checked: the highlight and
    // the place the arrow keys start from must agree on Alpha.
    EXPECT_EQ(files()->selectionModel()->selectedIndexes(), QModelIndexList{files()->currentIndex()});
    // So does a step with the keyboard.
    QTest::keyClick(files(), Qt::Key_Down);
    settle();
    // The step down asked for Bravo and so sent the editor one more request, not several.
    EXPECT_EQ(units->closeRequests, 2);
    EXPECT_EQ(currentText(files()), QStringLiteral("Alpha.mis"));
    EXPECT_EQ(files()->selectionModel()->selectedIndexes(), QModelIndexList{files()->currentIndex()});
}

TEST_F(MainWindowTest, EditButtonsOpenEachWindowOnceAndRestoreMissionAndMap)
{
    // Must follow the order of the button numbers, because names[i] is looked up after Command1_i
    // is clicked.
    const QString names[] = {windows::Mission, windows::Unit, windows::UnitTypes, windows::WyptPath,
                             windows::Formation, windows::Runway, windows::Map2, windows::ErrLog};
    // Plain windows under the editors' names: what is checked is how the buttons open them.
    for (int i = 0; i < 7; ++i)
        registerFake(names[i], nullptr, false);
    openMenu(cfs());
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        auto *button = menu->findChild<QPushButton *>(QStringLiteral("Command1_%1").arg(i));
        QTest::mouseClick(button, Qt::LeftButton);
        QWidget *w = WindowRegistry::instance().find(names[i]);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), names[i]);
        // Minimized first, so that the second click shows whether the button also restores the
        // window.
        w->showMinimized();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(WindowRegistry::instance().find(names[i]), w) << "opened a second one";
        // Only Mission (0) and the map (6) come back. For Units, i = 1, the right side is true:
        // the window has to stay minimized.
        EXPECT_EQ(w->isMinimized(), !(i == 0 || i == 6));
    }
}

TEST_F(MainWindowTest, ClosingTheMainWindowClosesEveryWindowAskingAboutChanges)
{
    // Unit has unsaved changes and Runway has none, so closing the main window asks one question,
    // not two.
    registerFake(windows::Unit, nullptr);
    registerFake(windows::Runway, nullptr, false);
    openMenu(cfs());
    clickMission(QStringLiteral("Alpha.mis"));
    click("Command1_7");
    click("Command1_1");
    click("Command1_5");
    bool closed = false;
    QObject::connect(menu.get(), &MainWindow::closed, [&] { closed = true; });
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, mb::IdYes);
        // close() returns true only if the window accepted it. The question is answered while this
        // call is running, so the script has to be in place beforehand.
        EXPECT_TRUE(menu->close());
    }
    EXPECT_TRUE(closed);
    // The error log goes too, unlike on a change of mission, where it stays open.
    for (const QString &name : {windows::Unit, windows::Runway, windows::ErrLog})
        EXPECT_EQ(WindowRegistry::instance().find(name), nullptr) << qPrintable(name);
    ProfileCache::instance().clear();
    EXPECT_EQ(ReadProfileString(a, u"unit.0", u"name", u"", kMissionBuffer), QStringLiteral("saved by Unit"));
}

TEST_F(MainWindowTest, NewMissionNamesAFileInTheListedFolder)
{
    // ".mis" is added unless the name already ends in it in any case, and the typed case is kept.
    // "raid.mission" contains ".mis" but does not end in it, so it becomes "raid.mission.mis".
    struct Case { const char *typed; const char *file; } cases[] = {
        {"raid", "raid.mis"},
        {"raid.MIS", "raid.MIS"},
        {"raid.Mis", "raid.Mis"},
        {"raid.mission", "raid.mission.mis"},
        {"raid.mi", "raid.mi.mis"},
        {"Alpha.mis", "Alpha.mis"}, // an existing mission simply becomes current, untitled
    };
    openMenu(cfs());
    // Leaves Bravo selected through all the rounds, which the last click of this test depends on.
    clickMission(QStringLiteral("Bravo.mis"));
    const QStringList before = listed();
    const QStringList filesBefore = QDir(cfs()).entryList(QDir::Files);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ScriptedDialogs d;
        d.expectInput(QStringLiteral("Mission filename"), S(c.typed));
        click("Command2");
        EXPECT_EQ(d.titles, QStringList{AppTitle});
        EXPECT_EQ(CurrentMission(), JoinPath(QDir::currentPath(), S(c.file)));
        // Shows the text as typed, without folder or added extension: for "raid" the label reads
        // "raid" while the current mission ends in "raid.mis".
        EXPECT_EQ(label("FName"), S(c.typed));
        // Holds for Alpha.mis too, although that file has a title.
        EXPECT_EQ(label("MTitle"), QString());
        EXPECT_EQ(QDir(cfs()).entryList(QDir::Files), filesBefore) << "no file is made";
    }
    EXPECT_EQ(listed(), before); // not refilled

    // A click on the entry still selected makes it current again.
    clickMission(QStringLiteral("Bravo.mis"));
    // The selection did not change with this click, so a list that acted only on a changed
    // selection would leave the last typed mission current.
    EXPECT_EQ(CurrentMission(), JoinPath(QDir::currentPath(), QStringLiteral("Bravo.mis")));
    EXPECT_EQ(label("MTitle"), QStringLiteral("Bravo patrol"));
}

TEST_F(MainWindowTest, NewMissionWithoutANameChangesNothingAndClosesNoEditor)
{
    registerFake(windows::Unit, nullptr);
    openMenu(cfs());
    clickMission(QStringLiteral("Alpha.mis"));
    click("Command1_1");
    {
        ScriptedDialogs d;
        // An empty answer ends the command before any editor is asked to close, so no save
        // question is scripted although Unit has unsaved changes.
        d.expectInput(QStringLiteral("Mission filename"), QString());
        click("Command2");
    }
    EXPECT_EQ(CurrentMission(), JoinPath(QDir::currentPath(), QStringLiteral("Alpha.mis")));
    EXPECT_NE(WindowRegistry::instance().find(windows::Unit), nullptr);

    // With a name, the dirty editor first saves into the mission it was editing.
    {
        ScriptedDialogs d;
        d.expectInput(QStringLiteral("Mission filename"), QStringLiteral("fresh"));
        // The name is asked for first and the editors close after it, so giving no name leaves
        // them untouched.
        d.expectMessage(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, mb::IdYes);
        click("Command2");
    }
    ProfileCache::instance().clear();
    EXPECT_EQ(ReadProfileString(a, u"unit.0", u"name", u"", kMissionBuffer), QStringLiteral("saved by Unit"));
    // Neither naming the mission nor the editor's save creates the new file.
    EXPECT_FALSE(QFileInfo::exists(JoinPath(QDir::currentPath(), QStringLiteral("fresh.mis"))));
}

} // namespace
