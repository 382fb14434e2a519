// The unit editor's own behaviour: the unit type picker, the jump to the unit type,
// Duplicate, the player flag and positions from the map.
#include "editor_support.h"

#include "editors/unit_editor.h"
#include "store/profile_store.h"

using namespace brisca;
using namespace brisca::test;

namespace {

// These tests write a small mission, drive the unit window with real clicks and keys, and mostly
// compare the whole file with the expected bytes. That checks key order, CRLF line ends and the
// untouched records in one go, so a change in what Save writes shows up here even when the boxes
// look right.
class UnitTest : public EditorTest
{
protected:
    // Uses EXPECT_NE because the ASSERT_ macros return without a value and so cannot stand in a
    // function that returns a pointer.
    UnitEditor *openUnit()
    {
        auto *w = dynamic_cast<UnitEditor *>(open(windows::Unit));
        EXPECT_NE(w, nullptr);
        return w;
    }
    QComboBox *combo(QWidget *w, const char *name) { return child<QComboBox>(w, QString::fromLatin1(name)); }
};

// The values are picked for Duplicate: id 1099 carries into 1100, and is_player_aircraft=1 is the
// key the copy must lose. The keys stand in the order the window writes them, so the expected copy
// is this text with a new header and id and without the player line.
const QByteArray kUnit5 = "[unit.5]\r\n"
                          "id=1099\r\n"
                          "type_id=2201\r\n"
                          "name=Heinkel\r\n"
                          "position_lat=N50 59.000\r\n"
                          "position_lon=E1 2.500\r\n"
                          "position_alt=3000\r\n"
                          "position_pbh=0,0,270\r\n"
                          "speed=320\r\n"
                          "skill=3\r\n"
                          "is_player_aircraft=1\r\n"
                          "level=1\r\n"
                          "points=25\r\n"
                          "damage=2\r\n";

TEST_F(UnitTest, DuplicateCopiesTheShownUnitIntoTheNextRecordAndShowsIt)
{
    useMission(kUnit5);
    UnitEditor *w = openUnit();
    typeIndex(w, QStringLiteral("5"));
    // Taken after the move to record 5, so the difference below counts the work of Duplicate
    // alone.
    const quint64 before = writes();
    click(w, QStringLiteral("cDup"));
    // The source record stays byte for byte, player flag included. The copy leaves the flag out
    // altogether instead of writing it as 0.
    EXPECT_EQ(missionBytes(), kUnit5 + "[unit.6]\r\n"
                                       "id=1100\r\n"
                                       "type_id=2201\r\n"
                                       "name=Heinkel\r\n"
                                       "position_lat=N50 59.000\r\n"
                                       "position_lon=E1 2.500\r\n"
                                       "position_alt=3000\r\n"
                                       "position_pbh=0,0,270\r\n"
                                       "speed=320\r\n"
                                       "skill=3\r\n"
                                       "level=1\r\n"
                                       "points=25\r\n"
                                       "damage=2\r\n");
    // The twelve keys of the copy go out as one write, not one per key.
    EXPECT_EQ(writes(), before + 1);
    EXPECT_EQ(indexBox(w)->text(), QStringLiteral("6"));
    EXPECT_EQ(text(w, QStringLiteral("Id")), QStringLiteral("1100"));
    EXPECT_FALSE(child<QCheckBox>(w, QStringLiteral("IsPlayer"))->isChecked()) << "the copy is never the player";
    EXPECT_FALSE(w->isDirty());
}

TEST_F(UnitTest, DuplicateOntoAnExistingRecordIsRefused)
{
    // A record holding nothing but a name is enough to block the copy. Duplicate does not look for
    // the next free number or merge into what is there.
    useMission(kUnit5 + "[unit.6]\r\nname=taken\r\n");
    UnitEditor *w = openUnit();
    typeIndex(w, QStringLiteral("5"));
    // Queued before the click, because the message comes up while the click is being handled.
    prompts.expectMessage(
        QStringLiteral("unit.6 already exists!\r\n"
                       "Duplicate copies into the record after the shown one, which must be free."),
        48);
    click(w, QStringLiteral("cDup"));
    EXPECT_EQ(missionBytes(), original);
    EXPECT_EQ(indexBox(w)->text(), QStringLiteral("5"));
}

TEST_F(UnitTest, DuplicateTakesTheIdentifiersLeadingNumber)
{
    // The copy's id is the leading number plus one. "42x7" reads as 42 and gives 43, and the blank
    // before 7 is skipped. Text without a leading number counts as 0, so both "abc" and the empty
    // id give 1.
    struct Row { const char *id; const char *copy; } rows[] = {
        {"1099", "1100"}, {"abc", "1"}, {"", "1"}, {"42x7", "43"}, {" 7", "8"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        // The stored id is 9, so a copy made from the file instead of the window would get 10,
        // which no row expects.
        useMission("[unit.0]\r\nid=9\r\nname=n\r\n");
        UnitEditor *w = openUnit();
        typeIndex(w, QStringLiteral("0"));
        typeOver(child<QLineEdit>(w, QStringLiteral("Id")), QString::fromLatin1(r.id));
        // The copy is taken from the window, so the unsaved Id counts; the source is then
        // asked about and left alone.
        prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdNo);
        click(w, QStringLiteral("cDup"));
        // The line end in the pattern matters: without it an expected id of 1 would also match a
        // longer one such as 1100.
        EXPECT_TRUE(missionBytes().contains("[unit.1]\r\nid=" + QByteArray(r.copy) + "\r\n"));
        EXPECT_TRUE(missionBytes().startsWith("[unit.0]\r\nid=9\r\nname=n\r\n[unit.1]")) << "source unchanged";
        // hide() sends no close event, so ending a row cannot bring up another save question. The
        // registry is then emptied before the next row opens its window on a fresh mission.
        w->hide();
        WindowRegistry::instance().forgetAll();
    }
}

TEST_F(UnitTest, TypeListIsBuiltFromUnitTypeRecordsZeroTo255Sorted)
{
    // Each record tests one rule: 7 has no name and is still listed, as "1101,"; 4 has no type_id
    // and is left out; 255 is the last one read. Record 256 would sort to the front as 0001 if the
    // scan went too far. The missing records 1 and 2 do not end this scan.
    useMission("[unit_type.0]\r\ntype_id=2201\r\nname=Heinkel\r\n"
               "[unit_type.3]\r\ntype_id=1234\r\nname=Alpha\r\n"
               "[unit_type.4]\r\nname=no id\r\n"
               "[unit_type.7]\r\ntype_id=1101\r\n"
               "[unit_type.255]\r\ntype_id=9999\r\nname=Last\r\n"
               "[unit_type.256]\r\ntype_id=0001\r\nname=Beyond\r\n"
               "[unit.0]\r\nid=1\r\nname=Keep\r\n");
    UnitEditor *w = openUnit();
    QComboBox *name = combo(w, "UName");
    QStringList items;
    for (int i = 0; i < name->count(); ++i)
        items << name->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("1101,"), QStringLiteral("1234,Alpha"), QStringLiteral("2201,Heinkel"),
                                  QStringLiteral("9999,Last")}));
    // QComboBox makes the first item current when an empty list gets one, which would put a list
    // entry in place of the stored name and could look like an edit.
    EXPECT_EQ(name->currentText(), QStringLiteral("Keep")) << "filling the list leaves the loaded name";
    EXPECT_FALSE(w->isDirty());
}

TEST_F(UnitTest, PickingATypeFillsTypeIdAndNameForSaving)
{
    useMission("[unit_type.0]\r\ntype_id=1234\r\nname=Alpha\r\n[unit.0]\r\nid=1\r\ntype_id=0000\r\nname=Old\r\n");
    UnitEditor *w = openUnit();
    // The item is split at the comma: 1234 goes to TypeId and Alpha stays in the name box. Both
    // keys must count as changed, or Save would leave a new name beside the old type number.
    pickItem(combo(w, "UName"), QStringLiteral("1234,Alpha"));
    EXPECT_EQ(text(w, QStringLiteral("TypeId")), QStringLiteral("1234"));
    EXPECT_EQ(text(w, QStringLiteral("UName")), QStringLiteral("Alpha"));
    EXPECT_TRUE(w->isChanged(QStringLiteral("type_id")));
    EXPECT_TRUE(w->isChanged(QStringLiteral("name")));
    click(w, QStringLiteral("cSave"));
    EXPECT_TRUE(missionBytes().endsWith("[unit.0]\r\nid=1\r\ntype_id=1234\r\nname=Alpha\r\n"));
}

TEST_F(UnitTest, DoubleClickOnTypeIdOpensItsUnitTypeBeforeTheFirstGap)
{
    // The look-up walks the unit types from record 0 and stops at the first missing one. Type 2201
    // is found at record 1, while 4101 at record 3 lies behind the missing record 2.
    useMission("[unit_type.0]\r\ntype_id=1101\r\n[unit_type.1]\r\ntype_id=2201\r\n[unit_type.3]\r\ntype_id=4101\r\n"
               "[unit.0]\r\ntype_id=2201\r\n[unit.1]\r\ntype_id=4101\r\n");
    UnitEditor *w = openUnit();
    QTest::mouseDClick(child<QLineEdit>(w, QStringLiteral("TypeId")), Qt::LeftButton);
    QWidget *types = WindowRegistry::instance().find(windows::UnitTypes);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(indexBox(types)->text(), QStringLiteral("1"));
    // Closed so that the null result below shows the second double-click opened nothing, rather
    // than finding this window again.
    types->close();

    // Record 3 comes after the gap at 2, so its type is never found.
    typeIndex(w, QStringLiteral("1"));
    QTest::mouseDClick(child<QLineEdit>(w, QStringLiteral("TypeId")), Qt::LeftButton);
    EXPECT_EQ(WindowRegistry::instance().find(windows::UnitTypes), nullptr);
    EXPECT_TRUE(prompts.calls.isEmpty());
}

TEST_F(UnitTest, PlayerFlagIsWrittenOnlyWhenClicked)
{
    // Unit 1 has no flag key at all, which is shown as an unchecked box.
    useMission("[unit.0]\r\nid=1\r\nis_player_aircraft=1\r\n[unit.1]\r\nid=2\r\n");
    UnitEditor *w = openUnit();
    auto *player = child<QCheckBox>(w, QStringLiteral("IsPlayer"));
    EXPECT_TRUE(player->isChecked());
    // Space clears the box, and Save then writes 0 in place of the 1; the key is not removed.
    QTest::keyClick(player, Qt::Key_Space);
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), "[unit.0]\r\nid=1\r\nis_player_aircraft=0\r\n[unit.1]\r\nid=2\r\n");

    typeIndex(w, QStringLiteral("1"));
    EXPECT_FALSE(player->isChecked());
    typeOver(child<QLineEdit>(w, QStringLiteral("Id")), QStringLiteral("3"));
    click(w, QStringLiteral("cSave"));
    // Saving another field of unit 1 adds no is_player_aircraft=0 line, so an absent flag stays
    // absent until the box itself is used.
    EXPECT_EQ(missionBytes(), "[unit.0]\r\nid=1\r\nis_player_aircraft=0\r\n[unit.1]\r\nid=3\r\n");
}

TEST_F(UnitTest, CodedFieldsShowTheirLabels)
{
    useMission("[unit.0]\r\nskill=1\r\nlevel=2\r\ndamage=\r\n");
    UnitEditor *w = openUnit();
    // The boxes show code and label, the file holds the code alone. An empty value stays empty and
    // is not shown as code 0.
    EXPECT_EQ(text(w, QStringLiteral("Skill")), QStringLiteral("1 - Rookie+"));
    EXPECT_EQ(text(w, QStringLiteral("Level")), QStringLiteral("2 - Ace"));
    EXPECT_EQ(text(w, QStringLiteral("Damage")), QString());
    // A chosen item is stored as its code.
    pickItem(combo(w, "Damage"), QStringLiteral("1 - Minor"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), "[unit.0]\r\nskill=1\r\nlevel=2\r\ndamage=1\r\n");
}

TEST_F(UnitTest, PositionFromTheMapCountsAsAnEdit)
{
    useMission("[unit.0]\r\nposition_lat=N1\r\nposition_lon=E1\r\nspeed=1\r\n");
    UnitEditor *w = openUnit();
    EXPECT_TRUE(dynamic_cast<PositionTarget *>(w)->hasPosition());
    // The file has no unit.4, so both position boxes are empty there.
    typeIndex(w, QStringLiteral("4"));
    EXPECT_FALSE(dynamic_cast<PositionTarget *>(w)->hasPosition()) << "an empty record has none to lose";
    typeIndex(w, QStringLiteral("0"));
    // Nothing is typed here: setPosition itself must mark both keys as changed, or the Save below
    // would write neither. The speed is left as it was.
    dynamic_cast<PositionTarget *>(w)->setPosition(QStringLiteral("N51 30.500"), QStringLiteral("W0 7.250"));
    EXPECT_EQ(text(w, QStringLiteral("PLat")), QStringLiteral("N51 30.500"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), "[unit.0]\r\nposition_lat=N51 30.500\r\nposition_lon=W0 7.250\r\nspeed=1\r\n");
}

TEST_F(UnitTest, SaveWritesTheFieldsInTableOrder)
{
    useMission("[mission]\r\ntitle=t\r\n");
    UnitEditor *w = openUnit();
    typeIndex(w, QStringLiteral("3"));
    // The edits are made as points, skill, id, flag, but the file gets id, skill, flag, points.
    // The new section holds just these four keys; boxes left empty add no lines.
    typeOver(child<QLineEdit>(w, QStringLiteral("Points")), QStringLiteral("5"));
    typeOver(combo(w, "Skill"), QStringLiteral("4"));
    typeOver(child<QLineEdit>(w, QStringLiteral("Id")), QStringLiteral("1200"));
    QTest::keyClick(child<QCheckBox>(w, QStringLiteral("IsPlayer")), Qt::Key_Space);
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), "[mission]\r\ntitle=t\r\n[unit.3]\r\nid=1200\r\nskill=4\r\nis_player_aircraft=1\r\npoints=5\r\n");
}

TEST_F(UnitTest, TypingInTheNameGoesOnWhereItWasWhenTheMissionChangesElsewhere)
{
    const QByteArray types = "[unit_type.0]\r\ntype_id=1101\r\nname=Spitfire\r\n";
    struct Change
    {
        const char *label;
        QByteArray after;  // the file as another program leaves it
        int listed;        // the items UName lists then
    } changes[] = {
        {"another key", types + "[unit.0]\r\nid=2\r\nname=Spitfire\r\n", 1},
        {"a new unit type", types + "[unit_type.1]\r\ntype_id=2201\r\nname=Heinkel\r\n[unit.0]\r\nid=1\r\nname=Spitfire\r\n",
         2},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.label);
        useMission(types + "[unit.0]\r\nid=1\r\nname=Spitfire\r\n");
        UnitEditor *w = openUnit();
        QLineEdit *name = combo(w, "UName")->lineEdit();
        name->setFocus();
        // Position 4 splits the name as Spit|fire, and XX moves the cursor to 6. A refresh that
        // set the text again would send the cursor to the end and the later Y would give
        // SpitXXfireY.
        name->setCursorPosition(4);
        QTest::keyClicks(name, QStringLiteral("XX"));

        ageFile(dir.write(QStringLiteral("test.mis"), c.after));
        // The outside change has to be noticed and its events delivered before Y is typed,
        // otherwise the test would not cover typing after a refresh.
        CheckProfileFile(mission);
        QCoreApplication::processEvents();
        // In the second case the count goes from 1 to 2, which shows that the list really was
        // refilled under the half-typed name.
        EXPECT_EQ(combo(w, "UName")->count(), c.listed);

        QTest::keyClicks(name, QStringLiteral("Y"));
        EXPECT_EQ(name->text(), QStringLiteral("SpitXXYfire"));
        EXPECT_TRUE(w->isChanged(QStringLiteral("name")));
        prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdNo);
        w->close();
        // processEvents() does not carry out deferred deletes when called like this, so they are
        // sent by hand and the old window is gone before the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
