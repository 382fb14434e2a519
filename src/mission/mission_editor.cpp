/*
 * Builds the mission header window, where a table of fields ties each control to a key of the
 * mission section, and loading and saving run through that table in the base class. The
 * constructor makes the controls, registers the fields, connects the signals, fills the lists and
 * loads last, so loading already passes through the connected signals. Choosing a map the
 * catalogue knows fills the four bounds, and double clicks on the aircraft or the map open related
 * windows. Summary and objective use a wrapping text box that keeps its text free of typed or
 * pasted line breaks, since each is stored as the value of one key.
 */
#include "mission/mission_editor.h"

#include "foundation/mission_summary.h"

#include "foundation/profile_store.h"
#include "ui/window_registry.h"
#include "ui/reporting.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brisca {

namespace f = fmt::mission;

namespace {

// Turns each line break into one blank, so pasted paragraphs become a single line with their words
// still apart.
QString withoutLineBreaks(QString text)
{
    // The pair goes first: "a\r\nb" becomes "a b", while replacing the two characters one by one
    // would leave two blanks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // The Unicode separators count too, as a text box would also break the line at them.
    for (QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        text.replace(c, QLatin1Char(' '));
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// WrappedLineBox

WrappedLineBox::WrappedLineBox(const QString &objectName, QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(objectName);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Wraps between words where it can and splits only a word that is wider than the box.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab moves on to the next control as it does in the single-line boxes, instead of putting a
    // tab character into the value.
    setTabChangesFocus(true);
    const int line = fontMetrics().lineSpacing();
    // Room for four text lines plus the frame and document margin at top and bottom: with a line
    // spacing of 16, a frame of 1 and a margin of 4, that is 64 + 2 + 8 = 74 pixels. Longer texts
    // scroll.
    setFixedHeight(4 * line + 2 * frameWidth() + int(document()->documentMargin() * 2));
}

// Swallows both Enter keys, with or without Shift, since either would start a new line. Accepting
// the event also keeps it from travelling on to the parent window. Other keys keep their usual
// effect.
void WrappedLineBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Takes anything that carries text; insertFromMimeData then cleans it, so text with line breaks
// need not be turned away here.
bool WrappedLineBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

// Paste and drop both arrive here, past keyPressEvent, so the line breaks have to be removed a
// second way. Only the plain text is inserted, without any formatting.
void WrappedLineBox::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText())
        insertPlainText(withoutLineBreaks(source->text()));
}

// ---------------------------------------------------------------------------------------------
// MissionEditor

MissionEditor::MissionEditor(QWidget *parent) : FieldEditor(parent)
{
    setObjectName(windows::Mission);
    // The file name is read once, when the window is built.
    setWindowTitle(QStringLiteral("Mission: ") + MainWindowFileName());
    // Centred on the screen when it first opens.
    SetDefaultSpot(this, WindowSpot::Centre);

    m_version = NewTextBox(QStringLiteral("MVersion"), this);
    m_type = NewTextBox(QStringLiteral("MType"), this);
    m_title = NewTextBox(QStringLiteral("MTitle"), this);
    m_situation = NewTextBox(QStringLiteral("MSituation"), this);
    m_summary = new WrappedLineBox(QStringLiteral("MSummary"), this);
    m_objective = new WrappedLineBox(QStringLiteral("MObjective"), this);
    m_tip = NewTextBox(QStringLiteral("Tip"), this);
    m_allegiance = NewEditableCombo(QStringLiteral("Allegiance"), this);
    m_rqdSuccess = NewTextBox(QStringLiteral("RqdSuccess"), this);
    m_aircraft = NewTextBox(QStringLiteral("Aircraft"), this);
    m_allowed = NewTextBox(QStringLiteral("AllwdAC"), this);
    m_airfield = NewTextBox(QStringLiteral("Airfield"), this);
    m_date = NewTextBox(QStringLiteral("MDate"), this);
    m_time = NewTextBox(QStringLiteral("MTime"), this);
    m_cloud = NewEditableCombo(QStringLiteral("Cloud"), this);
    m_visibility = NewEditableCombo(QStringLiteral("Visibility"), this);
    m_wind = NewEditableCombo(QStringLiteral("Wind"), this);
    m_map = NewEditableCombo(QStringLiteral("Map"), this);
    // The map list has no label of its own, only the title of the group around it, so its name for
    // screen readers is set by hand.
    m_map->setAccessibleName(QStringLiteral("Map"));
    m_top = NewTextBox(QStringLiteral("Map1"), this);
    m_left = NewTextBox(QStringLiteral("MapLeft"), this);
    m_bottom = NewTextBox(QStringLiteral("MapBottom"), this);
    m_right = NewTextBox(QStringLiteral("MapRight"), this);
    m_pre = NewTextBox(QStringLiteral("PreVideo"), this);
    m_post = NewTextBox(QStringLiteral("PostVideo"), this);
    m_title->setMinimumWidth(Twips(4800));
    for (QLineEdit *bound : {m_top, m_left, m_bottom, m_right})
        bound->setMinimumWidth(Twips(1500));

    auto *outer = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    auto *left = new QGridLayout;
    int row = 0;
    AddLabelled(left, row++, 0, QStringLiteral("Version:"), m_version);
    AddLabelled(left, row++, 0, QStringLiteral("Type:"), m_type);
    AddLabelled(left, row++, 0, QStringLiteral("Title:"), m_title);
    AddLabelled(left, row++, 0, QStringLiteral("Situation:"), m_situation);
    // The row is advanced separately here because the returned label is aligned first: it belongs
    // beside the first line of the tall box, not at its middle.
    AddLabelled(left, row, 0, QStringLiteral("Summary:"), m_summary)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ++row;
    AddLabelled(left, row, 0, QStringLiteral("Objective:"), m_objective)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ++row;
    AddLabelled(left, row++, 0, QStringLiteral("Tip:"), m_tip);
    AddLabelled(left, row++, 0, QStringLiteral("Allegiance:"), m_allegiance);
    AddLabelled(left, row++, 0, QStringLiteral("Required Success:"), m_rqdSuccess);
    AddLabelled(left, row++, 0, QStringLiteral("Aircraft:"), m_aircraft);
    AddLabelled(left, row++, 0, QStringLiteral("Allowed Aircraft:"), m_allowed);
    AddLabelled(left, row++, 0, QStringLiteral("Airfield:"), m_airfield);
    // By now row is the first unused one; giving it the stretch keeps the fields together at the
    // top when the window grows.
    left->setRowStretch(row, 1);
    columns->addLayout(left, 3);

    auto *right = new QGridLayout;
    row = 0;
    AddLabelled(right, row++, 0, QStringLiteral("Date:"), m_date);
    AddLabelled(right, row++, 0, QStringLiteral("Time:"), m_time);
    AddLabelled(right, row++, 0, QStringLiteral("Cloud:"), m_cloud);
    AddLabelled(right, row++, 0, QStringLiteral("Visibility:"), m_visibility);
    AddLabelled(right, row++, 0, QStringLiteral("Wind:"), m_wind);
    auto *mapFrame = new QGroupBox(QStringLiteral("Map"), this);
    mapFrame->setObjectName(QStringLiteral("Frame1"));
    auto *mgrid = new QGridLayout(mapFrame);
    mgrid->addWidget(m_map, 0, 0, 1, 4);
    // Adding a box to this grid moves it from the window to the group box, so it is no longer a
    // direct child of the editor.
    AddLabelled(mgrid, 1, 0, QStringLiteral("Top:"), m_top);
    AddLabelled(mgrid, 1, 2, QStringLiteral("Left:"), m_left);
    AddLabelled(mgrid, 2, 0, QStringLiteral("Bottom:"), m_bottom);
    AddLabelled(mgrid, 2, 2, QStringLiteral("Right:"), m_right);
    right->addWidget(mapFrame, row++, 0, 1, 2);
    auto *videoFrame = new QGroupBox(QStringLiteral("Video"), this);
    videoFrame->setObjectName(QStringLiteral("Frame2"));
    auto *vgrid = new QGridLayout(videoFrame);
    AddLabelled(vgrid, 0, 0, QStringLiteral("Pre:"), m_pre);
    AddLabelled(vgrid, 1, 0, QStringLiteral("Post:"), m_post);
    right->addWidget(videoFrame, row++, 0, 1, 2);
    right->setRowStretch(row, 1);
    columns->addLayout(right, 2);
    outer->addLayout(columns, 1);

    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(editorText::save, this);
    m_save->setObjectName(editorControls::save);
    m_print = new QPushButton(QStringLiteral("Print"), this);
    m_print->setObjectName(QStringLiteral("cPrint"));
    m_close = new QPushButton(editorText::close, this);
    m_close->setObjectName(editorControls::close);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_print);
    buttons->addWidget(m_close);
    outer->addLayout(buttons);

    // The two wrapped boxes are no line edits, so the window supplies their binding.
    auto wrapped = [](WrappedLineBox *box) {
        // Gives the pair of functions a custom binding needs, one to show a value and one to fetch
        // it. The box pointer is captured by value, so the functions stay usable after the
        // constructor returns.
        return std::pair{[box](const QString &v) { box->setPlainText(v); }, [box] { return box->toPlainText(); }};
    };
    const auto [showSummary, summaryValue] = wrapped(m_summary);
    const auto [showObjective, objectiveValue] = wrapped(m_objective);
    // The table below needs strings of its own, while the format's key names are views. The save
    // positions run from 1 to 24 with no gap or repeat and differ from the table order: the title
    // is third to load but first to be written.
    auto key = [](QStringView k) { return k.toString(); };
    // Table order is the load order; savePos gives the order Save writes in.
    addFields({
        {.key = key(f::version), .control = m_version, .savePos = 2},
        {.key = key(f::type), .control = m_type, .savePos = 7},
        {.key = key(f::title), .control = m_title, .savePos = 1},
        {.key = key(f::situation), .control = m_situation, .savePos = 6},
        {.key = key(f::summary), .control = m_summary, .binding = Binding::Custom, .savePos = 3,
         .show = showSummary, .value = summaryValue},
        {.key = key(f::objective), .control = m_objective, .binding = Binding::Custom, .savePos = 4,
         .show = showObjective, .value = objectiveValue},
        {.key = key(f::tip), .control = m_tip, .savePos = 5},
        {.key = key(f::allegiance), .control = m_allegiance, .binding = Binding::Coded,
         .codes = fmt::codes::missionAllegiance, .savePos = 8},
        {.key = key(f::requiredSuccess), .control = m_rqdSuccess, .savePos = 9},
        {.key = key(f::playerAircraft), .control = m_aircraft, .savePos = 10},
        {.key = key(f::allowedAircraft), .control = m_allowed, .savePos = 11},
        {.key = key(f::airfield), .control = m_airfield, .savePos = 12},
        {.key = key(f::date), .control = m_date, .savePos = 13},
        {.key = key(f::time), .control = m_time, .savePos = 14},
        // The map may fill the bounds from the catalogue; the stored bounds are read after it.
        {.key = key(f::map), .control = m_map, .savePos = 18},
        {.key = key(f::mapTop), .control = m_top, .savePos = 19},
        {.key = key(f::mapLeft), .control = m_left, .savePos = 20},
        {.key = key(f::mapBottom), .control = m_bottom, .savePos = 21},
        {.key = key(f::mapRight), .control = m_right, .savePos = 22},
        {.key = key(f::cloud), .control = m_cloud, .binding = Binding::Coded, .codes = fmt::codes::cloud,
         .savePos = 15},
        {.key = key(f::visibility), .control = m_visibility, .binding = Binding::Coded,
         .codes = fmt::codes::visibility, .savePos = 16},
        {.key = key(f::wind), .control = m_wind, .binding = Binding::Coded, .codes = fmt::codes::wind, .savePos = 17},
        {.key = key(f::preVideo), .control = m_pre, .savePos = 23},
        {.key = key(f::postVideo), .control = m_post, .savePos = 24},
    });
    // The indexes can be looked up only after the fields were added. The handlers below keep the
    // number, so no key is searched for at each keystroke.
    const int summaryField = fieldIndex(key(f::summary));
    const int objectiveField = fieldIndex(key(f::objective));
    connect(m_summary, &QPlainTextEdit::textChanged, this, [this, summaryField] { markChanged(summaryField); });
    connect(m_objective, &QPlainTextEdit::textChanged, this, [this, objectiveField] { markChanged(objectiveField); });

    // The main window shows the title as it is typed, saved or not.
    connect(m_title, &QLineEdit::textChanged, this, [](const QString &text) { SetMainWindowTitle(text); });
    // Typing changes the text and fires the first signal. The second also fires when the entry
    // already shown is picked again, which puts the catalogue's bounds back over edited ones.
    connect(m_map, &QComboBox::editTextChanged, this, [this] { mapChanged(); });
    connect(m_map, &QComboBox::activated, this, [this] { mapChanged(); });
    m_aircraft->installEventFilter(this);
    m_map->installEventFilter(this);
    // The text part of an editable list is a widget of its own that receives the clicks on it, so
    // it needs the filter as well as the list.
    m_map->lineEdit()->installEventFilter(this);

    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_print, &QPushButton::clicked, this, &MissionEditor::print);
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });

    // Loading comes last because it needs the section and shows its values through the controls
    // and signals set up above.
    fillLists();
    setCurrentSection(f::section.toString());
    loadFields();
}

void MissionEditor::fillLists()
{
    FillList(m_allegiance, fmt::codeItemTexts(fmt::codes::missionAllegiance));
    // The map names offered are the key names of the catalogue's maps section, the same section
    // mapChanged looks a chosen name up in.
    FillList(m_map, fmt::keyNames(ReadSetting(fmt::catalogue::maps, u"", u"")));
    FillList(m_cloud, fmt::codeItemTexts(fmt::codes::cloud));
    FillList(m_visibility, fmt::codeItemTexts(fmt::codes::visibility));
    FillList(m_wind, fmt::codeItemTexts(fmt::codes::wind));
}

// Setting a text can leave the cursor at its end, scrolling a long one out of view. The search
// goes through all levels, so it also reaches the boxes inside the groups and the text parts of
// the lists.
void MissionEditor::afterLoad()
{
    // Long texts are shown from their start.
    for (QLineEdit *box : findChildren<QLineEdit *>())
        box->setCursorPosition(0);
    for (WrappedLineBox *box : {m_summary, m_objective})
        box->moveCursor(QTextCursor::Start);
}

// Runs for typed, picked and loaded map names alike. The map counts as changed even when the
// catalogue does not know it, and the bounds then stay as they are.
void MissionEditor::mapChanged()
{
    markChanged(f::map.toString());
    const QString name = m_map->currentText();
    // Only a name of the full length is looked up, so a half-typed one neither reads the catalogue
    // nor touches the bounds.
    if (name.size() != fmt::catalogue::mapNameLookupLength)
        return;
    const QString value = ReadSetting(fmt::catalogue::maps, name, u"");
    if (value.isEmpty())
        return;
    const fmt::MapEntry area = fmt::parseMapEntry(value);
    const std::pair<QLineEdit *, QStringView> bounds[] = {
        {m_top, f::mapTop}, {m_left, f::mapLeft}, {m_bottom, f::mapBottom}, {m_right, f::mapRight}};
    // Must keep the order of the boxes above, since the loop pairs the two arrays by position.
    const QString *values[] = {&area.top, &area.left, &area.bottom, &area.right};
    for (int i = 0; i < 4; ++i) {
        bounds[i].first->setText(*values[i]);
        // Set even when the text was already there: the catalogue's bound is saved with the map.
        markChanged(bounds[i].second.toString());
    }
}

// The title comes from the file as last saved, the other texts from the controls, so unsaved edits
// to them are printed but a newly typed title is not.
void MissionEditor::print()
{
    AppendToPrintFile(MissionSummaryLines(ReadMissionKey(f::section, f::title), m_summary->toPlainText(),
                                          m_objective->toPlainText(), m_date->text(), m_allegiance->currentText()));
}

bool MissionEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The aircraft is looked up by the text now in the box, saved or not. The event still goes on
    // to the base class, so the double click keeps its normal effect in the control.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_aircraft)
            OpenReferencedRecord(windows::UnitTypes, fmt::reference::unitTypeOfPlayerAircraft, m_aircraft->text());
        else if (watched == m_map || watched == m_map->lineEdit())
            WindowRegistry::instance().show(windows::Map2, /*restore=*/true);
    }
    return FieldEditor::eventFilter(watched, event);
}

} // namespace brisca
