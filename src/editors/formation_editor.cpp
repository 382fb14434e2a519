/*
 * Shows one formation record in a window and binds its controls to keys of the file through a
 * table of field rows. The constructor hands that table to addRows, which sets up the controls,
 * then lays them out, opens the first record and fills the lists. Double-clicks on identifier
 * boxes reach eventFilter, which opens the record named there or passes a member row to
 * rowDoubleClicked, where an empty row is laid out from the chosen pattern instead.
 * duplicateFlight works on the file and not on the controls, so it offers unsaved edits for saving
 * before it copies.
 */
#include "editors/formation_editor.h"

#include "mission/duplicate_flight.h"
#include "store/profile_store.h"
#include "base/text.h"
#include "ui/window_registry.h"
#include "ui/reporting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace brisca {

namespace f = fmt::formation;

namespace {

QString rowKey(int row)
{
    return fmt::numberedKey(f::unitIdPosition, row);
}

// The identifier of row `row` laid out from a pattern: the number at the front of row 0's
// first four characters plus the row number, 0 when that is no whole number in range.
QString patternRowId(const QString &row0, int row)
{
    // With "1200" at the front of row 0, row 3 gets 1200 + 3 = 1203. A fraction is rounded, under
    // the default rounding mode with ties going to the even number: a sum of 14.5 gives 14, one of
    // 15.5 gives 16.
    const double id = std::nearbyint(NumberFromText(row0.left(fmt::reference::shortLength)) + row);
    // Must come before the cast below, because converting a NaN, an infinity or a number too large
    // for the integer type is undefined. The limit is the same on both sides of zero, so
    // -2147483648 is refused too.
    if (!std::isfinite(id) || std::fabs(id) > std::numeric_limits<qint32>::max())
        return QStringLiteral("0");
    return QString::number(static_cast<qint64>(id));
}

} // namespace

FormationEditor::FormationEditor(std::shared_ptr<MissionDocument> document, QWidget *parent)
    : RecordEditor({windows::Formation, QStringLiteral("Formations: "), f::prefix, QStringLiteral("Formation."),
                    Placement::BottomLeft},
                   std::move(document), parent)
{
    auto key = [](QStringView k) { return k.toString(); };
    const QString flagStored = QStringLiteral("; stored as 1 or 0");
    // Load and save order differ in two places: pattern and identifier load as 2 and 3 but save as
    // 3 and 2, and landing and take-off runway load as 9 and 10 but save as 10 and 9. The member
    // rows follow from 12 on, so a new fixed field means moving their start as well.
    std::vector<FieldRow> rows = {
        {.control = {&m_name, QStringLiteral("tName"), QStringLiteral("Name:"),
                     QStringLiteral("Name of the formation")},
         .key = key(f::name), .loadPos = 1, .savePos = 1},
        {.control = {&m_patterns, QStringLiteral("FTypes"), QStringLiteral("Pattern:"),
                     QStringLiteral("Formation pattern: its 4-character key of formation_patterns in "
                                    "Brisca.ini, \"-\" and its name, stored whole. Double-click an empty unit "
                                    "row to lay it out from this pattern")},
         .key = key(f::xtype), .loadPos = 2, .savePos = 3},
        {.control = {&m_id, QStringLiteral("Id"), QStringLiteral("Id:"),
                     QStringLiteral("Formation identifier; type a single space to get 6000 + the record "
                                    "number")},
         .key = key(f::id), .loadPos = 3, .savePos = 2},
        {.control = {&m_type, QStringLiteral("FType"), QStringLiteral("Type:"),
                     QStringLiteral("Formation type, \"air\" or \"ground\", stored whole")},
         .key = key(f::type), .loadPos = 4, .savePos = 4},
        {.control = {&m_isPlayer, QStringLiteral("IsPlayer"), {},
                     QStringLiteral("Checked when this is the player's formation, drawn darker on the map") +
                         flagStored,
                     QStringLiteral("Is Player Formation")},
         .key = key(f::playersFormation), .binding = Binding::Flag, .loadPos = 5, .savePos = 5},
        {.control = {&m_wpId, QStringLiteral("WPId"), QStringLiteral("Waypoint Path Id:"),
                     QStringLiteral("Id of the waypoint path the formation flies; its first 4 characters name "
                                    "the path. Type a single space to get 5000 + the record number; "
                                    "double-click to open the path")},
         .key = key(f::waypointPathId), .loadPos = 6, .savePos = 6},
        {.control = {&m_suspended, QStringLiteral("Suspended"), {},
                     QStringLiteral("Checked when the formation is suspended") + flagStored,
                     QStringLiteral("Suspended")},
         .key = key(f::suspended), .binding = Binding::Flag, .loadPos = 7, .savePos = 7},
        {.control = {&m_directive, QStringLiteral("Directive"), QStringLiteral("Attack:"),
                     QStringLiteral("Attack directive: what the formation attacks")},
         .key = key(f::directive), .binding = Binding::Coded, .codes = fmt::codes::directive, .loadPos = 8,
         .savePos = 8},
        {.control = {&m_ldgRunway, QStringLiteral("LdgRunway"), QStringLiteral("Landing:"),
                     QStringLiteral("Id of the landing runway, compared whole; double-click to open it")},
         .key = key(f::landingRunwayId), .loadPos = 9, .savePos = 10},
        {.control = {&m_toRunway, QStringLiteral("TORunway"), QStringLiteral("TakeOff:"),
                     QStringLiteral("Id of the take-off runway, compared whole; double-click to open it")},
         .key = key(f::takeoffRunwayId), .loadPos = 10, .savePos = 9},
        {.control = {&m_toffLand, QStringLiteral("TOffLand"), QStringLiteral("T/L:"),
                     QStringLiteral("Whether the formation takes off, lands, both or neither")},
         .key = key(f::takeoffLandFlag), .binding = Binding::Coded, .codes = fmt::codes::takeoffLand,
         .loadPos = 11, .savePos = 11},
    };
    // Each member row is a field of its own, so each has its own change flag.
    for (int r = 0; r < kRows; ++r)
        rows.push_back(
            {.control = {&m_rows[std::size_t(r)], QStringLiteral("UPos_%1").arg(r), QStringLiteral("Unit %1:").arg(r),
                         QStringLiteral("Member row %1%2: unit identifier (its first 4 characters name the unit), "
                                        "\",\", level, \",\", then the position fields of the pattern row. "
                                        "Double-click to open the unit, or to lay an empty row out from the pattern")
                             .arg(r)
                             .arg(r == 0 ? QStringLiteral(", the leading unit") : QString())},
             .key = rowKey(r), .loadPos = 12 + r, .savePos = 12 + r});
    // The member pointers have no value until this call fills them in through the addresses the
    // rows carry, so nothing above may use a control and everything below may.
    addRows(std::move(rows));
    m_patterns->setMinimumContentsLength(20);
    m_type->setMinimumContentsLength(8);
    m_directive->setMinimumContentsLength(20);

    QGridLayout *grid = body();
    addLabelled(grid, 0, 0, m_name, 3);
    addLabelled(grid, 1, 0, m_id);
    addLabelled(grid, 1, 2, m_type);
    addLabelled(grid, 2, 0, m_patterns, 3);
    addLabelled(grid, 3, 0, m_wpId);
    addLabelled(grid, 3, 2, m_directive);
    grid->addWidget(m_isPlayer, 4, 1);
    grid->addWidget(m_suspended, 4, 3);

    auto *runway = new QGroupBox(QStringLiteral("Runway"), this);
    runway->setObjectName(QStringLiteral("Frame2"));
    auto *rgrid = new QGridLayout(runway);
    addLabelled(rgrid, 0, 0, m_toRunway);
    addLabelled(rgrid, 0, 2, m_ldgRunway);
    addLabelled(rgrid, 0, 4, m_toffLand);
    grid->addWidget(runway, 5, 0, 1, 4);

    auto *units = new QGroupBox(QStringLiteral("Unit Id/Level/Position"), this);
    units->setObjectName(QStringLiteral("Frame1"));
    auto *ugrid = new QGridLayout(units);
    constexpr int kRowsPerColumn = kRows / 2;
    for (int r = 0; r < kRows; ++r) {
        m_rows[std::size_t(r)]->installEventFilter(this);
        addLabelled(ugrid, r % kRowsPerColumn, 2 * (r / kRowsPerColumn), m_rows[std::size_t(r)]);
    }
    grid->addWidget(units, 6, 0, 1, 4);

    m_dupFlight = new QPushButton(QStringLiteral("Duplicate Flight"), this);
    m_dupFlight->setObjectName(QStringLiteral("cDupFlight"));
    m_dupFlight->setToolTip(QStringLiteral("Copies this formation as saved, every unit its rows name and the "
                                           "waypoint path it flies, into the first free records, the copies "
                                           "naming each other"));
    addButton(m_dupFlight);
    connect(m_dupFlight, &QPushButton::clicked, this, &FormationEditor::duplicateFlight);

    // The tooltips above spell out 6000 and 5000 as plain text, so changing either base means
    // changing its tooltip too.
    enableAutomaticId(m_id, f::idBase);
    enableAutomaticId(m_wpId, f::waypointPathIdBase);
    for (QLineEdit *box : {m_wpId, m_toRunway, m_ldgRunway})
        box->installEventFilter(this);

    // Record 0 is shown before the lists are filled.
    openAtFirstRecord();
    // The boxes already show record 0 here, so a FillList that altered the current text would
    // alter a loaded field.
    fillPatternList();
    QStringList types;
    for (QStringView t : f::typeItems)
        types << t.toString();
    FillList(m_type, types);
    FillList(m_directive, fmt::codeItemTexts(fmt::codes::directive));
    FillList(m_toffLand, fmt::codeItemTexts(fmt::codes::takeoffLand));
}

// Reads the key names of the catalogue first and then makes one more settings read for each key
// that is kept, to get the pattern's name.
void FormationEditor::fillPatternList()
{
    // Only the 4-character pattern keys are patterns; the row keys (0101.3) are skipped.
    QStringList items;
    for (const QString &k : fmt::keyNames(ReadSetting(fmt::catalogue::formationPatterns, u"", u""))) {
        if (!fmt::catalogue::isEntryKey(k))
            continue;
        const QString name = fmt::parsePatternName(ReadSetting(fmt::catalogue::formationPatterns, k, u""));
        // fillRowFromPattern takes the key back out of this text with itemKey, so the two helpers
        // have to agree on its form.
        items << fmt::catalogue::patternItemText(k, name);
    }
    FillList(m_patterns, items);
}

void FormationEditor::rowDoubleClicked(int row)
{
    if (row < 0 || row >= kRows)
        return;
    // The box is read as it stands, unsaved edits included. Only a text of length zero counts as
    // empty; a row holding just blanks goes to the look-up.
    const QString text = m_rows[std::size_t(row)]->text();
    if (text.isEmpty())
        fillRowFromPattern(row);
    else
        openReferenced(windows::Unit, fmt::reference::unitOfFormationRow, text);
}

// Overwrites the row without looking at its contents; rowDoubleClicked calls it for empty rows
// only. The identifier is counted on from row 0 as shown, so row 0 should be filled before the
// others.
void FormationEditor::fillRowFromPattern(int row)
{
    const QString pattern = m_patterns->currentText();
    if (pattern.isEmpty())
        return;
    const QString patternKey = fmt::catalogue::itemKey(pattern);
    const QString entry =
        ReadSetting(fmt::catalogue::formationPatterns, fmt::patternRowKey(patternKey, row), u"");
    // When the catalogue has no entry for this row, the positions are parsed from the empty
    // default. If no text comes out of that, the box keeps what it has.
    const QString text =
        fmt::patternRowText(patternRowId(m_rows[0]->text(), row), fmt::parsePatternRowPositions(entry));
    if (!text.isEmpty())
        m_rows[std::size_t(row)]->setText(text); // an edit of that row
}

void FormationEditor::duplicateFlight()
{
    // The copy is made from the file, so what is shown unsaved is offered for saving first.
    if (!promptToSave())
        return;
    // DuplicateFlight takes an int while the record number is 64 bits wide, so a number such as
    // 2147483648 is turned away here before the cast below could change it into another record's.
    const qint64 index = recordNumber();
    if (index > std::numeric_limits<int>::max()) {
        dialogs().message(QStringLiteral("Duplicate Flight was refused: there is no formation.%1 to duplicate")
                              .arg(recordIndexText()),
                          mb::Exclamation | mb::OkOnly, AppTitle);
        return;
    }
    // Filled inside the callback and dereferenced after it without a check, so changesFile has to
    // run the callback before it returns.
    std::optional<Result<DuplicatedFlight>> result;
    bool written = false;
    // The window hears the new flight as anyone's change: the shown formation follows the file.
    const bool changed = changesFile([&] {
        // The batch is opened before the copy and finished after it, so that the copy's writes
        // fall inside it. Its answer is kept apart from the result: a copy can be made up and
        // still not be written.
        const std::unique_ptr<ReportingWriteBatch> batch = writeBatch();
        result.emplace(DuplicateFlight(missionPath(), int(index)));
        written = batch->finish();
    });
    // Told before any message box opens, so the window already follows the file while the user
    // reads the outcome.
    if (changed)
        missionChanged();
    // Tests the Result inside the optional. The optional itself holds a value by now, even for a
    // refusal.
    if (!*result) {
        dialogs().message(QStringLiteral("Duplicate Flight was refused, nothing was written: ") +
                              result->refusal().text(),
                          mb::Exclamation | mb::OkOnly, AppTitle);
        return;
    }
    if (written)
        ShowInfo(QStringLiteral("Duplicate Flight made:\n") + (*result)->madeLines().join(QLatin1Char('\n')));
}

// A double-click is acted on before the box itself sees it and is then handed to the base filter
// like any other event, so this override swallows nothing.
bool FormationEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_wpId) {
            openReferenced(windows::WyptPath, fmt::reference::pathOfFormation, m_wpId->text());
        } else if (watched == m_toRunway || watched == m_ldgRunway) {
            openReferenced(windows::Runway, fmt::reference::runwayOfFormation,
                           static_cast<QLineEdit *>(watched)->text());
        } else {
            for (int r = 0; r < kRows; ++r)
                if (watched == m_rows[std::size_t(r)])
                    rowDoubleClicked(r);
        }
    }
    return RecordEditor::eventFilter(watched, event);
}

void RegisterFormationEditor()
{
    WindowRegistry::instance().registerWindow(
        windows::Formation, [](const std::shared_ptr<MissionDocument> &d) { return new FormationEditor(d); });
}

} // namespace brisca
