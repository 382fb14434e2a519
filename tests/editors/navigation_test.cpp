// Moving between records with the real scroll bars, the keyboard and the mouse: one arrow
// click is one record and one question, even while the question's box is up.
#include "editor_support.h"

#include "editors/record_editor.h"
#include "format/formats.h"
#include "store/profile_store.h"

#include <QStyle>
#include <QStyleOptionSlider>

using namespace brisca;
using namespace brisca::test;

namespace {

// Records 0 to 20 of every numbered kind, and a waypoint path with waypoints 0 to 20.
QByteArray numberedMission()
{
    QByteArray s = "[mission]\r\ntitle=Steps\r\n";
    for (int i = 0; i <= 20; ++i) {
        const QByteArray n = QByteArray::number(i);
        s += "[unit." + n + "]\r\nid=" + QByteArray::number(1000 + i) + "\r\nposition_pbh=A" + n + "\r\n";
        s += "[unit_type." + n + "]\r\ntype_id=T" + n + "\r\nbomb_load=B" + n + "\r\n";
        s += "[runway." + n + "]\r\nid=R" + n + "\r\ntakeoff_start_pos=H" + n + "\r\n";
        s += "[formation." + n + "]\r\nname=F" + n + "\r\n";
        s += "[waypoint_path." + n + "]\r\nid=" + QByteArray::number(5000 + i) + "\r\n";
    }
    s += "[waypoint_path.0]\r\n";
    for (int k = 0; k <= 20; ++k)
        s += "waypointname." + QByteArray::number(k) + "=W" + QByteArray::number(k) + "\r\n";
    return s;
}

// The centre of a scroll bar's arrow as the window's style draws it.
QPoint arrowCentre(QScrollBar *bar, QStyle::SubControl arrow)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    const QPoint at = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, arrow, bar).center();
    EXPECT_EQ(bar->style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, at, bar), arrow)
        << "the point is not on the arrow";
    return at;
}

struct StepCase
{
    const char *label;
    QString window;
    QString bar;     // the scroll bar clicked
    QString index;   // the box it steps
    QString box;     // a box edited on the record
    // Where the box's value is stored for record or waypoint n.
    QString (*section)(int n);
    QString (*key)(int n);
};

void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << c.label;
}

QString recordSection(const char *prefix, int n)
{
    return fmt::sectionName(QString::fromLatin1(prefix), n);
}

// The boxes are of keys stored as typed: Save asks about text in the number keys (altitudes,
// speeds, headings), which is no part of what is tested here.
const StepCase kStepCases[] = {
    {"Unit", windows::Unit, QStringLiteral("VScroll1"), QStringLiteral("UnitIx"), QStringLiteral("Pbh"),
     [](int n) { return recordSection("unit", n); }, [](int) { return QStringLiteral("position_pbh"); }},
    {"UnitTypes", windows::UnitTypes, QStringLiteral("VScroll1"), QStringLiteral("UnitIx"), QStringLiteral("BLoad"),
     [](int n) { return recordSection("unit_type", n); }, [](int) { return QStringLiteral("bomb_load"); }},
    {"Runway", windows::Runway, QStringLiteral("VScroll1"), QStringLiteral("UnitIx"), QStringLiteral("ToStartP"),
     [](int n) { return recordSection("runway", n); }, [](int) { return QStringLiteral("takeoff_start_pos"); }},
    {"Formation", windows::Formation, QStringLiteral("VScroll1"), QStringLiteral("UnitIx"), QStringLiteral("tName"),
     [](int n) { return recordSection("formation", n); }, [](int) { return QStringLiteral("name"); }},
    {"WyptPathPaths", windows::WyptPath, QStringLiteral("VScroll1"), QStringLiteral("UnitIx"), QStringLiteral("Id"),
     [](int n) { return recordSection("waypoint_path", n); }, [](int) { return QStringLiteral("id"); }},
    {"WyptPathWaypoints", windows::WyptPath, QStringLiteral("VScroll2"), QStringLiteral("WPIx"),
     QStringLiteral("WPName"), [](int) { return recordSection("waypoint_path", 0); },
     [](int n) { return QStringLiteral("waypointname.%1").arg(n); }},
};

class ScrollBarSteps : public EditorTest, public ::testing::WithParamInterface<StepCase>
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        useMission(numberedMission());
        window = open(GetParam().window);
        ASSERT_NE(window, nullptr);
        bar = child<QScrollBar>(window, GetParam().bar);
        ASSERT_NE(bar, nullptr);
        // Start at 20, as a user who stepped there.
        bar->setValue(20);
        QTest::qWait(0);
        ASSERT_EQ(indexText(), QStringLiteral("20"));
        up = arrowCentre(bar, QStyle::SC_ScrollBarSubLine);
    }

    QString indexText() const { return text(window, GetParam().index); }
    bool dirty() const { return static_cast<FieldEditor *>(window)->isDirty(); }
    QString stored(int n) const { return ReadMissionKey(GetParam().section(n), GetParam().key(n)); }

    QWidget *window = nullptr;
    QScrollBar *bar = nullptr;
    QPoint up;
};

// The user clicks the arrow; the box comes up and stays while the user reads it (the mouse
// is released meanwhile, into the box); the bar must not go on stepping underneath or after.
TEST_P(ScrollBarSteps, OneArrowClickOnAnEditedRecordAsksOnceAndMovesOneRecord)
{
    prompts.answerDelayMs = 600;
    const QString was20 = stored(20);
    struct Click { int answer; QString from, to; } clicks[] = {
        {mb::IdNo, QStringLiteral("20"), QStringLiteral("19")},
        {mb::IdYes, QStringLiteral("19"), QStringLiteral("18")},
    };
    for (const Click &c : clicks) {
        SCOPED_TRACE(c.answer == mb::IdYes ? "Yes" : "No");
        ASSERT_EQ(indexText(), c.from);
        typeOver(child<QWidget>(window, GetParam().box), QStringLiteral("EDITED"));
        ASSERT_TRUE(dirty());
        const qsizetype asked = prompts.calls.size();
        prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, c.answer);
        QTest::mousePress(bar, Qt::LeftButton, {}, up);
        EXPECT_EQ(prompts.calls.size(), asked) << "asked only once the bar's own mouse handling is done";
        // The box's time, then as long again: auto-repeat would have stepped many times.
        QTest::qWait(1200);
        EXPECT_EQ(prompts.calls.size(), asked + 1) << "one click, one question";
        EXPECT_EQ(indexText(), c.to) << "one click, one record";
        EXPECT_EQ(bar->value(), c.to.toInt());
        EXPECT_FALSE(dirty());
        // The release the box took; a later one changes nothing either.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, up);
        QTest::qWait(100);
        EXPECT_EQ(indexText(), c.to);
    }
    EXPECT_EQ(stored(20), was20) << "No gave the edit up";
    EXPECT_EQ(stored(19), QStringLiteral("EDITED")) << "Yes saved into the record left";
    EXPECT_TRUE(prompts.allAnswered());
}

// Without a question, holding the arrow steps on as any scroll bar does, and stops at release.
TEST_P(ScrollBarSteps, HoldingAnArrowOnACleanRecordRepeatsUntilReleased)
{
    QTest::mousePress(bar, Qt::LeftButton, {}, up);
    QTest::qWait(900);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, up);
    QTest::qWait(0);
    const int reached = indexText().toInt();
    EXPECT_LT(reached, 18) << "held past the repeat delay, the bar repeats";
    EXPECT_EQ(bar->value(), reached);
    QTest::qWait(300);
    EXPECT_EQ(indexText().toInt(), reached) << "released, it stops";
    EXPECT_TRUE(prompts.calls.isEmpty());
    EXPECT_EQ(missionBytes(), original);
}

INSTANTIATE_TEST_SUITE_P(EveryScrollBar, ScrollBarSteps, ::testing::ValuesIn(kStepCases),
                         [](const ::testing::TestParamInfo<StepCase> &info) { return std::string(info.param.label); });

} // namespace
