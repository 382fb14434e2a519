#include "editors/record_editor.h"

#include "editors/coordinate_box.h"

#include "base/app_state.h"
#include "base/file_safety.h"
#include "format/simulator_number.h"
#include "store/mission_document.h"
#include "store/profile_store.h"
#include "ui/dialogs.h"
#include "ui/reporting.h"
#include "ui/undo_keys.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QFileInfo>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <numeric>
#include <tuple>

namespace brisca {

// ---------------------------------------------------------------------------------------------
// ScrollStepper

ScrollStepper::ScrollStepper(QScrollBar *bar, std::function<void(int)> go)
    : QObject(bar), m_bar(bar), m_go(std::move(go))
{
    // An event filter sees a press before the bar acts on it, so the held button is already known
    // when valueChanged arrives. The bar is also the parent, which ends the stepper's life with
    // its own.
    bar->installEventFilter(this);
    connect(bar, &QScrollBar::valueChanged, this, &ScrollStepper::changed);
}

bool ScrollStepper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bar) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            m_held = mouse->button();
            m_pressedAt = mouse->position();
            break;
        }
        case QEvent::MouseButtonRelease:
            // On a release, buttons() holds what is still down. With left and right pressed,
            // letting go of the right one leaves the left, and the bar still counts as held.
            if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
                m_held = Qt::NoButton;
            break;
        // A bar hidden while pressed may get no release, which would leave later steps waiting as
        // if the mouse were down.
        case QEvent::Hide:
            m_held = Qt::NoButton;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ScrollStepper::changed(int value)
{
    // The latest value wins: if the bar passes 4, 5 and 6 before the queued call runs, one step
    // goes straight to 6.
    m_value = value;
    if (m_held == Qt::NoButton) {
        // Keys, the wheel and code step at once. Clearing the flag turns a call that is still
        // queued into nothing, so an older step does not follow this one.
        m_queued = false;
        m_go(value);
        return;
    }
    // Inside the bar's mouse press or its repeat timer: step once the bar is done.
    if (!m_queued) {
        m_queued = true;
        QMetaObject::invokeMethod(this, &ScrollStepper::take, Qt::QueuedConnection);
    }
}

void ScrollStepper::take()
{
    if (!m_queued)
        return;
    // Cleared before the step, which may open a dialog and let events run; a value that changes
    // meanwhile can then queue a step of its own.
    m_queued = false;
    m_go(m_value);
}

// Called before a question opens, since the dialog would take the real release and leave the bar
// repeating or dragging behind it.
void ScrollStepper::letGo()
{
    if (m_held == Qt::NoButton)
        return;
    // The release the bar would have had: it stops the repeat and ends a thumb drag.
    QMouseEvent release(QEvent::MouseButtonRelease, m_pressedAt, m_bar->mapToGlobal(m_pressedAt), m_held,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_bar, &release);
    m_held = Qt::NoButton;
}

void ScrollStepper::letGoAll(QWidget *window)
{
    for (ScrollStepper *stepper : window->findChildren<ScrollStepper *>())
        stepper->letGo();
}

// ---------------------------------------------------------------------------------------------
// FieldEditor

FieldEditor::FieldEditor(std::shared_ptr<MissionDocument> document, QWidget *parent)
    : QWidget(parent), m_document(std::move(document))
{
    // Ctrl+S presses the window's own Save button, so it does whatever that button does.
    new QShortcut(QKeySequence::Save, this, [this] {
        if (auto *button = findChild<QPushButton *>(editorControls::save))
            button->click();
    });
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
    AddUndoRedoKeys(this, [this] { undoKey(); }, [this] { redoKey(); });
    // What no text box takes back is a step of the mission's own history.
    connect(this, &FieldEditor::undoRequested, this, [this] { undoMission(false); });
    connect(this, &FieldEditor::redoRequested, this, [this] { undoMission(true); });
    listen();
}

void FieldEditor::setDocument(const std::shared_ptr<MissionDocument> &document)
{
    if (document == m_document)
        return;
    if (m_document)
        disconnect(m_document.get(), nullptr, this, nullptr);
    m_document = document;
    listen();
}

void FieldEditor::listen()
{
    if (!m_document)
        return;
    connect(m_document.get(), &MissionDocument::changed, this, [this](const QObject *origin) {
        if (origin != this)
            missionChanged();
    });
}

QString FieldEditor::missionPath() const
{
    return m_document ? m_document->path() : QString();
}

QString FieldEditor::readKey(QStringView section, QStringView key) const
{
    return m_document ? m_document->read(section, key) : QString();
}

int FieldEditor::writeKey(QStringView section, QStringView key, QStringView value)
{
    return WriteMissionKey(m_document.get(), section, key, value);
}

std::unique_ptr<ReportingWriteBatch> FieldEditor::writeBatch(const QString &label)
{
    if (m_document)
        return std::make_unique<ReportingWriteBatch>(*m_document, this, label);
    if (label.isEmpty())
        return std::make_unique<ReportingWriteBatch>();
    return std::make_unique<ReportingWriteBatch>(label);
}

bool FieldEditor::changesFile(const std::function<void()> &step)
{
    if (m_document)
        return m_document->changesDuring(step);
    step();
    return false;
}

bool FieldEditor::openReferenced(const QString &window, const fmt::ReferenceRule &rule,
                                 QStringView reference) const
{
    return m_document && OpenReferencedRecord(*m_document, window, rule, reference);
}

void FieldEditor::undoMission(bool redo)
{
    if (!m_document)
        return;
    // The step takes back what this window shows, so it shows the file again as anyone would.
    if (changesFile([&] { UndoMission(*m_document, redo, this); }))
        missionChanged();
}

void FieldEditor::missionChanged()
{
    // The fields holding edits keep them.
    if (m_section.isEmpty())
        return;
    std::vector<int> all(m_fields.size());
    std::iota(all.begin(), all.end(), 0);
    showStoredValues(all);
}

void FieldEditor::showStoredValues(std::span<const int> indices)
{
    std::vector<int> untouched;
    for (int i : indices)
        if (i >= 0 && i < fieldCount() && !m_fields[std::size_t(i)].changed)
            untouched.push_back(i);
    if (untouched.empty())
        return;
    // A stored identifier shown again may fill other fields from a catalogue; the fields that
    // hold edits get them back.
    std::vector<std::pair<int, QString>> edited;
    for (int i = 0; i < fieldCount(); ++i)
        if (m_fields[std::size_t(i)].changed)
            edited.emplace_back(i, valueOf(i));
    const bool wasDirty = m_dirty;
    loadFields(untouched);
    for (const auto &[i, value] : edited) {
        if (valueOf(i) == value)
            continue;
        showValue(i, value);
        m_fields[std::size_t(i)].changed = true;
    }
    // Showing a stored value is no edit.
    m_dirty = wasDirty;
}

namespace {

// Whether something stands at the mission's path: a folder, a FIFO or a link in its place is
// not a mission that has gone (the save says why it cannot write there).
bool missionOnDisk(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && (info.exists() || info.isSymLink());
}

QString missionGoneQuestion(const QString &path)
{
    return QDir::toNativeSeparators(path) +
           QStringLiteral(" no longer exists (deleted or renamed by another program). Create it anew holding "
                          "this record?");
}

// A value in a question: an empty one would read as two blanks.
QString questionValue(const QString &value, const QString &whenEmpty)
{
    return value.isEmpty() ? whenEmpty : value;
}

QString staleFieldQuestion(const QString &field, const QString &onDisk, const QString &typed)
{
    return QStringLiteral("%1: the file now holds %2 (changed by another program); save %3 over it?")
        .arg(field, questionValue(onDisk, QStringLiteral("no value")),
             questionValue(typed, QStringLiteral("an empty value")));
}

bool isUndoOrRedoKey(const QKeyEvent *key)
{
    if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo))
        return true;
    const QKeySequence pressed(key->keyCombination());
    const QList<QKeySequence> redo = RedoKeys();
    return std::find(redo.begin(), redo.end(), pressed) != redo.end();
}

// Undoes (or redoes) the typing `w` holds of its own; false when it holds none. An index box
// never does: its digits are a move between records, not an edit.
bool takeBackTyping(QWidget *w, bool redo)
{
    if (!w || qobject_cast<DigitsOnlyBox *>(w))
        return false;
    // A list that is not editable has no line edit; the null pointer then fails both casts below
    // and the answer is false.
    if (auto *combo = qobject_cast<QComboBox *>(w))
        w = combo->lineEdit();
    if (auto *box = qobject_cast<QLineEdit *>(w)) {
        if (box->isReadOnly() || !(redo ? box->isRedoAvailable() : box->isUndoAvailable()))
            return false;
        redo ? box->redo() : box->undo();
        return true;
    }
    if (auto *text = qobject_cast<QPlainTextEdit *>(w)) {
        QTextDocument *doc = text->document();
        if (text->isReadOnly() || !(redo ? doc->isRedoAvailable() : doc->isUndoAvailable()))
            return false;
        redo ? text->redo() : text->undo();
        return true;
    }
    return false;
}

} // namespace

void FieldEditor::undoKey()
{
    if (!takeBackTyping(focusWidget(), false))
        emit undoRequested();
}

void FieldEditor::redoKey()
{
    if (!takeBackTyping(focusWidget(), true))
        emit redoRequested();
}

// Runs on showing rather than in the constructor, since derived constructors add their boxes
// later. A box added to a visible window gets the filter at the next show event.
void FieldEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A text box takes the undo and redo keys for itself unless told otherwise; each box of the
    // window lets them through to the window's keys, which decide (installing twice is once).
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w))
            w->installEventFilter(this);
}

void FieldEditor::forgetTyping()
{
    for (QLineEdit *box : findChildren<QLineEdit *>()) {
        if (!box->isUndoAvailable() && !box->isRedoAvailable())
            continue;
        // Setting the text again is what empties a line edit's history; the text is the same,
        // so no change event is due, and none is let out.
        const KeptCursor kept(box);
        const QSignalBlocker quiet(box);
        box->setText(box->text());
        kept.restore(box);
    }
    for (QPlainTextEdit *text : findChildren<QPlainTextEdit *>())
        text->document()->clearUndoRedoStacks();
}

void FieldEditor::addRows(std::vector<FieldRow> rows)
{
    for (FieldRow &row : rows) {
        ControlRow c = row.control;
        c.tip = TipWithCodes(c.tip, row.codes);
        const BuiltControl built = BuildControl(c, this);
        if (auto *combo = qobject_cast<QComboBox *>(built.control)) {
            MakeEditableCombo(combo);
            combo->installEventFilter(this);
        }
        if (built.label)
            m_labels.insert(built.control, built.label);
        if (!row.isField())
            continue;
        m_fields.push_back({std::move(row), built.control, false});
        track(int(m_fields.size()) - 1);
        if (m_numberSections.isEmpty())
            continue;
        if (IsNumberKey(m_numberSections, keyOf(fieldCount() - 1)))
            addNumberField(fieldCount() - 1);
    }
}

void FieldEditor::addNumberField(int field)
{
    auto *box = qobject_cast<QLineEdit *>(m_fields[std::size_t(field)].control);
    if (!box)
        return;
    MarkRefusedNumbers(box, [](const QString &text) { return NumberRefusal(text); });
    // On No, a save that a move or a close started gives up this field's edit only.
    addSaveCheck({.field = field, .review = [this, box, field] {
                      const QString why = NumberRefusal(box->text());
                      return why.isEmpty() ? QString() : NumberQuestion(fieldName(field), why);
                  }});
}

void FieldEditor::addCoordinateBoxes(CoordinateBox *lat, CoordinateBox *lon)
{
    PairCoordinateBoxes(lat, lon);
    for (CoordinateBox *box : {lat, lon}) {
        if (!box)
            continue;
        addSaveCheck({.field = fieldOf(box), .review = [box] {
                          box->settle();
                          return box->saveQuestion();
                      }});
    }
}

// The span applies to the control alone: row 0, column 0 and span 3 put the label in column 0 and
// the control in columns 1 to 3. Without a label its cell stays empty and null is returned.
QLabel *FieldEditor::addLabelled(QGridLayout *grid, int row, int column, QWidget *control, int span) const
{
    QLabel *label = labelOf(control);
    if (label)
        grid->addWidget(label, row, column);
    grid->addWidget(control, row, column + 1, 1, span);
    return label;
}

void FieldEditor::track(int index)
{
    const Entry &e = m_fields[std::size_t(index)];
    if (e.def.binding == Binding::Custom || !e.control)
        return;
    auto mark = [this, index] { markChanged(index); };
    if (auto *combo = qobject_cast<QComboBox *>(e.control)) {
        if (combo->isEditable())
            connect(combo, &QComboBox::editTextChanged, this, mark);
        else
            connect(combo, &QComboBox::currentTextChanged, this, mark);
        // A click on a list item is an edit even when it leaves the text as it was.
        connect(combo, &QComboBox::activated, this, mark);
    } else if (auto *box = qobject_cast<QLineEdit *>(e.control)) {
        connect(box, &QLineEdit::textChanged, this, mark);
    } else if (auto *text = qobject_cast<QPlainTextEdit *>(e.control)) {
        connect(text, &QPlainTextEdit::textChanged, this, mark);
    } else if (auto *check = qobject_cast<QCheckBox *>(e.control)) {
        connect(check, &QCheckBox::clicked, this, mark);
    }
}

int FieldEditor::fieldIndex(const QString &key) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (keyOf(int(i)).compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int FieldEditor::fieldOf(const QWidget *control) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].control == control)
            return int(i);
    return -1;
}

bool FieldEditor::isChanged(const QString &key) const
{
    const int i = fieldIndex(key);
    return i >= 0 && m_fields[std::size_t(i)].changed;
}

void FieldEditor::markChanged(int index)
{
    // This also covers an unknown key, for which fieldIndex gives -1: marking it does nothing.
    if (index < 0 || index >= fieldCount())
        return;
    m_fields[std::size_t(index)].changed = true;
    m_dirty = true;
}

void FieldEditor::markChanged(const QString &key)
{
    markChanged(fieldIndex(key));
}

QString FieldEditor::keyOf(int index) const
{
    // A computed key is asked for afresh at each use, so it may depend on the current state of the
    // window.
    const FieldRow &f = m_fields[std::size_t(index)].def;
    return f.keyOf ? f.keyOf() : f.key;
}

QString FieldEditor::valueOf(int index) const
{
    const Entry &e = m_fields[std::size_t(index)];
    const FieldRow &f = e.def;
    if (f.value)
        return f.value();
    switch (f.binding) {
    case Binding::Text:
        if (auto *combo = qobject_cast<QComboBox *>(e.control))
            return combo->currentText();
        if (auto *box = qobject_cast<QLineEdit *>(e.control))
            return box->text();
        if (auto *text = qobject_cast<QPlainTextEdit *>(e.control))
            return text->toPlainText();
        return {};
    case Binding::Coded:
        if (auto *combo = qobject_cast<QComboBox *>(e.control))
            return fmt::codeFromItemText(combo->currentText());
        return {};
    case Binding::Flag:
        if (auto *check = qobject_cast<QCheckBox *>(e.control))
            return (check->isChecked() ? fmt::flag::yes : fmt::flag::no).toString();
        return {};
    case Binding::Custom:
        return {};
    }
    return {};
}

void FieldEditor::showValue(int index, const QString &value)
{
    const Entry &e = m_fields[std::size_t(index)];
    const FieldRow &f = e.def;
    if (f.show) {
        f.show(value);
        return;
    }
    switch (f.binding) {
    case Binding::Text:
        if (auto *combo = qobject_cast<QComboBox *>(e.control)) {
            if (combo->isEditable())
                combo->setEditText(value);
            else
                combo->setCurrentText(value);
        } else if (auto *box = qobject_cast<QLineEdit *>(e.control)) {
            box->setText(value);
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(e.control)) {
            text->setPlainText(value);
        }
        break;
    case Binding::Coded:
        if (auto *combo = qobject_cast<QComboBox *>(e.control))
            combo->setEditText(fmt::codeDisplayText(f.codes, value));
        break;
    case Binding::Flag:
        if (auto *check = qobject_cast<QCheckBox *>(e.control)) {
            check->setChecked(false);
            check->setChecked(fmt::flag::isSet(value));
        }
        break;
    case Binding::Custom:
        break;
    }
}

std::vector<int> FieldEditor::order(bool forSave) const
{
    std::vector<int> indices(m_fields.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = int(i);
    auto pos = [&](int i) {
        const FieldRow &f = m_fields[std::size_t(i)].def;
        const int p = forSave ? f.savePos : f.loadPos;
        // A row without a position takes its place in the table, counted from 1: the third row
        // counts as 3. If another row asks for 3 explicitly, the stable sort keeps the two in
        // table order.
        return p > 0 ? p : i + 1;
    };
    std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) { return pos(a) < pos(b); });
    return indices;
}

void FieldEditor::loadFields()
{
    m_missionShown = missionOnDisk(missionPath());
    for (int i : order(false))
        showStored(i, readKey(m_section, keyOf(i)));
    afterLoad();
    clearChanges();
}

void FieldEditor::loadFields(std::span<const int> indices)
{
    for (int i : order(false))
        if (std::find(indices.begin(), indices.end(), i) != indices.end())
            showStored(i, readKey(m_section, keyOf(i)));
    for (int i : indices)
        if (i >= 0 && i < fieldCount())
            m_fields[std::size_t(i)].changed = false;
}

void FieldEditor::showStored(int index, const QString &stored)
{
    noteShown(index, stored);
    showValue(index, stored);
}

void FieldEditor::noteShown(int index, const QString &stored)
{
    if (index < 0 || index >= fieldCount())
        return;
    Entry &e = m_fields[std::size_t(index)];
    e.shown = stored;
    e.hasShown = true;
}

void FieldEditor::clearChanges()
{
    for (Entry &e : m_fields)
        e.changed = false;
    m_dirty = false;
}

void FieldEditor::save()
{
    saveFields(false);
}

bool FieldEditor::passChecks(bool prompted)
{
    for (const SaveCheck &check : m_checks) {
        if (check.field < 0 || check.field >= fieldCount() || !m_fields[std::size_t(check.field)].changed)
            continue;
        const QString question = check.review();
        if (question.isEmpty() ||
            dialogs().message(question, mb::Exclamation | mb::YesNo, AppTitle) == mb::IdYes)
            continue;
        if (!prompted)
            return false;
        if (check.drop) {
            check.drop();
        } else {
            const int field[] = {check.field};
            giveUp(field);
        }
    }
    return true;
}

void FieldEditor::giveUp(std::span<const int> indices)
{
    // As a prompt answered No would: the field shows the file again and holds no edit. Showing a
    // stored identifier may fill other fields from a catalogue; they keep what they held, edits
    // and all, since only these fields were given up.
    std::vector<std::tuple<int, QString, bool>> others;
    for (int i = 0; i < fieldCount(); ++i)
        if (std::find(indices.begin(), indices.end(), i) == indices.end())
            others.emplace_back(i, valueOf(i), m_fields[std::size_t(i)].changed);
    loadFields(indices);
    for (const auto &[i, value, changed] : others) {
        if (valueOf(i) != value)
            showValue(i, value);
        m_fields[std::size_t(i)].changed = changed;
    }
}

QString FieldEditor::fieldName(int index) const
{
    const Entry &e = m_fields[std::size_t(index)];
    QString name;
    if (const QLabel *label = labelOf(e.control))
        name = label->text();
    if (name.trimmed().isEmpty() && e.control)
        name = e.control->accessibleName();
    if (name.trimmed().isEmpty())
        if (const auto *button = qobject_cast<const QAbstractButton *>(e.control))
            name = button->text();
    if (name.trimmed().isEmpty())
        name = keyOf(index);
    return CaptionName(name);
}

QString CaptionName(const QString &caption)
{
    // "&&" is a literal ampersand; a single one marks the mnemonic.
    QString plain;
    for (qsizetype k = 0; k < caption.size(); ++k) {
        if (caption.at(k) == u'&') {
            if (k + 1 < caption.size() && caption.at(k + 1) == u'&')
                plain += caption.at(++k);
            continue;
        }
        plain += caption.at(k);
    }
    plain = plain.trimmed();
    if (plain.endsWith(u':'))
        plain.chop(1);
    return plain.trimmed();
}

bool FieldEditor::passVanishedCheck(bool prompted)
{
    const QString path = missionPath();
    if (!m_missionShown || path.isEmpty() || missionOnDisk(path))
        return true;
    if (dialogs().message(missionGoneQuestion(path), mb::Question | mb::YesNo, AppTitle) == mb::IdYes)
        return true;
    if (prompted) {
        std::vector<int> edited;
        for (int i = 0; i < fieldCount(); ++i)
            if (m_fields[std::size_t(i)].changed)
                edited.push_back(i);
        giveUp(edited);
        m_dirty = false;
    }
    return false;
}

std::vector<int> FieldEditor::staleFieldsKept(bool prompted)
{
    std::vector<int> kept, dropped;
    for (int i : order(true)) {
        const Entry &e = m_fields[std::size_t(i)];
        if (!e.changed || !e.hasShown)
            continue;
        // Nothing is lost where the file holds what was shown, or already what is typed.
        const QString onDisk = readKey(m_section, keyOf(i));
        const QString typed = valueOf(i);
        if (onDisk == e.shown || onDisk == typed)
            continue;
        if (dialogs().message(staleFieldQuestion(fieldName(i), onDisk, typed), mb::Question | mb::YesNo, AppTitle) ==
            mb::IdYes)
            continue;
        (prompted ? dropped : kept).push_back(i);
    }
    giveUp(dropped);
    return kept;
}

void FieldEditor::saveFields(bool prompted)
{
    if (!m_dirty) {
        dialogs().message(editorText::noChanges, mb::Exclamation | mb::OkOnly, AppTitle);
        return;
    }
    // What the file holds now, not what the store last saw of it.
    BeginAction();
    const bool remade = m_missionShown && !missionOnDisk(missionPath());
    if (!passVanishedCheck(prompted))
        return;
    if (!passChecks(prompted))
        return;
    // A mission made anew holds nothing another program wrote over this window's fields, and
    // one that cannot be read (a folder or a FIFO in its place) is refused by the write itself.
    const bool readable = fileKind(missionPath()) == FileKind::Regular;
    const std::vector<int> kept = remade || !readable ? std::vector<int>() : staleFieldsKept(prompted);
    m_dirty = !kept.empty();
    // One batch, so the file is written once however many keys changed. A key whose write is
    // refused (already reported) stays edited, so the window still counts as unsaved and the
    // edit is not lost without a second question.
    std::vector<int> written;
    bool finished = true;
    // The window already shows what it saves: the batch's change is announced as its own.
    const bool changed = changesFile([&] {
        const std::unique_ptr<ReportingWriteBatch> batch = writeBatch(QStringLiteral("Save ") + m_section);
        for (int i : order(true)) {
            Entry &e = m_fields[std::size_t(i)];
            if (!e.changed || std::find(kept.begin(), kept.end(), i) != kept.end())
                continue;
            if (writeKey(m_section, keyOf(i), valueOf(i)) == 1) {
                e.changed = false;
                written.push_back(i);
            } else {
                m_dirty = true;
            }
        }
        finished = batch->finish();
    });
    if (!finished) {
        for (int i : written)
            m_fields[std::size_t(i)].changed = true;
        m_dirty = true;
    } else if (!written.empty()) {
        // What was saved is what the window now shows of the file, as a read gives it back.
        m_missionShown = missionOnDisk(missionPath());
        for (int i : written)
            noteShown(i, readKey(m_section, keyOf(i)));
        forgetTyping();
    }
    if (changed)
        afterSave();
}

QString FieldEditor::saveChangesDetail() const
{
    // The window's caption is "<kind>: <mission>"; the kind names the window.
    QString kind = windowTitle().section(QStringLiteral(": "), 0, 0).trimmed();
    if (kind.isEmpty())
        kind = objectName();
    QString detail = kind + QStringLiteral(" window");
    const QString record = editedRecordName();
    if (!record.isEmpty())
        detail += QStringLiteral(", ") + record;
    const QString mission = QFileInfo(missionPath()).fileName();
    if (!mission.isEmpty())
        detail += QStringLiteral(" in ") + mission;
    return detail;
}

bool FieldEditor::promptToSave()
{
    if (m_dirty)
        ScrollStepper::letGoAll(this);
    if (m_dirty && dialogs().message(editorText::saveChanges, mb::Question | mb::YesNo, AppTitle,
                                     saveChangesDetail()) == mb::IdYes) {
        saveFields(true);
        return !m_dirty;
    }
    return true;
}

bool FieldEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Left unaccepted, the key goes on to the window's undo and redo keys.
    if (event->type() == QEvent::ShortcutOverride && isUndoOrRedoKey(static_cast<QKeyEvent *>(event)))
        return true;
    // When editing ends, Qt looks the text up in the list and reports a match as activated, which
    // counts as an edit here. Selecting the item quietly beforehand leaves Qt nothing to report,
    // so walking through loaded fields does not mark them.
    if (auto *combo = qobject_cast<QComboBox *>(watched)) {
        const auto *key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event) : nullptr;
        const bool enter = key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
        // Only a list holding no typing: typed text that names an item stays Qt's choice of it.
        if ((event->type() == QEvent::FocusOut || enter) && combo->lineEdit() &&
            !combo->lineEdit()->isUndoAvailable())
            MatchListItemQuietly(combo);
    }
    return QWidget::eventFilter(watched, event);
}

void FieldEditor::closeEvent(QCloseEvent *event)
{
    // A save the user asked for that could not be written keeps the window open with the edits.
    if (promptToSave())
        event->accept();
    else
        event->ignore();
}

// ---------------------------------------------------------------------------------------------
// DigitsOnlyBox

DigitsOnlyBox::DigitsOnlyBox(QWidget *parent) : QLineEdit(parent)
{
    // Pasted or dropped text is held to digits too; the keyboard is handled below.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

void DigitsOnlyBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // These keys can carry a control character as their text, so they have to pass before the test
    // for non-digits, which would refuse them.
    if (key == Qt::Key_Delete || key == Qt::Key_Return || key == Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    // Compares with 0 to 9 because QChar::isDigit also accepts digits of other scripts, which name
    // no section.
    const bool allDigits =
        !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const bool typesOther =
        (!text.isEmpty() && !allDigits) || key == Qt::Key_Backspace || key == Qt::Key_Escape;
    // Undo and redo belong to the window: the box neither takes back its digits nor beeps.
    if (isUndoOrRedoKey(event)) {
        event->accept();
        return;
    }
    const bool editsByShortcut = event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
                                 event->matches(QKeySequence::DeleteStartOfWord);
    if (typesOther || editsByShortcut) {
        dialogs().beep();
        event->accept();
        return;
    }
    // What arrives here is a digit or a key without text, such as an arrow key.
    QLineEdit::keyPressEvent(event);
}

void DigitsOnlyBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        selectAll();
        break;
    case Qt::MouseFocusReason:
        m_selectOnPress = true;
        selectAll();
        break;
    default:
        break;
    }
}

void DigitsOnlyBox::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    // Only the click that brought the focus selects; a click in a focused box places the cursor.
    if (m_selectOnPress && event->button() == Qt::LeftButton)
        selectAll();
    m_selectOnPress = false;
}

// ---------------------------------------------------------------------------------------------
// RecordEditor

namespace {

// Leading zeros never name a section: "007" and "00" show records 7 and 0.
QString canonicalIndex(const QString &text)
{
    // The bound spares the last character, so "0" stays "0"; empty text comes back empty.
    qsizetype start = 0;
    while (start + 1 < text.size() && text.at(start) == u'0')
        ++start;
    return text.sliced(start);
}

bool isDigits(const QString &text)
{
    // True for empty text as well, so a caller that needs a number has to test for that
    // separately.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

RecordEditor::RecordEditor(RecordKindInfo info, std::shared_ptr<MissionDocument> document, QWidget *parent)
    : FieldEditor(std::move(document), parent), m_info(std::move(info))
{
    setNumberSections(m_info.sectionPrefix);
    setObjectName(m_info.windowName);
    setWindowTitle(m_info.captionPrefix + MainWindowFileName());
    SetDefaultSpot(this, m_info.placement);

    auto *outer = new QVBoxLayout(this);

    QString kind = m_info.indexLabel;
    if (kind.endsWith(u'.'))
        kind.chop(1);
    const ControlRow indexRows[] = {
        {&m_index, editorControls::index, m_info.indexLabel,
         QStringLiteral("Number of the %1 record shown (section %2.number); type a number to show that record")
             .arg(kind.toLower(), m_info.sectionPrefix)},
        {&m_scroll, editorControls::scroll, {}, QStringLiteral("Steps to the next or previous record"), {},
         kind + QStringLiteral(" record number")},
    };
    QLabel *indexLabel = BuildControl(indexRows[0], this).label;
    BuildControl(indexRows[1], this);
    m_index->setMaximumWidth(twips(1200));
    m_scroll->setRange(0, kMaxIndex);
    m_scroll->setSingleStep(1);
    m_scroll->setPageStep(1);
    m_scroll->setFixedHeight(m_index->sizeHint().height());

    auto *indexRow = new QHBoxLayout;
    indexRow->addWidget(indexLabel);
    indexRow->addWidget(m_index);
    indexRow->addWidget(m_scroll);
    indexRow->addStretch(1);
    outer->addLayout(indexRow);

    m_body = new QGridLayout;
    outer->addLayout(m_body, 1);

    m_buttons = new QHBoxLayout;
    m_save = new QPushButton(editorText::saveButton, this);
    m_save->setObjectName(editorControls::save);
    m_close = new QPushButton(editorText::closeButton, this);
    m_close->setObjectName(editorControls::close);
    m_buttons->addStretch(1);
    m_buttons->addWidget(m_save);
    m_buttons->addWidget(m_close);
    outer->addLayout(m_buttons);

    connect(m_index, &QLineEdit::textChanged, this, [this] { navigate(); });
    // Enter shows the named record again, read afresh, after asking to save the edits.
    connect(m_index, &QLineEdit::returnPressed, this, [this] { navigate(); });
    m_stepper = new ScrollStepper(m_scroll, [this](int value) { onScroll(value); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
}

void RecordEditor::addButton(QPushButton *button)
{
    m_buttons->insertWidget(m_buttons->indexOf(m_close), button);
}

void RecordEditor::openAtFirstRecord()
{
    // Loads through the change signal, so it works while the box is still empty; with "0" already
    // there, setText sends no signal and nothing is loaded.
    m_index->setText(QStringLiteral("0"));
}

QString RecordEditor::recordIndexText() const
{
    return m_index->text();
}

qint64 RecordEditor::recordNumber() const
{
    bool ok = false;
    const qint64 n = canonicalIndex(m_index->text()).toLongLong(&ok);
    // Empty text and numbers beyond 64 bits both give the largest value, so callers have to check
    // the range before they calculate with it or narrow it.
    return ok ? n : std::numeric_limits<qint64>::max();
}

void RecordEditor::setRecordIndex(const QString &index)
{
    // The box's validator does not hold back setText, so text from other windows is tested here.
    // Anything but digits leaves the current record showing.
    if (index.isEmpty() || !isDigits(index))
        return;
    m_index->setText(index);
}

void RecordEditor::onScroll(int value)
{
    const QString text = QString::number(value);
    if (text != m_index->text())
        m_index->setText(text);
}

namespace {

// The scroll bar's place for a record number: a number beyond its range leaves it at its end.
int scrollValueOf(const QString &digits)
{
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    return (!ok || n > RecordEditor::kMaxIndex) ? RecordEditor::kMaxIndex : int(n);
}

} // namespace

void RecordEditor::navigate()
{
    if (m_info.emptyIndexBeforePrompt && m_index->text().isEmpty()) {
        m_index->setText(QStringLiteral("0")); // shows record 0 through a nested navigation
        return;
    }
    if (!promptToSave() && !m_shownIndex.isEmpty()) {
        // The user asked for the edits to be saved and the save was refused (a locked or full
        // disk, a read-only file): they stay, and so does the record they belong to.
        const QSignalBlocker quietIndex(m_index);
        const QSignalBlocker quietScroll(m_scroll);
        m_stepper->cancel();
        m_index->setText(m_shownIndex);
        m_scroll->setValue(scrollValueOf(m_shownIndex));
        return;
    }
    // The edits are written or given up now; a nested navigation must not ask again.
    clearChanges();
    const QString text = m_index->text();
    if (text.isEmpty()) {
        m_index->setText(QStringLiteral("0"));
        return;
    }
    // The scroll bar follows the index; a number beyond its range leaves it at the end
    // while the typed record is still shown.
    const QString canonical = canonicalIndex(text);
    {
        const QSignalBlocker quiet(m_scroll);
        m_scroll->setValue(scrollValueOf(canonical));
    }
    m_stepper->cancel();
    if (canonical != text) {
        m_index->setText(canonical);
        return;
    }
    setCurrentSection(fmt::sectionName(m_info.sectionPrefix, text));
    m_shownIndex = text;
    loadFields();
}

void RecordEditor::enableAutomaticId(QLineEdit *box, int base)
{
    // Only typing starts it: a stored value never turns into an identifier on load.
    connect(box, &QLineEdit::textEdited, this, [this, box, base](const QString &text) {
        if (text != QStringLiteral(" "))
            return;
        const qint64 n = recordNumber();
        // Keeps the sum within 64 bits. It also catches the largest value that stands for an
        // unreadable record number, so no identifier is made up for it.
        if (n > std::numeric_limits<qint64>::max() - base)
            return;
        box->setText(QString::number(base + n));
        // Selects what follows the first digit: base 6000 and record 12 give "6012" with "012"
        // selected, ready to be typed over.
        box->setSelection(1, 3);
    });
}

// ---------------------------------------------------------------------------------------------
// Helpers

void FillList(QComboBox *combo, const QStringList &items)
{
    // Adding items to an empty list selects the first one, and clearing that selection empties the
    // text, so the text is kept and put back. Items are appended, so a second call adds to the
    // ones already there.
    const QSignalBlocker block(combo);
    const QString text = combo->currentText();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(text);
}

// The match is exact, including upper and lower case. Text that names no item, or the item already
// current, changes nothing.
void MatchListItemQuietly(QComboBox *combo)
{
    const QString text = combo->currentText();
    const int item = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (item < 0 || item == combo->currentIndex())
        return;
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(item);
    if (combo->currentText() != text)
        combo->setEditText(text);
}

KeptCursor::KeptCursor(const QLineEdit *box)
    : m_cursor(box->cursorPosition()), m_start(box->selectionStart()), m_length(box->selectionLength())
{
}

void KeptCursor::restore(QLineEdit *box) const
{
    if (m_start >= 0 && m_length > 0)
        m_cursor == m_start ? box->setSelection(m_start + m_length, -m_length) : box->setSelection(m_start, m_length);
    else
        box->setCursorPosition(m_cursor);
}

void MakeEditableCombo(QComboBox *combo)
{
    combo->setEditable(true);
    // What the user types is what is stored: no completion, no new items on Enter.
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The width follows the minimum contents length instead of the longest item, so long names do
    // not stretch the window. Callers may set another length afterwards.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
}

void ShowLabelValue(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleDescription(text);
}

QString TipWithCodes(const QString &tip, fmt::CodeList codes)
{
    if (codes.empty())
        return tip;
    return tip + QStringLiteral("\nCodes: ") + fmt::codeItemTexts(codes).join(QStringLiteral(", ")) +
           QStringLiteral("; the first character is stored.");
}

int FindReferencedRecord(const MissionDocument &mission, const fmt::ReferenceRule &rule,
                         QStringView reference)
{
    for (int i = 0; i < std::numeric_limits<int>::max(); ++i) {
        const QString value = mission.read(fmt::sectionName(rule.targetPrefix, i), rule.targetKey);
        if (value.isEmpty())
            return -1;
        if (fmt::referenceMatches(rule, value, reference))
            return i;
    }
    return -1;
}

bool OpenReferencedRecord(const MissionDocument &mission, const QString &window,
                          const fmt::ReferenceRule &rule, QStringView reference)
{
    const int i = FindReferencedRecord(mission, rule, reference);
    if (i < 0)
        return false;
    ShowRecord(window, QString::number(i));
    return true;
}

} // namespace brisca
