// Non-ASCII folder and mission names through the main window: listed, entered, chosen, and
// the chosen mission edited and saved through the Units window.
#include "mainwin/mainwin_fixture.h"

#include "editors/record_editors.h"
#include "editors/mission_editors.h"
#include "support/current_mission.h"

#include <QLineEdit>

using namespace brisca;
using namespace brisca::test;

namespace {

using NonAsciiBrowseTest = MainWinTest;

TEST_F(NonAsciiBrowseTest, AMissionInANonAsciiFolderIsListedChosenAndSaved)
{
    RegisterRecordEditors();
    RegisterMissionEditors();
    writeSettings();
    const QString folderName = S("Ärmelkanal – Dünkirchen ✈ 空");
    const QString fileName = S("Überfall à l'aube ★.mis");
    // The folder is made first because the mission file is written inside it; mkpath also creates
    // missing parents.
    QDir().mkpath(cfs() + QLatin1Char('/') + folderName);
    const QString path = mission(folderName + QLatin1Char('/') + fileName,
                                 profile({"[mission]", "title=Aube", "[unit.1]", "points=25"}));
    ScriptedDialogs prompts;
    openMenu(cfs());
    enterFolder(cfs() + QLatin1Char('/') + folderName);
    // The list must equal this one name exactly, so a lost or altered accent, star or space fails
    // here, before the click that relies on the name.
    EXPECT_EQ(listed(), QStringList{fileName});
    clickMission(fileName);
    // Canonical paths are compared so that a symbolic link or a different spelling of the same
    // path does not count as a difference.
    EXPECT_EQ(QFileInfo(CurrentMission()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());

    click("Command1_1"); // Units
    // This looks up the window the click should have opened; null means it did not open.
    QWidget *w = WindowRegistry::instance().find(windows::Unit);
    ASSERT_NE(w, nullptr);
    auto *ix = w->findChild<QLineEdit *>(QStringLiteral("UnitIx"));
    ASSERT_NE(ix, nullptr);
    ix->setFocus();
    // Selecting the old text makes the typed 1 replace it, so the index names [unit.1], whose
    // points of 25 are checked below.
    ix->selectAll();
    QTest::keyClicks(ix, QStringLiteral("1"));
    auto *points = w->findChild<QLineEdit *>(QStringLiteral("Points"));
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->text(), QStringLiteral("25"));
    points->setFocus();
    // Without the selection the 7 would be added to the 25 instead of replacing it.
    points->selectAll();
    QTest::keyClicks(points, QStringLiteral("7"));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cSave")), Qt::LeftButton);
    // The whole file is compared, so the save may change points from 25 to 7 and nothing else.
    EXPECT_EQ(readBytes(path), profile({"[mission]", "title=Aube", "[unit.1]", "points=7"}));
}

} // namespace
