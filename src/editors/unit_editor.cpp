/*
 * Edits one unit section of a mission document. A single table in the constructor names each
 * control with its caption, hint and key; addRows takes it, and the layout, the signals and the
 * first record follow in that order. The type picker is built from the mission's unit type
 * sections and rebuilt through missionChanged, but only if its items differ. Duplicate walks the
 * same table in save order, writes the copy to the next section, and then runs missionChanged
 * itself before moving the index box.
 */
#include "editors/unit_editor.h"

#include "ui/dialogs.h"
#include "store/profile_store.h"
#include "base/text.h"
#include "ui/reporting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace brisca {

namespace f = fmt::unit;

namespace {

// The largest unit type record the picker looks at; higher ones are not listed.
constexpr int kLastListedUnitType = 255;

// index + 1 on the decimal text itself, so an index of any length has a successor.
QString nextIndexText(QString digits)
{
    // Works like adding on paper, from the right: in "129" the 9 turns to 0 and the carry makes
    // the 2 a 3, giving "130". Only decimal digits may be passed in.
    qsizetype i = digits.size() - 1;
    for (; i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
    }
    // Reached with i at -1 when the text was all nines or empty: "9" has become "0" and now reads
    // "10", and an empty text gives "1".
    if (i < 0)
        digits.prepend(u'1');
    // Leading zeros go, so that "0041" leads to "42" and the section name carries the plain
    // number. A single digit is left alone.
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    return digits;
}

} // namespace

// The rows hand over the addresses of the control members, so those pointers are usable only after
// addRows. The table must also be complete before openAtFirstRecord, and the signals are connected
// before that call too.
UnitEditor::UnitEditor(std::shared_ptr<MissionDocument> document, QWidget *parent)
    : RecordEditor({windows::Unit, QStringLiteral("Units: "), f::prefix, QStringLiteral("Unit."), Placement::TopLeft},
                   std::move(document), parent)
{
    // Load and save order are the same: the table order.
    addRows({
        {.control = {&m_id, QStringLiteral("Id"), QStringLiteral("Id:"),
                     QStringLiteral("Unit identifier, a whole number; formation rows name the unit by its "
                                    "first 4 characters")},
         .key = f::id.toString()},
        {.control = {&m_typeId, QStringLiteral("TypeId"), QStringLiteral("Type Id:"),
                     QStringLiteral("Type Id of the unit's unit type; one beginning with 3 or 4 is a ground "
                                    "unit on the map. Double-click to open that unit type")},
         .key = f::typeId.toString()},
        {.control = {&m_name, QStringLiteral("UName"), QStringLiteral("Name:"),
                     QStringLiteral("Name of the unit, normally its unit type's name; choosing a unit type "
                                    "from the list sets Type Id and Name")},
         .key = f::name.toString()},
        {.control = {&m_lat, QStringLiteral("PLat"), QStringLiteral("Lat:"),
                     QStringLiteral("Latitude: hemisphere, degrees, a blank and minutes, as N51 30.500")},
         .key = f::positionLat.toString()},
        {.control = {&m_long, QStringLiteral("PLong"), QStringLiteral("Long:"),
                     QStringLiteral("Longitude: hemisphere, degrees, a blank and minutes, as W1 0.250")},
         .key = f::positionLon.toString()},
        {.control = {&m_alt, QStringLiteral("PAlt"), QStringLiteral("Alt:"),
                     QStringLiteral("Altitude, stored as typed; in feet, a number")},
         .key = f::positionAlt.toString()},
        {.control = {&m_pbh, QStringLiteral("Pbh"), QStringLiteral("Pbh:"),
                     QStringLiteral("Pitch, bank and heading of the unit, stored as typed")},
         .key = f::positionPbh.toString()},
        {.control = {&m_speed, QStringLiteral("Speed"), QStringLiteral("Speed:"),
                     QStringLiteral("Speed of the unit, stored as typed; a number in the simulator's own unit, "
                                    "which the file does not name; the editor does not convert it")},
         .key = f::speed.toString()},
        {.control = {&m_skill, QStringLiteral("Skill"), QStringLiteral("Skill:"), QStringLiteral("Skill of the unit")},
         .key = f::skill.toString(), .binding = Binding::Coded, .codes = fmt::codes::skill},
        {.control = {&m_isPlayer, QStringLiteral("IsPlayer"), QStringLiteral("Is Player:"),
                     QStringLiteral("Checked when this unit is the player's own aircraft; stored as 1 or 0")},
         .key = f::isPlayerAircraft.toString(), .binding = Binding::Flag},
        {.control = {&m_level, QStringLiteral("Level"), QStringLiteral("Level:"), QStringLiteral("Level of the unit")},
         .key = f::level.toString(), .binding = Binding::Coded, .codes = fmt::codes::level},
        {.control = {&m_points, QStringLiteral("Points"), QStringLiteral("Points:"),
                     QStringLiteral("Points of the unit, stored as typed; a number")},
         .key = f::points.toString()},
        {.control = {&m_damage, QStringLiteral("Damage"), QStringLiteral("Damage:"),
                     QStringLiteral("Damage of the unit")},
         .key = f::damage.toString(), .binding = Binding::Coded, .codes = fmt::codes::damage},
    });
    m_name->setMinimumContentsLength(24);
    // Latitude and longitude are registered as a pair, apart from their rows, which treat them
    // like other text fields.
    addCoordinateBoxes(m_lat, m_long);

    // Row 3 of the grid is taken by the Position frame across all four columns; the fields below
    // it therefore start at row 4.
    QGridLayout *grid = body();
    addLabelled(grid, 0, 0, m_id);
    addLabelled(grid, 1, 0, m_typeId);
    addLabelled(grid, 2, 0, m_name, 3);

    auto *position = new QGroupBox(QStringLiteral("Position"), this);
    position->setObjectName(QStringLiteral("Frame1"));
    auto *pgrid = new QGridLayout(position);
    addLabelled(pgrid, 0, 0, m_lat);
    addLabelled(pgrid, 0, 2, m_long);
    addLabelled(pgrid, 1, 0, m_alt);
    addLabelled(pgrid, 1, 2, m_pbh);
    grid->addWidget(position, 3, 0, 1, 4);

    addLabelled(grid, 4, 0, m_speed);
    addLabelled(grid, 4, 2, m_skill);
    addLabelled(grid, 5, 0, m_isPlayer);
    addLabelled(grid, 5, 2, m_level);
    addLabelled(grid, 6, 0, m_points);
    addLabelled(grid, 6, 2, m_damage);

    m_dup = new QPushButton(QStringLiteral("&Duplicate"), this);
    m_dup->setObjectName(QStringLiteral("cDup"));
    addButton(m_dup);

    // Only a choice by the user sends activated, so the setEditText calls in pickType and
    // refreshTypeList do not lead back into pickType.
    connect(m_name, &QComboBox::activated, this, &UnitEditor::pickType);
    connect(m_dup, &QPushButton::clicked, this, &UnitEditor::duplicate);
    m_typeId->installEventFilter(this);

    // Record 0 is shown before the lists are filled.
    openAtFirstRecord();
    fillTypeList();
    FillList(m_skill, fmt::codeItemTexts(fmt::codes::skill));
    FillList(m_level, fmt::codeItemTexts(fmt::codes::level));
    FillList(m_damage, fmt::codeItemTexts(fmt::codes::damage));
}

// Only reads and returns, so refreshTypeList can compare the result with the shown list before it
// touches the box. A section without a type id is left out, whatever its name.
QStringList UnitEditor::typeListItems() const
{
    // Every one of the sections is probed: a gap in the numbering does not end the list.
    QStringList items;
    for (int i = 0; i <= kLastListedUnitType; ++i) {
        const QString section = fmt::sectionName(fmt::unitType::prefix, i);
        const QString typeId = readKey(section, fmt::unitType::typeId);
        if (!typeId.isEmpty())
            items.append(fmt::catalogue::unitTypeItemText(typeId, readKey(section, fmt::unitType::name)));
    }
    // Sorts by the complete item text without regard to case. The stable sort leaves items that
    // are equal in this sense in the order of their section numbers, so an unchanged mission gives
    // the same list each time.
    std::stable_sort(items.begin(), items.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return items;
}

void UnitEditor::fillTypeList()
{
    FillList(m_name, typeListItems());
}

void UnitEditor::missionChanged()
{
    // The base class handles the change first; the type list is compared and refilled after that,
    // around whatever the name box then shows.
    RecordEditor::missionChanged();
    refreshTypeList();
}

void UnitEditor::refreshTypeList()
{
    // The new items are compared with the shown ones by text and by order, so a renamed, added or
    // removed type is enough to cause a refill.
    const QStringList items = typeListItems();
    QStringList listed;
    for (int i = 0; i < m_name->count(); ++i)
        listed.append(m_name->itemText(i));
    // A list that is as it was stays untouched, and so does the typing in the box.
    if (items == listed)
        return;
    const QString text = m_name->currentText();
    // Taken before clear() and setEditText, both of which move the cursor. Without it, a user
    // typing in the middle of a name would go on at its end.
    const KeptCursor kept(m_name->lineEdit());
    {
        // Code changes the list, so nothing counts as an edit.
        const QSignalBlocker block(m_name);
        m_name->clear();
        m_name->setEditText(text);
    }
    FillList(m_name, items);
    // The text is the same; the cursor stays where the user was typing.
    kept.restore(m_name->lineEdit());
}

void UnitEditor::pickType(int item)
{
    // Without a valid item there is nothing to split, and type id and name keep their text.
    if (item < 0 || item >= m_name->count())
        return;
    const QString text = m_name->itemText(item);
    m_typeId->setText(fmt::catalogue::itemKey(text));
    // The chosen item put its full text into the edit field. Only the name may stay there, since
    // the field's text is what gets stored and copied.
    m_name->setEditText(fmt::catalogue::unitTypeItemName(text));
}

void UnitEditor::setPosition(const QString &latitude, const QString &longitude)
{
    m_lat->setText(latitude);
    m_long->setText(longitude);
}

bool UnitEditor::hasPosition() const
{
    // Either coordinate alone makes this true; it is false only if both boxes are empty.
    return !m_lat->text().isEmpty() || !m_long->text().isEmpty();
}

bool UnitEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_typeId && event->type() == QEvent::MouseButtonDblClick)
        openReferenced(windows::UnitTypes, fmt::reference::unitTypeOfUnit, m_typeId->text());
    // Called after a double-click as well, so opening the unit type does not swallow the event.
    return RecordEditor::eventFilter(watched, event);
}

void UnitEditor::duplicate()
{
    // With "9" shown the copy goes to record 10, and with no index shown it goes to 1, as if
    // record 0 were open.
    const QString next = nextIndexText(recordIndexText().isEmpty() ? QStringLiteral("0") : recordIndexText());
    const QString target = fmt::sectionName(f::prefix, next);
    // Comes before the first write: if the next section answers with anything, the user gets a
    // message and both records stay as they are.
    if (!readKey(target, u"").isEmpty()) {
        // The second line says why the shown record cannot be copied there.
        const QString why = QStringLiteral("Duplicate copies into the record after the shown one, which must be free.");
        dialogs().message(target + QStringLiteral(" already exists!") + LineBreak + why, mb::Exclamation | mb::OkOnly,
                          AppTitle);
        return;
    }
    // The copy is every field in save order as the window shows it now, unsaved edits
    // included, with the next identifier; it is never the player's aircraft, so
    // is_player_aircraft is left out.
    std::vector<std::pair<QString, QString>> copy;
    // All values are taken from the controls before the file is written. The missionChanged call
    // below may load the window again, and the copy no longer depends on it by then. An id of 7 is
    // copied as 8.
    for (int i : saveOrder()) {
        const QString key = keyOf(i);
        if (key == f::id)
            copy.emplace_back(key, NumberAsText(NumberFromText(m_id->text()) + 1));
        else if (key != f::isPlayerAircraft)
            copy.emplace_back(key, valueOf(i));
    }
    // The window hears its copy as anyone's change: the shown record and the type list follow.
    const bool changed = changesFile([&] {
        const std::unique_ptr<ReportingWriteBatch> batch =
            writeBatch(QStringLiteral("Duplicate ") + currentSection());
        for (const auto &[key, value] : copy)
            writeKey(target, key, value);
        batch->finish();
    });
    // Skipped if changesFile reports no change, as neither the record nor the type list then has
    // anything to follow.
    if (changed)
        missionChanged();
    // Comes last, so the new number is set only after the copy is written and the type list can
    // include it.
    indexBox()->setText(next);
}

} // namespace brisca
