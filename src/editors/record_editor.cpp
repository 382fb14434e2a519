#include "editors/record_editor.h"

#include "foundation/app_state.h"
#include "ui/dialogs.h"
#include "foundation/profile_store.h"
#include "ui/reporting.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace brisca {

// ---------------------------------------------------------------------------------------------
// FieldEditor

FieldEditor::FieldEditor(QWidget *parent) : QWidget(parent) {}

int FieldEditor::addField(Field field)
{
    m_fields.push_back({std::move(field), false});
    const int index = int(m_fields.size()) - 1;
    track(index);
    return index;
}

void FieldEditor::addFields(std::vector<Field> fields)
{
    for (Field &f : fields)
        addField(std::move(f));
}

void FieldEditor::track(int index)
{
    const Field &f = m_fields[std::size_t(index)].def;
    if (f.binding == Binding::Custom || !f.control)
        return;
    auto mark = [this, index] { markChanged(index); };
    if (auto *combo = qobject_cast<QComboBox *>(f.control)) {
        if (combo->isEditable())
            connect(combo, &QComboBox::editTextChanged, this, mark);
        else
            connect(combo, &QComboBox::currentTextChanged, this, mark);
        // A click on a list item is an edit even when it leaves the text as it was.
        connect(combo, &QComboBox::activated, this, mark);
    } else if (auto *box = qobject_cast<QLineEdit *>(f.control)) {
        connect(box, &QLineEdit::textChanged, this, mark);
    } else if (auto *check = qobject_cast<QCheckBox *>(f.control)) {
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

bool FieldEditor::isChanged(const QString &key) const
{
    const int i = fieldIndex(key);
    return i >= 0 && m_fields[std::size_t(i)].changed;
}

void FieldEditor::markChanged(int index)
{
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
    const Field &f = m_fields[std::size_t(index)].def;
    return f.keyOf ? f.keyOf() : f.key;
}

QString FieldEditor::valueOf(int index) const
{
    const Field &f = m_fields[std::size_t(index)].def;
    if (f.value)
        return f.value();
    switch (f.binding) {
    case Binding::Text:
        if (auto *combo = qobject_cast<QComboBox *>(f.control))
            return combo->currentText();
        if (auto *box = qobject_cast<QLineEdit *>(f.control))
            return box->text();
        return {};
    case Binding::Coded:
        if (auto *combo = qobject_cast<QComboBox *>(f.control))
            return fmt::codeFromItemText(combo->currentText());
        return {};
    case Binding::Flag:
        if (auto *check = qobject_cast<QCheckBox *>(f.control))
            return (check->isChecked() ? fmt::flag::yes : fmt::flag::no).toString();
        return {};
    case Binding::Custom:
        return {};
    }
    return {};
}

void FieldEditor::showValue(int index, const QString &value)
{
    const Field &f = m_fields[std::size_t(index)].def;
    if (f.show) {
        f.show(value);
        return;
    }
    switch (f.binding) {
    case Binding::Text:
        if (auto *combo = qobject_cast<QComboBox *>(f.control)) {
            if (combo->isEditable())
                combo->setEditText(value);
            else
                combo->setCurrentText(value);
        } else if (auto *box = qobject_cast<QLineEdit *>(f.control)) {
            box->setText(value);
        }
        break;
    case Binding::Coded:
        if (auto *combo = qobject_cast<QComboBox *>(f.control))
            combo->setEditText(fmt::codeDisplayText(f.codes, value));
        break;
    case Binding::Flag:
        if (auto *check = qobject_cast<QCheckBox *>(f.control)) {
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
        const Field &f = m_fields[std::size_t(i)].def;
        const int p = forSave ? f.savePos : f.loadPos;
        return p > 0 ? p : i + 1;
    };
    std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) { return pos(a) < pos(b); });
    return indices;
}

void FieldEditor::loadFields()
{
    for (int i : order(false))
        showValue(i, ReadMissionKey(m_section, keyOf(i)));
    afterLoad();
    clearChanges();
}

void FieldEditor::loadFields(std::span<const int> indices)
{
    for (int i : order(false))
        if (std::find(indices.begin(), indices.end(), i) != indices.end())
            showValue(i, ReadMissionKey(m_section, keyOf(i)));
    for (int i : indices)
        if (i >= 0 && i < fieldCount())
            m_fields[std::size_t(i)].changed = false;
}

void FieldEditor::clearChanges()
{
    for (Entry &e : m_fields)
        e.changed = false;
    m_dirty = false;
}

void FieldEditor::save()
{
    if (!m_dirty) {
        dialogs().message(editorText::noChanges, mb::Exclamation | mb::OkOnly, AppTitle);
        return;
    }
    m_dirty = false;
    // One batch, so the file is written once however many keys changed. A key whose write is
    // refused (already reported) stays edited, so the window still counts as unsaved and the
    // edit is not lost without a second question.
    std::vector<int> written;
    ReportingWriteBatch batch;
    for (int i : order(true)) {
        Entry &e = m_fields[std::size_t(i)];
        if (!e.changed)
            continue;
        if (WriteMissionKey(m_section, keyOf(i), valueOf(i)) == 1) {
            e.changed = false;
            written.push_back(i);
        } else {
            m_dirty = true;
        }
    }
    if (!batch.finish()) {
        for (int i : written)
            m_fields[std::size_t(i)].changed = true;
        m_dirty = true;
    }
}

bool FieldEditor::promptToSave()
{
    if (m_dirty && dialogs().message(editorText::saveChanges, mb::Question | mb::YesNo, AppTitle) == mb::IdYes) {
        save();
        return !m_dirty;
    }
    return true;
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
    if (key == Qt::Key_Delete) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    const bool allDigits =
        !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const bool typesOther = (!text.isEmpty() && !allDigits) || key == Qt::Key_Backspace ||
                            key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    const bool editsByShortcut = event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
                                 event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
                                 event->matches(QKeySequence::DeleteStartOfWord);
    if (typesOther || editsByShortcut) {
        dialogs().beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// RecordEditor

namespace {

// Leading zeros never name a section: "007" and "00" show records 7 and 0.
QString canonicalIndex(const QString &text)
{
    qsizetype start = 0;
    while (start + 1 < text.size() && text.at(start) == u'0')
        ++start;
    return text.sliced(start);
}

bool isDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

RecordEditor::RecordEditor(RecordKindInfo info, QWidget *parent) : FieldEditor(parent), m_info(std::move(info))
{
    setObjectName(m_info.windowName);
    setWindowTitle(m_info.captionPrefix + MainWindowFileName());
    SetDefaultSpot(this, m_info.placement);

    auto *outer = new QVBoxLayout(this);

    auto *indexRow = new QHBoxLayout;
    auto *indexLabel = new QLabel(m_info.indexLabel, this);
    m_index = new DigitsOnlyBox(this);
    m_index->setObjectName(editorControls::index);
    m_index->setMaximumWidth(Twips(1200));
    indexLabel->setBuddy(m_index);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setObjectName(editorControls::scroll);
    m_scroll->setRange(0, kMaxIndex);
    m_scroll->setSingleStep(1);
    m_scroll->setPageStep(1);
    m_scroll->setFixedHeight(m_index->sizeHint().height());
    QString kind = m_info.indexLabel;
    if (kind.endsWith(u'.'))
        kind.chop(1);
    m_scroll->setAccessibleName(kind + QStringLiteral(" record number"));
    indexRow->addWidget(indexLabel);
    indexRow->addWidget(m_index);
    indexRow->addWidget(m_scroll);
    indexRow->addStretch(1);
    outer->addLayout(indexRow);

    m_body = new QGridLayout;
    outer->addLayout(m_body, 1);

    m_buttons = new QHBoxLayout;
    m_save = new QPushButton(editorText::save, this);
    m_save->setObjectName(editorControls::save);
    m_close = new QPushButton(editorText::close, this);
    m_close->setObjectName(editorControls::close);
    m_buttons->addStretch(1);
    m_buttons->addWidget(m_save);
    m_buttons->addWidget(m_close);
    outer->addLayout(m_buttons);

    connect(m_index, &QLineEdit::textChanged, this, [this] { navigate(); });
    connect(m_scroll, &QScrollBar::valueChanged, this, &RecordEditor::onScroll);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
}

void RecordEditor::addButton(QPushButton *button)
{
    m_buttons->insertWidget(m_buttons->indexOf(m_close), button);
}

void RecordEditor::openAtFirstRecord()
{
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
    return ok ? n : std::numeric_limits<qint64>::max();
}

void RecordEditor::setRecordIndex(const QString &index)
{
    if (index.isEmpty() || !isDigits(index))
        return;
    m_index->setText(index);
}

void RecordEditor::onScroll(int value)
{
    if (m_syncingScroll)
        return;
    const QString text = QString::number(value);
    if (text != m_index->text())
        m_index->setText(text);
}

void RecordEditor::navigate()
{
    if (m_info.emptyIndexBeforePrompt && m_index->text().isEmpty()) {
        m_index->setText(QStringLiteral("0")); // shows record 0 through a nested navigation
        return;
    }
    promptToSave();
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
    bool ok = false;
    const qint64 n = canonical.toLongLong(&ok);
    const int value = (!ok || n > kMaxIndex) ? kMaxIndex : int(n);
    m_syncingScroll = true;
    m_scroll->setValue(value);
    m_syncingScroll = false;
    if (canonical != text) {
        m_index->setText(canonical);
        return;
    }
    setCurrentSection(fmt::sectionName(m_info.sectionPrefix, text));
    loadFields();
}

void RecordEditor::enableAutomaticId(QLineEdit *box, int base)
{
    // Only typing starts it: a stored value never turns into an identifier on load.
    connect(box, &QLineEdit::textEdited, this, [this, box, base](const QString &text) {
        if (text != QStringLiteral(" "))
            return;
        const qint64 n = recordNumber();
        if (n > std::numeric_limits<qint64>::max() - base)
            return;
        box->setText(QString::number(base + n));
        box->setSelection(1, 3);
    });
}

// ---------------------------------------------------------------------------------------------
// Helpers

void FillList(QComboBox *combo, const QStringList &items)
{
    const QSignalBlocker block(combo);
    const QString text = combo->currentText();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(text);
}

QComboBox *NewEditableCombo(const QString &objectName, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->setEditable(true);
    // What the user types is what is stored: no completion, no new items on Enter.
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    return combo;
}

QLineEdit *NewTextBox(const QString &objectName, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(objectName);
    return box;
}

QLabel *AddLabelled(QGridLayout *grid, int row, int column, const QString &label, QWidget *input, int span)
{
    auto *l = new QLabel(label);
    l->setBuddy(input);
    grid->addWidget(l, row, column);
    grid->addWidget(input, row, column + 1, 1, span);
    return l;
}

int FindReferencedRecord(const fmt::ReferenceRule &rule, QStringView reference)
{
    for (int i = 0; i < std::numeric_limits<int>::max(); ++i) {
        const QString value = ReadMissionKey(fmt::sectionName(rule.targetPrefix, i), rule.targetKey);
        if (value.isEmpty())
            return -1;
        if (fmt::referenceMatches(rule, value, reference))
            return i;
    }
    return -1;
}

bool OpenReferencedRecord(const QString &window, const fmt::ReferenceRule &rule, QStringView reference)
{
    const int i = FindReferencedRecord(rule, reference);
    if (i < 0)
        return false;
    ShowRecord(window, QString::number(i));
    return true;
}

} // namespace brisca
