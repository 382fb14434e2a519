// The unit type editor's own behaviour: the catalogue look-up, the family display and
// Toggle, the add-ons fill and the list of catalogue names.
#include "editor_support.h"

#include "editors/unit_type_editor.h"

#include <QGroupBox>
#include <QLabel>

using namespace brisca;
using namespace brisca::test;

namespace {

// What the Addons box shows when neither the record nor the catalogue gives a string.
const QString kZeros = QStringLiteral("0000000000000000000000000000000");

// The tests lean on a catalogue of four types, 1101, 2001, 2201 and 4101, read from the settings
// file. A record with another type_id, such as 9000, shows its own stored values alone.
class UnitTypesTest : public EditorTest
{
protected:
    UnitTypeEditor *openTypes()
    {
        auto *w = dynamic_cast<UnitTypeEditor *>(open(windows::UnitTypes));
        EXPECT_NE(w, nullptr);
        return w;
    }
    // isHidden() tells the frame's own state, whereas isVisible() is also false when a parent is
    // not shown. Both frames are checked, since exactly one of them may show at a time.
    static bool groundShown(QWidget *w)
    {
        return !child<QGroupBox>(w, QStringLiteral("GrndFrame"))->isHidden() &&
               child<QGroupBox>(w, QStringLiteral("WpnFrame"))->isHidden();
    }
    static bool weaponsShown(QWidget *w)
    {
        return child<QGroupBox>(w, QStringLiteral("GrndFrame"))->isHidden() &&
               !child<QGroupBox>(w, QStringLiteral("WpnFrame"))->isHidden();
    }
    static QString weaponsTitle(QWidget *w) { return child<QGroupBox>(w, QStringLiteral("WpnFrame"))->title(); }
    static QString label(QWidget *w, const char *name) { return child<QLabel>(w, QString::fromLatin1(name))->text(); }
};

TEST_F(UnitTypesTest, AbsentAddonsShowZerosButAreNotWrittenUnlessEdited)
{
    // The record has no addons key. The zeros are display only: after gun_ammo goes from 10 to 20,
    // the saved record still has no addons line.
    useMission("[unit_type.0]\r\ntype_id=9000\r\nname=Unknown\r\nunit_family=1\r\ngun_ammo=10\r\n");
    UnitTypeEditor *w = openTypes();
    EXPECT_EQ(text(w, QStringLiteral("Addons")), kZeros);
    EXPECT_FALSE(w->isDirty());
    typeOver(child<QLineEdit>(w, QStringLiteral("GAmmo")), QStringLiteral("20"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), "[unit_type.0]\r\ntype_id=9000\r\nname=Unknown\r\nunit_family=1\r\ngun_ammo=20\r\n");
}

TEST_F(UnitTypesTest, StaticGroundUnitShowsTheGroundFrameWithCatalogueDescription)
{
    // Type 4101 is Bofors in the catalogue but "Our gun" in the record, so the name box tells
    // which source wins. The description, facing, offsets and armament have no key in this record
    // and come from the catalogue.
    useMission("[unit_type.0]\r\ntype_id=4101\r\nname=Our gun\r\nunit_family=4\r\nallegiance=1\r\n"
               "[unit_type.1]\r\ntype_id=1101\r\nunit_family=1\r\n");
    UnitTypeEditor *w = openTypes();
    EXPECT_EQ(text(w, QStringLiteral("tFamily")), QStringLiteral("Static Ground Unit"));
    EXPECT_TRUE(groundShown(w));
    EXPECT_EQ(text(w, QStringLiteral("UName")), QStringLiteral("Our gun")) << "stored values win over the catalogue";
    EXPECT_EQ(text(w, QStringLiteral("Description")), QStringLiteral("Light AA gun pit"));
    EXPECT_EQ(label(w, "Facing"), QStringLiteral("90"));
    EXPECT_EQ(label(w, "Dx"), QStringLiteral("0.02"));
    EXPECT_EQ(label(w, "Dy"), QStringLiteral("0.03"));
    EXPECT_EQ(label(w, "AAArm"), QStringLiteral("1 x 40 mm"));
    EXPECT_TRUE(child<QLineEdit>(w, QStringLiteral("Description"))->isReadOnly());

    // Moving on to a fighter must swap the frames back, not just fill in the new values.
    typeIndex(w, QStringLiteral("1"));
    EXPECT_TRUE(weaponsShown(w));
    EXPECT_EQ(text(w, QStringLiteral("tFamily")), QStringLiteral("Fighter"));
    EXPECT_EQ(weaponsTitle(w), QStringLiteral("Fighter Weapons"));
}

TEST_F(UnitTypesTest, ToggleSwapsFighterAndBomberAndTheGroundKinds)
{
    // Toggle works within two pairs: 1 and 2 are fighter and bomber, 3 and 4 are moving and static
    // ground units. Record 0 covers the first pair and record 1 the second.
    useMission("[unit_type.0]\r\ntype_id=9000\r\nunit_family=1\r\n[unit_type.1]\r\nunit_family=3\r\n");
    UnitTypeEditor *w = openTypes();
    click(w, QStringLiteral("cFToggle"));
    EXPECT_EQ(text(w, QStringLiteral("tFamily")), QStringLiteral("Bomber"));
    EXPECT_EQ(weaponsTitle(w), QStringLiteral("Bomber Weapons"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), "[unit_type.0]\r\ntype_id=9000\r\nunit_family=2\r\n[unit_type.1]\r\nunit_family=3\r\n");
    // The file now holds 2, so going back to 1 is a new edit although it was the value first
    // loaded. That is why the move to record 1 asks about saving.
    click(w, QStringLiteral("cFToggle"));
    EXPECT_EQ(text(w, QStringLiteral("tFamily")), QStringLiteral("Fighter"));
    EXPECT_EQ(weaponsTitle(w), QStringLiteral("Fighter Weapons"));

    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdNo);
    typeIndex(w, QStringLiteral("1"));
    // A moving ground unit uses the weapons frame under a title of its own; just family 4 brings
    // up the ground frame.
    EXPECT_EQ(weaponsTitle(w), QStringLiteral("Moving Ground Unit"));
    click(w, QStringLiteral("cFToggle"));
    EXPECT_EQ(text(w, QStringLiteral("tFamily")), QStringLiteral("Static Ground Unit"));
    EXPECT_TRUE(groundShown(w));
    click(w, QStringLiteral("cFToggle"));
    EXPECT_TRUE(weaponsShown(w));
}

TEST_F(UnitTypesTest, ToggleLeavesAFamilyThatIsNoNumberAlone)
{
    // The 0 is a number but belongs to neither toggle pair, so it is left alone like the empty
    // value and the letter.
    for (const char *family : {"", "x", "0"}) {
        SCOPED_TRACE(family);
        useMission("[unit_type.0]\r\nunit_family=" + QByteArray(family) + "\r\n");
        UnitTypeEditor *w = openTypes();
        click(w, QStringLiteral("cFToggle"));
        // Compared as text, so a family rewritten in another form, for instance an empty one
        // turned into 0, would be caught.
        EXPECT_EQ(w->family(), QString::fromLatin1(family));
        EXPECT_FALSE(w->isDirty());
        w->hide();
        WindowRegistry::instance().forgetAll();
    }
}

TEST_F(UnitTypesTest, UnknownFamilyShowsQuestionMarksAndEmptyFamilyClearsTheDisplay)
{
    // The order matters: record 0 sets the title to Bomber Weapons, the unknown 7 then leaves it
    // standing, and record 2, which has no family key, resets it to plain Weapons.
    useMission("[unit_type.0]\r\nunit_family=2\r\n[unit_type.1]\r\nunit_family=7\r\n[unit_type.2]\r\nname=none\r\n");
    UnitTypeEditor *w = openTypes();
    typeIndex(w, QStringLiteral("1"));
    EXPECT_EQ(text(w, QStringLiteral("tFamily")), QStringLiteral("7 - ???"));
    EXPECT_EQ(weaponsTitle(w), QStringLiteral("Bomber Weapons")) << "an unknown family keeps the title";
    typeIndex(w, QStringLiteral("2"));
    EXPECT_EQ(text(w, QStringLiteral("tFamily")), QString());
    EXPECT_EQ(weaponsTitle(w), QStringLiteral("Weapons"));
    EXPECT_TRUE(weaponsShown(w));
}

TEST_F(UnitTypesTest, TypingAKnownIdentifierFillsTheRecordForSaving)
{
    useMission("[mission]\r\ntitle=t\r\n");
    UnitTypeEditor *w = openTypes();
    typeIndex(w, QStringLiteral("9"));
    // The keys arrive one at a time, so the look-up has to run by itself as the fourth character
    // completes the identifier, with no Enter and no change of focus.
    QTest::keyClicks(child<QLineEdit>(w, QStringLiteral("TypeId")), QStringLiteral("2201"));
    EXPECT_EQ(text(w, QStringLiteral("UName")), QStringLiteral("Heinkel"));
    EXPECT_EQ(text(w, QStringLiteral("Allegiance")), QStringLiteral("2")) << "shown as the catalogue holds it";
    EXPECT_EQ(text(w, QStringLiteral("tFamily")), QStringLiteral("Bomber"));
    click(w, QStringLiteral("cSave"));
    // Each of the nine keys the catalogue fills counts as an edit and is written, even
    // rocket_load=0. This differs from the zeros shown for an absent addons key, which are not
    // saved.
    EXPECT_EQ(missionBytes(), "[mission]\r\ntitle=t\r\n[unit_type.9]\r\n"
                              "type_id=2201\r\nname=Heinkel\r\ngun_ammo=3000\r\ncannon_ammo=180\r\nrocket_load=0\r\n"
                              "bomb_load=2000\r\nunit_family=2\r\nallegiance=2\r\n"
                              "addons=0000000000000000000000000000002\r\n");
}

TEST_F(UnitTypesTest, AnIdentifierNotOfFourCharactersOrNotInTheCatalogueChangesNothingElse)
{
    // "220" is too short, "9999" has the right length but is not in the catalogue, and "x4101"
    // contains a known identifier without being one. On the way it passes through "x410", four
    // characters that match nothing.
    for (const char *typed : {"220", "9999", "x4101"}) {
        SCOPED_TRACE(typed);
        useMission("[unit_type.0]\r\nname=Keep\r\n");
        UnitTypeEditor *w = openTypes();
        QTest::keyClicks(child<QLineEdit>(w, QStringLiteral("TypeId")), QString::fromLatin1(typed));
        EXPECT_EQ(text(w, QStringLiteral("UName")), QStringLiteral("Keep"));
        click(w, QStringLiteral("cSave"));
        // The typed identifier is still saved as it stands, and as a new key it goes after those
        // the section already has.
        EXPECT_EQ(missionBytes(), "[unit_type.0]\r\nname=Keep\r\ntype_id=" + QByteArray(typed) + "\r\n");
        w->hide();
        WindowRegistry::instance().forgetAll();
    }
}

TEST_F(UnitTypesTest, ListHoldsTheCatalogueInSettingsOrderAndPickingRunsTheLookUp)
{
    useMission("[unit_type.0]\r\nname=Old\r\n");
    UnitTypeEditor *w = openTypes();
    auto *name = child<QComboBox>(w, QStringLiteral("UName"));
    QStringList items;
    for (int i = 0; i < name->count(); ++i)
        items << name->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("1101,Spitfire"), QStringLiteral("2001,Bravo"),
                                  QStringLiteral("2201,Heinkel"), QStringLiteral("4101,Bofors")}));
    // Filling the list must not replace the stored name with the first entry.
    EXPECT_EQ(name->currentText(), QStringLiteral("Old"));

    // The pick puts 2001 in TypeId, and the catalogue values follow from that identifier just as
    // when it is typed.
    pickItem(name, QStringLiteral("2001,Bravo"));
    EXPECT_EQ(text(w, QStringLiteral("TypeId")), QStringLiteral("2001"));
    EXPECT_EQ(text(w, QStringLiteral("UName")), QStringLiteral("Bravo"));
    EXPECT_EQ(text(w, QStringLiteral("tFamily")), QStringLiteral("Bomber"));
    EXPECT_EQ(text(w, QStringLiteral("GAmmo")), QStringLiteral("3000"));
    EXPECT_EQ(text(w, QStringLiteral("Addons")), kZeros) << "an empty catalogue add-on string is filled";
    // The record had no unit_family key, so the change comes from the look-up and will be written
    // by Save.
    EXPECT_TRUE(w->isChanged(QStringLiteral("unit_family")));

    // Picking a static type shows its description and keeps the weapon fields.
    pickItem(name, QStringLiteral("4101,Bofors"));
    EXPECT_TRUE(groundShown(w));
    EXPECT_EQ(text(w, QStringLiteral("Description")), QStringLiteral("Light AA gun pit"));
    // The 3000 is left over from the pick of 2001 just before; choosing a static type does not
    // clear it.
    EXPECT_EQ(text(w, QStringLiteral("GAmmo")), QStringLiteral("3000"));
}

TEST_F(UnitTypesTest, MissingSettingsFileIsReportedOnceAndTheEditorStillWorks)
{
    useMission("[unit_type.0]\r\nname=n\r\n");
    // The path has to be set and the message queued before the window opens, because opening it is
    // what reads the settings file.
    appState().SettingsFile = dir.file(QStringLiteral("absent.ini"));
    prompts.expectMessage(QStringLiteral("Cannot read ") + appState().SettingsFile, 16);
    UnitTypeEditor *w = openTypes();
    // Without a catalogue the list is empty, but the name box still takes typed text and Save
    // writes it.
    EXPECT_EQ(child<QComboBox>(w, QStringLiteral("UName"))->count(), 0);
    typeOver(child<QComboBox>(w, QStringLiteral("UName")), QStringLiteral("m"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), "[unit_type.0]\r\nname=m\r\n");
}

} // namespace
