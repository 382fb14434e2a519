/*
 * Edits the single mission section in a window of its own, with controls bound to keys through the
 * rows given to addRows. The constructor builds the layout, connects the signals, fills the lists
 * and only then loads the fields. A change of the map name runs mapChanged, which copies the four
 * bounds of a known map from the settings into their boxes and marks them for saving. The two long
 * briefings use a box that wraps on screen but keeps line breaks out of typed, pasted and dropped
 * text.
 */
#include "editors/mission_editor.h"

#include "mission/mission_summary.h"

#include "store/profile_store.h"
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

QString withoutLineBreaks(QString text)
{
    // The pair goes first so that it becomes one blank: "a\r\nb" gives "a b", where replacing the
    // characters singly would give two blanks. Two bare line feeds in a row still give two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // The Unicode separators U+2028 and U+2029 count as well, since a text document breaks its
    // lines at them too.
    for (QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        text.replace(c, QLatin1Char(' '));
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// WrappedLineBox

WrappedLineBox::WrappedLineBox(QWidget *parent) : QPlainTextEdit(parent)
{
    // Wrapping to the widget's width only affects the display and puts no break into the text. A
    // word longer than a line is split where the line ends.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab moves on to the next control, so it cannot be typed into the value.
    setTabChangesFocus(true);
    const int line = fontMetrics().lineSpacing();
    // Room for four lines; longer text scrolls. With a line spacing of 16, a frame of 1 and a
    // margin of 4 this is 64 + 2 + 8 = 74 pixels. It is worked out once, from the font at
    // construction.
    setFixedHeight(4 * line + 2 * frameWidth() + int(document()->documentMargin() * 2));
}

void WrappedLineBox::keyPressEvent(QKeyEvent *event)
{
    // Return is the main key and Enter the one on the keypad. Modifiers are not looked at, so
    // Shift+Enter, which would otherwise insert a line separator, is stopped too. Accepting the
    // event keeps it from going on to the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Content without a plain text form, such as an image, is refused before insertFromMimeData is
// asked.
bool WrappedLineBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

// Paste and drop both come through here, but text set by code does not, so a caller of
// setPlainText has to keep line breaks out itself.
void WrappedLineBox::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText())
        insertPlainText(withoutLineBreaks(source->text()));
}

// ---------------------------------------------------------------------------------------------
// MissionEditor

MissionEditor::MissionEditor(std::shared_ptr<MissionDocument> document, QWidget *parent)
    : FieldEditor(std::move(document), parent)
{
    setObjectName(windows::Mission);
    setWindowTitle(QStringLiteral("Mission: ") + MainWindowFileName());
    // Centred on the screen when it first opens.
    SetDefaultSpot(this, WindowSpot::Centre);

    auto key = [](QStringView k) { return k.toString(); };
    // Rows in the window's order; loadPos and savePos give the orders a load and Save use.
    // The map may fill the bounds from the catalogue, so the stored bounds are read after it.
    addRows({
        {.control = {&m_version, QStringLiteral("MVersion"), QStringLiteral("Version:"), QStringLiteral("Version of the mission")},
         .key = key(f::version), .loadPos = 1, .savePos = 2},
        {.control = {&m_type, QStringLiteral("MType"), QStringLiteral("Type:"), QStringLiteral("Mission type")},
         .key = key(f::type), .loadPos = 2, .savePos = 7},
        {.control = {&m_title, QStringLiteral("MTitle"), QStringLiteral("Title:"),
                     QStringLiteral("Title of the mission, also shown in the main window")},
         .key = key(f::title), .loadPos = 3, .savePos = 1},
        {.control = {&m_situation, QStringLiteral("MSituation"), QStringLiteral("Situation:"),
                     QStringLiteral("Situation briefing")},
         .key = key(f::situation), .loadPos = 4, .savePos = 6},
        {.control = {&m_summary, QStringLiteral("MSummary"), QStringLiteral("Summary:"),
                     QStringLiteral("Summary briefing, one line of the file however it wraps")},
         .key = key(f::summary), .loadPos = 5, .savePos = 3},
        {.control = {&m_objective, QStringLiteral("MObjective"), QStringLiteral("Objective:"),
                     QStringLiteral("Objective briefing, one line of the file however it wraps")},
         .key = key(f::objective), .loadPos = 6, .savePos = 4},
        {.control = {&m_tip, QStringLiteral("Tip"), QStringLiteral("Tip:"), QStringLiteral("Tip for the player")},
         .key = key(f::tip), .loadPos = 7, .savePos = 5},
        {.control = {&m_allegiance, QStringLiteral("Allegiance"), QStringLiteral("Allegiance:"),
                     QStringLiteral("The player's side; the map compares it with the allegiance of unit types")},
         .key = key(f::allegiance), .binding = Binding::Coded, .codes = fmt::codes::missionAllegiance, .loadPos = 8,
         .savePos = 8},
        {.control = {&m_rqdSuccess, QStringLiteral("RqdSuccess"), QStringLiteral("Required Success:"),
                     QStringLiteral("Required success")},
         .key = key(f::requiredSuccess), .loadPos = 9, .savePos = 9},
        {.control = {&m_aircraft, QStringLiteral("Aircraft"), QStringLiteral("Aircraft:"),
                     QStringLiteral("Type Id of the player's unit type; double-click to open that unit type")},
         .key = key(f::playerAircraft), .loadPos = 10, .savePos = 10},
        {.control = {&m_allowed, QStringLiteral("AllwdAC"), QStringLiteral("Allowed Aircraft:"),
                     QStringLiteral("Aircraft the player may choose")},
         .key = key(f::allowedAircraft), .loadPos = 11, .savePos = 11},
        {.control = {&m_airfield, QStringLiteral("Airfield"), QStringLiteral("Airfield:"), QStringLiteral("Airfield")},
         .key = key(f::airfield), .loadPos = 12, .savePos = 12},
        {.control = {&m_date, QStringLiteral("MDate"), QStringLiteral("Date:"), QStringLiteral("Mission date")},
         .key = key(f::date), .loadPos = 13, .savePos = 13},
        {.control = {&m_time, QStringLiteral("MTime"), QStringLiteral("Time:"), QStringLiteral("Mission time")},
         .key = key(f::time), .loadPos = 14, .savePos = 14},
        {.control = {&m_cloud, QStringLiteral("Cloud"), QStringLiteral("Cloud:"), QStringLiteral("Cloud")},
         .key = key(f::cloud), .binding = Binding::Coded, .codes = fmt::codes::cloud, .loadPos = 20, .savePos = 15},
        {.control = {&m_visibility, QStringLiteral("Visibility"), QStringLiteral("Visibility:"), QStringLiteral("Visibility")},
         .key = key(f::visibility), .binding = Binding::Coded, .codes = fmt::codes::visibility, .loadPos = 21,
         .savePos = 16},
        {.control = {&m_wind, QStringLiteral("Wind"), QStringLiteral("Wind:"), QStringLiteral("Wind")},
         .key = key(f::wind), .binding = Binding::Coded, .codes = fmt::codes::wind, .loadPos = 22, .savePos = 17},
        {.control = {&m_map, QStringLiteral("Map"), {},
                     QStringLiteral("Name of the map, a key of the maps catalogue in Brisca.ini; a known name fills the "
                          "four bounds. Double-click to open the map"),
                     {}, QStringLiteral("Map")},
         .key = key(f::map), .loadPos = 15, .savePos = 18},
        {.control = {&m_top, QStringLiteral("Map1"), QStringLiteral("Top:"),
                     QStringLiteral("Top (northern) edge of the map area, a latitude such as N51 45.000")},
         .key = key(f::mapTop), .loadPos = 16, .savePos = 19},
        {.control = {&m_left, QStringLiteral("MapLeft"), QStringLiteral("Left:"),
                     QStringLiteral("Left (western) edge of the map area, a longitude such as W1 0.000")},
         .key = key(f::mapLeft), .loadPos = 17, .savePos = 20},
        {.control = {&m_bottom, QStringLiteral("MapBottom"), QStringLiteral("Bottom:"),
                     QStringLiteral("Bottom (southern) edge of the map area, a latitude such as N50 20.000")},
         .key = key(f::mapBottom), .loadPos = 18, .savePos = 21},
        {.control = {&m_right, QStringLiteral("MapRight"), QStringLiteral("Right:"),
                     QStringLiteral("Right (eastern) edge of the map area, a longitude such as E2 40.000")},
         .key = key(f::mapRight), .loadPos = 19, .savePos = 22},
        {.control = {&m_pre, QStringLiteral("PreVideo"), QStringLiteral("Pre:"), QStringLiteral("Video shown before the mission")},
         .key = key(f::preVideo), .loadPos = 23, .savePos = 23},
        {.control = {&m_post, QStringLiteral("PostVideo"), QStringLiteral("Post:"), QStringLiteral("Video shown after the mission")},
         .key = key(f::postVideo), .loadPos = 24, .savePos = 24},
    });
    // The controls exist only from addRows on. At 1440 twips to the inch, 4800 is three and a
    // third inches and the 1500 of the bounds just over one.
    m_title->setMinimumWidth(twips(4800));
    for (CoordinateBox *bound : {m_top, m_left, m_bottom, m_right})
        bound->setMinimumWidth(twips(1500));
    // A pair pasted into a corner's boxes fills both: top with left, bottom with right.
    addCoordinateBoxes(m_top, m_left);
    addCoordinateBoxes(m_bottom, m_right);

    auto *outer = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    auto *left = new QGridLayout;
    int row = 0;
    addLabelled(left, row++, 0, m_version);
    addLabelled(left, row++, 0, m_type);
    addLabelled(left, row++, 0, m_title);
    addLabelled(left, row++, 0, m_situation);
    // The label is put at the top because the box beside it is four lines tall, and a centred
    // label would stand level with its middle.
    addLabelled(left, row++, 0, m_summary)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    addLabelled(left, row++, 0, m_objective)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    addLabelled(left, row++, 0, m_tip);
    addLabelled(left, row++, 0, m_allegiance);
    addLabelled(left, row++, 0, m_rqdSuccess);
    addLabelled(left, row++, 0, m_aircraft);
    addLabelled(left, row++, 0, m_allowed);
    addLabelled(left, row++, 0, m_airfield);
    // By now row is 12, one past the last field. This empty row takes the spare height, so the
    // fields stay together at the top when the window grows.
    left->setRowStretch(row, 1);
    columns->addLayout(left, 3);

    auto *right = new QGridLayout;
    // The counter starts again for the second grid; without this its first field would stand in
    // row 12.
    row = 0;
    addLabelled(right, row++, 0, m_date);
    addLabelled(right, row++, 0, m_time);
    addLabelled(right, row++, 0, m_cloud);
    addLabelled(right, row++, 0, m_visibility);
    addLabelled(right, row++, 0, m_wind);
    auto *mapFrame = new QGroupBox(QStringLiteral("Map"), this);
    mapFrame->setObjectName(QStringLiteral("Frame1"));
    auto *mgrid = new QGridLayout(mapFrame);
    mgrid->addWidget(m_map, 0, 0, 1, 4);
    addLabelled(mgrid, 1, 0, m_top);
    addLabelled(mgrid, 1, 2, m_left);
    addLabelled(mgrid, 2, 0, m_bottom);
    addLabelled(mgrid, 2, 2, m_right);
    right->addWidget(mapFrame, row++, 0, 1, 2);
    auto *videoFrame = new QGroupBox(QStringLiteral("Video"), this);
    videoFrame->setObjectName(QStringLiteral("Frame2"));
    auto *vgrid = new QGridLayout(videoFrame);
    addLabelled(vgrid, 0, 0, m_pre);
    addLabelled(vgrid, 1, 0, m_post);
    right->addWidget(videoFrame, row++, 0, 1, 2);
    right->setRowStretch(row, 1);
    columns->addLayout(right, 2);
    outer->addLayout(columns, 1);

    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(editorText::saveButton, this);
    m_save->setObjectName(editorControls::save);
    m_print = new QPushButton(QStringLiteral("Print"), this);
    m_print->setObjectName(QStringLiteral("cPrint"));
    m_close = new QPushButton(editorText::closeButton, this);
    m_close->setObjectName(editorControls::close);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_print);
    buttons->addWidget(m_close);
    outer->addLayout(buttons);

    // The main window shows the title as it is typed, saved or not.
    connect(m_title, &QLineEdit::textChanged, this, [](const QString &text) { SetMainWindowTitle(text); });
    connect(m_map, &QComboBox::editTextChanged, this, [this] { mapChanged(); });
    // activated also comes when the entry already shown is picked again, which editTextChanged
    // does not report, so choosing the same map once more restores its bounds. Picking a different
    // entry can run mapChanged twice, with the same outcome.
    connect(m_map, &QComboBox::activated, this, [this] { mapChanged(); });
    m_aircraft->installEventFilter(this);
    m_map->installEventFilter(this);
    // A double-click on the text of an editable combo box goes to its inner line edit and not to
    // the box, so both are watched. lineEdit() is null for a box that is not editable, so the map
    // box has to stay editable.
    m_map->lineEdit()->installEventFilter(this);

    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_print, &QPushButton::clicked, this, &MissionEditor::print);
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });

    fillLists();
    // The section has to be set before loadFields, which reads from the current one. The signals
    // are connected by now, so a map name that arrives with the load also reaches mapChanged.
    setCurrentSection(f::section.toString());
    loadFields();
}

// The coded lists are built from the same tables that the field rows name in .codes, so what can
// be chosen matches what can be stored. The map list holds the key names of the maps catalogue.
void MissionEditor::fillLists()
{
    FillList(m_allegiance, fmt::codeItemTexts(fmt::codes::missionAllegiance));
    FillList(m_map, fmt::keyNames(ReadSetting(fmt::catalogue::maps, u"", u"")));
    FillList(m_cloud, fmt::codeItemTexts(fmt::codes::cloud));
    FillList(m_visibility, fmt::codeItemTexts(fmt::codes::visibility));
    FillList(m_wind, fmt::codeItemTexts(fmt::codes::wind));
}

// Setting a line edit's text leaves its cursor at the end, which would show the tail of a long
// value. The search goes through all levels of children, so it also finds the boxes inside the
// group frames and the inner edits of combo boxes. The two wrapped boxes are no line edits and
// need their own loop.
void MissionEditor::afterLoad()
{
    // Long texts are shown from their start.
    for (QLineEdit *box : findChildren<QLineEdit *>())
        box->setCursorPosition(0);
    for (WrappedLineBox *box : {m_summary, m_objective})
        box->moveCursor(QTextCursor::Start);
}

// Runs for each change of the map text, whether typed, picked or loaded. The map is marked as
// changed even when its name turns out to be unknown, while the bounds are touched only after a
// successful look-up. During a load the map comes at position 15 and the bounds at 16 to 19, so
// the stored bounds replace what is filled in here.
void MissionEditor::mapChanged()
{
    markChanged(f::map.toString());
    const QString name = m_map->currentText();
    // Only a name of exactly the look-up length is searched for, so a name still being typed
    // causes no settings read and leaves the bounds alone. A full-length name without an entry
    // reads as the empty default and stops below.
    if (name.size() != fmt::catalogue::mapNameLookupLength)
        return;
    const QString value = ReadSetting(fmt::catalogue::maps, name, u"");
    if (value.isEmpty())
        return;
    const fmt::MapEntry area = fmt::parseMapEntry(value);
    const std::pair<QLineEdit *, QStringView> bounds[] = {
        {m_top, f::mapTop}, {m_left, f::mapLeft}, {m_bottom, f::mapBottom}, {m_right, f::mapRight}};
    // Runs parallel to bounds, so top, left, bottom and right must stand in the same order in
    // both. The pointers refer to the local area, which outlives the loop.
    const QString *values[] = {&area.top, &area.left, &area.bottom, &area.right};
    for (int i = 0; i < 4; ++i) {
        // Replaces a bound typed by hand without asking.
        bounds[i].first->setText(*values[i]);
        // Set even when the text was already there: the catalogue's bound is saved with the map.
        markChanged(bounds[i].second.toString());
    }
}

void MissionEditor::print()
{
    // The title comes from the section through readKey, whereas the other four values are taken
    // from the controls and so include unsaved edits. The allegiance is passed as the text shown
    // in its list, not as its code.
    AppendToPrintFile(MissionSummaryLines(readKey(f::section, f::title), m_summary->toPlainText(),
                                          m_objective->toPlainText(), m_date->text(), m_allegiance->currentText()));
}

// Acts on double-clicks only and passes them on to the base filter afterwards like other events.
// The aircraft is looked up by the text in its box, saved or not.
bool MissionEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_aircraft)
            openReferenced(windows::UnitTypes, fmt::reference::unitTypeOfPlayerAircraft, m_aircraft->text());
        else if (watched == m_map || watched == m_map->lineEdit())
            WindowRegistry::instance().show(windows::Map2, /*restore=*/true);
    }
    return FieldEditor::eventFilter(watched, event);
}

} // namespace brisca
