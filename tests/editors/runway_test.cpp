// The runway editor's own behaviour: the Id list of 4-character catalogue keys, the
// catalogue fill from the runway and detail entries, and id saved as 4 characters.
#include "editor_support.h"

#include "editors/runway_editor.h"

using namespace brisca;
using namespace brisca::test;

namespace {

// The tests below tell two things apart: loading a record shows what the file holds, while
// choosing or typing an Id fills the other boxes from the catalogue.
class RunwayTest : public EditorTest
{
protected:
    // An ASSERT is allowed only in functions that return void, so a wrong window is reported here
    // and the null pointer is still returned.
    RecordEditor *openRunway()
    {
        auto *w = dynamic_cast<RecordEditor *>(open(windows::Runway));
        EXPECT_NE(w, nullptr);
        return w;
    }
    static QComboBox *id(QWidget *w) { return child<QComboBox>(w, QStringLiteral("Id")); }
};

// Each item is the key, a hyphen and the name. The record has no id, so the box stays empty
// instead of showing the first item, and the window is not marked as edited.
TEST_F(RunwayTest, ListHoldsOnlyFourCharacterKeysInSettingsOrder)
{
    useMission("[runway.0]\r\nheading=1\r\n");
    RecordEditor *w = openRunway();
    QStringList items;
    for (int i = 0; i < id(w)->count(); ++i)
        items << id(w)->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("BIGG-Biggin Hill"), QStringLiteral("HAWK-Hawkinge"),
                                  QStringLiteral("MANS-Manston")}));
    EXPECT_EQ(id(w)->currentText(), QString());
    EXPECT_FALSE(w->isDirty());
}

// The catalogue has heading 210 for BIGG and the file has 99. Opening the record must show 99: a
// fill at this point would replace the user's own values without an edit.
TEST_F(RunwayTest, StoredKnownIdShowsItsNameWhileTheBoxesShowTheStoredValues)
{
    useMission("[runway.0]\r\nid=BIGG\r\nheading=99\r\nbase_lat=N1 0.000\r\nlanding_stop_pos=5,5\r\n");
    RecordEditor *w = openRunway();
    EXPECT_EQ(id(w)->currentText(), QStringLiteral("BIGG-Biggin Hill"));
    EXPECT_EQ(text(w, QStringLiteral("Heading")), QStringLiteral("99"));
    EXPECT_EQ(text(w, QStringLiteral("BLat")), QStringLiteral("N1 0.000"));
    EXPECT_EQ(text(w, QStringLiteral("LdgStopP")), QStringLiteral("5,5"));
    EXPECT_EQ(text(w, QStringLiteral("BLong")), QString()) << "a missing key shows empty, not the catalogue";
    EXPECT_EQ(text(w, QStringLiteral("UnitsAcross")), QString());
    EXPECT_FALSE(w->isDirty());
}

// Picking an item does fill the record. The new section lists the keys in the editor's own order,
// the id is cut from "BIGG-Biggin Hill" to its first four characters, and all eleven keys reach
// the disk in one write.
TEST_F(RunwayTest, PickingARunwayFillsAndSavesAllElevenKeysInOrder)
{
    useMission("[mission]\r\ntitle=t\r\n");
    RecordEditor *w = openRunway();
    pickItem(id(w), QStringLiteral("BIGG-Biggin Hill"));
    EXPECT_EQ(text(w, QStringLiteral("ToStartP")), QStringLiteral("0,10"));
    const quint64 before = writes();
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), "[mission]\r\ntitle=t\r\n[runway.0]\r\n"
                              "id=BIGG\r\nheading=210\r\nunits_across=2\r\n"
                              "base_lat=N51 19.848\r\nbase_lon=E0 1.950\r\nbase_alt=600\r\n"
                              "takeoff_start_pos=0,10\r\ntakeoff_stop_pos=0,900\r\nlanding_start_pos=0,1000\r\n"
                              "landing_touchdown_pos=10,200\r\nlanding_stop_pos=0,900\r\n");
    EXPECT_EQ(writes(), before + 1);
}

// Two characters are too few for a catalogue key, so nothing is filled in and the heading stays 7.
// The id is new to the section and is therefore added after the heading.
TEST_F(RunwayTest, ShortIdIsOnlyMarkedAndSavedAsTyped)
{
    useMission("[runway.0]\r\nheading=7\r\n");
    RecordEditor *w = openRunway();
    QTest::keyClicks(id(w)->lineEdit(), QStringLiteral("12"));
    EXPECT_EQ(text(w, QStringLiteral("Heading")), QStringLiteral("7"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), "[runway.0]\r\nheading=7\r\nid=12\r\n");
}

// The first four characters are still MANS after the extra letters, so the box returns to the full
// entry and the fill runs again. It replaces the stored heading 1 with the catalogue's 280.
TEST_F(RunwayTest, TypingAfterAKnownIdentifierSetsItBackAndFillsAgain)
{
    useMission("[runway.0]\r\nid=MANS\r\nheading=1\r\n");
    RecordEditor *w = openRunway();
    QLineEdit *edit = id(w)->lineEdit();
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("xy"));
    EXPECT_EQ(id(w)->currentText(), QStringLiteral("MANS-Manston"));
    EXPECT_EQ(text(w, QStringLiteral("Heading")), QStringLiteral("280"));
    // A detail entry with fewer fields leaves the missing ones empty, pairs as ",".
    EXPECT_EQ(text(w, QStringLiteral("UnitsAcross")), QStringLiteral("3"));
    EXPECT_EQ(text(w, QStringLiteral("ToStartP")), QStringLiteral("1,2"));
    // A position is two fields joined by a comma; when the entry has neither of them, the comma
    // alone is left.
    EXPECT_EQ(text(w, QStringLiteral("ToStopP")), QStringLiteral(","));
    click(w, QStringLiteral("cSave"));
    EXPECT_TRUE(missionBytes().startsWith("[runway.0]\r\nid=MANS\r\nheading=280\r\n"));
}

// The fill has two sources. HAWK has a runway entry, so the base boxes take its fields and go
// empty where it lacks one, but it has no detail entry, so the stored units and positions stay.
TEST_F(RunwayTest, EntryWithoutDetailLeavesTheDetailBoxesAlone)
{
    useMission("[runway.0]\r\nunits_across=4\r\ntakeoff_start_pos=1,1\r\n");
    RecordEditor *w = openRunway();
    QTest::keyClicks(id(w)->lineEdit(), QStringLiteral("HAWK"));
    EXPECT_EQ(id(w)->currentText(), QStringLiteral("HAWK-Hawkinge"));
    EXPECT_EQ(text(w, QStringLiteral("BLat")), QStringLiteral("N51 6.684"));
    EXPECT_EQ(text(w, QStringLiteral("BAlt")), QString()) << "fields the entry lacks are empty";
    EXPECT_EQ(text(w, QStringLiteral("UnitsAcross")), QStringLiteral("4"));
    EXPECT_EQ(text(w, QStringLiteral("ToStartP")), QStringLiteral("1,1"));
}

// Text that matches no entry stays as typed and fills nothing. On saving it is still cut to four
// characters, "ZZZZ-Nowhere" to "ZZZZ".
TEST_F(RunwayTest, UnknownIdentifierLeavesTheOtherBoxes)
{
    useMission("[runway.0]\r\nheading=7\r\n");
    RecordEditor *w = openRunway();
    QTest::keyClicks(id(w)->lineEdit(), QStringLiteral("ZZZZ-Nowhere"));
    EXPECT_EQ(id(w)->currentText(), QStringLiteral("ZZZZ-Nowhere"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), "[runway.0]\r\nheading=7\r\nid=ZZZZ\r\n");
}

} // namespace
