/*
 * Edits one unit section of the mission at a time. The constructor builds the controls, ties them
 * to their keys through addFields and opens the first record, while loading and saving are left to
 * RecordEditor. The type picker lists the mission's own unit type sections, and a pick sets type
 * id and name together. Duplicate writes what the controls hold into the section numbered one
 * higher, then puts that number in the index box. The picker is filled again when the
 * application's current mission file is reported as changed.
 */
#include "editors/unit.h"

#include "foundation/app_state.h"
#include "ui/dialogs.h"
#include "foundation/profile_store.h"
#include "foundation/text.h"
#include "ui/mission_events.h"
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
    // The carry runs from the last digit to the left: "199" becomes "190", then "100", then "200",
    // where the loop stops. The text must consist of decimal digits.
    qsizetype i = digits.size() - 1;
    for (; i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
    }
    // i falls below 0 only if no digit could take the carry: "99" has become "00" and needs the
    // leading 1 to read "100". An empty text ends up here too and yields "1".
    if (i < 0)
        digits.prepend(u'1');
    // The section name is built from this text, so "007" has to give "8" rather than "008". The
    // size check keeps the last digit, even a zero.
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    return digits;
}

} // namespace

UnitEditor::UnitEditor(QWidget *parent)
    : RecordEditor({windows::Unit, QStringLiteral("Units: "), f::prefix, QStringLiteral("Unit."), Placement::TopLeft},
                   parent)
{
    m_id = NewTextBox(QStringLiteral("Id"), this);
    m_typeId = NewTextBox(QStringLiteral("TypeId"), this);
    m_name = NewEditableCombo(QStringLiteral("UName"), this);
    m_name->setMinimumContentsLength(24);
    m_lat = NewTextBox(QStringLiteral("PLat"), this);
    m_long = NewTextBox(QStringLiteral("PLong"), this);
    m_alt = NewTextBox(QStringLiteral("PAlt"), this);
    m_pbh = NewTextBox(QStringLiteral("Pbh"), this);
    m_speed = NewTextBox(QStringLiteral("Speed"), this);
    m_skill = NewEditableCombo(QStringLiteral("Skill"), this);
    m_isPlayer = new QCheckBox(this);
    m_isPlayer->setObjectName(QStringLiteral("IsPlayer"));
    m_level = NewEditableCombo(QStringLiteral("Level"), this);
    m_points = NewTextBox(QStringLiteral("Points"), this);
    m_damage = NewEditableCombo(QStringLiteral("Damage"), this);

    QGridLayout *grid = body();
    AddLabelled(grid, 0, 0, QStringLiteral("Id:"), m_id);
    AddLabelled(grid, 1, 0, QStringLiteral("Type Id:"), m_typeId);
    AddLabelled(grid, 2, 0, QStringLiteral("Name:"), m_name, 3);

    auto *position = new QGroupBox(QStringLiteral("Position"), this);
    position->setObjectName(QStringLiteral("Frame1"));
    auto *pgrid = new QGridLayout(position);
    AddLabelled(pgrid, 0, 0, QStringLiteral("Lat:"), m_lat);
    AddLabelled(pgrid, 0, 2, QStringLiteral("Long:"), m_long);
    AddLabelled(pgrid, 1, 0, QStringLiteral("Alt:"), m_alt);
    AddLabelled(pgrid, 1, 2, QStringLiteral("Pbh:"), m_pbh);
    grid->addWidget(position, 3, 0, 1, 4);

    AddLabelled(grid, 4, 0, QStringLiteral("Speed:"), m_speed);
    AddLabelled(grid, 4, 2, QStringLiteral("Skill:"), m_skill);
    AddLabelled(grid, 5, 0, QStringLiteral("Is Player:"), m_isPlayer);
    AddLabelled(grid, 5, 2, QStringLiteral("Level:"), m_level);
    AddLabelled(grid, 6, 0, QStringLiteral("Points:"), m_points);
    AddLabelled(grid, 6, 2, QStringLiteral("Damage:"), m_damage);

    m_dup = new QPushButton(QStringLiteral("Duplicate"), this);
    m_dup->setObjectName(QStringLiteral("cDup"));
    addButton(m_dup);

    // Load and save order are the same: the table order.
    addFields({
        {.key = f::id.toString(), .control = m_id},
        {.key = f::typeId.toString(), .control = m_typeId},
        {.key = f::name.toString(), .control = m_name},
        {.key = f::positionLat.toString(), .control = m_lat},
        {.key = f::positionLon.toString(), .control = m_long},
        {.key = f::positionAlt.toString(), .control = m_alt},
        {.key = f::positionPbh.toString(), .control = m_pbh},
        {.key = f::speed.toString(), .control = m_speed},
        {.key = f::skill.toString(), .control = m_skill, .binding = Binding::Coded, .codes = fmt::codes::skill},
        {.key = f::isPlayerAircraft.toString(), .control = m_isPlayer, .binding = Binding::Flag},
        {.key = f::level.toString(), .control = m_level, .binding = Binding::Coded, .codes = fmt::codes::level},
        {.key = f::points.toString(), .control = m_points},
        {.key = f::damage.toString(), .control = m_damage, .binding = Binding::Coded, .codes = fmt::codes::damage},
    });

    // activated is sent for a user's choice only, so setEditText and refills of the list do not
    // run pickType.
    connect(m_name, &QComboBox::activated, this, &UnitEditor::pickType);
    // The path is compared with MissionFile when the signal arrives, not when it is connected, so
    // a mission opened later is followed as well.
    auto onFileChanged = [this](const QString &path) {
        if (SameMissionFile(path, appState().MissionFile))
            refreshTypeList();
    };
    connect(&MissionEvents::instance(), &MissionEvents::missionFileChanged, this, onFileChanged);
    connect(m_dup, &QPushButton::clicked, this, &UnitEditor::duplicate);
    m_typeId->installEventFilter(this);

    // Record 0 is shown before the lists are filled.
    openAtFirstRecord();
    fillTypeList();
    FillList(m_skill, fmt::codeItemTexts(fmt::codes::skill));
    FillList(m_level, fmt::codeItemTexts(fmt::codes::level));
    FillList(m_damage, fmt::codeItemTexts(fmt::codes::damage));
}

// Lists the unit type sections 0 to 255 that have a type id. Type id and name are joined into one
// item text, which pickType takes apart again; the item keeps no other link to its section.
void UnitEditor::fillTypeList()
{
    // Every one of the sections is probed: a gap in the numbering does not end the list.
    QStringList items;
    for (int i = 0; i <= kLastListedUnitType; ++i) {
        const QString section = fmt::sectionName(fmt::unitType::prefix, i);
        const QString typeId = ReadMissionKey(section, fmt::unitType::typeId);
        if (!typeId.isEmpty())
            items.append(fmt::catalogue::unitTypeItemText(typeId, ReadMissionKey(section, fmt::unitType::name)));
    }
    // The whole item text is compared. Items that differ only in case count as equal and stay in
    // section order, because the sort is stable.
    std::stable_sort(items.begin(), items.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    FillList(m_name, items);
}

void UnitEditor::refreshTypeList()
{
    // Read before clear(), which empties the edit field along with the items. The text may be a
    // name typed by hand that matches no item.
    const QString text = m_name->currentText();
    {
        // Code changes the list, so nothing counts as an edit.
        const QSignalBlocker block(m_name);
        m_name->clear();
        m_name->setEditText(text);
    }
    fillTypeList();
}

void UnitEditor::pickType(int item)
{
    // An index outside the list has no text to take apart, so both fields stay as they are.
    if (item < 0 || item >= m_name->count())
        return;
    const QString text = m_name->itemText(item);
    m_typeId->setText(fmt::catalogue::itemKey(text));
    // By now the edit field holds the whole item text. It is cut down to the name, because the
    // name key and duplicate take whatever the field shows.
    m_name->setEditText(fmt::catalogue::unitTypeItemName(text));
}

void UnitEditor::setPosition(const QString &latitude, const QString &longitude)
{
    m_lat->setText(latitude);
    m_long->setText(longitude);
}

bool UnitEditor::hasPosition() const
{
    // One filled half is enough: a latitude without a longitude already counts as a position.
    return !m_lat->text().isEmpty() || !m_long->text().isEmpty();
}

bool UnitEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The double-click is not consumed here; the base class still decides about it after the unit
    // type has been opened.
    if (watched == m_typeId && event->type() == QEvent::MouseButtonDblClick)
        OpenReferencedRecord(windows::UnitTypes, fmt::reference::unitTypeOfUnit, m_typeId->text());
    return RecordEditor::eventFilter(watched, event);
}

// Checks the target first, then collects the values, writes them and moves the index box last.
// Skill, level and damage are reduced from item text to their code, and the id is counted up as a
// number, so 12 is copied as 13.
void UnitEditor::duplicate()
{
    // An empty index box counts as record 0, so the copy goes to 1. The index stays text
    // throughout and cannot overflow.
    const QString next = nextIndexText(recordIndexText().isEmpty() ? QStringLiteral("0") : recordIndexText());
    const QString target = fmt::sectionName(f::prefix, next);
    // A non-empty answer means that the section is taken. The return comes before the first write,
    // so an existing record is not partly overwritten.
    if (!ReadMissionKey(target, u"").isEmpty()) {
        // The second line says why the shown record cannot be copied there.
        const QString why = QStringLiteral("Duplicate copies into the record after the shown one, which must be free.");
        dialogs().message(target + QStringLiteral(" already exists!") + LineBreak + why, mb::Exclamation | mb::OkOnly,
                          AppTitle);
        return;
    }
    // The copy is what the window shows now, unsaved edits included; it is never the
    // player's aircraft, so is_player_aircraft is left out.
    const std::pair<QStringView, QString> copy[] = {
        {f::id, NumberAsText(NumberFromText(m_id->text()) + 1)},
        {f::typeId, m_typeId->text()},
        {f::name, m_name->currentText()},
        {f::positionLat, m_lat->text()},
        {f::positionLon, m_long->text()},
        {f::positionAlt, m_alt->text()},
        {f::positionPbh, m_pbh->text()},
        {f::speed, m_speed->text()},
        {f::skill, fmt::codeFromItemText(m_skill->currentText())},
        {f::level, fmt::codeFromItemText(m_level->currentText())},
        {f::points, m_points->text()},
        {f::damage, fmt::codeFromItemText(m_damage->currentText())},
    };
    {
        // The batch is finished and destroyed before the index box changes, so whatever reacts to
        // the new number comes after the last write.
        ReportingWriteBatch batch;
        for (const auto &[key, value] : copy)
            WriteMissionKey(target, key, value);
        batch.finish();
    }
    indexBox()->setText(next);
}

} // namespace brisca
