// The main window's Find box: typing lists matching records, a double-click or Enter opens one
// in its editor, and the list follows the file and the current mission.
#include "editors/record_editors.h"
#include "mainwin/record_finder.h"
#include "mainwin_fixture.h"
#include "editors/mission_editors.h"
#include "support/current_mission.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace brisca;
using namespace brisca::test;

namespace {

const QByteArray kAlpha = profile({
    "[mission]", "title=Alpha",
    "[unit.0]", "id=1001", "type_id=1101", "name=Spitfire Mk I",
    "[unit.1]", "id=1002", "type_id=1102", "name=%hurri%",
    "[unit_type.0]", "type_id=1101", "name=Spitfire Mk I",
    "[unit_type.1]", "type_id=1102", "name=Hurricane",
    "[formation.0]", "id=6000", "name=Red Section",
    "[waypoint_path.0]", "id=5000",
    "[waypoint_path.1]", "id=5001",
    "[strings]", "\"hurri\"=Hurricane Mk I",
});

const QByteArray kBravo = profile({
    "[mission]", "title=Bravo",
    "[unit.0]", "id=2001", "type_id=1101", "name=Spitfire Mk II",
});

class RecordFinderTest : public MainWinTest
{
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        RegisterRecordEditors();
        RegisterMissionEditors();
        writeSettings();
        alpha = mission(S("Alpha.mis"), kAlpha);
        bravo = mission(S("Bravo.mis"), kBravo);
        openMenu(cfs());
        clickMission(S("Alpha.mis"));
        ASSERT_EQ(CurrentMission(), alpha);
    }

    QLineEdit *box() const { return control<QLineEdit>("txtFind"); }
    QListView *results() const { return control<QListView>("lstFind"); }

    QStringList shown() const { return rowTexts(results()); }
    // The list once it holds `lines` lines (the search runs when the keys pause); what it
    // holds after two seconds otherwise, for the caller to compare.
    QStringList shownWhen(int lines) const
    {
        (void)QTest::qWaitFor([&] { return rowCount(results()) == lines; }, 2000);
        return shown();
    }

    void doubleClickLine(int row)
    {
        const QModelIndex item = rowIndex(results(), row);
        ASSERT_TRUE(item.isValid()) << row;
        const QRect r = results()->visualRect(item);
        QTest::mouseClick(results()->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(results()->viewport(), Qt::LeftButton, {}, r.center());
    }

    // The text of a control of an open editor window.
    QString editorText(const QString &window, const char *name) const
    {
        QWidget *w = WindowRegistry::instance().find(window);
        if (!w)
            return S("<window not open>");
        if (auto *e = w->findChild<QLineEdit *>(S(name)))
            return e->text();
        if (auto *c = w->findChild<QComboBox *>(S(name)))
            return c->currentText();
        return S("<no control>");
    }

    QString alpha, bravo;
};

TEST_F(RecordFinderTest, TheBoxHasItsLabelAndTheListItsName)
{
    auto *label = control<QLabel>("lFind");
    EXPECT_EQ(label->text(), S("Find:"));
    EXPECT_EQ(label->buddy(), box());
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(results()->accessibleName(), S("Find results"));
    EXPECT_EQ(rowCount(results()), 0) << "nothing is listed before anything is typed";
}

TEST_F(RecordFinderTest, TypingListsTheMatchesAndADoubleClickOpensEach)
{
    const QByteArray before = readBytes(alpha);
    QTest::keyClicks(box(), S("hurri"));
    ASSERT_EQ(shownWhen(2), (QStringList{S("unit.1  id 1002  Hurricane Mk I  (type 1102)"),
                                         S("unit_type.1  type 1102  Hurricane")}));

    doubleClickLine(0);
    EXPECT_EQ(editorText(windows::Unit, "UnitIx"), S("1"));
    EXPECT_EQ(editorText(windows::Unit, "Id"), S("1002"));
    EXPECT_EQ(editorText(windows::Unit, "UName"), S("Hurricane Mk I"));

    doubleClickLine(1);
    EXPECT_EQ(editorText(windows::UnitTypes, "UnitIx"), S("1"));
    EXPECT_EQ(editorText(windows::UnitTypes, "TypeId"), S("1102"));
    EXPECT_EQ(readBytes(alpha), before) << "finding and opening only read";
}

TEST_F(RecordFinderTest, EnterOpensTheFirstLineAndDownWalksTheList)
{
    // Enter straight after typing: the search runs first, so the line is of this text.
    QTest::keyClicks(box(), S("500"));
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(shown(), (QStringList{S("waypoint_path.0  id 5000"), S("waypoint_path.1  id 5001")}));
    EXPECT_EQ(editorText(windows::WyptPath, "UnitIx"), S("0"));
    EXPECT_EQ(editorText(windows::WyptPath, "Id"), S("5000"));

    QTest::keyClick(box(), Qt::Key_Down);
    EXPECT_EQ(currentRow(results()), 0);
    QTest::keyClick(results(), Qt::Key_Down);
    QTest::keyClick(results(), Qt::Key_Return);
    EXPECT_EQ(editorText(windows::WyptPath, "UnitIx"), S("1"));

    box()->setText(S("section"));
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(editorText(windows::Formation, "UnitIx"), S("0"));
    EXPECT_EQ(editorText(windows::Formation, "tName"), S("Red Section"));
}

TEST_F(RecordFinderTest, TheListFollowsTheFileAndTheCurrentMission)
{
    QTest::keyClicks(box(), S("spitfire"));
    ASSERT_EQ(shownWhen(2), (QStringList{S("unit.0  id 1001  Spitfire Mk I  (type 1101)"),
                                         S("unit_type.0  type 1101  Spitfire Mk I")}));
    setCurrentRow(results(), 1);

    // A new unit saved into the mission appears without typing again; the chosen line stays.
    ASSERT_EQ(WriteProfileString(alpha, u"unit.2", u"id", u"1003"), 1);
    ASSERT_EQ(WriteProfileString(alpha, u"unit.2", u"name", u"Spitfire Mk V"), 1);
    EXPECT_EQ(shownWhen(3).at(1), S("unit.2  id 1003  Spitfire Mk V"));
    EXPECT_EQ(currentRow(results()), 2);

    clickMission(S("Bravo.mis"));
    ASSERT_EQ(CurrentMission(), bravo);
    EXPECT_EQ(shownWhen(1), QStringList{S("unit.0  id 2001  Spitfire Mk II  (type 1101)")});

    box()->clear();
    EXPECT_EQ(shownWhen(0), QStringList());
}

TEST_F(RecordFinderTest, AChangeByAnotherProgramIsListed)
{
    QTest::keyClicks(box(), S("1002"));
    ASSERT_EQ(shownWhen(1), QStringList{S("unit.1  id 1002  Hurricane Mk I  (type 1102)")});
    // The simulator's own tools rewrite the file: another name for the same text.
    QByteArray bytes = kAlpha;
    bytes.replace("\"hurri\"=Hurricane Mk I", "\"hurri\"=Hurricane Mk IIa");
    dir.write(S("cfs/Alpha.mis"), bytes);
    (void)QTest::qWaitFor([&] { return shown().value(0).contains(S("IIa")); }, 5000);
    EXPECT_EQ(shown(), QStringList{S("unit.1  id 1002  Hurricane Mk IIa  (type 1102)")});
}

} // namespace

namespace {

// Not a check: writes the README's picture of the main window, with a search in the Find box,
// when asked to:
//   BRISCA_SCREENSHOT_DIR=$PWD/docs/screenshots build/bin/mainwin_tests --gtest_filter='*MainWindowScreenshot'
// (an absolute folder: the window changes the current folder as it browses)
TEST_F(RecordFinderTest, MainWindowScreenshot)
{
    const QByteArray out = qgetenv("BRISCA_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "set BRISCA_SCREENSHOT_DIR to write the picture";
    // The demo folder itself: the picture shows what a user of the demo sees; nothing is written.
    openMenu(QStringLiteral(BRISCA_DEMO_DIR "/combatfs"));
    clickMission(S("Eagle Day.mis"));
    QTest::keyClicks(box(), S("spit"));
    ASSERT_GT(shownWhen(8).size(), 0);
    setCurrentRow(results(), 1);
    QTest::qWait(50);
    ASSERT_TRUE(menu->grab().save(QString::fromLocal8Bit(out) + S("/main-window.png")));
}

} // namespace
