// An index box that takes the focus by a click or by Tab selects its number, so the digits typed
// next name a record of their own instead of being added to the number shown.
#include "editor_support.h"

#include "editors/waypoint_path_editor.h"

using namespace brisca;
using namespace brisca::test;

namespace {

const QByteArray kUnits = "[unit.1]\r\nid=1001\r\n[unit.2]\r\nid=1002\r\n[unit.12]\r\nid=1012\r\n[unit.21]\r\nid=1021\r\n";

// The next control after `box` that Tab reaches.
QWidget *nextByTab(QWidget *box)
{
    for (QWidget *w = box->nextInFocusChain(); w && w != box; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(box->window()) && w->isEnabled())
            return w;
    return nullptr;
}

class IndexFocus : public EditorTest
{
protected:
    QWidget *openUnits()
    {
        QWidget *w = open(windows::Unit);
        EXPECT_TRUE(activate(w));
        typeIndex(w, QStringLiteral("1"));
        return w;
    }
};

TEST_F(IndexFocus, AClickIntoUnitIxSelectsTheNumberSoTypingReplacesIt)
{
    useMission(kUnits);
    QWidget *w = openUnits();
    QLineEdit *ix = indexBox(w);
    child<QLineEdit>(w, QStringLiteral("Id"))->setFocus();
    ASSERT_FALSE(ix->hasFocus());
    QTest::mouseClick(ix, Qt::LeftButton, {}, ix->rect().center());
    ASSERT_TRUE(ix->hasFocus());
    EXPECT_EQ(ix->selectedText(), QStringLiteral("1"));
    QTest::keyClicks(ix, QStringLiteral("2"));
    EXPECT_EQ(ix->text(), QStringLiteral("2"));
    EXPECT_EQ(text(w, QStringLiteral("Id")), QStringLiteral("1002")) << "record 2, not 12";

    // A click in the box that has the focus already places the cursor, as in any text box.
    QTest::mouseClick(ix, Qt::LeftButton, {}, QPoint(ix->width() - 3, ix->height() / 2));
    EXPECT_FALSE(ix->hasSelectedText());
    QTest::keyClick(ix, Qt::Key_End);
    QTest::keyClicks(ix, QStringLiteral("1"));
    EXPECT_EQ(text(w, QStringLiteral("Id")), QStringLiteral("1021"));

    // The key filter is as it was: a letter beeps and changes nothing.
    const int beeps = prompts.beeps;
    QTest::keyClicks(ix, QStringLiteral("x"));
    EXPECT_EQ(prompts.beeps, beeps + 1);
    EXPECT_EQ(ix->text(), QStringLiteral("21"));
}

TEST_F(IndexFocus, TabIntoUnitIxSelectsTheNumberSoTypingReplacesIt)
{
    useMission(kUnits);
    QWidget *w = openUnits();
    QLineEdit *ix = indexBox(w);
    QWidget *next = nextByTab(ix);
    ASSERT_NE(next, nullptr);
    QTest::keyClick(ix, Qt::Key_Tab);
    ASSERT_TRUE(next->hasFocus());
    QTest::keyClick(next, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(ix->hasFocus());
    EXPECT_EQ(ix->selectedText(), QStringLiteral("1"));
    QTest::keyClicks(ix, QStringLiteral("2"));
    EXPECT_EQ(text(w, QStringLiteral("Id")), QStringLiteral("1002")) << "record 2, not 12";
}

TEST_F(IndexFocus, TheWaypointIndexSelectsItsNumberToo)
{
    useMission("[waypoint_path.0]\r\nid=5000\r\nwaypoint.0=A\r\nwaypointname.0=nA\r\nwaypoint.1=B\r\n"
               "waypointname.1=nB\r\nwaypoint.2=C\r\nwaypointname.2=nC\r\n");
    QWidget *w = open(windows::WyptPath);
    ASSERT_TRUE(activate(w));
    QLineEdit *wpIx = child<QLineEdit>(w, QStringLiteral("WPIx"));
    wpIx->setFocus();
    wpIx->selectAll();
    QTest::keyClicks(wpIx, QStringLiteral("1"));
    ASSERT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("nB"));

    child<QLineEdit>(w, QStringLiteral("WPName"))->setFocus();
    QTest::mouseClick(wpIx, Qt::LeftButton, {}, wpIx->rect().center());
    QTest::keyClicks(wpIx, QStringLiteral("2"));
    EXPECT_EQ(wpIx->text(), QStringLiteral("2"));
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("nC")) << "waypoint 2, not 12";

    QWidget *next = nextByTab(wpIx);
    ASSERT_NE(next, nullptr);
    QTest::keyClick(wpIx, Qt::Key_Tab);
    ASSERT_TRUE(next->hasFocus());
    QTest::keyClick(next, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(wpIx->hasFocus());
    QTest::keyClicks(wpIx, QStringLiteral("0"));
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("nA")) << "waypoint 0, not 20";
}

} // namespace
