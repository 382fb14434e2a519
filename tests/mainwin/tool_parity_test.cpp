// The command-line tool and the windows do the same jobs with the same code: for one
// mission, each tool command prints (or writes) exactly what its window shows (or writes).
#include "editors/record_editors.h"
#include "mainwin/check_window.h"
#include "mainwin_fixture.h"
#include "map/map_window.h"
#include "editors/mission_editors.h"
#include "support/current_mission.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTreeView>

using namespace brisca;
using namespace brisca::test;

namespace {

// What one run of the command-line tool gave back. Only standard output is kept, because that is
// the text the tests compare with a window. The exit code is checked beside it: the check test
// expects 1 when there are findings and 0 when there are none.
struct ToolOutput {
    int exitCode = -1;
    QByteArray out;
};

// Runs the tool to its end, waiting at most 30 seconds, so any file it writes is complete when the
// caller reads it. The arguments go over as a list with no shell between, so a path with a blank
// such as "Eagle Day.mis" stays one argument.
ToolOutput tool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(BRISCA_BIN_DIR "/brisca-tool"), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), p.readAllStandardOutput()};
}

// Lines as the tool prints them (LF) or as the print file holds them (CR LF).
QStringList lines(QByteArray bytes, const char *ending)
{
    bytes.replace(ending, "\n");
    // Only one final newline goes, since split would turn it into an extra empty entry: "a\nb\n"
    // gives "a", "b", while "a\n\n" keeps its blank last line as "a", "". Empty input still gives
    // one empty string, not an empty list, so a test for no output has to look at the bytes
    // themselves.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    QStringList out;
    for (const QByteArray &l : bytes.split('\n'))
        out.append(QString::fromLatin1(l));
    return out;
}

// Gives each test a window side and a tool side working on the same files in the fixture's
// temporary folder. The editors and the map must be registered before a test asks the
// WindowRegistry to show them, and the base SetUp has to run first. PrintFile is set by hand
// because the tests that print show an editor directly, without going through openMenu.
class ToolParity : public MainWinTest
{
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        RegisterRecordEditors();
        RegisterMissionEditors();
        RegisterMapWindow();
        writeSettings();
        appState().PrintFile = dir.file(QStringLiteral("print.txt"));
    }
    // Works on a copy of the demo mission, so that tests which change a mission leave the demo
    // folder as it was.
    QString demo(const QString &name)
    {
        return mission(name, readBytes(QStringLiteral(BRISCA_DEMO_DIR "/combatfs/") + name));
    }
    // Printing appends to the file, so this is one window's output only as long as a test prints
    // once.
    QByteArray printed() { return readBytes(appState().PrintFile); }
    // A failed ASSERT_NE leaves this helper only, not the calling test, which then goes on to its
    // own checks.
    void clickIn(QWidget *w, const char *button)
    {
        auto *b = w->findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST_F(ToolParity, SummaryPrintsWhatTheMissionEditorPrints)
{
    const QString m = demo(S("Eagle Day.mis"));
    // The editor takes its mission from the current one, so this comes before the window is shown;
    // the tool gets the same path as an argument.
    MakeCurrent(m);
    QWidget *w = WindowRegistry::instance().show(windows::Mission);
    ASSERT_NE(w, nullptr);
    clickIn(w, "cPrint");
    const QStringList fromWindow = lines(printed(), "\r\n");
    // A fixed count keeps the comparison below from passing on two outputs that are equally empty
    // or cut short.
    ASSERT_EQ(fromWindow.size(), 10);
    const ToolOutput t = tool({S("summary"), m});
    EXPECT_EQ(t.exitCode, 0);
    EXPECT_EQ(lines(t.out, "\n"), fromWindow);
}

TEST_F(ToolParity, FlightPlanPrintsWhatPrintAllPrints)
{
    const QString m = demo(S("Channel Convoy.mis"));
    MakeCurrent(m);
    QWidget *w = WindowRegistry::instance().show(windows::WyptPath);
    ASSERT_NE(w, nullptr);
    clickIn(w, "cPrintWP");
    const QStringList fromWindow = lines(printed(), "\r\n");
    ASSERT_GT(fromWindow.size(), 10);
    const ToolOutput t = tool({S("flightplan"), m});
    EXPECT_EQ(t.exitCode, 0);
    EXPECT_EQ(lines(t.out, "\n"), fromWindow);
}

TEST_F(ToolParity, ErrlogListsWhatTheErrorLogWindowLists)
{
    for (const char *f : {"combatfs.cfg", "error.log"})
        dir.write(S("cfs/") + S(f), readBytes(S(BRISCA_DEMO_DIR "/combatfs/") + S(f)));
    QWidget *w = WindowRegistry::instance().show(windows::ErrLog);
    auto *list = w->findChild<QListView *>(S("List1"));
    ASSERT_NE(list, nullptr);
    const QStringList fromWindow = rowTexts(list);
    ASSERT_FALSE(fromWindow.isEmpty());
    const ToolOutput t = tool({S("errlog"), cfs()});
    EXPECT_EQ(t.exitCode, 0);
    EXPECT_EQ(lines(t.out, "\n"), fromWindow);
}

TEST_F(ToolParity, ImportWritesWhatImportMissionWrites)
{
    const QString src = demo(S("Dover Patrol.mis"));
    const QString byWindow = demo(S("Eagle Day.mis"));
    // The copy is taken before the window imports anything, so both imports start from the same
    // bytes. Taken later, it would already hold the window's result.
    const QString byTool = mission(S("Eagle Day copy.mis"), readBytes(byWindow));
    openMenu(cfs());
    MakeCurrent(byWindow);
    {
        ScriptedDialogs d;
        d.expectInput(S("Import from\r\n[a mission of the listed folder, or a full path]"), src);
        click("cImportMiss");
    }
    const ToolOutput t = tool({S("import"), src, byTool});
    EXPECT_EQ(t.exitCode, 0);
    EXPECT_EQ(t.out, QByteArray("imported 9 unit types, 28 units, 2 runways\n"));
    // An import is not a plain copy of the source file; without this check, two sides that both
    // merely copied it would pass the next line.
    EXPECT_NE(readBytes(byWindow), readBytes(src));
    EXPECT_EQ(readBytes(byTool), readBytes(byWindow));
}

TEST_F(ToolParity, PackOutlineWritesWhatTheMapWindowWrites)
{
    const QString outline = dir.write(S("coast.txt"), readBytes(S(BRISCA_DEMO_DIR "/coast.txt")));
    const QString byWindow = dir.file(S("packed-by-map.bin"));
    const QString byTool = dir.file(S("packed-by-tool.bin"));
    // The window learns where to write its packed copy from mapwrite, so the settings are
    // rewritten before the map is shown.
    dir.write(S("bin/Brisca.ini"), "[Brisca]\r\ncfsdir=" + cfs().toUtf8() + "\r\nprintfile=\r\nmap=" + outline.toUtf8() +
                                       "\r\nmapwrite=" + byWindow.toUtf8() + "\r\n[maps]\r\nChannel=N51 40.000,W1 0.000,"
                                       "N50 20.000,E2 40.000\r\n");
    MakeCurrent(demo(S("Eagle Day.mis")));
    QWidget *w = WindowRegistry::instance().show(windows::Map2);
    ASSERT_NE(w, nullptr);
    // The map writes its copy while the event loop runs, so the test lets it run for up to 20
    // times 50 ms and stops as soon as the file exists.
    for (int i = 0; i < 20 && !QFile::exists(byWindow); ++i)
        QTest::qWait(50);
    ASSERT_TRUE(QFile::exists(byWindow)) << "the map wrote no packed copy";
    const ToolOutput t = tool({S("pack-outline"), outline, byTool});
    EXPECT_EQ(t.exitCode, 0);
    EXPECT_EQ(readBytes(byTool), readBytes(byWindow));
    EXPECT_EQ(readBytes(byTool).size(), 985 * 8) << "8 bytes a point line or break line";
}

// Three faults, one finding each: unit.2 is left out, so unit.3 stands after a gap; unit.1 has
// type 9999, though the only unit type is 1101; and formation.0 names unit 1002, which no unit has
// as its id.
const QByteArray kFaulty = profile({
    "[mission]", "title=Faulty", "map_1=N51 40.000", "map_left=W1 0.000", "map_bottom=N50 20.000", "map_right=E2 40.000",
    "[unit_type.0]", "type_id=1101",
    "[unit.0]", "id=1000", "type_id=1101", "position_lat=N51 0.000", "position_lon=E1 0.000",
    "[unit.1]", "id=1001", "type_id=9999", "position_lat=N51 0.000", "position_lon=E1 0.000",
    "[unit.3]", "id=1003", "type_id=1101",
    "[formation.0]", "id=6000", "unit_id_position.0=1002,0,0,0,0",
});

TEST_F(ToolParity, CheckPrintsWhatTheCheckWindowLists)
{
    const QString m = mission(S("faulty.mis"), kFaulty);
    openMenu(cfs());
    MakeCurrent(m);
    click("cCheck");
    auto *w = qobject_cast<CheckWindow *>(WindowRegistry::instance().find(CheckWindowName));
    ASSERT_NE(w, nullptr);
    auto *list = w->findChild<QTreeView *>(S("lstFindings"));
    QStringList fromWindow;
    for (int i = 0; i < rowCount(list); ++i) {
        const auto text = [&](int column) { return rowIndex(list, i, column).data().toString(); };
        // Rebuilds the tool's line from the row's cells, which stand in another order: path,
        // column 1 (the section), column 2, column 0, then column 3. The first row thus begins
        // with the mission's path and ":unit.3:".
        fromWindow.append(m + QLatin1Char(':') + text(1) + QLatin1Char(':') + text(2) + S(": ") + text(0) +
                          S(": ") + text(3));
    }
    ASSERT_EQ(fromWindow.size(), 3);
    const ToolOutput t = tool({S("check"), m});
    EXPECT_EQ(t.exitCode, 1) << "errors were found";
    EXPECT_EQ(lines(t.out, "\n"), fromWindow);
}

TEST_F(ToolParity, CheckWindowOpensTheRecordOfAFinding)
{
    const QString m = mission(S("faulty.mis"), kFaulty);
    const QByteArray before = readBytes(m);
    openMenu(cfs());
    MakeCurrent(m);
    click("cCheck");
    auto *w = qobject_cast<CheckWindow *>(WindowRegistry::instance().find(CheckWindowName));
    ASSERT_NE(w, nullptr);
    auto *list = w->findChild<QTreeView *>(S("lstFindings"));
    // unit.3 after the gap, unit.1's type, formation.0's row: double-click each in turn.
    const struct { const char *section; const QString &window; const char *index; } expected[] = {
        {"unit.3", windows::Unit, "3"}, {"unit.1", windows::Unit, "1"}, {"formation.0", windows::Formation, "0"}};
    ASSERT_EQ(rowCount(list), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(expected[row].section);
        const QModelIndex item = rowIndex(list, row);
        EXPECT_EQ(rowIndex(list, row, 1).data().toString(), S(expected[row].section));
        // visualRect is in viewport coordinates, so the clicks go to the viewport and not to the
        // list itself.
        const QRect r = list->visualRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        // The first two rows both lead to the unit editor, so the second double-click has to bring
        // its index from 3 to 1.
        QWidget *editor = WindowRegistry::instance().find(expected[row].window);
        ASSERT_NE(editor, nullptr);
        auto *index = editor->findChild<QLineEdit *>(S("UnitIx"));
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(index->text(), S(expected[row].index));
    }
    EXPECT_EQ(readBytes(m), before) << "the check and the look-ups only read";
}

TEST_F(ToolParity, CleanMissionHasNoFindings)
{
    const QString m = demo(S("Dover Patrol.mis"));
    openMenu(cfs());
    MakeCurrent(m);
    click("cCheck");
    auto *w = qobject_cast<CheckWindow *>(WindowRegistry::instance().find(CheckWindowName));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rowCount(w->findChild<QTreeView *>(S("lstFindings"))), 0);
    EXPECT_TRUE(w->findChild<QLabel *>(S("lSummary"))->text().endsWith(S("no problems found.")));
    const ToolOutput t = tool({S("check"), m});
    EXPECT_EQ(t.exitCode, 0);
    EXPECT_TRUE(t.out.isEmpty());
}

// Section names match whatever their case, the number after the dot becomes the index, and
// "mission" has none. An empty window means that no editor shows the section; "unitx.1" is there
// to show that a name merely beginning with "unit" does not count.
TEST(RecordPlace, SectionsMapToTheirEditors)
{
    const struct { const char *section; const QString &window; const char *index; } cases[] = {
        {"unit.12", windows::Unit, "12"},           {"UNIT_TYPE.3", windows::UnitTypes, "3"},
        {"formation.0", windows::Formation, "0"},   {"runway.7", windows::Runway, "7"},
        {"waypoint_path.2", windows::WyptPath, "2"}, {"mission", windows::Mission, ""},
    };
    for (const auto &c : cases) {
        const RecordPlace p = PlaceOfSection(S(c.section));
        EXPECT_EQ(p.window, c.window) << c.section;
        EXPECT_EQ(p.index, S(c.index)) << c.section;
    }
    EXPECT_TRUE(PlaceOfSection(S("strings")).window.isEmpty());
    EXPECT_TRUE(PlaceOfSection(S("unitx.1")).window.isEmpty());
}

} // namespace

namespace {

// Not a check: writes the README's picture of the check window when asked to.
TEST_F(ToolParity, CheckWindowScreenshot)
{
    const QByteArray out = qgetenv("BRISCA_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "set BRISCA_SCREENSHOT_DIR to write the picture";
    QByteArray faulty = readBytes(QStringLiteral(BRISCA_DEMO_DIR "/combatfs/Eagle Day.mis"));
    faulty.replace("[unit.30]", "[unit.32]");
    faulty.replace("waypoint_path_id=5002", "waypoint_path_id=5009");
    faulty.replace("wind=2", "wind=3");
    // Searching from the first "[unit." passes over the unit_type sections, so a unit's reference
    // changes and not the type's own record. Old and new text are both 12 bytes long.
    const qsizetype at = faulty.indexOf("type_id=3101", faulty.indexOf("[unit."));
    faulty.replace(at, 12, "type_id=3199");
    const qsizetype lat = faulty.indexOf("position_lat=N", faulty.indexOf("[unit.4]"));
    // "position_lat=N" has 14 characters, so offset 13 is the N, which becomes a small letter.
    faulty[lat + 13] = 'n';
    const QString m = mission(S("Eagle Day.mis"), faulty);
    openMenu(cfs());
    MakeCurrent(m);
    click("cCheck");
    QWidget *w = WindowRegistry::instance().find(CheckWindowName);
    ASSERT_NE(w, nullptr);
    w->resize(980, 300);
    // Lets the event loop handle the resize and the painting before the picture is taken.
    QTest::qWait(50);
    ASSERT_TRUE(w->grab().save(QString::fromLocal8Bit(out) + S("/check.png")));
}

} // namespace
