// The formation editor: its fields and 20 rows with their own change flags, Save in its order,
// the pattern list, rows laid out from a pattern, the jumps to units, waypoint paths and
// runways, and the two proposed identifiers.
#include "editor_support.h"

#include "editors/formation_editor.h"
#include "editors/mission_editors.h"

using namespace brisca;
using namespace brisca::test;

namespace {

// Drives the formation editor through its real controls and checks the text they show, the change
// flags and the bytes Save leaves in the mission file. A test calls useMission before
// openFormations, so the window loads the file just written, and queues an expected dialog before
// the action that raises it. The pattern list and the row fill both draw on the catalogue below.
// In it, 01011 and 010 have keys of the wrong length, 0101.5 has a slot name but no positions, and
// the name of 0102 holds a comma inside quotes.
const QByteArray kFormationSettings = "[Brisca]\r\n"
                                      "cfsdir=.\r\n"
                                      "[formation_patterns]\r\n"
                                      "; pattern: name, ...; row: slot, then the position fields\r\n"
                                      "0101=Vic,12,air\r\n"
                                      "0101.0=Red 1,0,0,0\r\n"
                                      "0101.1=Red 2,40,-30,0\r\n"
                                      "0101.2=Red 3,-40,-30,0\r\n"
                                      "0101.3=Yellow 1,0,-150,-15\r\n"
                                      "0101.4=Yellow 2,40,-180,-15\r\n"
                                      "0101.5=Yellow 3\r\n"
                                      "01011=five characters,1\r\n"
                                      "010=three characters\r\n"
                                      "0102=\"Finger, Four\",8,air\r\n"
                                      "0102.1=Schwarm 1-2,-100,-30,0\r\n"
                                      "[runways]\r\n"
                                      "BIGG=Biggin Hill,BIGG_det,N51 19.848,E0 1.950,600,210,1200\r\n";

// Replaces the base class's settings with ones that hold formation patterns and adds short finders
// for the window's controls. No mission is set here, so a test has to write its own before it
// opens the window.
class FormationTest : public EditorTest
{
protected:
    void SetUp() override
    {
        // The base class writes its own Brisca.ini into the same folder, so it must run first; the
        // other way round its file would replace the patterns.
        EditorTest::SetUp();
        RegisterFormationEditor();
        RegisterMissionEditors();
        appState().SettingsFile = dir.write(QStringLiteral("Brisca.ini"), kFormationSettings);
        // The second write gives the file a fresh time, so the ageing done by the base class no
        // longer holds and is repeated.
        ageFile(appState().SettingsFile);
    }

    // The dynamic_cast yields null for a window of another type as well as for no window, so one
    // check covers both.
    FormationEditor *openFormations()
    {
        auto *w = dynamic_cast<FormationEditor *>(open(windows::Formation));
        EXPECT_NE(w, nullptr);
        return w;
    }
    QLineEdit *row(QWidget *w, int r) { return child<QLineEdit>(w, QStringLiteral("UPos_%1").arg(r)); }
    QLineEdit *box(QWidget *w, const char *name) { return child<QLineEdit>(w, QString::fromLatin1(name)); }
    QComboBox *combo(QWidget *w, const char *name) { return child<QComboBox>(w, QString::fromLatin1(name)); }
    void doubleClick(QLineEdit *box) { QTest::mouseDClick(box, Qt::LeftButton); }
    // Reads the rows in order, empty ones included, so a comparison also catches text left in a
    // row that should be blank.
    QStringList rows(QWidget *w)
    {
        QStringList list;
        for (int r = 0; r < FormationEditor::kRows; ++r)
            list << row(w, r)->text();
        return list;
    }
    // Hides the windows instead of closing them, so no save prompt appears for unsaved edits. It
    // requests no deletion itself; TearDown does that for the top-level windows that still exist.
    void closeAll()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
        WindowRegistry::instance().forgetAll();
    }
};

// Builds the expected result for rows(): the given texts first, then empty strings up to kRows.
// Two given texts therefore also demand that the remaining rows are blank.
QStringList padded(std::initializer_list<const char *> given)
{
    QStringList rows;
    for (const char *r : given)
        rows << QString::fromLatin1(r);
    while (rows.size() < FormationEditor::kRows)
        rows << QString();
    return rows;
}

// Numbering starts at 1, so the record the window opens on has no section. Formation 2 has fewer
// keys and fewer rows than formation 1, which would show up anything left over when moving from
// one to the other.
const QByteArray kTwoFormations = "[formation.1]\r\n"
                                  "name=Red Section\r\n"
                                  "id=6001\r\n"
                                  "xtype=0101-Vic\r\n"
                                  "type=air\r\n"
                                  "players_formation=1\r\n"
                                  "waypoint_path_id=5001\r\n"
                                  "suspended=0\r\n"
                                  "directive=2\r\n"
                                  "takeoff_runway_id=BIGG\r\n"
                                  "landing_runway_id=MANS\r\n"
                                  "takeoff_land_flag=2\r\n"
                                  "unit_id_position.0=1001,0,0,0,0\r\n"
                                  "unit_id_position.1=1002,0,40,-30,0\r\n"
                                  "unit_id_position.2=1003,1,-40,-30,0\r\n"
                                  "unit_id_position.3=1004,0,0,-150,-15\r\n"
                                  "unit_id_position.4=1005,2,40,-180,-15\r\n"
                                  "[formation.2]\r\n"
                                  "name=Blue\r\n"
                                  "directive=9\r\n"
                                  "unit_id_position.0=2001,0,a\r\n"
                                  "unit_id_position.1=2002,0,b\r\n";

// Loads the full record, then the sparse one, then saves a single edit. The order matters: only
// after record 1 has filled five rows can record 2 prove that its unused rows are cleared.
TEST_F(FormationTest, LoadsEveryFieldAndExactlyTheRowsOfTheRecordShown)
{
    useMission(kTwoFormations);
    FormationEditor *w = openFormations();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Formations: "));
    typeIndex(w, QStringLiteral("1"));
    const std::pair<const char *, const char *> expected[] = {
        {"tName", "Red Section"}, {"Id", "6001"},          {"FTypes", "0101-Vic"}, {"FType", "air"},
        {"WPId", "5001"},         {"Directive", "2 - Bombers"}, {"TORunway", "BIGG"}, {"LdgRunway", "MANS"},
        {"TOffLand", "2 - Land"},
    };
    for (const auto &[control, value] : expected)
        EXPECT_EQ(text(w, QString::fromLatin1(control)), QString::fromLatin1(value)) << control;
    EXPECT_TRUE(child<QCheckBox>(w, QStringLiteral("IsPlayer"))->isChecked());
    EXPECT_FALSE(child<QCheckBox>(w, QStringLiteral("Suspended"))->isChecked());
    EXPECT_EQ(rows(w), padded({"1001,0,0,0,0", "1002,0,40,-30,0", "1003,1,-40,-30,0", "1004,0,0,-150,-15",
                               "1005,2,40,-180,-15"}));

    typeIndex(w, QStringLiteral("2"));
    // Rows 2 to 4 held units 1003 to 1005 a moment ago and must now be empty.
    EXPECT_EQ(rows(w), padded({"2001,0,a", "2002,0,b"}));
    // The list has no entry for directive 9, so the number is kept and shown with a placeholder.
    // Showing it must not count as an edit, or Save could write to a record nobody touched.
    EXPECT_EQ(text(w, QStringLiteral("Directive")), QStringLiteral("9 - ???"));
    EXPECT_FALSE(w->isDirty());
    // Only the edited name is written: no empty row keys appear.
    typeOver(box(w, "tName"), QStringLiteral("Blue Section"));
    click(w, QStringLiteral("cSave"));
    QByteArray expectedBytes = kTwoFormations;
    EXPECT_EQ(missionBytes(), expectedBytes.replace("name=Blue\r\n", "name=Blue Section\r\n"));
}

// The controls are edited in exactly the reverse of the order expected in the file, row 7 before
// row 3 and the name last. The expected order can then come only from Save, not from the order of
// editing.
TEST_F(FormationTest, SaveWritesTheEditedKeysInItsOrderAndOnlyTheEditedRows)
{
    useMission("[formation.0]\r\n");
    FormationEditor *w = openFormations();
    typeOver(row(w, 7), QStringLiteral("seven"));
    typeOver(row(w, 3), QStringLiteral("three"));
    pickItem(combo(w, "TOffLand"), QStringLiteral("3 - Both"));
    typeOver(box(w, "LdgRunway"), QStringLiteral("MANS"));
    typeOver(box(w, "TORunway"), QStringLiteral("BIGG"));
    // Only the number in front of the dash reaches the file, here directive=4. The pattern list
    // differs: its whole text, 0101-Vic, is stored.
    pickItem(combo(w, "Directive"), QStringLiteral("4 - Ground Units & Ships"));
    QTest::keyClick(child<QCheckBox>(w, QStringLiteral("Suspended")), Qt::Key_Space);
    typeOver(box(w, "WPId"), QStringLiteral("5000"));
    QTest::keyClick(child<QCheckBox>(w, QStringLiteral("IsPlayer")), Qt::Key_Space);
    pickItem(combo(w, "FType"), QStringLiteral("ground"));
    pickItem(combo(w, "FTypes"), QStringLiteral("0101-Vic"));
    typeOver(box(w, "Id"), QStringLiteral("6000"));
    typeOver(box(w, "tName"), QStringLiteral("Yellow"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), QByteArray("[formation.0]\r\n"
                                         "name=Yellow\r\n"
                                         "id=6000\r\n"
                                         "xtype=0101-Vic\r\n"
                                         "type=ground\r\n"
                                         "players_formation=1\r\n"
                                         "waypoint_path_id=5000\r\n"
                                         "suspended=1\r\n"
                                         "directive=4\r\n"
                                         "takeoff_runway_id=BIGG\r\n"
                                         "landing_runway_id=MANS\r\n"
                                         "takeoff_land_flag=3\r\n"
                                         "unit_id_position.3=three\r\n"
                                         "unit_id_position.7=seven\r\n"));
    // All thirteen keys go out in one write to the file.
    EXPECT_EQ(writes(), 1u);
    // The first Save cleared the change flags, so a second click finds nothing to do and says so
    // instead of writing again.
    prompts.expectMessage(QStringLiteral("No Changes to save!"), 48);
    click(w, QStringLiteral("cSave"));
}

// Edits the last row, which the record has no key for, and checks that its flag alone brings one
// new line into the file.
TEST_F(FormationTest, EachRowHasItsOwnChangeFlag)
{
    useMission(kTwoFormations);
    FormationEditor *w = openFormations();
    typeIndex(w, QStringLiteral("1"));
    for (int r = 0; r < FormationEditor::kRows; ++r)
        EXPECT_FALSE(w->isChanged(QStringLiteral("unit_id_position.%1").arg(r))) << r;
    typeOver(row(w, 19), QStringLiteral("1020,0,z"));
    EXPECT_TRUE(w->isChanged(QStringLiteral("unit_id_position.19")));
    // The key of row 1 is a prefix of the key of row 19, so this fails if flags are matched by the
    // start of the name.
    EXPECT_FALSE(w->isChanged(QStringLiteral("unit_id_position.1")));
    click(w, QStringLiteral("cSave"));
    // The new key goes in after the last key of its own section, ahead of [formation.2], and the
    // empty rows 5 to 18 leave no keys behind.
    EXPECT_EQ(missionBytes(), QByteArray(kTwoFormations).replace(
                                  "unit_id_position.4=1005,2,40,-180,-15\r\n",
                                  "unit_id_position.4=1005,2,40,-180,-15\r\nunit_id_position.19=1020,0,z\r\n"));
}

// Keys of exactly four characters become items, as key, dash and name. That drops 010 and 01011,
// and also the row entries such as 0101.0. The quotes around the second name are removed while its
// comma stays.
TEST_F(FormationTest, PatternListHoldsTheFourCharacterKeysInFileOrder)
{
    useMission("[formation.0]\r\nxtype=kept\r\n");
    FormationEditor *w = openFormations();
    QStringList items;
    for (int i = 0; i < combo(w, "FTypes")->count(); ++i)
        items << combo(w, "FTypes")->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("0101-Vic"), QStringLiteral("0102-Finger, Four")}));
    // The record's value matches no item, so the text must survive both the filling of the list
    // and the lack of a match.
    EXPECT_EQ(combo(w, "FTypes")->currentText(), QStringLiteral("kept")) << "filling the list leaves the value";
    QStringList types;
    for (int i = 0; i < combo(w, "FType")->count(); ++i)
        types << combo(w, "FType")->itemText(i);
    EXPECT_EQ(types, (QStringList{QStringLiteral("air"), QStringLiteral("ground")}));
    EXPECT_FALSE(w->isDirty());
}

// A filled row is the number at the start of row 0 plus the row's own index, then a 0, then the
// position fields of the matching pattern row without its slot name. With 1001 in row 0, row 4 of
// 0101 gives 1001 + 4 = 1005 and the text 1005,0,40,-180,-15. If the pattern, its row or the
// positions are missing, the row stays empty.
TEST_F(FormationTest, DoubleClickOnAnEmptyRowLaysItOutFromThePattern)
{
    struct Case { const char *row0; const char *pattern; int k; const char *filled; };
    const Case cases[] = {
        {"1001,0,x,y", "0101-Vic", 4, "1005,0,40,-180,-15"},
        {"1001,0,x,y", "0101-Vic", 1, "1002,0,40,-30,0"},
        {"1001", "0102", 1, "1002,0,-100,-30,0"},       // a typed pattern key works as well
        {"", "0101-Vic", 0, "0,0,0,0,0"},               // row 0 itself: 0 + 0
        {"abc,0", "0101-Vic", 2, "2,0,-40,-30,0"},      // no number in front: base 0
        {"12,0,x", "0101-Vic", 3, "15,0,0,-150,-15"},   // "12,0" reads as 12
        {" 7 0,0", "0101-Vic", 3, "73,0,0,-150,-15"},   // blanks inside the number are ignored
        {"1001", "0101-Vic", 5, ""},                    // the row entry holds no positions
        {"1001", "0101-Vic", 9, ""},                    // the pattern lacks the row
        {"1001", "", 4, ""},                            // no pattern chosen
        {"1001", "9999-None", 4, ""},                   // a pattern the catalogue lacks
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.row0 << " / " << c.pattern << " / " << c.k);
        useMission("[formation.0]\r\nname=f\r\n");
        FormationEditor *w = openFormations();
        // For k = 0 the row under test is row 0 itself, which must stay empty or the double-click
        // would take the path for filled rows.
        if (c.k != 0)
            row(w, 0)->setText(QString::fromLatin1(c.row0));
        typeOver(combo(w, "FTypes"), QString::fromLatin1(c.pattern));
        // Saving before the double-click clears the flags and gives a baseline with the pattern
        // already in it, so what changes afterwards comes from the fill alone.
        click(w, QStringLiteral("cSave"));
        const QByteArray saved = missionBytes();
        doubleClick(row(w, c.k));
        EXPECT_EQ(row(w, c.k)->text(), QString::fromLatin1(c.filled));
        const QString key = QStringLiteral("unit_id_position.%1").arg(c.k);
        EXPECT_EQ(w->isChanged(key), *c.filled != 0) << "a filled row counts as an edit";
        if (*c.filled) {
            click(w, QStringLiteral("cSave"));
            EXPECT_EQ(missionBytes(), saved + key.toLatin1() + "=" + c.filled + "\r\n");
        }
        // The next round writes a new mission under the same name and needs a window that loads it
        // afresh, not the one still showing this round's rows.
        closeAll();
    }
}

// A double-click on a row with text jumps to a unit instead of filling. Row 0 holds 10029, whose
// first four characters, 1002, are the id of unit 1. The other two rows must open nothing.
TEST_F(FormationTest, DoubleClickOnAFilledRowOpensTheUnitItsFirstFourCharactersName)
{
    useMission("[unit.0]\r\nid=1001\r\n[unit.1]\r\nid=1002\r\n[unit.3]\r\nid=1004\r\n"
               "[formation.0]\r\nunit_id_position.0=10029,0,x\r\nunit_id_position.1=1004,0\r\n"
               "unit_id_position.2=100,0\r\n");
    FormationEditor *w = openFormations();
    doubleClick(row(w, 0));
    QWidget *units = WindowRegistry::instance().find(windows::Unit);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(indexBox(units)->text(), QStringLiteral("1"));
    // The checks below look for a missing unit window, so the one just opened has to go first.
    units->close();
    // Unit 1004 lies after a gap in the numbering; "100," names no unit.
    for (int r : {1, 2}) {
        doubleClick(row(w, r));
        EXPECT_EQ(WindowRegistry::instance().find(windows::Unit), nullptr) << r;
    }
    EXPECT_FALSE(w->isDirty());
}

// Only the first four characters count: 5001abc finds path 5001, which is record 1. A shorter id
// such as 500 is not completed to a longer one and opens nothing.
TEST_F(FormationTest, WaypointPathIdOpensThePathItsFirstFourCharactersName)
{
    useMission("[waypoint_path.0]\r\nid=5000\r\n[waypoint_path.1]\r\nid=5001\r\nwaypoint.0=x\r\n"
               "[formation.0]\r\nwaypoint_path_id=5001abc\r\n");
    FormationEditor *w = openFormations();
    doubleClick(box(w, "WPId"));
    QWidget *paths = WindowRegistry::instance().find(windows::WyptPath);
    ASSERT_NE(paths, nullptr);
    EXPECT_EQ(indexBox(paths)->text(), QStringLiteral("1"));
    // The waypoint text shows that the path's data was loaded too, not just its index.
    EXPECT_EQ(text(paths, QStringLiteral("WPos")), QStringLiteral("x"));
    paths->close();
    typeOver(box(w, "WPId"), QStringLiteral("500"));
    doubleClick(box(w, "WPId"));
    EXPECT_EQ(WindowRegistry::instance().find(windows::WyptPath), nullptr);
}

// Unlike units and paths, a runway is looked up by the entire text of the box. MAN is too short
// and MANSX too long to equal MANS, so neither opens a window.
TEST_F(FormationTest, RunwayIdsOpenTheRunwayWithThatWholeId)
{
    useMission("[runway.0]\r\nid=BIGG\r\n[runway.1]\r\nid=MANS\r\n"
               "[formation.0]\r\ntakeoff_runway_id=MANS\r\nlanding_runway_id=BIGG\r\n");
    FormationEditor *w = openFormations();
    doubleClick(box(w, "TORunway"));
    QWidget *runways = WindowRegistry::instance().find(windows::Runway);
    ASSERT_NE(runways, nullptr);
    EXPECT_EQ(indexBox(runways)->text(), QStringLiteral("1"));
    // The runway window is still open on record 1. The jump must move that same window to record
    // 0, which is why the old pointer is read again.
    doubleClick(box(w, "LdgRunway"));
    EXPECT_EQ(indexBox(runways)->text(), QStringLiteral("0")) << "an open editor is navigated";
    runways->close();
    for (const char *id : {"MAN", "MANSX"}) {
        typeOver(box(w, "LdgRunway"), QString::fromLatin1(id));
        doubleClick(box(w, "LdgRunway"));
        EXPECT_EQ(WindowRegistry::instance().find(windows::Runway), nullptr) << id;
    }
}

// The proposal depends on the record shown: index 3 gives 6003 for the formation and 5003 for its
// path. The space only triggers it and does not end up in the text.
TEST_F(FormationTest, ASpaceInAnEmptyIdBoxProposesTheIdentifier)
{
    useMission("[formation.3]\r\nname=f\r\n");
    FormationEditor *w = openFormations();
    typeIndex(w, QStringLiteral("3"));
    struct Case { const char *box; const char *proposed; };
    for (const Case &c : {Case{"Id", "6003"}, Case{"WPId", "5003"}}) {
        SCOPED_TRACE(c.box);
        QLineEdit *id = box(w, c.box);
        id->setFocus();
        QTest::keyClick(id, Qt::Key_Space);
        EXPECT_EQ(id->text(), QString::fromLatin1(c.proposed));
        // Everything after the first digit is selected, so typing 100 replaces 003 and keeps the
        // leading digit: 6003 becomes 6100.
        EXPECT_EQ(id->selectedText(), QString::fromLatin1(c.proposed).mid(1));
        QTest::keyClicks(id, QStringLiteral("100"));
        EXPECT_EQ(id->text(), QString::fromLatin1(c.proposed).left(1) + QStringLiteral("100"));
    }
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), QByteArray("[formation.3]\r\nname=f\r\nid=6100\r\nwaypoint_path_id=5100\r\n"));
}

// The record has both a pattern and a unit in row 0, so the missing catalogue is the only reason
// the fill cannot work.
TEST_F(FormationTest, WithoutASettingsFileThePatternListIsEmptyAndFillsDoNothing)
{
    useMission("[formation.0]\r\nxtype=0101-Vic\r\nunit_id_position.0=1001\r\n");
    appState().SettingsFile = dir.file(QStringLiteral("missing.ini"));
    const QString cannotRead = QStringLiteral("Cannot read ") + appState().SettingsFile;
    prompts.expectMessage(cannotRead, 16);
    FormationEditor *w = openFormations();
    EXPECT_EQ(combo(w, "FTypes")->count(), 0);
    // The double-click tries the settings again and reports the failure a second time, so a second
    // message has to be queued.
    prompts.expectMessage(cannotRead, 16);
    doubleClick(row(w, 1));
    EXPECT_EQ(row(w, 1)->text(), QString());
    EXPECT_FALSE(w->isDirty());
}

} // namespace
