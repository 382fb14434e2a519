/*
 * Edits one unit type section, with help from a catalogue in the settings file. A type id of the
 * right length, typed or picked, is looked up there, and a known one fills the other fields. The
 * family code decides which of two frames is visible, weapons or static ground unit, and setFamily
 * keeps the code, its shown name, the frame title and that choice in step. Both frames and the
 * hidden family label must exist before the first record is opened, because loading the family row
 * uses them.
 */
#include "editors/unit_type_editor.h"

#include "store/profile_store.h"
#include "base/text.h"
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

// The neutral title, used when the frame is created and again when a record has no family.
const QString kWeaponsCaption = QStringLiteral("Weapons");

// What the weapons frame is titled for each known family; other values keep the title.
QString weaponsCaption(const QString &family)
{
    // Families 1 and 2 have fixed titles here, while 3 and 4 take their label from the code table.
    // An unknown code such as "7" gets an empty text, which setFamily reads as no new title.
    if (family == u"1")
        return QStringLiteral("Fighter Weapons");
    if (family == u"2")
        return QStringLiteral("Bomber Weapons");
    if (family == u"3" || family == u"4")
        return fmt::codeLabelText(fmt::codes::unitFamily, family);
    return {};
}

} // namespace

UnitTypeEditor::UnitTypeEditor(std::shared_ptr<MissionDocument> document, QWidget *parent)
    : RecordEditor({windows::UnitTypes, QStringLiteral("Unit Types: "), f::prefix, QStringLiteral("Unit Type."),
                    Placement::TopRight},
                   std::move(document), parent)
{
    // The family value itself is held in a hidden label; tFamily only shows its name.
    m_family = new QLabel(this);
    // The code needs a place of its own because tFamily holds only the label made from it. The
    // family row's value is read from here when the record is saved.
    m_family->setObjectName(QStringLiteral("lFamily"));
    m_family->hide();

    const QString fromCatalogue = QStringLiteral(" of the static ground unit, from the catalogue; shown only");
    // Load and save order differ, so each stored row gives both positions. Family is loaded third,
    // before the ammunition and loads, but saved seventh, after them. Each of the two columns must
    // hold the numbers 1 to 9 once. Rows without a key have no positions.
    addRows({
        {.control = {&m_typeId, QStringLiteral("TypeId"), QStringLiteral("Type Id:"),
                     QStringLiteral("Unit type identifier, 4 characters, a key of the unit_types catalogue "
                                    "in Brisca.ini; a known identifier fills the record from the catalogue")},
         .key = f::typeId.toString(), .loadPos = 1, .savePos = 1},
        {.control = {&m_name, QStringLiteral("UName"), QStringLiteral("Name:"),
                     QStringLiteral("Name of the unit type; choosing a type from the catalogue list fills "
                                    "the record")},
         .key = f::name.toString(), .loadPos = 2, .savePos = 2},
        {.control = {&m_tFamily, QStringLiteral("tFamily"), QStringLiteral("Family:"),
                     QStringLiteral("Family of the unit type; Toggle changes it")},
         .key = f::unitFamily.toString(), .binding = Binding::Custom, .codes = fmt::codes::unitFamily,
         .loadPos = 3, .savePos = 7,
         .show =
             [this](const QString &v) {
                 // Needed ahead of setFamily, which returns early on an empty family without
                 // touching the frames. Otherwise the ground frame of a static record would stay
                 // up for a following record that has no family.
                 showWeapons(true);
                 setFamily(v);
             },
         .value = [this] { return fmt::codeFromItemText(family()); }},
        {.control = {&m_allegiance, QStringLiteral("Allegiance"), QStringLiteral("Allegiance:"),
                     QStringLiteral("Side the unit type belongs to")},
         .key = f::allegiance.toString(), .binding = Binding::Coded, .codes = fmt::codes::unitTypeAllegiance,
         .loadPos = 4, .savePos = 8},
        {.control = {&m_gunAmmo, QStringLiteral("GAmmo"), QStringLiteral("Gun Ammo:"),
                     QStringLiteral("Gun ammunition, stored as typed")},
         .key = f::gunAmmo.toString(), .loadPos = 5, .savePos = 3},
        {.control = {&m_cannonAmmo, QStringLiteral("CAmmo"), QStringLiteral("Cannon Ammo:"),
                     QStringLiteral("Cannon ammunition, stored as typed")},
         .key = f::cannonAmmo.toString(), .loadPos = 6, .savePos = 4},
        {.control = {&m_rocketLoad, QStringLiteral("RLoad"), QStringLiteral("Rocket Load:"),
                     QStringLiteral("Rocket load, stored as typed")},
         .key = f::rocketLoad.toString(), .loadPos = 7, .savePos = 5},
        {.control = {&m_bombLoad, QStringLiteral("BLoad"), QStringLiteral("Bomb Load:"),
                     QStringLiteral("Bomb load, stored as typed")},
         .key = f::bombLoad.toString(), .loadPos = 8, .savePos = 6},
        {.control = {&m_addons, QStringLiteral("Addons"), QStringLiteral("Addons:"),
                     QStringLiteral("Add-on string, stored as typed and never interpreted; an empty one is "
                                    "offered as 31 zeros")},
         .key = f::addons.toString(), .loadPos = 9, .savePos = 9},
        // The static ground unit's description: filled from the catalogue, never stored.
        {.control = {&m_description, QStringLiteral("Description"), QStringLiteral("Description:"),
                     QStringLiteral("Description") + fromCatalogue}},
        {.control = {&m_facing, QStringLiteral("Facing"), QStringLiteral("Facing:"),
                     QStringLiteral("Facing") + fromCatalogue}},
        {.control = {&m_dx, QStringLiteral("Dx"), QStringLiteral("Dimensions(km)- Dx:"),
                     QStringLiteral("Dimension Dx in km") + fromCatalogue}},
        {.control = {&m_dy, QStringLiteral("Dy"), QStringLiteral("Dy:"),
                     QStringLiteral("Dimension Dy in km") + fromCatalogue}},
        {.control = {&m_aaArm, QStringLiteral("AAArm"), QStringLiteral("AA Armament:"),
                     QStringLiteral("AA armament") + fromCatalogue}},
    });
    m_name->setMinimumContentsLength(24);
    // The user changes the family through Toggle, or by way of the catalogue, not by typing its
    // name.
    m_tFamily->setEnabled(false);
    m_description->setReadOnly(true); // shown only: typed characters are dropped
    for (QLabel *value : {m_facing, m_dx, m_dy, m_aaArm}) {
        // These values are labels and not text boxes; the flag lets the user still mark and copy
        // them.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Without a name of its own a value label is read out as its value: it is named by its
        // caption, and its value is its description.
        if (value->accessibleName().isEmpty())
            if (const QLabel *label = labelOf(value))
                value->setAccessibleName(CaptionName(label->text()));
    }

    QGridLayout *grid = body();
    addLabelled(grid, 0, 0, m_typeId);
    addLabelled(grid, 1, 0, m_name, 3);
    addLabelled(grid, 2, 0, m_tFamily);
    addLabelled(grid, 2, 2, m_allegiance);

    m_weapons = new QGroupBox(kWeaponsCaption, this);
    m_weapons->setObjectName(QStringLiteral("WpnFrame"));
    auto *wgrid = new QGridLayout(m_weapons);
    addLabelled(wgrid, 0, 0, m_gunAmmo);
    addLabelled(wgrid, 0, 2, m_cannonAmmo);
    addLabelled(wgrid, 1, 0, m_rocketLoad);
    addLabelled(wgrid, 1, 2, m_bombLoad);
    addLabelled(wgrid, 2, 0, m_addons, 3);

    // The ground frame shares the weapons frame's place; one of the two is shown.
    m_ground = new QGroupBox(fmt::codeLabelText(fmt::codes::unitFamily, f::staticFamily), this);
    m_ground->setObjectName(QStringLiteral("GrndFrame"));
    auto *ggrid = new QGridLayout(m_ground);
    addLabelled(ggrid, 0, 0, m_description, 3);
    addLabelled(ggrid, 1, 0, m_facing);
    addLabelled(ggrid, 2, 0, m_dx);
    addLabelled(ggrid, 2, 2, m_dy);
    addLabelled(ggrid, 3, 0, m_aaArm, 3);
    // Both frames go into the same grid cells, row 3 across four columns, so they would lie on top
    // of each other if both were visible.
    grid->addWidget(m_weapons, 3, 0, 1, 4);
    grid->addWidget(m_ground, 3, 0, 1, 4);
    // Sets a definite state before any record is loaded: weapons shown, ground hidden.
    showWeapons(true);

    m_toggle = new QPushButton(QStringLiteral("Toggle"), this);
    m_toggle->setObjectName(QStringLiteral("cFToggle"));
    addButton(m_toggle);

    // After the table, so the identifier's own flag is set before the look-up runs.
    connect(m_typeId, &QLineEdit::textChanged, this, [this] { lookUpCatalogue(); });
    // Covers changes of the shown name made outside setFamily, as in the static branch of
    // lookUpCatalogue. setFamily also sets the flag itself.
    connect(m_tFamily, &QLineEdit::textChanged, this, [this] { markChanged(f::unitFamily.toString()); });
    connect(m_name, &QComboBox::activated, this, &UnitTypeEditor::pickType);
    connect(m_toggle, &QPushButton::clicked, this, &UnitTypeEditor::toggleFamily);

    // Opened only after the frames and connections are in place, since showing a record runs the
    // family row's show function and so showWeapons.
    openAtFirstRecord();
    fillTypeList();
    FillList(m_allegiance, fmt::codeItemTexts(fmt::codes::unitTypeAllegiance));
}

QString UnitTypeEditor::family() const
{
    return m_family->text();
}

// The one place that writes the hidden family label. Loading, Toggle and the catalogue look-up all
// come through here, so the code and its shown name do not drift apart.
void UnitTypeEditor::setFamily(const QString &value)
{
    m_family->setText(value);
    // Flagged by hand, because a QLabel has no signal for a changed text, and tFamily stays silent
    // if its new text equals the old one.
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
    // An unknown family also shows the weapons frame; only the static code brings up the ground
    // frame.
    showWeapons(value != f::staticFamily);
}

void UnitTypeEditor::toggleFamily()
{
    // Only a whole number from 1 up has a partner; anything else stays as it is.
    bool ok = false;
    // An empty or non-numeric family fails the conversion, and 0 or a negative number fails the
    // second test. Either way nothing is marked as changed.
    const int v = family().toInt(&ok);
    if (!ok || v < 1)
        return;
    // Families form pairs of an odd number and the even one after it: 1 becomes 2 and 2 becomes 1,
    // 3 becomes 4 and 4 becomes 3.
    setFamily(QString::number(v % 2 == 1 ? v + 1 : v - 1));
}

// Sets both frames in one step, so that one is hidden whenever the other is shown. Visibility
// should be changed only through here.
void UnitTypeEditor::showWeapons(bool weapons)
{
    m_weapons->setVisible(weapons);
    m_ground->setVisible(!weapons);
}

// Runs after a load and after a catalogue fill of a non-static type. Text that is already there is
// kept.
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
    // Runs on each change of the type id, so the length test comes first: while an identifier is
    // being typed, the settings file is not read until the length fits.
    const QString typeId = m_typeId->text();
    if (typeId.size() != fmt::catalogue::entryKeyLength)
        return;
    const QString value = ReadSetting(fmt::catalogue::unitTypes, typeId, u"");
    // An unknown identifier leaves the whole record as it is, which allows types that the
    // catalogue does not list.
    if (value.isEmpty())
        return;
    const fmt::UnitTypeEntry e = fmt::parseUnitTypeEntry(value);
    setFamily(e.family);
    m_name->setEditText(e.name);
    // The catalogue's allegiance is shown as it stands, normally the bare code.
    m_allegiance->setEditText(e.allegiance);
    // The two branches fill only the fields of their own frame; those of the hidden frame keep
    // what they had. showWeapons is called here as well because setFamily leaves the frames alone
    // if the entry's family is empty.
    if (!e.isStatic()) {
        showWeapons(true);
        m_gunAmmo->setText(e.gunAmmo);
        m_cannonAmmo->setText(e.cannonAmmo);
        m_rocketLoad->setText(e.rocketLoad);
        m_bombLoad->setText(e.bombLoad);
        m_addons->setText(e.addons);
        fillEmptyAddons();
    } else {
        // isStatic() decides in this branch, so the family name and the frame are set here
        // whatever setFamily made of the entry's family.
        m_tFamily->setText(fmt::codeLabelText(fmt::codes::unitFamily, f::staticFamily));
        showWeapons(false);
        m_description->setText(e.description);
        ShowLabelValue(m_facing, e.facing);
        ShowLabelValue(m_dx, e.dxKm);
        ShowLabelValue(m_dy, e.dyKm);
        ShowLabelValue(m_aaArm, e.aaArmament);
    }
}

void UnitTypeEditor::pickType(int item)
{
    if (item < 0 || item >= m_name->count())
        return;
    const QString text = m_name->itemText(item);
    // Replaces the combined item text in the edit field with the name. This precedes the look-up,
    // which may then put the catalogue's name in its place.
    m_name->setEditText(fmt::catalogue::unitTypeItemName(text));
    const QString key = fmt::catalogue::itemKey(text);
    // Setting a line edit to the text it already has sends no textChanged, so the look-up would
    // not start by itself. This lets a user pick the same type to undo edits to its catalogue
    // fields.
    if (m_typeId->text() == key) {
        // Picking the type already shown fills the record again, as a changed one would.
        markChanged(f::typeId.toString());
        lookUpCatalogue();
    } else {
        // The textChanged signal of this call starts lookUpCatalogue through the connection made
        // in the constructor.
        m_typeId->setText(key);
    }
}

void UnitTypeEditor::fillTypeList()
{
    QStringList items;
    // Reading with an empty key yields the names of the section's keys, and each key is a type id.
    // The items stay in that order; nothing is sorted here.
    for (const QString &key : fmt::keyNames(ReadSetting(fmt::catalogue::unitTypes, u"", u""))) {
        QString value = ReadSetting(fmt::catalogue::unitTypes, key, u"");
        // NextToken takes the token off the front of value, so this call has to come first: it
        // removes the family, and the next call then returns the name.
        NextToken(value, fmt::catalogue::fieldDelimiter); // the family
        items.append(fmt::catalogue::unitTypeItemText(key, NextToken(value, fmt::catalogue::fieldDelimiter)));
    }
    FillList(m_name, items);
}

} // namespace brisca
