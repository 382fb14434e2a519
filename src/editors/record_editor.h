#pragma once
// The shared shape of the windows that edit mission sections field by field: a table of
// fields, one change flag per field, the dirty flag, Save writing only what was edited,
// and the save prompts. RecordEditor adds the record index of the numbered sections.
#include "format/formats.h"
#include "ui/control_row.h"
#include "ui/twips.h"
#include "ui/window_geometry.h"
#include "ui/window_links.h"

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <QHash>

#include <functional>
#include <memory>
#include <span>
#include <vector>

class QBoxLayout;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollBar;
class QVBoxLayout;

namespace brisca {

class CoordinateBox;
class MissionDocument;
class ReportingWriteBatch;

// The texts every record editor shows.
namespace editorText {
inline const QString saveChanges = QStringLiteral("Save Changes ?");
inline const QString noChanges = QStringLiteral("No Changes to save!");
inline const QString save = QStringLiteral("Save");
inline const QString close = QStringLiteral("Close");
// The same captions on the buttons, with their Alt mnemonics.
inline const QString saveButton = QLatin1Char('&') + save;
inline const QString closeButton = QLatin1Char('&') + close;
} // namespace editorText

// The names every record editor gives its shared controls.
namespace editorControls {
inline const QString index = QStringLiteral("UnitIx");
inline const QString scroll = QStringLiteral("VScroll1");
inline const QString save = QStringLiteral("cSave");
inline const QString close = QStringLiteral("cCancel");
} // namespace editorControls

// How a field's control shows a stored value and what Save writes back.
enum class Binding {
    Text,   // QLineEdit, editable QComboBox or QPlainTextEdit: the value as stored, the text as typed
    Coded,  // QComboBox of "code - label" items: shows " - ???" for unknown codes, stores the first character
    Flag,   // QCheckBox: checked for "1"; stores "1" or "0"
    Custom, // the window supplies show and value and marks the field itself
};

// One row of a window's control table: the control (its member, object name, label and
// tooltip) and the stored key it edits, with how the base loads and saves it. Each control
// is declared once, here; the base builds it, labels it, loads, tracks and saves it.
// A row with neither key nor keyOf is a control that only shows or steers.
struct FieldRow
{
    ControlRow control;
    QString key = {};             // the key name; ignored when keyOf is given
    Binding binding = Binding::Text;
    fmt::CodeList codes = {};     // the code list, also listed in the tooltip (Coded and Custom)
    int loadPos = 0;              // position in the load order; 0 keeps the table order
    int savePos = 0;              // position in the save order; 0 keeps the table order
    // Keys that depend on the window's state (the waypoint keys of the shown waypoint).
    std::function<QString()> keyOf = {};
    // Replace the binding's own show or save step (the runway id saved as 4 characters).
    std::function<void(const QString &)> show = {};
    std::function<QString()> value = {};

    bool isField() const { return !key.isEmpty() || keyOf; }
};

// A field whose text may be one the simulator cannot read. Before Save writes an edited field,
// `review` brings its text to what will be stored and returns the question to ask about it
// ("" when there is none). Yes saves it as it is. No stops a plain Save with nothing written;
// a save that a navigation or close prompt started instead gives up only that field's edit
// (`drop`, by default the stored value is shown again) and writes the rest.
struct SaveCheck
{
    int field = -1;
    std::function<QString()> review;
    std::function<void()> drop = {};
};

// Steps an index from a scroll bar. A step the mouse makes on the bar (a click on an arrow or
// the track, its auto-repeat, a drag of the thumb) is taken after the bar's own mouse handling
// has returned, and the steps of one turn of the event loop are taken as one; steps made by
// keys or code are taken at once. A question asked while the mouse holds the bar down must
// first let go of it: the question's box takes the mouse release, and the bar would otherwise
// go on repeating after the box has closed.
class ScrollStepper : public QObject
{
    Q_OBJECT
public:
    // Calls go(value) for each step of `bar`; the stepper belongs to the bar.
    ScrollStepper(QScrollBar *bar, std::function<void(int)> go);

    // Ends the mouse's hold on the bar as its release would, so nothing repeats.
    void letGo();
    // Drops a step not taken yet (the index has moved the bar meanwhile).
    void cancel() { m_queued = false; }
    // Lets go of every stepped scroll bar of `window`.
    static void letGoAll(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void changed(int value);
    void take();

    QScrollBar *m_bar;
    std::function<void(int)> m_go;
    Qt::MouseButton m_held = Qt::NoButton;
    QPointF m_pressedAt;
    bool m_queued = false;
    int m_value = 0;
};

// Field tracking, Save and the close prompt for a window editing one section at a time.
// Change events of the bound controls set the field's flag and the dirty flag, whether
// the change came from typing or from code; a load clears every flag last.
// Keys: Ctrl+S is the Save button (cSave), Escape closes the window as Close does. Ctrl+Z
// undoes, Ctrl+Shift+Z and Ctrl+Y redo: first the typing the focused text box holds since
// its record was shown or saved, as any text box does; otherwise the window asks for the
// mission's own undo or redo (undoRequested, redoRequested). An index box holds no typing
// of its own for these keys.
// The window reads and writes its mission through the document it is given; it follows the
// current mission when another one becomes current while it is open.
class FieldEditor : public QWidget, public DocumentWindow
{
    Q_OBJECT
public:
    explicit FieldEditor(std::shared_ptr<MissionDocument> document, QWidget *parent = nullptr);

    const std::shared_ptr<MissionDocument> &document() const { return m_document; }
    // Reads and writes go to `document` from now on; what the fields show stays as it is.
    void setDocument(const std::shared_ptr<MissionDocument> &document) override;

    const QString &currentSection() const { return m_section; }
    bool isDirty() const { return m_dirty; }
    bool isChanged(const QString &key) const;
    // The cSave button: writes the flagged keys in save order through one batch. A save that
    // wrote clears the text boxes' own typing history, so the next Ctrl+Z undoes the save.
    void save();

    // What Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y) do: the focused box's own typing first, else the
    // signal below.
    void undoKey();
    void redoKey();

signals:
    // Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y where no text box has typing of its own to take back:
    // the step belongs to the mission's undo history.
    void undoRequested();
    void redoRequested();

protected:
    // Builds the table's controls in row order as children of this window, each with its
    // object name, tooltip and buddy label, and binds the rows that have a key: their change
    // events set the field's flag. Combo boxes are made editable lists (MakeEditableCombo).
    // Load and save positions order the fields across all tables of the window.
    void addRows(std::vector<FieldRow> rows);
    // The buddy label a row gave `control`; null when it has none.
    QLabel *labelOf(const QWidget *control) const { return m_labels.value(control); }
    // Puts a control and its row's label into a grid row: the label at `column`, the control
    // after it spanning `span` columns. Returns the label.
    QLabel *addLabelled(QGridLayout *grid, int row, int column, QWidget *control, int span = 1) const;
    int fieldIndex(const QString &key) const; // -1 when no field has that key
    int fieldOf(const QWidget *control) const; // -1 when the control is bound to no field
    int fieldCount() const { return int(m_fields.size()); }
    void addSaveCheck(SaveCheck check) { m_checks.push_back(std::move(check)); }
    // Sections of this prefix hold keys the simulator reads as numbers: the text boxes that edit
    // them, added by addRows from now on, are marked while their text is no such number, and Save
    // asks before writing it. Set by RecordEditor.
    void setNumberSections(QStringView prefix) { m_numberSections = prefix; }
    // Marks and checks the text box of `field` so (the base calls it for the number keys).
    void addNumberField(int field);
    // Makes `lat` and `lon` the boxes of one position (PairCoordinateBoxes) and has Save settle
    // each bound one and ask before writing text the simulator cannot read; either may be null.
    void addCoordinateBoxes(CoordinateBox *lat, CoordinateBox *lon);

    void markChanged(int index);
    void markChanged(const QString &key);
    // Reads every field from the current section in load order, then clears all flags.
    void loadFields();
    // Reads only these fields (in load order) and clears their flags, not the dirty flag.
    void loadFields(std::span<const int> indices);
    void clearChanges();
    // Every field of `indices` that holds no unsaved edit shows its stored value again; that is
    // no edit, and the dirty flag stays as it is.
    void showStoredValues(std::span<const int> indices);
    void setCurrentSection(const QString &section) { m_section = section; }
    QString keyOf(int index) const;
    // What Save would write for the field now, unsaved edits included.
    QString valueOf(int index) const;
    // Field indices in the order Save writes them.
    std::vector<int> saveOrder() const { return order(true); }
    void showValue(int index, const QString &value);
    // Shows a value read from the file and remembers it as what the field shows of the file.
    void showStored(int index, const QString &stored);
    // Remembers what a window that shows a field itself read from the file for it; a Save that
    // finds another value there asks before writing over it.
    void noteShown(int index, const QString &stored);

    // Runs after each full load, before the flags are cleared (fills for empty boxes).
    virtual void afterLoad() {}
    // Runs after a save of this window changed the file, once the saved fields count as shown.
    virtual void afterSave() {}
    // The mission file changed through someone else (another window, the map, an undo, another
    // program), or through this window where it shows what it wrote itself: every field that
    // holds no unsaved edit shows its stored value again. Windows that show more of the file
    // override it and call this one.
    virtual void missionChanged();

    // The document's path, "" without a document.
    QString missionPath() const;
    // A key of the shown mission with a %name% reference resolved; "" without a document.
    QString readKey(QStringView section, QStringView key) const;
    // Writes a key of the mission and shows the write-error box when it is refused; 1 written,
    // 0 refused. Inside a batch of this window the write joins the batch's step.
    int writeKey(QStringView section, QStringView key, QStringView value);
    // A batch whose change of the file is announced as this window's (`label` names its step).
    std::unique_ptr<ReportingWriteBatch> writeBatch(const QString &label = QString());
    // Runs `step` and tells whether the document announced a change of its file meanwhile:
    // a window that hears its own writes calls missionChanged() (or part of it) when it did.
    bool changesFile(const std::function<void()> &step);
    // Opens the record of the shown mission that `reference` names (OpenReferencedRecord).
    bool openReferenced(const QString &window, const fmt::ReferenceRule &rule, QStringView reference) const;
    // Keeps focus moving through the window's lists from counting as a choice, and lets the
    // undo and redo keys reach the window from its text boxes; windows that filter events of
    // their own controls pass the rest on here.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // The close prompt: "Save Changes ?" when dirty. The window closes unless the user asked to
    // save and the save could not be written.
    void closeEvent(QCloseEvent *event) override;
    // Asks "Save Changes ?" when dirty and saves on Yes. False when that save left edits unwritten.
    // A scroll bar the mouse holds down is let go of before the question.
    bool promptToSave();
    // What "Save Changes ?" is about, as its second text: "Units window, unit.12 in Eagle Day.mis".
    QString saveChangesDetail() const;
    // The record the edits belong to, as that text names it; the shown section by default.
    virtual QString editedRecordName() const { return m_section; }

private:
    struct Entry
    {
        FieldRow def;
        QWidget *control = nullptr;
        bool changed = false;
        // The key's value as it was read when the field last showed the file (or was saved):
        // a Save finding another value there asks before writing over it.
        QString shown = {};
        bool hasShown = false;
    };
    std::vector<int> order(bool forSave) const;
    void track(int index);
    void saveFields(bool prompted);
    bool passChecks(bool prompted);
    // The mission was there when the record was shown and has gone since (deleted or renamed by
    // another program): asks whether to make it anew. False when the save is not to be made;
    // a prompted save has then given every edit up.
    bool passVanishedCheck(bool prompted);
    // Asks about each edited field whose key another program changed since it was shown. Returns
    // the fields not to write now: a plain save keeps them edited, a prompted one gives them up.
    std::vector<int> staleFieldsKept(bool prompted);
    // The field's name for a question: its label's caption without '&' and the trailing ':'.
    QString fieldName(int index) const;
    void giveUp(std::span<const int> indices);
    // Drops every text box's own undo and redo history, keeping texts and cursors.
    void forgetTyping();
    // Undoes or redoes the mission's newest step; the window then shows the file as it is.
    void undoMission(bool redo);
    // Hears the document's changes, its own writes excepted (its save already shows what it
    // wrote; the writes it does hear it answers itself).
    void listen();

    std::shared_ptr<MissionDocument> m_document;
    std::vector<Entry> m_fields;
    QHash<const QWidget *, QLabel *> m_labels;
    std::vector<SaveCheck> m_checks;
    QStringView m_numberSections;
    QString m_section;
    bool m_dirty = false;
    // Whether the mission was on the disk when the record was shown (or last saved). A mission
    // that was not (New Mission's first save) is made without a question.
    bool m_missionShown = false;
};

// A single-line box that takes the digits 0 to 9 only: any other key that types a
// character (Backspace and control keys included) is dropped with a beep; keys that type
// nothing (Delete, arrows, Home, End) work as usual. Enter types nothing either and reports
// returnPressed, with which an index box shows the record it names. The undo and redo keys
// are taken quietly: they belong to the window. Taking the focus by Tab, by its label's Alt key
// or by a click selects the whole text, so the digits typed next replace the number instead of
// being added to it.
class DigitsOnlyBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit DigitsOnlyBox(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // The click that gave the focus has yet to place the cursor, which would drop the selection.
    bool m_selectOnPress = false;
};

// Where a record editor appears on the screen when it opens without a remembered place.
using Placement = WindowSpot;

// The facts that tell the record editors apart.
struct RecordKindInfo
{
    QString windowName;      // registry name and objectName ("Unit")
    QString captionPrefix;   // "Units: "
    QStringView sectionPrefix; // without the dot ("unit")
    QString indexLabel;      // "Unit."
    Placement placement = Placement::TopLeft;
    // The waypoint path editor turns an empty index into 0 before the save prompt.
    bool emptyIndexBeforePrompt = false;
};

// A window that edits the numbered sections of one kind, one record at a time, chosen with
// the index box UnitIx and the scroll bar VScroll1 (0 to 32767). Any change of the index
// text shows that record, after asking to save the one shown so far.
class RecordEditor : public FieldEditor, public RecordIndexTarget
{
    Q_OBJECT
public:
    static constexpr int kMaxIndex = 32767;

    RecordEditor(RecordKindInfo info, std::shared_ptr<MissionDocument> document, QWidget *parent = nullptr);

    // Loads that record as if it had been typed into UnitIx; texts that are not all
    // digits are ignored.
    void setRecordIndex(const QString &index) override;
    QString recordIndexText() const;
    // The shown record's number; numbers beyond what fits read as the largest one.
    qint64 recordNumber() const;
    const RecordKindInfo &info() const { return m_info; }

protected:
    // The window's own controls go here, between the index row and the buttons.
    QGridLayout *body() const { return m_body; }
    // Adds a command button before "Close".
    void addButton(QPushButton *button);
    // Sets UnitIx to "0", which shows record 0. Each window calls it where its opening
    // steps put it (before or after filling its lists).
    void openAtFirstRecord();
    // The automatic identifier: a single space typed into `box` becomes base + record
    // number, with the last three digits selected for overtyping.
    void enableAutomaticId(QLineEdit *box, int base);

    QLineEdit *indexBox() const { return m_index; }
    QScrollBar *scrollBar() const { return m_scroll; }

private:
    void navigate();
    void onScroll(int value);

    RecordKindInfo m_info;
    DigitsOnlyBox *m_index = nullptr;
    QScrollBar *m_scroll = nullptr;
    QString m_shownIndex; // the index box's text for the record the fields show ("" before one)
    ScrollStepper *m_stepper = nullptr;
    QGridLayout *m_body = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Helpers the record editors share

// Fills a combo box's list without changing its text and without raising change events
// (a combo box would otherwise pick its first item and count that as an edit).
void FillList(QComboBox *combo, const QStringList &items);
// An editable list takes its text as a choice of the item that reads the same when the focus
// leaves it or Enter is pressed, unless that item is its current one (it then reports the
// item as activated, which the windows count as an edit and answer with fills). This makes
// that item the current one without any change event, so that nothing is chosen.
void MatchListItemQuietly(QComboBox *combo);
// Makes a combo box an editable list that stores what is typed: no completion, no items
// added on Enter.
void MakeEditableCombo(QComboBox *combo);

// A caption as a name: without its mnemonic ("&&" is a literal ampersand) and the trailing colon.
QString CaptionName(const QString &caption);
// A line edit's cursor and selection, put back after code has set the same text again.
class KeptCursor
{
public:
    explicit KeptCursor(const QLineEdit *box);
    void restore(QLineEdit *box) const;

private:
    int m_cursor, m_start, m_length;
};
// Shows `text` in a label that shows a value and gives the same text to assistive technology
// as the label's accessible description; its accessible name keeps saying what the value is.
void ShowLabelValue(QLabel *label, const QString &text);
// A combo box's tooltip lists its codes after what the value means.
QString TipWithCodes(const QString &tip, fmt::CodeList codes);

// The reference look-up in `mission`: the first section prefix.i, counting from 0, whose key
// matches `reference` under the rule; the scan ends at the first index whose key is empty, so
// records after a gap in the numbering are never found. -1 when nothing matches.
int FindReferencedRecord(const MissionDocument &mission, const fmt::ReferenceRule &rule,
                         QStringView reference);
// Opens the referenced record of `mission` in `window` (opening the window first when needed)
// and returns true; does nothing and returns false when no record matches.
bool OpenReferencedRecord(const MissionDocument &mission, const QString &window,
                          const fmt::ReferenceRule &rule, QStringView reference);

} // namespace brisca
