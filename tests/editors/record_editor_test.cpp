// The behaviour every record editor shares, run over each of them: loading, editing one
// field, Save writing exactly the edited key, the save prompts, the index box and the
// reference look-up.
#include "editor_support.h"

#include "editors/record_editor.h"
#include "format/formats.h"
#include "store/profile_store.h"

#include <QFile>

using namespace brisca;
using namespace brisca::test;

namespace {

// Sections numbered with a gap (1 is missing), bytes outside ASCII, control bytes, a value
// longer than a read can return, odd spacing, comments and a line without "=". Every line
// a test edits is unique in the file.
QByteArray sharedMission()
{
    // The long value follows record 2's other keys in both the unit and the unit_type section. A
    // save that rewrote the whole record from what it had read would cut this value short, and the
    // whole-file comparisons would show it.
    QByteArray longValue(1500, 'L');
    return QByteArray("; hand-made \xA7 preamble\r\n"
                      "[mission]\r\n"
                      "title=Fixture \xE9t\xE9\r\n"
                      "\r\n"
                      "[unit.0]\r\n"
                      "id=1001\r\n"
                      "type_id=1101\r\n"
                      "name=Spitfire\r\n"
                      "position_lat=N51 0.000\r\n"
                      "position_lon=E1 0.000\r\n"
                      "position_pbh=U0ALT\r\n"
                      "skill=2\r\n"
                      "is_player_aircraft=1\r\n"
                      "[unit.2]\r\n"
                      "; a comment inside the section\r\n"
                      "id=1003\r\n"
                      "type_id=2201\r\n"
                      "name=He\xE9 \x01\x7F\xFF\r\n"
                      "position_pbh  =  U2ALT  \r\n"
                      "  speed  =  300  \r\n"
                      "a line without an equals sign\r\n"
                      "skill=9\r\n"
                      "points=") +
           longValue +
           QByteArray("\r\n"
                      "[unit_type.0]\r\n"
                      "type_id=1101\r\n"
                      "name=Spitfire\r\n"
                      "unit_family=1\r\n"
                      "allegiance=1\r\n"
                      "bomb_load=T0BOMB\r\n"
                      "[unit_type.2]\r\n"
                      "type_id=2201\r\n"
                      "name=Heinkel \xFC\x02\r\n"
                      "unit_family=2\r\n"
                      "allegiance=5\r\n"
                      "bomb_load = T2BOMB\r\n"
                      "addons=") +
           longValue +
           QByteArray("\r\n"
                      "[runway.0]\r\n"
                      "id=BIGG\r\n"
                      "takeoff_start_pos=R0HDG\r\n"
                      "base_lat=N51 19.000\r\n"
                      "[runway.2]\r\n"
                      "id=MANS\r\n"
                      "takeoff_start_pos =  R2HDG\t\r\n"
                      "units_across=\xC0\xC1\r\n"
                      "[strings]\r\n"
                      "\"s1\"=shared\r\n");
}

// One editor under test. line0 and line2 are the exact stored bytes, each found once in
// sharedMission(). A save keeps the text up to the equals sign and replaces the rest:
// "position_pbh  =  U2ALT  " becomes "position_pbh  =NEW", with the spaces before the sign kept
// and those after it gone.
struct Case
{
    // Also the suffix of the generated test names, so it must be unique among the rows and hold
    // letters, digits or underscores only.
    const char *label;
    QString window;
    QString prefix;
    QString textBox;
    QString textKey;
    QByteArray line0;     // the text key's line in record 0
    QByteArray line2;     // ... and in record 2
    QByteArray written2;  // ... in record 2 after typing NEW there and saving
    // The stored value without the blanks around it: "  R2HDG" and its trailing tab show as
    // "R2HDG".
    QString shown2;       // what the box shows for record 2
    QString codedBox;     // "" when the window has no coded field
    QString codedShown2;  // what it shows for record 2's code outside the list
    QByteArray codedLine2;
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a parameter, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.label;
}

// The boxes are of keys stored as typed: Save asks about text in the number keys (altitudes,
// speeds, headings), which is no part of what is tested here.
const Case kCases[] = {
    {"Unit", windows::Unit, QStringLiteral("unit"), QStringLiteral("Pbh"), QStringLiteral("position_pbh"),
     "position_pbh=U0ALT\r\n", "position_pbh  =  U2ALT  \r\n", "position_pbh  =NEW\r\n", QStringLiteral("U2ALT"),
     QStringLiteral("Skill"), QStringLiteral("9 - ???"), "skill=9\r\n"},
    {"UnitTypes", windows::UnitTypes, QStringLiteral("unit_type"), QStringLiteral("BLoad"),
     QStringLiteral("bomb_load"), "bomb_load=T0BOMB\r\n", "bomb_load = T2BOMB\r\n", "bomb_load =NEW\r\n",
     QStringLiteral("T2BOMB"), QStringLiteral("Allegiance"), QStringLiteral("5 - ???"), "allegiance=5\r\n"},
    {"Runway", windows::Runway, QStringLiteral("runway"), QStringLiteral("ToStartP"), QStringLiteral("takeoff_start_pos"),
     "takeoff_start_pos=R0HDG\r\n", "takeoff_start_pos =  R2HDG\t\r\n", "takeoff_start_pos =NEW\r\n", QStringLiteral("R2HDG"), QString(), QString(),
     {}},
};

// Every test starts with the row's window open on sharedMission() at record 0 with nothing edited.
// Expected files are built from the bytes in original, so a test that saves twice must allow for
// the first save itself.
class SharedBehaviour : public EditorTest, public ::testing::WithParamInterface<Case>
{
protected:
    // The order matters: the mission has to be in place before the window opens, because the
    // window loads record 0 on opening.
    void SetUp() override
    {
        EditorTest::SetUp();
        useMission(sharedMission());
        // withLine() replaces every occurrence of a line. If one stood twice in the mission, the
        // expected file would change in two places, so a fixture edit that duplicates one stops
        // the test here.
        for (const QByteArray &line : {GetParam().line0, GetParam().line2})
            ASSERT_EQ(original.count(line), 1) << line.constData();
        window = open(GetParam().window);
        ASSERT_NE(window, nullptr);
    }

    // Builds the expected file: the original bytes with one line exchanged. It works on a copy
    // because QByteArray::replace changes the array it is called on.
    QByteArray withLine(const QByteArray &from, const QByteArray &to) const
    {
        QByteArray b = original;
        return b.replace(from, to);
    }

    QWidget *box() const { return window->findChild<QWidget *>(GetParam().textBox); }
    // The cast is unchecked, so each window listed in kCases has to be a RecordEditor; SetUp
    // checks only that something opened.
    bool dirty() const { return static_cast<RecordEditor *>(window)->isDirty(); }

    QWidget *window = nullptr;
};

TEST_P(SharedBehaviour, OpensAtRecordZeroCleanWithItsCaption)
{
    EXPECT_EQ(indexBox(window)->text(), QStringLiteral("0"));
    EXPECT_EQ(scrollBar(window)->minimum(), 0);
    // This limits the bar and not the records: a higher index can still be typed, as the test with
    // 40000 shows.
    EXPECT_EQ(scrollBar(window)->maximum(), 32767);
    EXPECT_EQ(static_cast<RecordEditor *>(window)->currentSection(), GetParam().prefix + QStringLiteral(".0"));
    EXPECT_FALSE(dirty());
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(": ")));
}

// Record 2 is the harder one to save: it lies behind the gap at 1 and its line has blanks around
// the equals sign. Comparing the whole file also covers the neighbouring comment, control bytes,
// long value and the line without an equals sign.
TEST_P(SharedBehaviour, EditingOneFieldSavesExactlyThatKeyAndNoOtherByte)
{
    typeIndex(window, QStringLiteral("2"));
    EXPECT_EQ(text(window, GetParam().textBox), GetParam().shown2);
    // Filling the boxes from the file must not count as editing them, or each move between records
    // would raise the save prompt.
    EXPECT_FALSE(dirty());

    typeOver(box(), QStringLiteral("NEW"));
    EXPECT_TRUE(dirty());
    // Taken after the typing and just before the click, so the difference below counts this Save
    // alone.
    const quint64 before = writes();
    click(window, QStringLiteral("cSave"));

    EXPECT_EQ(missionBytes(), withLine(GetParam().line2, GetParam().written2));
    EXPECT_EQ(writes(), before + 1) << "one Save writes the file once";
    EXPECT_FALSE(dirty());
    EXPECT_EQ(indexBox(window)->text(), QStringLiteral("2")) << "Save stays on the record";
}

// Two refusals in a row show that the edit survives each of them, and the third click, with the
// permission back, writes it without any retyping.
TEST_P(SharedBehaviour, RefusedWriteIsReportedAndTheEditStaysUnsaved)
{
    QFile::setPermissions(mission, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    typeOver(box(), QStringLiteral("NEW"));
    // The expected boxes are queued before the click that raises them, since the click returns
    // only after the box has been answered.
    prompts.expectMessage(
        QStringLiteral("Error  0 Writing to ") + mission + QStringLiteral("\r\nThe file is read-only."), 48);
    click(window, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), original);
    EXPECT_TRUE(dirty()) << "the edit was not written, so it is not saved";

    // Saving again tries again; once the file can be written, the edit lands.
    prompts.expectMessage(
        QStringLiteral("Error  0 Writing to ") + mission + QStringLiteral("\r\nThe file is read-only."), 48);
    click(window, QStringLiteral("cSave"));
    // No message is queued for the click that follows: with the owner's write permission back, the
    // save should go through without a box.
    QFile::setPermissions(mission, QFile::ReadOwner | QFile::WriteOwner);
    click(window, QStringLiteral("cSave"));
    EXPECT_FALSE(dirty());
    EXPECT_NE(missionBytes(), original);
}

// The save prompt comes first and the write error second, so they are queued in that order. The
// refusal has to stop the close, because the window holds the only copy of the edit.
TEST_P(SharedBehaviour, CloseAfterARefusedSaveKeepsTheWindowOpen)
{
    QFile::setPermissions(mission, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    typeOver(box(), QStringLiteral("NEW"));
    // Yes to saving, the save is refused: the window stays with the edit.
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdYes);
    prompts.expectMessage(
        QStringLiteral("Error  0 Writing to ") + mission + QStringLiteral("\r\nThe file is read-only."), 48);
    // QWidget::close() returns false when the window refuses its close event.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(dirty());
    // No lets it go.
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdNo);
    // The file is still read-only here, yet no write error is queued: answering No must not try to
    // write at all.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(missionBytes(), original);
}

// With nothing edited, Save still answers the click with a box, but the file stays as it is.
TEST_P(SharedBehaviour, SaveWithNothingEditedSaysSoAndWritesNothing)
{
    prompts.expectMessage(QStringLiteral("No Changes to save!"), 48);
    click(window, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), original);
    // Exactly one box was shown. The assertion also keeps front() from being called on an empty
    // list.
    ASSERT_EQ(prompts.titles.size(), 1);
    EXPECT_EQ(prompts.titles.front(), AppTitle);
}

// Four steps from 0 pass the missing records 1 and 3 and end at 4, past the last one. None of
// these visits may create a section.
TEST_P(SharedBehaviour, BrowsingEveryRecordWithoutEditingChangesNothing)
{
    for (int i = 0; i < 4; ++i)
        scrollBar(window)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(indexBox(window)->text(), QStringLiteral("4"));
    window->close();
    EXPECT_EQ(missionBytes(), original);
    // Equal bytes alone would not reveal a rewrite with the same content; the write count does.
    EXPECT_EQ(writes(), 0u);
}

// By the time the prompt is answered the user has already asked for record 1, but the edit belongs
// to record 0 and must be stored there. Only then is record 1 loaded, which has no section and so
// shows empty.
TEST_P(SharedBehaviour, NavigationPromptYesSavesIntoTheRecordLeft)
{
    typeOver(box(), QStringLiteral("NEW"));
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdYes);
    scrollBar(window)->triggerAction(QAbstractSlider::SliderSingleStepAdd);

    // The expected line keeps everything through the equals sign: "position_pbh=U0ALT" becomes
    // "position_pbh=NEW". A copy is needed because the parameter is const.
    QByteArray line0 = GetParam().line0;
    EXPECT_EQ(missionBytes(), withLine(line0, line0.left(line0.indexOf('=') + 1) + "NEW\r\n"));
    EXPECT_EQ(indexBox(window)->text(), QStringLiteral("1"));
    EXPECT_EQ(text(window, GetParam().textBox), QString()) << "record 1 does not exist";
    EXPECT_FALSE(dirty());
}

// No discards the typed text and lets the move go on: the bar jumps straight from 0 to 2 and the
// box shows that record's stored value.
TEST_P(SharedBehaviour, NavigationPromptNoDropsTheEditsAndAsksOnce)
{
    typeOver(box(), QStringLiteral("NEW"));
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdNo);
    scrollBar(window)->setValue(2);

    EXPECT_EQ(missionBytes(), original);
    EXPECT_EQ(text(window, GetParam().textBox), GetParam().shown2);
    EXPECT_FALSE(dirty());
    // Clearing the index while dirty goes through a nested navigation to 0: still one prompt.
    typeOver(box(), QStringLiteral("AGAIN"));
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdNo);
    typeOver(indexBox(window), QString());
    EXPECT_EQ(indexBox(window)->text(), QStringLiteral("0"));
    // Two prompts in the whole test, one for each move that met an edit.
    EXPECT_EQ(prompts.calls.size(), 2);
}

// No has to come first. It leaves the file as it was, so the Yes round can still be compared with
// the original bytes plus one changed line.
TEST_P(SharedBehaviour, ClosePromptYesSavesNoDiscards)
{
    for (const int answer : {mb::IdNo, mb::IdYes}) {
        SCOPED_TRACE(answer == mb::IdYes ? "Yes" : "No");
        QWidget *w = open(GetParam().window);
        typeOver(w->findChild<QWidget *>(GetParam().textBox), QStringLiteral("NEW"));
        prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, answer);
        EXPECT_TRUE(w->close()) << "closing cannot be cancelled";
        // A closed window waits for its deferred deletion, which does not happen by itself while
        // the test runs outside an event loop. Sending the event now removes the window before the
        // next round opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QByteArray line0 = GetParam().line0;
        EXPECT_EQ(missionBytes(),
                  answer == mb::IdYes ? withLine(line0, line0.left(line0.indexOf('=') + 1) + "NEW\r\n") : original);
    }
}

// Each refused key must leave the text alone and add exactly one beep, while the editing keys that
// are allowed must add none.
TEST_P(SharedBehaviour, IndexBoxTakesDigitsOnlyAndBeepsAtAnythingElse)
{
    QLineEdit *ix = indexBox(window);
    ix->setFocus();
    // With the cursor behind the "0", Backspace has a digit it could remove, so an unchanged text
    // proves that the key was refused.
    ix->end(false);
    struct Key { Qt::Key key; const char *what; } refused[] = {
        {Qt::Key_A, "letter"}, {Qt::Key_Minus, "sign"}, {Qt::Key_Space, "space"},
        {Qt::Key_Backspace, "Backspace"},
    };
    for (const Key &k : refused) {
        SCOPED_TRACE(k.what);
        // Read afresh for every key, so that each one is checked for a beep of its own.
        const int beeps = prompts.beeps;
        QTest::keyClick(ix, k.key, Qt::NoModifier);
        EXPECT_EQ(ix->text(), QStringLiteral("0"));
        EXPECT_EQ(prompts.beeps, beeps + 1);
    }
    QTest::keyClick(ix, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ix->text(), QStringLiteral("0")) << "paste is refused too";

    // Typing 1 then 2 shows record 1 and then record 12; arrows and Delete work quietly.
    QTest::keyClicks(ix, QStringLiteral("12"));
    // The box held "0" with the cursor at its end: "1" makes "01", which is put right to "1", and
    // "2" then makes "12".
    EXPECT_EQ(ix->text(), QStringLiteral("12"));
    EXPECT_EQ(scrollBar(window)->value(), 12);
    const int beeps = prompts.beeps;
    QTest::keyClick(ix, Qt::Key_Home);
    QTest::keyClick(ix, Qt::Key_Delete);
    // Home puts the cursor before the "1" of "12" and Delete removes it, which leaves "2".
    EXPECT_EQ(ix->text(), QStringLiteral("2"));
    EXPECT_EQ(prompts.beeps, beeps);
}

// Deleting the single digit "2" leaves the box empty for a moment; it must fill itself with "0"
// and the window must load record 0, without taking this for an edit.
TEST_P(SharedBehaviour, EmptyIndexShowsRecordZero)
{
    typeIndex(window, QStringLiteral("2"));
    QLineEdit *ix = indexBox(window);
    QTest::keyClick(ix, Qt::Key_Home);
    QTest::keyClick(ix, Qt::Key_Delete);
    EXPECT_EQ(ix->text(), QStringLiteral("0"));
    EXPECT_EQ(scrollBar(window)->value(), 0);
    EXPECT_EQ(static_cast<RecordEditor *>(window)->currentSection(), GetParam().prefix + QStringLiteral(".0"));
    EXPECT_FALSE(dirty());
}

TEST_P(SharedBehaviour, LeadingZerosNameTheRecordWithout)
{
    // "0" then "07" then "007": the box and the section follow the number, never "unit.007".
    typeIndex(window, QStringLiteral("007"));
    EXPECT_EQ(indexBox(window)->text(), QStringLiteral("7"));
    EXPECT_EQ(scrollBar(window)->value(), 7);
    EXPECT_EQ(static_cast<RecordEditor *>(window)->currentSection(), GetParam().prefix + QStringLiteral(".7"));
}

// The bar stops at its maximum while the box and the section keep the typed number, so the bar's
// value cannot be used to tell which record is shown.
TEST_P(SharedBehaviour, IndexAboveTheScrollRangeShowsThatRecordWithTheBarAtItsEnd)
{
    typeIndex(window, QStringLiteral("40000"));
    EXPECT_EQ(indexBox(window)->text(), QStringLiteral("40000"));
    EXPECT_EQ(scrollBar(window)->value(), 32767);
    EXPECT_EQ(static_cast<RecordEditor *>(window)->currentSection(), GetParam().prefix + QStringLiteral(".40000"));
    // An index too long for any number still names its own section.
    typeIndex(window, QStringLiteral("123456789012345678901234567890"));
    // Thirty digits do not fit a 64-bit integer, so the section name has to come from the text and
    // not from a converted number.
    EXPECT_EQ(static_cast<RecordEditor *>(window)->currentSection(),
              GetParam().prefix + QStringLiteral(".123456789012345678901234567890"));
    // Stepping back from the end of the bar comes into range again.
    scrollBar(window)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // The step counts from the bar's own position, 32767 - 1, and not from the index that was
    // typed.
    EXPECT_EQ(indexBox(window)->text(), QStringLiteral("32766"));
}

// Records 3 to 39 do not exist either, and saving record 40 must not create them. The new section
// goes to the end of the file with the edited key alone, not with empty lines for the other boxes.
TEST_P(SharedBehaviour, SavingBeyondTheLastRecordCreatesASectionOfJustThatKey)
{
    typeIndex(window, QStringLiteral("40"));
    EXPECT_EQ(text(window, GetParam().textBox), QString());
    typeOver(box(), QStringLiteral("NEW"));
    click(window, QStringLiteral("cSave"));
    const QByteArray added = "[" + GetParam().prefix.toLatin1() + ".40]\r\n" + GetParam().textKey.toLatin1() + "=NEW\r\n";
    EXPECT_EQ(missionBytes(), original + added);
}

TEST_P(SharedBehaviour, CodeOutsideTheListShowsQuestionMarksAndSavesBack)
{
    if (GetParam().codedBox.isEmpty())
        GTEST_SKIP() << "no coded field";
    typeIndex(window, QStringLiteral("2"));
    auto *coded = child<QComboBox>(window, GetParam().codedBox);
    EXPECT_EQ(coded->currentText(), GetParam().codedShown2);
    // Touch the field without changing what it shows: type a character and take it back.
    coded->lineEdit()->setFocus();
    coded->lineEdit()->end(false);
    // The two keys cancel each other out, so the field has been edited although its text is the
    // same as before.
    QTest::keyClick(coded->lineEdit(), Qt::Key_X);
    QTest::keyClick(coded->lineEdit(), Qt::Key_Backspace);
    click(window, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), original) << "the code is written back as it was";
}

TEST_P(SharedBehaviour, SetRecordIndexFromOutsideNavigates)
{
    // A cast at run time from the widget to the interface through which other code sets the index;
    // it gives null if the window does not implement it.
    auto *target = dynamic_cast<RecordIndexTarget *>(window);
    ASSERT_NE(target, nullptr);
    target->setRecordIndex(QStringLiteral("2"));
    EXPECT_EQ(text(window, GetParam().textBox), GetParam().shown2);
    target->setRecordIndex(QStringLiteral("x1"));
    EXPECT_EQ(indexBox(window)->text(), QStringLiteral("2")) << "a text that is no index is ignored";
}

// Runs every test of the suite once for each row of kCases and names the runs by label, as in
// RecordEditors/SharedBehaviour.EmptyIndexShowsRecordZero/Unit.
INSTANTIATE_TEST_SUITE_P(RecordEditors, SharedBehaviour, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.label); });

// The look-up behind every double-click on a reference field ends at the first gap.
class ReferenceLookUp : public EditorTest
{};

// The search counts up from 0 and stops at the first number whose section or key is missing. Here
// unit_type has 0, 1, 2 and 4, so "2201" gives 1, the first of its two matches, while "4101" in
// section 4 is not reached because 3 is missing.
TEST_F(ReferenceLookUp, FindsTheFirstMatchBeforeTheFirstGap)
{
    useMission("[unit.0]\r\nid=1001\r\n[unit.2]\r\nid=1003\r\n"
               "[unit_type.0]\r\ntype_id=1101\r\n[unit_type.1]\r\ntype_id=2201\r\n[unit_type.2]\r\ntype_id=2201\r\n"
               "[unit_type.4]\r\ntype_id=4101\r\n"
               "[runway.0]\r\nid=BIGG\r\n[runway.1]\r\nname=no id\r\n[runway.2]\r\nid=MANS\r\n");
    // The rule decides how much of the reference is compared. The formation row "1001,0,5,5" is
    // cut to "1001" and finds unit.0, whereas "11010" is compared whole and does not match 1101.
    // The result is the record number, or -1 for none.
    struct Row { const char *what; fmt::ReferenceRule rule; QString reference; int found; } rows[] = {
        {"whole match", fmt::reference::unitTypeOfUnit, QStringLiteral("1101"), 0},
        {"first of two matches", fmt::reference::unitTypeOfUnit, QStringLiteral("2201"), 1},
        {"after a gap", fmt::reference::unitTypeOfUnit, QStringLiteral("4101"), -1},
        {"whole text differs", fmt::reference::unitTypeOfUnit, QStringLiteral("11010"), -1},
        {"first four of a row", fmt::reference::unitOfFormationRow, QStringLiteral("1001,0,5,5"), 0},
        {"unit after a gap", fmt::reference::unitOfFormationRow, QStringLiteral("1003"), -1},
        {"section without the key ends it", fmt::reference::runwayOfFormation, QStringLiteral("MANS"), -1},
        {"empty reference", fmt::reference::runwayOfFormation, QString(), -1},
    };
    for (const Row &r : rows)
        EXPECT_EQ(FindReferencedRecord(*WindowRegistry::instance().document(), r.rule, r.reference), r.found)
            << r.what;
}

// Type 2201 is stored in unit_type.2, but section 1 is missing, so the search ends before it. The
// call then returns false and no window may open; the same call with 1101 opens the window at
// record 0.
TEST_F(ReferenceLookUp, OpensTheTargetWindowAtTheRecordOrDoesNothing)
{
    useMission("[unit_type.0]\r\ntype_id=1101\r\n[unit_type.2]\r\ntype_id=2201\r\n");
    const MissionDocument &mission = *WindowRegistry::instance().document();
    EXPECT_FALSE(OpenReferencedRecord(mission, windows::UnitTypes, fmt::reference::unitTypeOfUnit, u"2201"));
    EXPECT_EQ(WindowRegistry::instance().find(windows::UnitTypes), nullptr);
    EXPECT_TRUE(OpenReferencedRecord(mission, windows::UnitTypes, fmt::reference::unitTypeOfUnit, u"1101"));
    QWidget *w = WindowRegistry::instance().find(windows::UnitTypes);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(indexBox(w)->text(), QStringLiteral("0"));
    EXPECT_TRUE(prompts.calls.isEmpty());
}

// Another program (or an undo) changes the identifier a window fills other fields from: the
// window shows the stored identifier again, and a field the user had edited keeps the edit
// instead of taking the catalogue's value.
class CatalogueFillElsewhere : public EditorTest
{};

// Each row leaves the window with an unsaved edit in a box that the catalogue would fill, then
// changes the identifier in the file to one the catalogue knows. Showing the new identifier starts
// the fill, which has to pass over the edited box.
TEST_F(CatalogueFillElsewhere, EditedFieldsKeepTheirEdits)
{
    struct Fill
    {
        QString window;
        QByteArray before, after; // the record, then as the other program leaves it
        // The two texts can differ from the file: the runway box shows "MANS-Manston" for a stored
        // MANS.
        const char *identifier, *stored; // the identifier box and what it shows afterwards
        const char *edited;       // the box typed into, unsaved, which the catalogue fills
    };
    // Each record starts with an identifier that differs from the later one, so that the change
    // from outside is a real one.
    const Fill fills[] = {
        {windows::UnitTypes, "[unit_type.0]\r\ntype_id=9999\r\ngun_ammo=5\r\n",
         "[unit_type.0]\r\ntype_id=1101\r\ngun_ammo=5\r\n", "TypeId", "1101", "GAmmo"},
        {windows::Runway, "[runway.0]\r\nid=XXXX\r\nbase_lat=N1 0.000\r\n",
         "[runway.0]\r\nid=MANS\r\nbase_lat=N1 0.000\r\n", "Id", "MANS-Manston", "BLat"},
        {windows::Mission, "[mission]\r\nmap=Nowhere\r\nmap_1=N1 0.000\r\n",
         "[mission]\r\nmap=Channel\r\nmap_1=N1 0.000\r\n", "Map", "Channel", "Map1"},
    };
    // The Mission row needs a catalogue entry for Channel, which is added to the common settings
    // here, before any window opens.
    ageFile(dir.write(QStringLiteral("Brisca.ini"),
                      kSettings + "[maps]\r\nChannel=N51 40.000,W1 0.000,N50 20.000,E2 40.000\r\n"));
    for (const Fill &f : fills) {
        SCOPED_TRACE(f.window.toStdString());
        useMission(f.before);
        QWidget *w = open(f.window);
        typeOver(child<QWidget>(w, QString::fromLatin1(f.edited)), QStringLiteral("N2 0.000"));

        // The file is written directly and not through the store, so the store is told to look at
        // it again, and the event loop gets a turn before the boxes are checked.
        ageFile(dir.write(QStringLiteral("test.mis"), f.after));
        CheckProfileFile(mission);
        QCoreApplication::processEvents();

        EXPECT_EQ(text(w, QString::fromLatin1(f.identifier)), QString::fromLatin1(f.stored));
        EXPECT_EQ(text(w, QString::fromLatin1(f.edited)), QStringLiteral("N2 0.000"));
        auto *editor = static_cast<FieldEditor *>(w);
        EXPECT_TRUE(editor->isDirty());

        // Save writes the edit as typed.
        click(w, QStringLiteral("cSave"));
        // The stored values are 5 or N1 0.000, so this text can only come from the edit.
        EXPECT_TRUE(missionBytes().contains("=N2 0.000\r\n"));
        // The window is removed and the registry emptied before the next row, so that its window
        // is a new one, loaded from its own mission.
        w->hide();
        w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowRegistry::instance().forgetAll();
    }
}

} // namespace
