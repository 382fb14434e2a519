// The editor as the program puts it together: every window registered as main() does, each
// edit button opening its real window on a demo mission, and everything closing again.
#include "editors/record_editors.h"
#include "mainwin_fixture.h"
#include "map/map_window.h"
#include "editors/mission_editors.h"
#include "support/current_mission.h"

#include <QLineEdit>

using namespace brisca;
using namespace brisca::test;

namespace {

class AllWindows : public MainWinTest
{
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        RegisterRecordEditors();
        RegisterMissionEditors();
        RegisterMapWindow();
        writeSettings();
        for (const char *f : {"combatfs.cfg", "error.log", "Eagle Day.mis", "Dover Patrol.mis"})
            mission(S(f), readBytes(S(BRISCA_DEMO_DIR "/combatfs/") + S(f)));
    }
};

TEST_F(AllWindows, EachEditButtonOpensItsWindowAndAllCloseCleanly)
{
    openMenu(cfs());
    clickMission(S("Eagle Day.mis"));
    const QByteArray before = readBytes(cfs() + S("/Eagle Day.mis"));
    ScriptedDialogs d;
    // The demo settings name no outline file: the map says so once when it opens.
    d.expectMessage(S("Map File  undefined or not found!"), mb::Exclamation | mb::OkOnly);
    const QString names[] = {windows::Mission, windows::Unit,   windows::UnitTypes, windows::WyptPath,
                             windows::Formation, windows::Runway, windows::Map2,      windows::ErrLog};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        click(QStringLiteral("Command1_%1").arg(i).toLatin1().constData());
        QWidget *w = WindowRegistry::instance().find(names[i]);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), names[i]) << "the real window, not a stand-in";
        EXPECT_TRUE(w->isVisible());
        if (auto *index = w->findChild<QLineEdit *>(S("UnitIx"))) {
            EXPECT_EQ(index->text(), S("0")) << "record editors open at record 0";
        }
    }
    // A second click brings the open window forward instead of making another.
    QWidget *unit = WindowRegistry::instance().find(windows::Unit);
    click("Command1_1");
    EXPECT_EQ(WindowRegistry::instance().find(windows::Unit), unit);

    // Choosing another mission closes the editors but not the map and the error log.
    clickMission(S("Dover Patrol.mis"));
    settle();
    for (const QString &n : {windows::Mission, windows::Unit, windows::UnitTypes, windows::WyptPath,
                             windows::Formation, windows::Runway})
        EXPECT_EQ(WindowRegistry::instance().find(n), nullptr) << qPrintable(n);
    EXPECT_NE(WindowRegistry::instance().find(windows::Map2), nullptr);
    EXPECT_NE(WindowRegistry::instance().find(windows::ErrLog), nullptr);
    EXPECT_TRUE(CurrentMission().endsWith(S("/Dover Patrol.mis")));

    // Closing the main window closes the rest; nothing was written by looking.
    EXPECT_TRUE(menu->close());
    settle();
    for (const QString &n : names)
        EXPECT_EQ(WindowRegistry::instance().find(n), nullptr) << qPrintable(n);
    EXPECT_EQ(readBytes(cfs() + S("/Eagle Day.mis")), before);
    EXPECT_EQ(ProfileCache::instance().counters().writes, 0u);
}

} // namespace
