#pragma once
// The shared shape of the windows that edit mission sections field by field: a table of
// fields, one change flag per field, the dirty flag, Save writing only what was edited,
// and the save prompts. RecordEditor adds the record index of the numbered sections.
#include "foundation/formats.h"
#include "ui/window_geometry.h"
#include "ui/window_links.h"

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <functional>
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

// The texts every record editor shows.
namespace editorText {
inline const QString saveChanges = QStringLiteral("Save Changes ?");
inline const QString noChanges = QStringLiteral("No Changes to save!");
inline const QString save = QStringLiteral("Save");
inline const QString close = QStringLiteral("Close");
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
    Text,   // QLineEdit or editable QComboBox: the value as stored, the text as typed
    Coded,  // QComboBox of "code - label" items: shows " - ???" for unknown codes, stores the first character
    Flag,   // QCheckBox: checked for "1"; stores "1" or "0"
    Custom, // the window supplies show and value and marks the field itself
};

// One stored key and the control bound to it. A window declares its fields once; the base
// loads, tracks and saves from the table.
struct Field
{
    QString key;                  // the key name; ignored when keyOf is given
    QWidget *control = nullptr;   // the bound control (may be null for Custom)
    Binding binding = Binding::Text;
    fmt::CodeList codes = {};     // Coded: the code list
    int loadPos = 0;              // position in the load order; 0 keeps the table order
    int savePos = 0;              // position in the save order; 0 keeps the table order
    // Keys that depend on the window's state (the waypoint keys of the shown waypoint).
    std::function<QString()> keyOf = {};
    // Replace the binding's own show or save step (the runway id saved as 4 characters).
    std::function<void(const QString &)> show = {};
    std::function<QString()> value = {};
};

// Field tracking, Save and the close prompt for a window editing one section at a time.
// Change events of the bound controls set the field's flag and the dirty flag, whether
// the change came from typing or from code; a load clears every flag last.
class FieldEditor : public QWidget
{
public:
    explicit FieldEditor(QWidget *parent = nullptr);

    const QString &currentSection() const { return m_section; }
    bool isDirty() const { return m_dirty; }
    bool isChanged(const QString &key) const;
    // The cSave button: writes the flagged keys in save order through one batch.
    void save();

protected:
    // Adds a field and connects its control's change events; returns its index.
    int addField(Field field);
    // A table at once: fields in table order (their load and save positions decide the rest).
    void addFields(std::vector<Field> fields);
    const Field &field(int index) const { return m_fields[std::size_t(index)].def; }
    int fieldIndex(const QString &key) const; // -1 when no field has that key
    int fieldCount() const { return int(m_fields.size()); }

    void markChanged(int index);
    void markChanged(const QString &key);
    void markDirty() { m_dirty = true; }
    // Reads every field from the current section in load order, then clears all flags.
    void loadFields();
    // Reads only these fields (in load order) and clears their flags, not the dirty flag.
    void loadFields(std::span<const int> indices);
    void clearChanges();
    void setCurrentSection(const QString &section) { m_section = section; }
    QString keyOf(int index) const;
    QString valueOf(int index) const;
    void showValue(int index, const QString &value);

    // Runs after each full load, before the flags are cleared (fills for empty boxes).
    virtual void afterLoad() {}
    // The close prompt: "Save Changes ?" when dirty. The window closes unless the user asked to
    // save and the save could not be written.
    void closeEvent(QCloseEvent *event) override;
    // Asks "Save Changes ?" when dirty and saves on Yes. False when that save left edits unwritten.
    bool promptToSave();

private:
    struct Entry
    {
        Field def;
        bool changed = false;
    };
    std::vector<int> order(bool forSave) const;
    void track(int index);

    std::vector<Entry> m_fields;
    QString m_section;
    bool m_dirty = false;
};

// A single-line box that takes the digits 0 to 9 only: any other key that types a
// character (Backspace, Enter and control keys included) is dropped with a beep; keys
// that type nothing (Delete, arrows, Home, End) work as usual.
class DigitsOnlyBox : public QLineEdit
{
public:
    explicit DigitsOnlyBox(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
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
public:
    static constexpr int kMaxIndex = 32767;

    explicit RecordEditor(RecordKindInfo info, QWidget *parent = nullptr);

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
    QGridLayout *m_body = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    bool m_syncingScroll = false;
};

// ---------------------------------------------------------------------------------------------
// Helpers the record editors share

// Fills a combo box's list without changing its text and without raising change events
// (a combo box would otherwise pick its first item and count that as an edit).
void FillList(QComboBox *combo, const QStringList &items);
// An editable combo box that stores what is typed: no completion, no items added on Enter.
QComboBox *NewEditableCombo(const QString &objectName, QWidget *parent = nullptr);
QLineEdit *NewTextBox(const QString &objectName, QWidget *parent = nullptr);
// Puts a label and its input into a grid row; the label becomes the input's buddy.
QLabel *AddLabelled(QGridLayout *grid, int row, int column, const QString &label, QWidget *input,
                    int span = 1);

// The reference look-up: the first section prefix.i, counting from 0, whose key matches
// `reference` under the rule; the scan ends at the first index whose key is empty, so
// records after a gap in the numbering are never found. -1 when nothing matches.
int FindReferencedRecord(const fmt::ReferenceRule &rule, QStringView reference);
// Opens the referenced record in `window` (opening the window first when needed) and
// returns true; does nothing and returns false when no record matches.
bool OpenReferencedRecord(const QString &window, const fmt::ReferenceRule &rule,
                          QStringView reference);

// Twips to pixels: 15 twips make one pixel.
constexpr int Twips(int twips) { return twips / 15; }

} // namespace brisca
