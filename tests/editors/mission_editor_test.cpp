// The mission header editor: loading every field, the coded lists, Save in its own order, the
// map list and its 7-character look-up, the live title, the aircraft look-up, the map window,
// the close prompt, the one-line rule of the two tall boxes and Print.
#include "mission_fixture.h"

#include "editors/mission_editor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

using namespace brisca;
using namespace brisca::test;

namespace {

// The bounds differ on purpose from those the catalogue holds for Channel (N51 30.000 here, N51
// 40.000 there), so a load that let the catalogue win would show. Save tests build their expected
// bytes by replacing text in this array; QByteArray::replace changes each match, so a pattern such
// as "wind=4" has to occur just once.
const QByteArray kHeader = "[mission]\r\n"
                           "version=1.2\r\n"
                           "type=Sweep\r\n"
                           "title=Eagle Day\r\n"
                           "situation=August 1940\r\n"
                           "summary=Escort the bombers to the coast.\r\n"
                           "objective=Protect Manston.\r\n"
                           "tip=Watch the sun.\r\n"
                           "allegiance=1\r\n"
                           "required_success=60\r\n"
                           "player_aircraft=1101\r\n"
                           "allowed_aircraft=1101,1102\r\n"
                           "airfield=MANS\r\n"
                           "date=13/08/1940\r\n"
                           "time=07:30\r\n"
                           "cloud=2\r\n"
                           "visibility=1\r\n"
                           "wind=4\r\n"
                           "map=Channel\r\n"
                           "map_1=N51 30.000\r\n"
                           "map_left=W0 30.000\r\n"
                           "map_bottom=N50 30.000\r\n"
                           "map_right=E2 0.000\r\n"
                           "pre_video=intro.avi\r\n"
                           "post_video=outro.avi\r\n";

// Turns plain literals into a QStringList, so a whole combo box can be compared in one expectation
// and a failure prints both lists.
QStringList texts(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *t : list)
        out << QString::fromUtf8(t);
    return out;
}

// Controls are found by object name, and the templates also fix the widget class: the coded lists
// and Map are combo boxes, MSummary and MObjective are plain text edits, and the rest are line
// edits.
class MissionEditorTest : public MissionTest
{
protected:
    // The cast yields null when the registry opens something else. The check is an EXPECT because
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    MissionEditor *openMission()
    {
        auto *w = dynamic_cast<MissionEditor *>(open(windows::Mission));
        EXPECT_NE(w, nullptr);
        return w;
    }
    QComboBox *combo(QWidget *w, const char *name) { return child<QComboBox>(w, QString::fromLatin1(name)); }
    QLineEdit *box(QWidget *w, const char *name) { return child<QLineEdit>(w, QString::fromLatin1(name)); }
    // Gives the displayed text whatever the control's class. The plain text edit is tried first;
    // findChild returns null for a name that belongs to another class, and the general look-up
    // then handles line edits and combo boxes.
    QString shown(QWidget *w, const char *name)
    {
        if (auto *wrapped = w->findChild<QPlainTextEdit *>(QString::fromLatin1(name)))
            return wrapped->toPlainText();
        return text(w, QString::fromLatin1(name));
    }
};

TEST_F(MissionEditorTest, OpensWithEveryFieldOfTheSectionAndNothingChanged)
{
    useMission(kHeader);
    MissionEditor *w = openMission();
    // Pairs of control name and displayed text. Plain keys appear as stored, while a coded key
    // appears as its list item: cloud=2 is shown as "2 - Light".
    const std::pair<const char *, const char *> expected[] = {
        {"MVersion", "1.2"}, {"MType", "Sweep"}, {"MTitle", "Eagle Day"}, {"MSituation", "August 1940"},
        {"MSummary", "Escort the bombers to the coast."}, {"MObjective", "Protect Manston."},
        {"Tip", "Watch the sun."}, {"Allegiance", "1 - RAF"}, {"RqdSuccess", "60"}, {"Aircraft", "1101"},
        {"AllwdAC", "1101,1102"}, {"Airfield", "MANS"}, {"MDate", "13/08/1940"}, {"MTime", "07:30"},
        {"Cloud", "2 - Light"}, {"Visibility", "1 - 20 miles"}, {"Wind", "4 - Heavy"}, {"Map", "Channel"},
        // The file's bounds win over the catalogue's for the same map.
        {"Map1", "N51 30.000"}, {"MapLeft", "W0 30.000"}, {"MapBottom", "N50 30.000"}, {"MapRight", "E2 0.000"},
        {"PreVideo", "intro.avi"}, {"PostVideo", "outro.avi"},
    };
    for (const auto &[control, value] : expected)
        EXPECT_EQ(shown(w, control), QString::fromLatin1(value)) << control;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Mission: "));
    EXPECT_EQ(w->currentSection(), QStringLiteral("mission"));

    // The answer is scripted before the click, because the message comes up while the click is
    // being handled.
    prompts.expectMessage(QStringLiteral("No Changes to save!"), 48);
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), original);
    // Equal bytes would not rule out a rewrite with the same content, so the write count is
    // checked as well.
    EXPECT_EQ(writes(), 0u);
}

TEST_F(MissionEditorTest, CodedListsHoldTheirItemsAndWindHasNoCodeThree)
{
    // None of the coded keys nor map is present, so the items found below cannot come from the
    // mission.
    useMission("[mission]\r\ntitle=t\r\n");
    MissionEditor *w = openMission();
    auto items = [&](const char *name) {
        QStringList list;
        for (int i = 0; i < combo(w, name)->count(); ++i)
            list << combo(w, name)->itemText(i);
        return list;
    };
    EXPECT_EQ(items("Allegiance"), (texts({"1 - RAF", "2 - Luftwaffe", "3 - USAAF"})));
    EXPECT_EQ(items("Cloud"), (texts({"0 - None", "1 - Haze", "2 - Light", "3 - Heavy"})));
    EXPECT_EQ(items("Visibility"),
              (texts({"0 - Unlimited", "1 - 20 miles", "2 - 5 miles", "3 - 1 mile", "4 - .25 mile"})));
    // A position in this list is not its code: "4 - Heavy" stands at index 3. Code that stored the
    // current index would write 3 for it.
    EXPECT_EQ(items("Wind"), (texts({"0 - None", "1 - Light", "2 - Moderate", "4 - Heavy"})));
    EXPECT_EQ(items("Map"), (texts({"Channel", "Straits", "Calais", "Boulogne"}))) << "catalogue order";
    // Absent coded keys leave their boxes empty.
    for (const char *name : {"Allegiance", "Cloud", "Visibility", "Wind"})
        EXPECT_EQ(combo(w, name)->currentText(), QString()) << name;
}

TEST_F(MissionEditorTest, StoredWindValuesShowAndSaveBack)
{
    struct Case { const char *stored; const char *shown; };
    const Case cases[] = {{"4", "4 - Heavy"}, {"3", "3 - ???"}, {"0", "0 - None"}, {"", ""}, {"42", "42 - ???"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        useMission("[mission]\r\nwind=" + QByteArray(c.stored) + "\r\n");
        MissionEditor *w = openMission();
        EXPECT_EQ(combo(w, "Wind")->currentText(), QString::fromLatin1(c.shown));
        // Each case writes a new mission, so the window is put away and the registry emptied; the
        // next open then has to load the new file instead of raising the window of the previous
        // case.
        w->hide();
        WindowRegistry::instance().forgetAll();
    }
    // Touching a " - ???" value writes its first character back.
    useMission("[mission]\r\nwind=3\r\n");
    MissionEditor *w = openMission();
    QLineEdit *wind = combo(w, "Wind")->lineEdit();
    wind->setFocus();
    wind->end(false);
    QTest::keyClick(wind, Qt::Key_Space);
    QTest::keyClick(wind, Qt::Key_Backspace);
    EXPECT_TRUE(w->isChanged(QStringLiteral("wind")));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), QByteArray("[mission]\r\nwind=3\r\n"));
}

// Typed text is not matched against the items. "Moderate" is stored as "M", not as the 2 of "2 -
// Moderate", whereas picking "3 - Heavy" stores "3".
TEST_F(MissionEditorTest, CodedFieldsStoreTheFirstCharacterOfWhatIsPickedOrTyped)
{
    useMission(kHeader);
    MissionEditor *w = openMission();
    pickItem(combo(w, "Cloud"), QStringLiteral("3 - Heavy"));
    typeOver(combo(w, "Wind"), QStringLiteral("Moderate"));
    pickItem(combo(w, "Allegiance"), QStringLiteral("2 - Luftwaffe"));
    click(w, QStringLiteral("cSave"));
    // A copy, since replace changes the array in place and the other tests need kHeader as it is.
    QByteArray expected = kHeader;
    expected.replace("allegiance=1", "allegiance=2").replace("cloud=2", "cloud=3").replace("wind=4", "wind=M");
    EXPECT_EQ(missionBytes(), expected);
    EXPECT_EQ(writes(), 1u) << "one save, one write of the file";
}

TEST_F(MissionEditorTest, SaveWritesTheEditedFieldsInItsOwnOrder)
{
    // An empty section: each written key is appended, so the file shows the order of the writes.
    useMission("[mission]\r\n");
    MissionEditor *w = openMission();
    // Edited in screen order; Save has an order of its own.
    const char *boxes[] = {"MVersion", "MType", "MTitle", "MSituation", "Tip", "RqdSuccess", "Aircraft",
                           "AllwdAC", "Airfield", "MDate", "MTime", "Map1", "MapLeft", "MapBottom",
                           "MapRight", "PreVideo", "PostVideo"};
    // Each box gets its own name in lower case, so a value saved under the wrong key gives itself
    // away: MTitle must end up as title=mtitle.
    for (const char *name : boxes)
        typeOver(box(w, name), QString::fromLatin1(name).toLower());
    // These two are plain text edits, which box() cannot find because it looks for a QLineEdit.
    // They start empty, so the keys can be typed without clearing anything first.
    for (const char *name : {"MSummary", "MObjective"}) {
        wrappedBox(w, QString::fromLatin1(name))->setFocus();
        QTest::keyClicks(wrappedBox(w, QString::fromLatin1(name)), QString::fromLatin1(name).toLower());
    }
    pickItem(combo(w, "Allegiance"), QStringLiteral("3 - USAAF"));
    pickItem(combo(w, "Cloud"), QStringLiteral("1 - Haze"));
    pickItem(combo(w, "Visibility"), QStringLiteral("4 - .25 mile"));
    pickItem(combo(w, "Wind"), QStringLiteral("2 - Moderate"));
    // Seven characters long, so it reaches the catalogue look-up, but no map has this name. The
    // bounds typed before it must therefore survive; a catalogue name typed here would overwrite
    // them.
    typeOver(combo(w, "Map"), QStringLiteral("Nowhere"));
    // The bounds are no coordinates: Save asks about each, and Yes saves them as typed.
    for (const char *bound : {"map1", "mapleft", "mapbottom", "mapright"})
        prompts.expectMessage(QStringLiteral("Position %1 is not a coordinate the simulator can read. Save anyway?")
                                  .arg(QString::fromLatin1(bound)),
                              52, mb::IdYes);
    click(w, QStringLiteral("cSave"));
    // The order differs clearly from the typing order: title comes before version though MVersion
    // was filled first, and situation, filled fourth, follows tip. Moving a write inside Save
    // breaks this comparison even when each value is right.
    EXPECT_EQ(missionBytes(), QByteArray("[mission]\r\n"
                                         "title=mtitle\r\n"
                                         "version=mversion\r\n"
                                         "summary=msummary\r\n"
                                         "objective=mobjective\r\n"
                                         "tip=tip\r\n"
                                         "situation=msituation\r\n"
                                         "type=mtype\r\n"
                                         "allegiance=3\r\n"
                                         "required_success=rqdsuccess\r\n"
                                         "player_aircraft=aircraft\r\n"
                                         "allowed_aircraft=allwdac\r\n"
                                         "airfield=airfield\r\n"
                                         "date=mdate\r\n"
                                         "time=mtime\r\n"
                                         "cloud=1\r\n"
                                         "visibility=4\r\n"
                                         "wind=2\r\n"
                                         "map=Nowhere\r\n"
                                         "map_1=map1\r\n"
                                         "map_left=mapleft\r\n"
                                         "map_bottom=mapbottom\r\n"
                                         "map_right=mapright\r\n"
                                         "pre_video=prevideo\r\n"
                                         "post_video=postvideo\r\n"));
    // A completed save clears the change marks, so a second click finds nothing to write and says
    // so.
    EXPECT_FALSE(w->isDirty());
    prompts.expectMessage(QStringLiteral("No Changes to save!"), 48);
    click(w, QStringLiteral("cSave"));
}

// All three maps are in the catalogue; only the length of the name decides. Channel has 7
// characters and fills the bounds, while Calais with 6 and Boulogne with 8 leave them alone.
TEST_F(MissionEditorTest, OnlyASevenCharacterCatalogueMapFillsTheBounds)
{
    // Values no catalogue entry has, so a fill or its absence is visible in each of the four keys.
    const QByteArray bounds = "map_1=a\r\nmap_left=b\r\nmap_bottom=c\r\nmap_right=d\r\n";
    struct Case { const char *map; bool fills; };
    const Case cases[] = {{"Channel", true}, {"Calais", false}, {"Boulogne", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.map);
        // The stored map is neither a case's name nor seven characters long, so each pick is a
        // real change and loading triggers no look-up of its own.
        useMission("[mission]\r\nmap=x\r\n" + bounds);
        MissionEditor *w = openMission();
        pickItem(combo(w, "Map"), QString::fromLatin1(c.map));
        click(w, QStringLiteral("cSave"));
        const QByteArray map = "[mission]\r\nmap=" + QByteArray(c.map) + "\r\n";
        // Either all four bounds are replaced or none is. The map key itself is saved in both
        // branches.
        if (c.fills)
            EXPECT_EQ(missionBytes(), map + "map_1=N51 40.000\r\nmap_left=W1 0.000\r\nmap_bottom=N50 20.000\r\n"
                                            "map_right=E2 40.000\r\n");
        else
            EXPECT_EQ(missionBytes(), map + bounds);
        // As with the wind values, the next case needs an editor that loads its own file.
        w->hide();
        WindowRegistry::instance().forgetAll();
    }
}

TEST_F(MissionEditorTest, TypingAMapNameLooksItUpAtSevenCharactersAndKeepsThePicturePath)
{
    useMission("[mission]\r\n");
    MissionEditor *w = openMission();
    // Six characters, one short of a look-up, so the bounds must still be empty after it.
    typeOver(combo(w, "Map"), QStringLiteral("Strait"));
    EXPECT_EQ(box(w, "Map1")->text(), QString());
    // The seventh character completes "Straits" and sets off the look-up at once, without leaving
    // the box or saving.
    QTest::keyClick(combo(w, "Map")->lineEdit(), Qt::Key_S);
    // The fifth field (the picture) belongs to the map window.
    EXPECT_EQ(box(w, "Map1")->text(), QStringLiteral("N51 25.000"));
    EXPECT_EQ(box(w, "MapLeft")->text(), QStringLiteral("E0 50.000"));
    EXPECT_EQ(box(w, "MapBottom")->text(), QStringLiteral("N50 35.000"));
    EXPECT_EQ(box(w, "MapRight")->text(), QStringLiteral("E2 20.000"));
    // A 7-character name the catalogue lacks changes nothing else.
    typeOver(combo(w, "Map"), QStringLiteral("Unknown"));
    // The top of Straits is still there: a look-up that finds nothing neither clears the bounds
    // nor reports anything.
    EXPECT_EQ(box(w, "Map1")->text(), QStringLiteral("N51 25.000"));
}

TEST_F(MissionEditorTest, ReselectingTheStoredMapSavesTheCatalogueBoundsEvenWhereTheyAgree)
{
    // map_1 already holds the catalogue's top; picking the map again still writes all four.
    useMission("[mission]\r\nmap=Channel\r\nmap_1=N51 40.000\r\n");
    MissionEditor *w = openMission();
    // Opening also looks at the stored map, as its name has seven characters, but loading alone
    // must not mark anything as changed. Otherwise closing an untouched mission would ask to save.
    EXPECT_FALSE(w->isDirty());
    pickItem(combo(w, "Map"), QStringLiteral("Channel"));
    // A QLineEdit given the text it already holds emits no textChanged, so this mark cannot depend
    // on that signal; the look-up has to mark the bound itself.
    EXPECT_TRUE(w->isChanged(QStringLiteral("map_1")));
    click(w, QStringLiteral("cSave"));
    // The three bounds the file lacked are appended in the order left, bottom, right, while map
    // and map_1 keep their place and value.
    EXPECT_EQ(missionBytes(), QByteArray("[mission]\r\nmap=Channel\r\nmap_1=N51 40.000\r\nmap_left=W1 0.000\r\n"
                                         "map_bottom=N50 20.000\r\nmap_right=E2 40.000\r\n"));
}

TEST_F(MissionEditorTest, WithoutASettingsFileTheMapListStaysEmpty)
{
    useMission("[mission]\r\nmap=Channel\r\nmap_1=top\r\n");
    // Set before the window opens, because both reads of the settings file happen during opening.
    appState().SettingsFile = dir.file(QStringLiteral("missing.ini"));
    const QString cannotRead = QStringLiteral("Cannot read ") + appState().SettingsFile;
    // Once for the list, once for the stored 7-character map.
    prompts.expectMessage(cannotRead, 16).expectMessage(cannotRead, 16);
    MissionEditor *w = openMission();
    EXPECT_EQ(combo(w, "Map")->count(), 0);
    // The failed look-up leaves the stored bound in its box and, as checked next, no change mark
    // that would lead to a save.
    EXPECT_EQ(box(w, "Map1")->text(), QStringLiteral("top"));
    EXPECT_FALSE(w->isDirty());
}

TEST_F(MissionEditorTest, TheTitleIsCopiedToTheMainWindowAsItIsTyped)
{
    useMission("[mission]\r\ntitle=Old\r\n");
    MissionEditor *w = openMission();
    // Loading already copies the title, before any key is pressed.
    EXPECT_EQ(mainTitle, QStringLiteral("Old"));
    box(w, "MTitle")->setFocus();
    box(w, "MTitle")->end(false);
    // keyClicks sends one key at a time, and the main window must have followed through to the
    // last one.
    QTest::keyClicks(box(w, "MTitle"), QStringLiteral(" and new"));
    EXPECT_EQ(mainTitle, QStringLiteral("Old and new"));
    // Never saved: closing with No leaves the file as it was, the label keeps what was typed.
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdNo);
    click(w, QStringLiteral("cCancel"));
    EXPECT_EQ(missionBytes(), original);
    EXPECT_EQ(mainTitle, QStringLiteral("Old and new"));
}

TEST_F(MissionEditorTest, ClosingWithEditsAsksAndSavesOnYes)
{
    useMission(kHeader);
    MissionEditor *w = openMission();
    typeOver(box(w, "MTime"), QStringLiteral("18:00"));
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdYes);
    // Closing the window itself must ask just as the cCancel button does in the title test; here
    // Yes saves before the window goes.
    w->close();
    QByteArray expected = kHeader;
    EXPECT_EQ(missionBytes(), expected.replace("time=07:30", "time=18:00"));
    // A closed editor must leave the registry, so that the next open starts from the file again.
    EXPECT_EQ(WindowRegistry::instance().find(windows::Mission), nullptr);
}

TEST_F(MissionEditorTest, AircraftLooksUpTheUnitTypeWithThatWholeId)
{
    // Section 1 holds 22011, which begins with the wanted 2201 and comes first, so a prefix match
    // would stop at index 1 instead of 3. There is no unit_type.4, so the search ends there and
    // never reaches 9999 in section 5.
    useMission("[mission]\r\nplayer_aircraft=2201\r\n"
               "[unit_type.0]\r\ntype_id=1101\r\n[unit_type.1]\r\ntype_id=22011\r\n"
               "[unit_type.2]\r\ntype_id=1102\r\n[unit_type.3]\r\ntype_id=2201\r\n"
               "[unit_type.5]\r\ntype_id=9999\r\n");
    MissionEditor *w = openMission();
    doubleClick(box(w, "Aircraft"));
    QWidget *types = WindowRegistry::instance().find(windows::UnitTypes);
    ASSERT_NE(types, nullptr);
    // The window is positioned by section number, not by id: type_id=2201 stands in unit_type.3.
    EXPECT_EQ(indexBox(types)->text(), QStringLiteral("3"));

    // Unknown, or only found after a gap in the numbering: nothing happens.
    types->close();
    // "1234" is nowhere, "9999" lies behind the gap, and "220" is only the beginning of two stored
    // ids.
    for (const char *id : {"1234", "9999", "220"}) {
        typeOver(box(w, "Aircraft"), QString::fromLatin1(id));
        doubleClick(box(w, "Aircraft"));
        EXPECT_EQ(WindowRegistry::instance().find(windows::UnitTypes), nullptr) << id;
    }
}

TEST_F(MissionEditorTest, DoubleClickOnTheMapListShowsTheMapWindow)
{
    useMission("[mission]\r\n");
    int made = 0;
    // A plain widget takes the place of the map window, and its factory counts the calls. This
    // lets the test tell a reused window from a second one.
    WindowRegistry::instance().registerWindow(windows::Map2, [&made] {
        ++made;
        auto *map = new QWidget;
        map->setObjectName(windows::Map2);
        return map;
    });
    MissionEditor *w = openMission();
    doubleClick(combo(w, "Map"));
    ASSERT_NE(WindowRegistry::instance().find(windows::Map2), nullptr);
    // With the window minimized, the second double-click has to bring back the existing one; the
    // count stays at 1.
    WindowRegistry::instance().find(windows::Map2)->showMinimized();
    doubleClick(combo(w, "Map"));
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(WindowRegistry::instance().find(windows::Map2)->isMinimized()) << "restored";
    EXPECT_FALSE(w->isDirty());
}

TEST_F(MissionEditorTest, SummaryAndObjectiveWrapButStayOneLineOfTheFile)
{
    useMission("[mission]\r\nsummary=First\r\nobjective=x\r\n");
    MissionEditor *w = openMission();
    QPlainTextEdit *summary = wrappedBox(w, QStringLiteral("MSummary"));
    EXPECT_EQ(summary->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    summary->setFocus();
    summary->moveCursor(QTextCursor::End);
    // By default a QPlainTextEdit starts a new paragraph on Return and inserts a line separator on
    // Shift+Enter. Both must be swallowed, since a value in the mission file occupies a single
    // line.
    QTest::keyClick(summary, Qt::Key_Return);
    QTest::keyClick(summary, Qt::Key_Enter, Qt::ShiftModifier);
    QTest::keyClicks(summary, QStringLiteral(" part"));
    // Pasted and dropped text loses its line breaks.
    auto *pasted = new QMimeData; // the clipboard owns it
    // Covers the three kinds of line break. Each becomes one space, and "\r\n" counts as one
    // break: "second\r\nthird" gives "second third" with a single blank, and the final "\r" leaves
    // a trailing blank.
    pasted->setText(QStringLiteral(", second\r\nthird\nfourth\r"));
    QGuiApplication::clipboard()->setMimeData(pasted);
    summary->paste();
    EXPECT_EQ(summary->toPlainText(), QStringLiteral("First part, second third fourth "));
    click(w, QStringLiteral("cSave"));
    // The trailing blank is saved too; the value is not trimmed on its way to the file.
    EXPECT_EQ(missionBytes(), QByteArray("[mission]\r\nsummary=First part, second third fourth \r\nobjective=x\r\n"));
}

TEST_F(MissionEditorTest, SharedTextsAreShownAndSavedThroughTheirReference)
{
    // The value %s1% refers to the entry "s1" of the strings section, whose key is written with
    // its quotes.
    useMission("[mission]\r\nsummary=%s1%\r\n[strings]\r\n\"s1\"=Shared text\r\n");
    MissionEditor *w = openMission();
    EXPECT_EQ(wrappedBox(w, QStringLiteral("MSummary"))->toPlainText(), QStringLiteral("Shared text"));
    wrappedBox(w, QStringLiteral("MSummary"))->setPlainText(QStringLiteral("Changed"));
    click(w, QStringLiteral("cSave"));
    // Save follows the reference: the new text goes into the strings entry and summary keeps %s1%.
    // Writing the text into summary would cut its tie to the shared entry.
    EXPECT_EQ(missionBytes(), QByteArray("[mission]\r\nsummary=%s1%\r\n[strings]\r\n\"s1\"=Changed\r\n"));
}

TEST_F(MissionEditorTest, PrintAppendsTenLinesWithTheSavedTitle)
{
    useMission(kHeader);
    // The file starts with a line of its own, so overwriting instead of appending would be
    // noticed.
    const QString print = usePrintFile("earlier\r\n");
    MissionEditor *w = openMission();
    // Title, date and allegiance are all edited and left unsaved, which separates the line read
    // from the file from those read from the boxes. Allegiance is printed as the full item text,
    // not as its stored code.
    typeOver(box(w, "MTitle"), QStringLiteral("Unsaved title"));
    typeOver(box(w, "MDate"), QStringLiteral("14/08/1940"));
    pickItem(combo(w, "Allegiance"), QStringLiteral("2 - Luftwaffe"));
    click(w, QStringLiteral("cPrint"));
    // The title comes from the file; the other lines are what the boxes show now.
    EXPECT_EQ(readBytes(print), QByteArray("earlier\r\n"
                                           "Mission: Eagle Day\r\n"
                                           "~~~~~~~\r\n"
                                           "\r\n"
                                           "Escort the bombers to the coast.\r\n"
                                           "\r\n"
                                           "Protect Manston.\r\n"
                                           "\r\n"
                                           "14/08/1940\r\n"
                                           "\r\n"
                                           "Allegiance:2 - Luftwaffe\r\n"));
    EXPECT_EQ(missionBytes(), original) << "printing saves nothing";
    // Printing must not clear the change marks either, or the unsaved edits could be closed
    // without a question.
    EXPECT_TRUE(w->isDirty());
}

TEST_F(MissionEditorTest, PrintWithoutAPrintFileDoesNothing)
{
    useMission(kHeader);
    MissionEditor *w = openMission();
    click(w, QStringLiteral("cPrint"));
    // No print file was set up in this test, and the click must pass silently, without even a
    // message.
    EXPECT_TRUE(prompts.calls.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("print.txt"))));
}

TEST_F(MissionEditorTest, APrintFileThatCannotBeWrittenIsReported)
{
    useMission(kHeader);
    // The folder does not exist, so the file cannot be created there. The message has to name the
    // full path.
    appState().PrintFile = dir.file(QStringLiteral("no such folder/print.txt"));
    MissionEditor *w = openMission();
    prompts.expectMessage(QStringLiteral("Cannot write to Print File ") + appState().PrintFile, 48);
    click(w, QStringLiteral("cPrint"));
}

TEST_F(MissionEditorTest, TextThePrintFileCannotHoldIsReportedAndNothingIsAppended)
{
    useMission(kHeader);
    const QString print = usePrintFile("before\r\n");
    MissionEditor *w = openMission();
    // Three Cyrillic letters in the date, which is the eighth of the ten printed lines. A writer
    // that went line by line would already have appended seven of them, so the whole text has to
    // be checked before the first byte is written.
    box(w, "MDate")->setText(QStringLiteral("13 \u0410\u0432\u0433"));
    prompts.expectMessage(QStringLiteral("Cannot print: the text holds characters the Print File ") + print +
                              QStringLiteral(" cannot store"),
                          48);
    click(w, QStringLiteral("cPrint"));
    EXPECT_EQ(readBytes(print), QByteArray("before\r\n"));
}

} // namespace
