/*
 * Shows one unit type record at a time and completes it from a catalogue in the settings. The
 * constructor builds the boxes, ties them to record keys through the field table and connects the
 * signals. Typing an identifier, or picking a list item that sets it, leads to the catalogue
 * look-up, which fills the other boxes. The family value drives the display: setFamily keeps its
 * raw text, shows its label and chooses between the weapons and ground frames, and loading, the
 * look-up and the Toggle button all go through it.
 */
#include "editors/unit_types.h"

#include "foundation/profile_store.h"
#include "foundation/text.h"
#include "ui/reporting.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace brisca {

namespace f = fmt::unitType;

namespace {

const QString kWeaponsCaption = QStringLiteral("Weapons");

// What the weapons frame is titled for each known family; other values keep the title.
QString weaponsCaption(const QString &family)
{
    if (family == u"1")
        return QStringLiteral("Fighter Weapons");
    if (family == u"2")
        return QStringLiteral("Bomber Weapons");
    if (family == u"3" || family == u"4")
        return fmt::codeLabelText(fmt::codes::unitFamily, family);
    // Empty tells setFamily to leave the frame's title alone, so an unknown family keeps the title
    // of the one shown before.
    return {};
}

} // namespace

UnitTypeEditor::UnitTypeEditor(QWidget *parent)
    : RecordEditor({windows::UnitTypes, QStringLiteral("Unit Types: "), f::prefix, QStringLiteral("Unit Type."),
                    Placement::TopRight},
                   parent)
{
    m_typeId = NewTextBox(QStringLiteral("TypeId"), this);
    m_name = NewEditableCombo(QStringLiteral("UName"), this);
    m_name->setMinimumContentsLength(24);
    // The hidden label is the store for the raw family value: family() reads it and setFamily
    // writes it. The visible tFamily box holds only the label text made from that value.
    m_family = new QLabel(this);
    m_family->setObjectName(QStringLiteral("lFamily"));
    m_family->hide();
    m_tFamily = NewTextBox(QStringLiteral("tFamily"), this);
    // Disabled because its text is derived; typing here would not reach the stored family value.
    m_tFamily->setEnabled(false);
    m_allegiance = NewEditableCombo(QStringLiteral("Allegiance"), this);

    QGridLayout *grid = body();
    AddLabelled(grid, 0, 0, QStringLiteral("Type Id:"), m_typeId);
    AddLabelled(grid, 1, 0, QStringLiteral("Name:"), m_name, 3);
    AddLabelled(grid, 2, 0, QStringLiteral("Family:"), m_tFamily);
    AddLabelled(grid, 2, 2, QStringLiteral("Allegiance:"), m_allegiance);

    m_weapons = new QGroupBox(kWeaponsCaption, this);
    m_weapons->setObjectName(QStringLiteral("WpnFrame"));
    auto *wgrid = new QGridLayout(m_weapons);
    m_gunAmmo = NewTextBox(QStringLiteral("GAmmo"), m_weapons);
    m_cannonAmmo = NewTextBox(QStringLiteral("CAmmo"), m_weapons);
    m_rocketLoad = NewTextBox(QStringLiteral("RLoad"), m_weapons);
    m_bombLoad = NewTextBox(QStringLiteral("BLoad"), m_weapons);
    m_addons = NewTextBox(QStringLiteral("Addons"), m_weapons);
    AddLabelled(wgrid, 0, 0, QStringLiteral("Gun Ammo:"), m_gunAmmo);
    AddLabelled(wgrid, 0, 2, QStringLiteral("Cannon Ammo:"), m_cannonAmmo);
    AddLabelled(wgrid, 1, 0, QStringLiteral("Rocket Load:"), m_rocketLoad);
    AddLabelled(wgrid, 1, 2, QStringLiteral("Bomb Load:"), m_bombLoad);
    AddLabelled(wgrid, 2, 0, QStringLiteral("Addons:"), m_addons, 3);

    // The ground frame shares the weapons frame's place; one of the two is shown.
    m_ground = new QGroupBox(fmt::codeLabelText(fmt::codes::unitFamily, f::staticFamily), this);
    m_ground->setObjectName(QStringLiteral("GrndFrame"));
    auto *ggrid = new QGridLayout(m_ground);
    m_description = NewTextBox(QStringLiteral("Description"), m_ground);
    m_description->setReadOnly(true); // shown only: typed characters are dropped
    auto valueLabel = [this](const QString &name) {
        auto *l = new QLabel(m_ground);
        l->setObjectName(name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    m_facing = valueLabel(QStringLiteral("Facing"));
    m_dx = valueLabel(QStringLiteral("Dx"));
    m_dy = valueLabel(QStringLiteral("Dy"));
    m_aaArm = valueLabel(QStringLiteral("AAArm"));
    AddLabelled(ggrid, 0, 0, QStringLiteral("Description:"), m_description, 3);
    AddLabelled(ggrid, 1, 0, QStringLiteral("Facing:"), m_facing);
    AddLabelled(ggrid, 2, 0, QStringLiteral("Dimensions(km)- Dx:"), m_dx);
    AddLabelled(ggrid, 2, 2, QStringLiteral("Dy:"), m_dy);
    AddLabelled(ggrid, 3, 0, QStringLiteral("AA Armament:"), m_aaArm, 3);
    grid->addWidget(m_weapons, 3, 0, 1, 4);
    grid->addWidget(m_ground, 3, 0, 1, 4);
    showWeapons(true);

    m_toggle = new QPushButton(QStringLiteral("Toggle"), this);
    m_toggle->setObjectName(QStringLiteral("cFToggle"));
    addButton(m_toggle);

    // The load and save positions differ on purpose of the key order: family is third to load but
    // seventh to save. The ground frame's controls are not in the table, so they are no fields of
    // the record and only the catalogue look-up fills them.
    addFields({
        {.key = f::typeId.toString(), .control = m_typeId, .loadPos = 1, .savePos = 1},
        {.key = f::name.toString(), .control = m_name, .loadPos = 2, .savePos = 2},
        {.key = f::unitFamily.toString(), .control = m_family, .binding = Binding::Custom, .loadPos = 3, .savePos = 7,
         .show =
             [this](const QString &v) {
                 // Needed before setFamily, which returns early on an empty value without touching
                 // the frames. A record with no family shown after a static one would otherwise
                 // keep the ground frame.
                 showWeapons(true);
                 setFamily(v);
             },
         .value = [this] { return fmt::codeFromItemText(family()); }},
        {.key = f::allegiance.toString(), .control = m_allegiance, .binding = Binding::Coded,
         .codes = fmt::codes::unitTypeAllegiance, .loadPos = 4, .savePos = 8},
        {.key = f::gunAmmo.toString(), .control = m_gunAmmo, .loadPos = 5, .savePos = 3},
        {.key = f::cannonAmmo.toString(), .control = m_cannonAmmo, .loadPos = 6, .savePos = 4},
        {.key = f::rocketLoad.toString(), .control = m_rocketLoad, .loadPos = 7, .savePos = 5},
        {.key = f::bombLoad.toString(), .control = m_bombLoad, .loadPos = 8, .savePos = 6},
        {.key = f::addons.toString(), .control = m_addons, .loadPos = 9, .savePos = 9},
    });

    // After the table, so the identifier's own flag is set before the look-up runs.
    connect(m_typeId, &QLineEdit::textChanged, this, [this] { lookUpCatalogue(); });
    connect(m_tFamily, &QLineEdit::textChanged, this, [this] { markChanged(f::unitFamily.toString()); });
    // activated comes from the user's choice alone, also when the same item is chosen again, so
    // setting the edit text from code does not start a pick.
    connect(m_name, &QComboBox::activated, this, &UnitTypeEditor::pickType);
    connect(m_toggle, &QPushButton::clicked, this, &UnitTypeEditor::toggleFamily);

    openAtFirstRecord();
    fillTypeList();
    FillList(m_allegiance, fmt::codeItemTexts(fmt::codes::unitTypeAllegiance));
}

QString UnitTypeEditor::family() const
{
    return m_family->text();
}

void UnitTypeEditor::setFamily(const QString &value)
{
    m_family->setText(value);
    // Marked by hand because a QLabel has no signal for a changed text.
    markChanged(f::unitFamily.toString());
    if (value.isEmpty()) {
        // Nothing to show: clear what an earlier record left behind.
        m_tFamily->clear();
        m_weapons->setTitle(kWeaponsCaption);
        return;
    }
    m_tFamily->setText(fmt::codeLabelText(fmt::codes::unitFamily, value));
    const QString caption = weaponsCaption(value);
    if (!caption.isEmpty())
        m_weapons->setTitle(caption);
    // Reached for any non-empty value, known or not: everything but the static family gets the
    // weapons frame.
    showWeapons(value != f::staticFamily);
}

void UnitTypeEditor::toggleFamily()
{
    // Only a whole number from 1 up has a partner; anything else stays as it is.
    bool ok = false;
    // Empty or non-numeric text leaves ok false, so the button then does nothing.
    const int v = family().toInt(&ok);
    if (!ok || v < 1)
        return;
    // Odd goes up and even goes down: 1 gives 2, 2 gives 1, 3 gives 4, 4 gives 3. Going through
    // setFamily keeps label, title, frame and change mark in step with the new value.
    setFamily(QString::number(v % 2 == 1 ? v + 1 : v - 1));
}

void UnitTypeEditor::showWeapons(bool weapons)
{
    m_weapons->setVisible(weapons);
    m_ground->setVisible(!weapons);
}

// Puts the default in only when the box is truly empty; a blank typed there counts as text and
// stays. Used after a load and after a look-up, as either can leave the box empty.
void UnitTypeEditor::fillEmptyAddons()
{
    if (m_addons->text().isEmpty())
        m_addons->setText(f::addonsDefault.toString());
}

void UnitTypeEditor::afterLoad()
{
    fillEmptyAddons();
}

void UnitTypeEditor::lookUpCatalogue()
{
    const QString typeId = m_typeId->text();
    // This runs at every change of the identifier, so partly typed ones stop here before the
    // settings are read.
    if (typeId.size() != fmt::catalogue::entryKeyLength)
        return;
    const QString value = ReadSetting(fmt::catalogue::unitTypes, typeId, u"");
    // An identifier the catalogue does not hold leaves all boxes as they are, so a new type can be
    // entered by hand.
    if (value.isEmpty())
        return;
    const fmt::UnitTypeEntry e = fmt::parseUnitTypeEntry(value);
    setFamily(e.family);
    m_name->setEditText(e.name);
    // The catalogue's allegiance is shown as it stands, normally the bare code.
    m_allegiance->setEditText(e.allegiance);
    if (!e.isStatic()) {
        // Set here as well because setFamily leaves the frames alone when the entry's family is
        // empty.
        showWeapons(true);
        m_gunAmmo->setText(e.gunAmmo);
        m_cannonAmmo->setText(e.cannonAmmo);
        m_rocketLoad->setText(e.rocketLoad);
        m_bombLoad->setText(e.bombLoad);
        m_addons->setText(e.addons);
        fillEmptyAddons();
    } else {
        // For a static entry the label and frame are fixed here, whatever setFamily made of the
        // entry's family text.
        m_tFamily->setText(fmt::codeLabelText(fmt::codes::unitFamily, f::staticFamily));
        showWeapons(false);
        m_description->setText(e.description);
        m_facing->setText(e.facing);
        m_dx->setText(e.dxKm);
        m_dy->setText(e.dyKm);
        m_aaArm->setText(e.aaArmament);
    }
}

void UnitTypeEditor::pickType(int item)
{
    if (item < 0 || item >= m_name->count())
        return;
    const QString text = m_name->itemText(item);
    // A picked item puts its whole text, key included, into the edit line; this cuts it back to
    // the name.
    m_name->setEditText(fmt::catalogue::unitTypeItemName(text));
    const QString key = fmt::catalogue::itemKey(text);
    // Setting a line edit to the text it already has emits no textChanged, so the look-up would
    // not run and is called directly instead.
    if (m_typeId->text() == key) {
        // Picking the type already shown fills the record again, as a changed one would.
        markChanged(f::typeId.toString());
        lookUpCatalogue();
    } else {
        // The changed text starts lookUpCatalogue through the connection made in the constructor.
        m_typeId->setText(key);
    }
}

void UnitTypeEditor::fillTypeList()
{
    QStringList items;
    for (const QString &key : fmt::keyNames(ReadSetting(fmt::catalogue::unitTypes, u"", u""))) {
        // A copy that can be modified, since each NextToken call takes the leading field off it.
        QString value = ReadSetting(fmt::catalogue::unitTypes, key, u"");
        // Dropped so that the next call yields the name: an entry starting with family 1 and name
        // Alpha is listed by its key and Alpha.
        NextToken(value, fmt::catalogue::fieldDelimiter); // the family
        items.append(fmt::catalogue::unitTypeItemText(key, NextToken(value, fmt::catalogue::fieldDelimiter)));
    }
    FillList(m_name, items);
}

} // namespace brisca
