// The keys every editor window answers: Ctrl+S saves, Escape closes, Enter in an index box
// shows that record, and Alt plus the underlined letter presses a button.
#include "editor_support.h"

#include "editors/record_editor.h"
#include "store/profile_store.h"
#include "ui/status_events.h"
#include "support/current_mission.h"

#include <QKeySequence>
#include <QPointer>
#include <QPlainTextEdit>
#include <QSet>

using namespace brisca;
using namespace brisca::test;

namespace {

const QByteArray kKeysMission = "[mission]\r\n"
                                "title=Keys\r\n"
                                "[unit.0]\r\nid=1001\r\nposition_pbh=A0\r\n"
                                "[unit.1]\r\nid=1002\r\nposition_pbh=A1\r\n"
                                "[unit_type.0]\r\ntype_id=T0\r\nbomb_load=B0\r\n"
                                "[runway.0]\r\nid=R0\r\ntakeoff_start_pos=H0\r\n"
                                "[formation.0]\r\nname=F0\r\n"
                                "[waypoint_path.0]\r\nid=5000\r\nwaypointname.0=W0\r\nwaypointname.1=W1\r\n";

// One row names a window, a line edit in it and the place in the mission where that box is stored,
// so a test can type into the box and check the file without knowing the window.
struct WindowCase
{
    const char *label;
    QString window;
    QString box;     // a box of the shown record
    QString section; // where it is stored
    QString key;
    // The tests of the index box skip a row where this is empty.
    QString index;   // the index box that shows another record; "" for none
};

void PrintTo(const WindowCase &c, std::ostream *os)
{
    *os << c.label;
}

// The boxes are of keys stored as typed: Save asks about text in the number keys (altitudes,
// speeds, headings), which is no part of what is tested here.
const WindowCase kWindows[] = {
    {"Mission", windows::Mission, QStringLiteral("MTitle"), QStringLiteral("mission"), QStringLiteral("title"), {}},
    {"Unit", windows::Unit, QStringLiteral("Pbh"), QStringLiteral("unit.0"), QStringLiteral("position_pbh"),
     QStringLiteral("UnitIx")},
    {"UnitTypes", windows::UnitTypes, QStringLiteral("BLoad"), QStringLiteral("unit_type.0"),
     QStringLiteral("bomb_load"), QStringLiteral("UnitIx")},
    {"Formation", windows::Formation, QStringLiteral("tName"), QStringLiteral("formation.0"), QStringLiteral("name"),
     QStringLiteral("UnitIx")},
    {"Runway", windows::Runway, QStringLiteral("ToStartP"), QStringLiteral("runway.0"), QStringLiteral("takeoff_start_pos"),
     QStringLiteral("UnitIx")},
    {"WyptPath", windows::WyptPath, QStringLiteral("WPName"), QStringLiteral("waypoint_path.0"),
     QStringLiteral("waypointname.0"), QStringLiteral("WPIx")},
};

// Starts each test with its window open, active and unedited. Tests type through box() and read
// the result through stored(), which asks the mission and not the widget.
class EditorKeys : public EditorTest, public ::testing::WithParamInterface<WindowCase>
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        useMission(kKeysMission);
        window = open(GetParam().window);
        ASSERT_NE(window, nullptr);
        // Qt delivers shortcuts only in the active window, so without this the key tests could
        // fail for a reason that has nothing to do with the editor.
        ASSERT_TRUE(activate(window));
    }

    QLineEdit *box() const { return child<QLineEdit>(window, GetParam().box); }
    QString stored() const { return ReadMissionKey(GetParam().section, GetParam().key); }
    // Cast to FieldEditor, since this is the type the undo signals and the dirty state are used
    // through for all windows here, the one without an index box included.
    bool dirty() const { return static_cast<FieldEditor *>(window)->isDirty(); }
    // Another program changes the shown record's value.
    void changeOutside(const char *value)
    {
        QByteArray bytes = missionBytes();
        const QByteArray line = GetParam().key.toLatin1() + "=";
        // Searches from the section's header onwards, because the key alone may stand in several
        // sections, as position_alt does in both units.
        const qsizetype at = bytes.indexOf(line, bytes.indexOf("[" + GetParam().section.toLatin1() + "]"));
        // A fatal failure leaves only this helper; the calling test goes on.
        ASSERT_GE(at, 0);
        const qsizetype end = bytes.indexOf("\r\n", at);
        // Replaces only the value and keeps the key and the line break. For "position_alt=A0" the
        // line has 15 bytes, 13 of them up to and including "=", so the 2 bytes of A0 are
        // replaced.
        bytes.replace(at + line.size(), end - at - line.size(), value);
        dir.write(QStringLiteral("test.mis"), bytes);
        // Without this, a read could still be answered from the text cached before the change.
        ProfileCache::instance().clear();
    }

    QWidget *window = nullptr;
};

TEST_P(EditorKeys, CtrlSSavesAsTheSaveButtonDoes)
{
    typeOver(box(), QStringLiteral("EDITED"));
    QTest::keyClick(box(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(stored(), QStringLiteral("EDITED"));
    EXPECT_FALSE(dirty());
    EXPECT_TRUE(window->isVisible());
    prompts.expectMessage(QStringLiteral("No Changes to save!"), 48);
    QTest::keyClick(box(), Qt::Key_S, Qt::ControlModifier);
    // The single call belongs to the second key press, so the first Save has to have been silent.
    EXPECT_EQ(prompts.calls.size(), 1);
}

TEST_P(EditorKeys, EscapeClosesWithTheSaveQuestion)
{
    // Clean: it closes without a word, from the index box too, and never beeps there.
    QWidget *from = GetParam().index.isEmpty() ? static_cast<QWidget *>(box())
                                               : child<QLineEdit>(window, GetParam().index);
    // The index box beeps at keys it refuses, so Escape is tried from there wherever a window has
    // one.
    from->setFocus();
    QTest::keyClick(from, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(prompts.beeps, 0);

    // The first Escape closed the window, so the second half needs one newly opened and must not
    // use the old pointer.
    window = open(GetParam().window);
    ASSERT_TRUE(activate(window));
    typeOver(box(), QStringLiteral("EDITED"));
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdYes);
    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(stored(), QStringLiteral("EDITED"));
}

TEST_P(EditorKeys, EnterInTheIndexBoxShowsThatRecordAgain)
{
    if (GetParam().index.isEmpty())
        GTEST_SKIP() << "no index box";
    QLineEdit *index = child<QLineEdit>(window, GetParam().index);
    index->setFocus();
    index->end(false);
    // Read afresh: what another program wrote since is shown, without a beep.
    changeOutside("OUTSIDE");
    // The index stays 0, so nothing about the number has changed; Enter has to load the record
    // again all the same.
    QTest::keyClick(index, Qt::Key_Return);
    EXPECT_EQ(box()->text(), QStringLiteral("OUTSIDE"));
    EXPECT_EQ(index->text(), QStringLiteral("0"));
    EXPECT_EQ(prompts.beeps, 0);
    EXPECT_FALSE(dirty());

    // With edits, it asks first, as any move to a record does.
    typeOver(box(), QStringLiteral("EDITED"));
    index->setFocus();
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdNo);
    // This is the Enter of the number pad, a different key code from the Return used above. Both
    // have to work.
    QTest::keyClick(index, Qt::Key_Enter);
    // After No the record is read again, so the box shows the stored text and not the edit.
    EXPECT_EQ(box()->text(), QStringLiteral("OUTSIDE"));
    EXPECT_FALSE(dirty());
    EXPECT_EQ(prompts.beeps, 0);
}

TEST_P(EditorKeys, AltSSavesAndAltCCloses)
{
    box()->setFocus();
    prompts.expectMessage(QStringLiteral("No Changes to save!"), 48);
    // A mnemonic presses the button as a click would, released a moment later.
    QTest::keyClick(box(), Qt::Key_S, Qt::AltModifier);
    // The click ends only when events are processed, so the test waits up to a second for the
    // message to be answered. Pressing Alt+C earlier could close the window before Save had run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompts.allAnswered(); }, 1000));
    // Close deletes the window, so it is watched through a guarded pointer.
    const QPointer<QWidget> shown(window);
    QTest::keyClick(box(), Qt::Key_C, Qt::AltModifier);
    // Either a deleted or a hidden window counts as closed, and the null test comes first so that
    // a deleted one is never asked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }, 1000));
}

// Counts what reaches the window's own undo and redo, the mission's history.
struct UndoCounts
{
    // The connections last as long as the editor, not as long as this object, and their handlers
    // write to it through this. Keep it alive while the editor can still emit, and don't copy it.
    explicit UndoCounts(QWidget *window)
    {
        auto *editor = static_cast<FieldEditor *>(window);
        QObject::connect(editor, &FieldEditor::undoRequested, editor, [this] { ++undo; });
        QObject::connect(editor, &FieldEditor::redoRequested, editor, [this] { ++redo; });
    }
    int undo = 0;
    int redo = 0;
};

TEST_P(EditorKeys, CtrlZTakesBackTheBoxsTypingFirstThenGoesToTheWindow)
{
    UndoCounts counts(window);
    QLineEdit *b = box();
    const QString shown = b->text();
    b->setFocus();
    b->end(false);
    // Freshly shown, the box holds no typing: the key is the window's.
    QTest::keyClick(b, Qt::Key_Z, Qt::ControlModifier);
    // The request goes out even though no Save has been made yet, so the count stands at one
    // before any typing.
    EXPECT_EQ(counts.undo, 1);
    EXPECT_EQ(b->text(), shown);

    // For Unit the box goes from A0 to A0X, back to A0 with Ctrl+Z and to A0X again with
    // Ctrl+Shift+Z, all inside the box. The counts stay as they were until Ctrl+Y finds nothing
    // more to redo there.
    QTest::keyClicks(b, QStringLiteral("X"));
    QTest::keyClick(b, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(b->text(), shown) << "the typing is taken back";
    EXPECT_EQ(counts.undo, 1);
    QTest::keyClick(b, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(b->text(), shown + u'X') << "and typed again";
    EXPECT_EQ(counts.redo, 0);
    QTest::keyClick(b, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(counts.redo, 1) << "nothing left to redo in the box";

    // Saved, the box forgets its typing: Ctrl+Z is the window's and takes back the Save, and
    // the window shows the record as it is again.
    click(window, QStringLiteral("cSave"));
    EXPECT_EQ(stored(), shown + u'X');
    // The click on Save may have moved the focus, and the key has to start from the box again.
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Z, Qt::ControlModifier);
    // The second request in this test; the first came from the untouched box at the start. The
    // undo and redo pressed while the box still had typing of its own added none.
    EXPECT_EQ(counts.undo, 2);
    EXPECT_EQ(stored(), shown) << "the Save is undone";
    EXPECT_EQ(b->text(), shown);
    EXPECT_FALSE(dirty()) << "showing the stored value again is no edit";
    QTest::keyClick(b, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(stored(), shown + u'X') << "and done again";
    EXPECT_EQ(b->text(), shown + u'X');
    EXPECT_EQ(prompts.beeps, 0);
}

TEST_P(EditorKeys, TheIndexBoxPassesUndoAndRedoToTheWindowWithoutABeep)
{
    if (GetParam().index.isEmpty())
        GTEST_SKIP() << "no index box";
    UndoCounts counts(window);
    QLineEdit *index = child<QLineEdit>(window, GetParam().index);
    index->setFocus();
    // Selected so that the typed 1 replaces the 0 instead of following it.
    index->selectAll();
    QTest::keyClicks(index, QStringLiteral("1"));
    ASSERT_EQ(index->text(), QStringLiteral("1"));
    QTest::keyClick(index, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(index, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(index, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(counts.undo, 1);
    // Ctrl+Shift+Z and Ctrl+Y both mean redo, and each is passed on once.
    EXPECT_EQ(counts.redo, 2);
    EXPECT_EQ(index->text(), QStringLiteral("1")) << "typed digits are a move, not an edit to take back";
    EXPECT_EQ(prompts.beeps, 0);
}

// A change of the mission made elsewhere (an undo, the map, another program) shows the stored
// value again in a field without an edit, and leaves an edited field as the user left it.
TEST_P(EditorKeys, AChangeElsewhereShowsTheRecordAgainButKeepsEdits)
{
    QLineEdit *b = box();
    changeOutside("OUTSIDE");
    AnnounceMissionChange(CurrentMission());
    EXPECT_EQ(b->text(), QStringLiteral("OUTSIDE"));
    EXPECT_FALSE(dirty()) << "showing the stored value is no edit";

    typeOver(b, QStringLiteral("MINE"));
    changeOutside("AGAIN");
    AnnounceMissionChange(CurrentMission());
    EXPECT_EQ(b->text(), QStringLiteral("MINE"));
    EXPECT_TRUE(dirty());
}

// The window's own save is no change from elsewhere: the box keeps the blanks and quotes it was
// typed with, which a read of the file drops. Only the waypoint boxes read as the file does.
TEST_P(EditorKeys, ItsOwnSaveLeavesTheTypedTextAsItIs)
{
    QLineEdit *b = box();
    typeOver(b, QStringLiteral("  \"SAVED\"  "));
    QTest::keyClick(b, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(stored(), QStringLiteral("SAVED"));
    const bool readsAsTheFile = GetParam().window == windows::WyptPath;
    EXPECT_EQ(b->text(), readsAsTheFile ? QStringLiteral("SAVED") : QStringLiteral("  \"SAVED\"  "));
    EXPECT_FALSE(dirty());
}

// The window hears another writer of its own mission (the map, another window), and nothing of
// another mission file that holds the same record.
TEST_P(EditorKeys, HearsItsOwnMissionOnly)
{
    QLineEdit *b = box();
    const QString shown = b->text();
    const auto other = MissionDocument::open(dir.write(QStringLiteral("other.mis"), kKeysMission));
    QObject map;
    {
        const MissionDocument::Writer writer(*other, &map);
        ASSERT_TRUE(other->write(GetParam().section, GetParam().key, u"OTHER").ok());
    }
    EXPECT_EQ(b->text(), shown);

    const auto own = MissionDocument::open(mission);
    {
        const MissionDocument::Writer writer(*own, &map);
        ASSERT_TRUE(own->write(GetParam().section, GetParam().key, u"MAP").ok());
    }
    EXPECT_EQ(b->text(), QStringLiteral("MAP"));
    EXPECT_FALSE(dirty());
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorKeys, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase> &info) { return std::string(info.param.label); });

class Mnemonics : public EditorTest
{};

// Each button keeps its caption, underlines one letter, and no two buttons of a window share it.
TEST_F(Mnemonics, ButtonsCarryTheirCaptionsWithAMnemonicEach)
{
    useMission(kKeysMission);
    struct Button { QString window; const char *name; const char *caption; Qt::Key key; } buttons[] = {
        {windows::Mission, "cSave", "Save", Qt::Key_S},          {windows::Mission, "cCancel", "Close", Qt::Key_C},
        {windows::Unit, "cSave", "Save", Qt::Key_S},             {windows::Unit, "cCancel", "Close", Qt::Key_C},
        {windows::Unit, "cDup", "Duplicate", Qt::Key_D},         {windows::UnitTypes, "cSave", "Save", Qt::Key_S},
        {windows::UnitTypes, "cCancel", "Close", Qt::Key_C},     {windows::Formation, "cSave", "Save", Qt::Key_S},
        {windows::Formation, "cCancel", "Close", Qt::Key_C},     {windows::Runway, "cSave", "Save", Qt::Key_S},
        {windows::Runway, "cCancel", "Close", Qt::Key_C},        {windows::WyptPath, "cSave", "Save", Qt::Key_S},
        {windows::WyptPath, "cCancel", "Close", Qt::Key_C},      {windows::WyptPath, "cInsWPt", "Insert", Qt::Key_I},
        {windows::WyptPath, "cDelWpt", "Delete", Qt::Key_D},     {windows::WyptPath, "cImport", "Import", Qt::Key_M},
        {windows::WyptPath, "cPrintWP", "Print All", Qt::Key_P},
    };
    for (const Button &b : buttons) {
        SCOPED_TRACE(b.name);
        QWidget *w = open(b.window);
        ASSERT_NE(w, nullptr);
        auto *button = child<QPushButton>(w, QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr);
        // The caption is compared without the "&" that marks the underlined letter; the next check
        // looks at that letter.
        EXPECT_EQ(button->text().remove(QLatin1Char('&')), QString::fromLatin1(b.caption));
        EXPECT_EQ(QKeySequence::mnemonic(button->text()), QKeySequence(Qt::ALT | b.key));
    }
    for (const QString &name : {windows::Mission, windows::Unit, windows::UnitTypes, windows::Formation,
                                windows::Runway, windows::WyptPath}) {
        SCOPED_TRACE(name.toStdString());
        // New for each window, since the same letter may be used again in another one.
        QSet<QKeySequence> seen;
        // Looks at every kind of button, check boxes and radio buttons included, and so also at
        // those the table above does not name.
        for (QAbstractButton *button : open(name)->findChildren<QAbstractButton *>()) {
            const QKeySequence m = QKeySequence::mnemonic(button->text());
            // A button without a marked letter gives an empty sequence. Two of them would
            // otherwise count as sharing one.
            if (m.isEmpty())
                continue;
            EXPECT_FALSE(seen.contains(m)) << "shared mnemonic " << qPrintable(m.toString());
            seen.insert(m);
        }
    }
}

} // namespace

namespace {

class BoxUndo : public EditorTest
{};

// Lists and wrapped boxes hold typing of their own as line edits do.
TEST_F(BoxUndo, ListsAndWrappedBoxesTakeBackTheirOwnTypingFirst)
{
    useMission(kKeysMission);
    struct Box { QString window; const char *name; } boxes[] = {
        {windows::Mission, "MSummary"}, {windows::Mission, "Allegiance"}, {windows::Unit, "Skill"},
    };
    for (const Box &b : boxes) {
        SCOPED_TRACE(b.name);
        QWidget *w = open(b.window);
        ASSERT_TRUE(activate(w));
        UndoCounts counts(w);
        QWidget *control = child<QWidget>(w, QString::fromLatin1(b.name));
        // Handles only the two kinds of box in the table. Whatever is not a plain text edit is
        // cast to a combo box unchecked, so a row with another kind needs its own branch.
        auto textOf = [control] {
            if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
                return plain->toPlainText();
            return static_cast<QComboBox *>(control)->currentText();
        };
        control->setFocus();
        QTest::keyClicks(control, QStringLiteral("typed"));
        ASSERT_TRUE(textOf().endsWith(QStringLiteral("typed")));
        QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);
        // One Ctrl+Z has to take back all five letters, because letters typed in a row form a
        // single undo step.
        EXPECT_FALSE(textOf().contains(QStringLiteral("typed")));
        EXPECT_EQ(counts.undo, 0);
        QTest::keyClick(control, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(textOf().endsWith(QStringLiteral("typed")));
        EXPECT_EQ(counts.redo, 0);
        click(w, QStringLiteral("cSave"));
        // As with the line edits, the Save empties the box's own undo history, so the next Ctrl+Z
        // has to pass through the box to the window.
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(counts.undo, 1) << "after Save the key is the window's";
        EXPECT_FALSE(textOf().contains(QStringLiteral("typed"))) << "and it takes back the Save";
        // Closed inside the loop body, while counts still exists, because the window's signals
        // write to it.
        w->close();
    }
}

} // namespace
