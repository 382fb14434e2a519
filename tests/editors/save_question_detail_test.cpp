// "Save Changes ?" keeps its words and says under them which window, record and mission it is
// about, in the second text of the box.
#include "editor_support.h"

#include "editors/waypoint_path_editor.h"
#include "support/current_mission.h"

#include <functional>

using namespace brisca;
using namespace brisca::test;

namespace {

class SaveQuestionDetail : public EditorTest
{
};

// No record that the test edits is numbered 0, so a detail text with the right number must have
// taken it from the record shown and not from a default.
const QByteArray kMission = "[mission]\r\ntitle=Eagle Day\r\n"
                            "[unit.12]\r\nid=1012\r\nposition_alt=1500\r\n"
                            "[runway.3]\r\nid=BIGG\r\nheading=210\r\n"
                            "[waypoint_path.1]\r\nid=5001\r\nwaypoint.0=A\r\nwaypoint.1=B\r\nwaypoint.2=C\r\n";

// Every case shows a record, edits it and then leaves it, which raises the question. The answer is
// No, so the file must end as it began. The detail has to name the record being left, not the one
// the user is going to.
TEST_F(SaveQuestionDetail, TheSecondTextNamesTheWindowTheRecordAndTheMission)
{
    struct Case
    {
        QString window;
        std::function<void(QWidget *)> edit; // shows the record and edits a field
        std::function<void(QWidget *)> leave; // moves on, which asks
        const char *detail;
    };
    // Returns an edit step that types into the named box. It keeps the two pointers and not copies
    // of the texts, so the arguments must outlive it, as string literals do.
    auto typeInto = [](const char *box, const char *text) {
        return [=](QWidget *w) { typeOver(child<QWidget>(w, QString::fromLatin1(box)), QString::fromLatin1(text)); };
    };
    const Case cases[] = {
        {windows::Unit,
         [&](QWidget *w) {
             // The record is chosen before anything is typed; the other way round, this move would
             // already ask about the edit.
             typeIndex(w, QStringLiteral("12"));
             typeInto("PAlt", "2000")(w);
         },
         [](QWidget *w) { typeIndex(w, QStringLiteral("3")); }, "Units window, unit.12 in eagle.mis"},
        {windows::Runway,
         [&](QWidget *w) {
             typeIndex(w, QStringLiteral("3"));
             typeInto("Heading", "30")(w);
         },
         [](QWidget *w) { w->close(); }, "Runways window, runway.3 in eagle.mis"},
        {windows::WyptPath,
         [&](QWidget *w) {
             typeIndex(w, QStringLiteral("1"));
             QLineEdit *wpIx = child<QLineEdit>(w, QStringLiteral("WPIx"));
             wpIx->setFocus();
             // Selecting the text first makes the digit replace the number shown instead of being
             // added to it.
             wpIx->selectAll();
             QTest::keyClicks(wpIx, QStringLiteral("2"));
             typeInto("WPName", "Home")(w);
         },
         [](QWidget *w) {
             QLineEdit *wpIx = child<QLineEdit>(w, QStringLiteral("WPIx"));
             wpIx->selectAll();
             // This moves to another waypoint of the same path. The edit belongs to waypoint 2,
             // which is why the detail names both the waypoint and its path.
             QTest::keyClicks(wpIx, QStringLiteral("0"));
         },
         "Waypoints window, waypoint 2 of waypoint_path.1 in eagle.mis"},
        {windows::Mission, typeInto("MTitle", "Eagle Day II"), [](QWidget *w) { w->close(); },
         "Mission window, mission in eagle.mis"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window.toStdString());
        useMission(kMission);
        // Named as a designer names a mission, not as the fixture does.
        mission = dir.write(QStringLiteral("eagle.mis"), kMission);
        ageFile(mission);
        // Made current before the window opens, so that the window loads this file. The member
        // mission holds the same path, so missionBytes() reads it too.
        MakeCurrent(mission);
        QWidget *w = open(c.window);
        ASSERT_NE(w, nullptr);
        c.edit(w);
        // Drops whatever was recorded while the record was being shown, so that front() below is
        // the question raised by leaving.
        prompts.calls.clear();
        prompts.expectMessage(editorText::saveChanges, mb::Question | mb::YesNo, mb::IdNo);
        c.leave(w);
        ASSERT_FALSE(prompts.calls.isEmpty());
        // A reference into the recorded calls, so it is used only before the fixture is torn down
        // below.
        const ScriptedDialogs::Call &asked = prompts.calls.front();
        EXPECT_EQ(asked.text, QStringLiteral("Save Changes ?")) << "the question keeps its words";
        EXPECT_EQ(asked.informative, QString::fromLatin1(c.detail));
        EXPECT_EQ(missionBytes(), kMission) << "answered No";
        // Gives the next case a fresh fixture within the same test. SetUp comes last, so the
        // framework's own TearDown after the test finds a fixture that has been set up.
        TearDown();
        SetUp();
    }
}

// Every other box shows no second text.
TEST_F(SaveQuestionDetail, OtherMessagesHaveNone)
{
    // Saving an unedited record raises the "no changes" box, which stands here for the boxes that
    // ask nothing about a record.
    useMission(kMission);
    QWidget *w = open(windows::Unit);
    typeIndex(w, QStringLiteral("12"));
    prompts.expectMessage(editorText::noChanges, mb::Exclamation | mb::OkOnly);
    click(w, QStringLiteral("cSave"));
    ASSERT_EQ(prompts.calls.size(), 1);
    EXPECT_EQ(prompts.calls.front().informative, QString());
}

} // namespace
