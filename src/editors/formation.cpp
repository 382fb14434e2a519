/*
 * Builds the form that edits one formation record and adds shortcuts on double-click. The
 * constructor creates the controls, lays them out, binds each to a record key through addFields
 * and addField, and then shows the first record and fills the drop-down lists. After that, control
 * arrives through eventFilter: a double-click on a path, runway or filled unit box looks up the
 * record it refers to, while one on an empty unit box writes a row taken from the chosen pattern.
 * The pattern list and the row filler both read the formation pattern section and depend on the
 * same key text at the front of a list item.
 */
#include "editors/formation.h"

#include "foundation/profile_store.h"
#include "foundation/text.h"
#include "ui/window_registry.h"
#include "ui/reporting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

#include <cmath>
#include <limits>

namespace brisca {

namespace f = fmt::formation;

namespace {

// The record key under which unit row `row` is bound; the constructor calls it once per row, so
// each box has its own key.
QString rowKey(int row)
{
    return fmt::numberedKey(f::unitIdPosition, row);
}

// The identifier of row `row` laid out from a pattern: the number at the front of row 0's
// first four characters plus the row number, 0 when that is no whole number in range.
QString patternRowId(const QString &row0, int row)
{
    // With "1200" at the front of row 0, row 3 gets 1203. NumberFromText gives 0 for text without
    // a leading number, so an empty row 0 makes the id equal to the row number.
    const double id = std::nearbyint(NumberFromText(row0.left(fmt::reference::shortLength)) + row);
    // The range test has to come before the cast, since converting a double that does not fit
    // qint64 is undefined. Four characters are enough to get there: "1e99" reads as 1e99 and
    // yields "0".
    if (!std::isfinite(id) || std::fabs(id) > std::numeric_limits<qint32>::max())
        return QStringLiteral("0");
    return QString::number(static_cast<qint64>(id));
}

} // namespace

// The order of steps matters: controls must exist before they are laid out and bound, and the
// fields must be bound before openAtFirstRecord has anything to show.
FormationEditor::FormationEditor(QWidget *parent)
    : RecordEditor({windows::Formation, QStringLiteral("Formations: "), f::prefix, QStringLiteral("Formation."),
                    Placement::BottomLeft},
                   parent)
{
    m_name = NewTextBox(QStringLiteral("tName"), this);
    m_patterns = NewEditableCombo(QStringLiteral("FTypes"), this);
    m_patterns->setMinimumContentsLength(20);
    m_id = NewTextBox(QStringLiteral("Id"), this);
    m_type = NewEditableCombo(QStringLiteral("FType"), this);
    m_type->setMinimumContentsLength(8);
    m_isPlayer = new QCheckBox(QStringLiteral("Is Player Formation"), this);
    m_isPlayer->setObjectName(QStringLiteral("IsPlayer"));
    m_wpId = NewTextBox(QStringLiteral("WPId"), this);
    m_suspended = new QCheckBox(QStringLiteral("Suspended"), this);
    m_suspended->setObjectName(QStringLiteral("Suspended"));
    m_directive = NewEditableCombo(QStringLiteral("Directive"), this);
    m_directive->setMinimumContentsLength(20);
    m_ldgRunway = NewTextBox(QStringLiteral("LdgRunway"), this);
    m_toRunway = NewTextBox(QStringLiteral("TORunway"), this);
    m_toffLand = NewEditableCombo(QStringLiteral("TOffLand"), this);

    QGridLayout *grid = body();
    AddLabelled(grid, 0, 0, QStringLiteral("Name:"), m_name, 3);
    AddLabelled(grid, 1, 0, QStringLiteral("Id:"), m_id);
    AddLabelled(grid, 1, 2, QStringLiteral("Type:"), m_type);
    AddLabelled(grid, 2, 0, QStringLiteral("Pattern:"), m_patterns, 3);
    AddLabelled(grid, 3, 0, QStringLiteral("Waypoint Path Id:"), m_wpId);
    AddLabelled(grid, 3, 2, QStringLiteral("Attack:"), m_directive);
    grid->addWidget(m_isPlayer, 4, 1);
    grid->addWidget(m_suspended, 4, 3);

    auto *runway = new QGroupBox(QStringLiteral("Runway"), this);
    runway->setObjectName(QStringLiteral("Frame2"));
    auto *rgrid = new QGridLayout(runway);
    AddLabelled(rgrid, 0, 0, QStringLiteral("TakeOff:"), m_toRunway);
    AddLabelled(rgrid, 0, 2, QStringLiteral("Landing:"), m_ldgRunway);
    AddLabelled(rgrid, 0, 4, QStringLiteral("T/L:"), m_toffLand);
    grid->addWidget(runway, 5, 0, 1, 4);

    auto *units = new QGroupBox(QStringLiteral("Unit Id/Level/Position"), this);
    units->setObjectName(QStringLiteral("Frame1"));
    auto *ugrid = new QGridLayout(units);
    constexpr int kRowsPerColumn = kRows / 2;
    // Rows run down the first half and then the second. A label and its box share a pair of grid
    // columns, so row kRowsPerColumn starts again at the top, at grid column 2.
    for (int r = 0; r < kRows; ++r) {
        m_rows[std::size_t(r)] = NewTextBox(QStringLiteral("UPos_%1").arg(r), this);
        m_rows[std::size_t(r)]->installEventFilter(this);
        AddLabelled(ugrid, r % kRowsPerColumn, 2 * (r / kRowsPerColumn), QStringLiteral("Unit %1:").arg(r),
                    m_rows[std::size_t(r)]);
    }
    grid->addWidget(units, 6, 0, 1, 4);

    auto key = [](QStringView k) { return k.toString(); };
    // loadPos and savePos are separate orders: id is 3 in the first and 2 in the second, xtype the
    // reverse, and the two runway keys swap 9 and 10. Keep both numbers when moving an entry.
    addFields({
        {.key = key(f::name), .control = m_name, .loadPos = 1, .savePos = 1},
        {.key = key(f::xtype), .control = m_patterns, .loadPos = 2, .savePos = 3},
        {.key = key(f::id), .control = m_id, .loadPos = 3, .savePos = 2},
        {.key = key(f::type), .control = m_type, .loadPos = 4, .savePos = 4},
        {.key = key(f::playersFormation), .control = m_isPlayer, .binding = Binding::Flag, .loadPos = 5,
         .savePos = 5},
        {.key = key(f::waypointPathId), .control = m_wpId, .loadPos = 6, .savePos = 6},
        {.key = key(f::suspended), .control = m_suspended, .binding = Binding::Flag, .loadPos = 7, .savePos = 7},
        {.key = key(f::directive), .control = m_directive, .binding = Binding::Coded, .codes = fmt::codes::directive,
         .loadPos = 8, .savePos = 8},
        {.key = key(f::landingRunwayId), .control = m_ldgRunway, .loadPos = 9, .savePos = 10},
        {.key = key(f::takeoffRunwayId), .control = m_toRunway, .loadPos = 10, .savePos = 9},
        {.key = key(f::takeoffLandFlag), .control = m_toffLand, .binding = Binding::Coded,
         .codes = fmt::codes::takeoffLand, .loadPos = 11, .savePos = 11},
    });
    // Each member row is a field of its own, so each has its own change flag.
    for (int r = 0; r < kRows; ++r)
        addField({.key = rowKey(r), .control = m_rows[std::size_t(r)], .loadPos = 12 + r, .savePos = 12 + r});

    enableAutomaticId(m_id, f::idBase);
    enableAutomaticId(m_wpId, f::waypointPathIdBase);
    for (QLineEdit *box : {m_wpId, m_toRunway, m_ldgRunway})
        box->installEventFilter(this);

    // Record 0 is shown before the lists are filled.
    openAtFirstRecord();
    fillPatternList();
    QStringList types;
    for (QStringView t : f::typeItems)
        types << t.toString();
    FillList(m_type, types);
    // These are the same code tables that the Coded fields above are bound with; change both
    // places together so that the items and the codes keep matching.
    FillList(m_directive, fmt::codeItemTexts(fmt::codes::directive));
    FillList(m_toffLand, fmt::codeItemTexts(fmt::codes::takeoffLand));
}

void FormationEditor::fillPatternList()
{
    // Only the 4-character pattern keys are patterns; the row keys (0101.3) are skipped.
    QStringList items;
    // The first read supplies the key names of the whole section; each key that is kept is then
    // read again for its pattern name.
    for (const QString &k : fmt::keyNames(ReadSetting(fmt::catalogue::formationPatterns, u"", u""))) {
        if (!fmt::catalogue::isEntryKey(k))
            continue;
        const QString name = fmt::parsePatternName(ReadSetting(fmt::catalogue::formationPatterns, k, u""));
        // The item text carries the key, which fillRowFromPattern gets back with itemKey, so the
        // two helpers must agree on the format.
        items << fmt::catalogue::patternItemText(k, name);
    }
    FillList(m_patterns, items);
}

// The box's text decides the action, so a filled row is never overwritten from the pattern. Text
// made only of blanks is not empty and takes the lookup branch.
void FormationEditor::rowDoubleClicked(int row)
{
    if (row < 0 || row >= kRows)
        return;
    const QString text = m_rows[std::size_t(row)]->text();
    if (text.isEmpty())
        fillRowFromPattern(row);
    else
        OpenReferencedRecord(windows::Unit, fmt::reference::unitOfFormationRow, text);
}

// Combines the pattern's stored positions for this row with an id counted from row 0. The id is
// worked out once, at the time of the double-click: a later change to row 0 leaves filled rows
// alone, so row 0 should hold its number first. Filling an empty row 0 itself gives id 0.
void FormationEditor::fillRowFromPattern(int row)
{
    const QString pattern = m_patterns->currentText();
    if (pattern.isEmpty())
        return;
    // The combo box is editable, so this may be typed text and not a list item; the key is cut
    // from whatever it holds.
    const QString patternKey = fmt::catalogue::itemKey(pattern);
    const QString entry =
        ReadSetting(fmt::catalogue::formationPatterns, fmt::patternRowKey(patternKey, row), u"");
    const QString text =
        fmt::patternRowText(patternRowId(m_rows[0]->text(), row), fmt::parsePatternRowPositions(entry));
    // When no row text results, the box keeps what it has and no change is recorded.
    if (!text.isEmpty())
        m_rows[std::size_t(row)]->setText(text); // an edit of that row
}

// Serves the boxes on which the constructor installed this filter. The event goes on to
// RecordEditor in every case, also after a double-click has been acted on.
bool FormationEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_wpId) {
            OpenReferencedRecord(windows::WyptPath, fmt::reference::pathOfFormation, m_wpId->text());
        } else if (watched == m_toRunway || watched == m_ldgRunway) {
            // The cast holds because `watched` was just found equal to one of the two runway
            // boxes, both QLineEdit.
            OpenReferencedRecord(windows::Runway, fmt::reference::runwayOfFormation,
                                 static_cast<QLineEdit *>(watched)->text());
        } else {
            // Finds the row number by comparing pointers, as the event carries only the object.
            for (int r = 0; r < kRows; ++r)
                if (watched == m_rows[std::size_t(r)])
                    rowDoubleClicked(r);
        }
    }
    return RecordEditor::eventFilter(watched, event);
}

// Hands over a factory, not an editor: each call of it builds a new FormationEditor, whose
// constructor reads the pattern settings at that moment.
void RegisterFormationEditor()
{
    WindowRegistry::instance().registerWindow(windows::Formation, [] { return new FormationEditor; });
}

} // namespace brisca
