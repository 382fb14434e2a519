// A record Save never loses or overwrites work silently: a field another program changed
// since the window showed it is asked about, a mission deleted meanwhile is not made again
// without a question, and an edit whose file could not be written is saved by the next Save.
#include "editors/waypoint_path_support.h"

#include "store/profile_store.h"
#include "support/system_faults.h"
#include "support/current_mission.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTableView>

#include <functional>

using namespace brisca;
using namespace brisca::test;

namespace {

const QByteArray kMission = "[unit.1]\r\n"
                            "id=1001\r\n"
                            "name=%s1%\r\n"
                            "position_alt=1500\r\n"
                            "speed=300\r\n"
                            "[unit.2]\r\n"
                            "id=1002\r\n"
                            "[waypoint_path.0]\r\n"
                            "id=5000\r\n"
                            "waypoint.0=1,0,N50 0.000,E1 0.000,1500,,,,300,,0\r\n"
                            "waypointname.0=Start\r\n"
                            "waypoint.1=1,0,N50 30.000,E1 0.000,1500,,,,300,,0\r\n"
                            "waypointname.1=Turn\r\n"
                            "[strings]\r\n"
                            "\"s1\"=Spitfire\r\n";

const QString kLine0 = QStringLiteral("1,0,N50 0.000,E1 0.000,1500,,,,300,,0");

QString staleQuestion(const char *field, const QString &onDisk, const QString &typed)
{
    return QString::fromUtf8(field) + QStringLiteral(": the file now holds ") + onDisk +
           QStringLiteral(" (changed by another program); save ") + typed + QStringLiteral(" over it?");
}

QString goneQuestion(const QString &path)
{
    return QDir::toNativeSeparators(path) +
           QStringLiteral(" no longer exists (deleted or renamed by another program). Create it anew holding this "
                          "record?");
}

QString writeError(const QString &path, const char *reason)
{
    return QStringLiteral("Error  0 Writing to ") + path + QStringLiteral("\r\n") + QString::fromUtf8(reason);
}

QByteArray replaced(QByteArray bytes, const QList<std::pair<QByteArray, QByteArray>> &edits)
{
    for (const auto &[from, to] : edits) {
        const qsizetype at = bytes.indexOf(from);
        EXPECT_GE(at, 0) << from.toStdString();
        if (at >= 0)
            bytes.replace(at, from.size(), to);
    }
    return bytes;
}

// Lets queued deletions of closed windows happen, as the event loop would between two clicks.
void settleWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class SaveSafetyTest : public WaypointPathEditorTest
{
public:
    // The cases' edits reach the window's boxes through these.
    using WaypointPathEditorTest::box;
    using WaypointPathEditorTest::typeWaypoint;
    QTableView *table(QWidget *w) { return child<QTableView>(w, QStringLiteral("WaypointTable")); }
    // Double-clicks a cell of the waypoint table, types over it and presses Enter.
    void editCell(QWidget *w, int r, int c, const QString &typed)
    {
        QTableView *t = table(w);
        const QPoint at = t->visualRect(t->model()->index(r, c)).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
        QLineEdit *editor = t->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr) << "no cell editor opened";
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    RecordEditor *openAt(const QString &window, const QString &index)
    {
        auto *w = dynamic_cast<RecordEditor *>(open(window));
        EXPECT_NE(w, nullptr);
        if (w && index != u"0")
            typeIndex(w, index);
        return w;
    }
    // Another writer of the mission: the store's own write, as another window's or a script's.
    void writeOutside(const char *section, const char *key, const QString &value)
    {
        ASSERT_EQ(WriteProfileString(mission, QString::fromUtf8(section), QString::fromUtf8(key), value), 1);
    }
};

// One edit, then another program's change of the same key, then Save.
struct StaleCase
{
    const char *name;
    QString window;
    QString index;
    std::function<void(SaveSafetyTest &, QWidget *)> edit;
    const char *section, *key; // the key the other program changes
    QString outside;           // ... to this
    QString question;          // what Save asks
    QString editedKey;         // the field's key, as isChanged names it
    QList<std::pair<QByteArray, QByteArray>> yes; // the file after Yes, from the file after the change
    QList<std::pair<QByteArray, QByteArray>> no;  // after No: the other edits, if any
};

const QString kTypedLine = QStringLiteral("1,0,N50 0.000,E1 0.000,1111,,,,300,,0");
const QString kOutsideLine = QStringLiteral("1,0,N50 0.000,E1 0.000,2222,,,,300,,0");
const QString kOutsideSpeedLine = QStringLiteral("1,0,N50 0.000,E1 0.000,1500,,,,350,,0");

const StaleCase kStaleCases[] = {
    {"UnitAlt", windows::Unit, QStringLiteral("1"),
     [](SaveSafetyTest &t, QWidget *w) { typeOver(t.box(w, "PAlt"), QStringLiteral("1111")); }, "unit.1",
     "position_alt", QStringLiteral("2222"), staleQuestion("Alt", QStringLiteral("2222"), QStringLiteral("1111")),
     QStringLiteral("position_alt"), {{"position_alt=2222", "position_alt=1111"}}, {}},
    // Only the changed field waits; the other edit is saved either way.
    {"UnitAltAndSpeed", windows::Unit, QStringLiteral("1"),
     [](SaveSafetyTest &t, QWidget *w) {
         typeOver(t.box(w, "PAlt"), QStringLiteral("1111"));
         typeOver(t.box(w, "Speed"), QStringLiteral("420"));
     },
     "unit.1", "position_alt", QStringLiteral("2222"),
     staleQuestion("Alt", QStringLiteral("2222"), QStringLiteral("1111")), QStringLiteral("position_alt"),
     {{"position_alt=2222", "position_alt=1111"}, {"speed=300", "speed=420"}}, {{"speed=300", "speed=420"}}},
    // A %name% key: the text it stands for is what was shown and what is compared.
    {"UnitNameReference", windows::Unit, QStringLiteral("1"),
     [](SaveSafetyTest &, QWidget *w) {
         typeOver(child<QComboBox>(w, QStringLiteral("UName")), QStringLiteral("Hurricane"));
     },
     "strings", "\"s1\"", QStringLiteral("Bf 109"),
     staleQuestion("Name", QStringLiteral("Bf 109"), QStringLiteral("Hurricane")), QStringLiteral("name"),
     {{"\"s1\"=Bf 109", "\"s1\"=Hurricane"}}, {}},
    // The Settings box: the whole line is the unit, and it is named by its label.
    {"WaypointSettings", windows::WyptPath, QStringLiteral("0"),
     [](SaveSafetyTest &t, QWidget *w) { typeOver(t.box(w, "WPos"), kTypedLine); }, "waypoint_path.0",
     "waypoint.0", kOutsideLine, staleQuestion("Settings", kOutsideLine, kTypedLine), QStringLiteral("waypoint.0"),
     {{kOutsideLine.toUtf8(), kTypedLine.toUtf8()}}, {}},
    // A table cell edits one field of the line; another program changed a different field of
    // the same line, and that too is the line changed.
    {"WaypointTableRow", windows::WyptPath, QStringLiteral("0"),
     [](SaveSafetyTest &t, QWidget *w) { t.editCell(w, 0, WaypointPathEditor::ColAlt, QStringLiteral("1111")); },
     "waypoint_path.0", "waypoint.0", kOutsideSpeedLine, staleQuestion("Settings", kOutsideSpeedLine, kTypedLine),
     QStringLiteral("waypoint.0"), {{kOutsideSpeedLine.toUtf8(), kTypedLine.toUtf8()}}, {}},
    // A waypoint shown after the path: what is compared is what that waypoint showed.
    {"SecondWaypointName", windows::WyptPath, QStringLiteral("0"),
     [](SaveSafetyTest &t, QWidget *w) {
         t.typeWaypoint(w, QStringLiteral("1"));
         typeOver(t.box(w, "WPName"), QStringLiteral("Mine"));
     },
     "waypoint_path.0", "waypointname.1", QStringLiteral("Other"),
     staleQuestion("Name", QStringLiteral("Other"), QStringLiteral("Mine")), QStringLiteral("waypointname.1"),
     {{"waypointname.1=Other", "waypointname.1=Mine"}}, {}},
};

class StaleFieldTest : public SaveSafetyTest, public ::testing::WithParamInterface<StaleCase>
{
};

// The Save button: Yes writes the field over the other program's value; No keeps the edit in
// the window, unsaved, while the other edits are written; the next Save asks again.
TEST_P(StaleFieldTest, SaveAsksBeforeWritingOverTheOtherProgramsValue)
{
    const StaleCase &c = GetParam();
    for (const int answer : {mb::IdYes, mb::IdNo}) {
        SCOPED_TRACE(answer == mb::IdYes ? "Yes" : "No");
        useMission(kMission);
        RecordEditor *w = openAt(c.window, c.index);
        ASSERT_NE(w, nullptr);
        c.edit(*this, w);
        ASSERT_TRUE(w->isChanged(c.editedKey));
        writeOutside(c.section, c.key, c.outside);
        const QByteArray changed = missionBytes();

        prompts.expectMessage(c.question, mb::Question | mb::YesNo, answer);
        click(w, QStringLiteral("cSave"));
        ASSERT_TRUE(prompts.allAnswered());
        EXPECT_EQ(prompts.titles.back(), AppTitle);
        if (answer == mb::IdYes) {
            EXPECT_EQ(missionBytes().toStdString(), replaced(changed, c.yes).toStdString());
            EXPECT_FALSE(w->isDirty());
            // What was saved is now what the window shows of the file: no question next time.
            prompts.expectMessage(QStringLiteral("No Changes to save!"), mb::Exclamation);
            click(w, QStringLiteral("cSave"));
        } else {
            EXPECT_EQ(missionBytes().toStdString(), replaced(changed, c.no).toStdString());
            EXPECT_TRUE(w->isDirty());
            EXPECT_TRUE(w->isChanged(c.editedKey));
            prompts.expectMessage(c.question, mb::Question | mb::YesNo, mb::IdYes);
            click(w, QStringLiteral("cSave"));
            EXPECT_EQ(missionBytes().toStdString(), replaced(changed, c.yes).toStdString());
            EXPECT_FALSE(w->isDirty());
        }
        EXPECT_TRUE(prompts.allAnswered());
        w->close();
        settleWindows();
    }
}

// "Save Changes ?" on a move to another record, or on Close, answered Yes: No to the field's
// question gives that field up and the move or the close goes on.
TEST_P(StaleFieldTest, APromptedSaveGivesTheFieldUpOnNo)
{
    const StaleCase &c = GetParam();
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "close" : "move");
        useMission(kMission);
        RecordEditor *w = openAt(c.window, c.index);
        ASSERT_NE(w, nullptr);
        c.edit(*this, w);
        writeOutside(c.section, c.key, c.outside);
        const QByteArray changed = missionBytes();

        prompts.expectMessage(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, mb::IdYes);
        prompts.expectMessage(c.question, mb::Question | mb::YesNo, mb::IdNo);
        if (closing) {
            click(w, QStringLiteral("cCancel"));
            settleWindows();
            EXPECT_EQ(WindowRegistry::instance().find(c.window), nullptr) << "the window closed";
        } else {
            typeIndex(w, QStringLiteral("2"));
            EXPECT_EQ(w->recordIndexText(), QStringLiteral("2"));
            EXPECT_FALSE(w->isDirty());
        }
        EXPECT_TRUE(prompts.allAnswered());
        EXPECT_EQ(missionBytes().toStdString(), replaced(changed, c.no).toStdString());
        if (!closing) {
            w->close();
            settleWindows();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, StaleFieldTest, ::testing::ValuesIn(kStaleCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Another program's change of other keys, or of another waypoint, asks nothing: the edit is
// saved and the other change kept.
TEST_F(SaveSafetyTest, AChangeOfOtherKeysAsksNothing)
{
    useMission(kMission);
    RecordEditor *w = openAt(windows::Unit, QStringLiteral("1"));
    typeOver(box(w, "PAlt"), QStringLiteral("1111"));
    writeOutside("unit.1", "speed", QStringLiteral("350"));
    writeOutside("unit.1", "points", QStringLiteral("9"));
    const QByteArray changed = missionBytes();
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), replaced(changed, {{"position_alt=1500", "position_alt=1111"}}));
    EXPECT_FALSE(w->isDirty());
    // What this window saved is no other program's change.
    typeOver(box(w, "PAlt"), QStringLiteral("1200"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), replaced(changed, {{"position_alt=1500", "position_alt=1200"}}));

    // The waypoint path window: waypoint 1 changes while waypoint 0 is edited.
    WaypointPathEditor *p = openPaths();
    typeOver(box(p, "WPos"), kTypedLine);
    writeOutside("waypoint_path.0", "waypoint.1", QStringLiteral("1,0,N50 30.000,E1 0.000,900,,,,300,,0"));
    writeOutside("waypoint_path.0", "waypointname.0", QStringLiteral("Begin"));
    const QByteArray moved = missionBytes();
    click(p, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), replaced(moved, {{kLine0.toUtf8(), kTypedLine.toUtf8()}}));
    EXPECT_FALSE(p->isDirty());
    EXPECT_EQ(box(p, "WPName")->text(), QStringLiteral("Begin")) << "the name without an edit follows the file";
    EXPECT_TRUE(prompts.allAnswered());
}

// A prompted save that gives up a runway's Id shows the stored Id again, which fills the record
// from the catalogue: the other fields' edits are still what is written, as typed.
TEST_F(SaveSafetyTest, GivingUpACatalogueIdKeepsTheOtherEdits)
{
    useSettings(kSettings); // with the runways catalogue
    useMission("[runway.0]\r\nid=BIGG\r\nheading=210\r\nbase_alt=600\r\n"
               "[runway.1]\r\nid=MANS\r\n");
    RecordEditor *w = openAt(windows::Runway, QStringLiteral("0"));
    ASSERT_NE(w, nullptr);
    pickItem(child<QComboBox>(w, QStringLiteral("Id")), QStringLiteral("MANS-Manston"));
    ASSERT_EQ(box(w, "Heading")->text(), QStringLiteral("280")) << "Manston's record filled in";
    typeOver(box(w, "Heading"), QStringLiteral("285"));
    writeOutside("runway.0", "id", QStringLiteral("HAWK"));

    prompts.expectMessage(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, mb::IdYes);
    prompts.expectMessage(staleQuestion("Id", QStringLiteral("HAWK"), QStringLiteral("MANS")),
                          mb::Question | mb::YesNo, mb::IdNo);
    typeIndex(w, QStringLiteral("1"));
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(w->recordIndexText(), QStringLiteral("1"));
    const auto stored = [this](const char *key) {
        return ReadProfileString(mission, u"runway.0", QString::fromLatin1(key), u"", 1000);
    };
    EXPECT_EQ(stored("id"),
              QStringLiteral("HAWK"));
    EXPECT_EQ(stored("heading"),
              QStringLiteral("285"))
        << "the typed heading, not the catalogue's";
    EXPECT_EQ(stored("base_alt"), QStringLiteral("170"));
}

// One Save meets every kind of question: each is asked once, about its own field, and a No
// answers for that field alone.
TEST_F(SaveSafetyTest, TheNumberAndStaleQuestionsOfOneSaveEachTakeTheirOwnField)
{
    const QString number = QStringLiteral("Alt: \"angels 12\" is not a number the simulator can read. Save anyway?");
    const QString altStale = staleQuestion("Alt", QStringLiteral("2222"), QStringLiteral("angels 12"));
    const QString speedStale = staleQuestion("Speed", QStringLiteral("350"), QStringLiteral("420"));
    for (const bool prompted : {false, true}) {
        SCOPED_TRACE(prompted ? "a move's Save" : "the Save button");
        useMission(kMission);
        RecordEditor *w = openAt(windows::Unit, QStringLiteral("1"));
        ASSERT_NE(w, nullptr);
        typeOver(box(w, "PAlt"), QStringLiteral("angels 12"));
        typeOver(box(w, "Speed"), QStringLiteral("420"));
        writeOutside("unit.1", "position_alt", QStringLiteral("2222"));
        writeOutside("unit.1", "speed", QStringLiteral("350"));
        const QByteArray changed = missionBytes();

        if (prompted)
            prompts.expectMessage(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, mb::IdYes);
        prompts.expectMessage(number, mb::Exclamation | mb::YesNo, mb::IdYes);
        prompts.expectMessage(altStale, mb::Question | mb::YesNo, mb::IdNo);
        prompts.expectMessage(speedStale, mb::Question | mb::YesNo, mb::IdYes);
        if (prompted)
            typeIndex(w, QStringLiteral("2"));
        else
            click(w, QStringLiteral("cSave"));
        EXPECT_TRUE(prompts.allAnswered());
        EXPECT_EQ(missionBytes().toStdString(), replaced(changed, {{"speed=350", "speed=420"}}).toStdString());
        if (prompted) {
            EXPECT_EQ(w->recordIndexText(), QStringLiteral("2"));
            EXPECT_FALSE(w->isDirty());
        } else {
            EXPECT_TRUE(w->isDirty());
            EXPECT_TRUE(w->isChanged(QStringLiteral("position_alt")));
            EXPECT_FALSE(w->isChanged(QStringLiteral("speed")));
            EXPECT_EQ(box(w, "PAlt")->text(), QStringLiteral("angels 12"));
            // The next Save asks about Alt again, both ways, and nothing about Speed.
            prompts.expectMessage(number, mb::Exclamation | mb::YesNo, mb::IdYes);
            prompts.expectMessage(altStale, mb::Question | mb::YesNo, mb::IdYes);
            click(w, QStringLiteral("cSave"));
            EXPECT_TRUE(prompts.allAnswered());
            EXPECT_EQ(missionBytes().toStdString(),
                      replaced(changed, {{"speed=350", "speed=420"}, {"position_alt=2222", "position_alt=angels 12"}})
                          .toStdString());
            EXPECT_FALSE(w->isDirty());
        }
        w->close();
        settleWindows();
    }
}

// A value the other program wrote back as it was shown is no change; a value emptied is one.
TEST_F(SaveSafetyTest, OnlyADifferentValueCountsAsAChange)
{
    useMission(kMission);
    RecordEditor *w = openAt(windows::Unit, QStringLiteral("1"));
    typeOver(box(w, "PAlt"), QStringLiteral("1111"));
    writeOutside("unit.1", "position_alt", QStringLiteral("2222"));
    writeOutside("unit.1", "position_alt", QStringLiteral("1500"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), replaced(kMission, {{"position_alt=1500", "position_alt=1111"}}));

    // Alt is emptied here and there: writing it loses nothing. Speed was emptied there only.
    typeOver(box(w, "PAlt"), QString());
    typeOver(box(w, "Speed"), QStringLiteral("420"));
    writeOutside("unit.1", "position_alt", QString());
    writeOutside("unit.1", "speed", QString());
    prompts.expectMessage(staleQuestion("Speed", QStringLiteral("no value"), QStringLiteral("420")),
                          mb::Question | mb::YesNo, mb::IdYes);
    click(w, QStringLiteral("cSave"));
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_NE(missionBytes().indexOf("speed=420\r\n"), -1);
}

// A real second process: `brisca-tool set` changes the key the window holds an edit of.
TEST_F(SaveSafetyTest, TheToolsSetDuringAnEditIsAskedAbout)
{
    const QString tool = QStringLiteral(BRISCA_BIN_DIR "/brisca-tool");
    if (!QFileInfo(tool).isExecutable())
        GTEST_SKIP() << "brisca-tool is not built";
    useMission(kMission);
    RecordEditor *w = openAt(windows::Unit, QStringLiteral("1"));
    typeOver(box(w, "PAlt"), QStringLiteral("1111"));
    QProcess set;
    set.start(tool, {QStringLiteral("set"), mission, QStringLiteral("unit.1"), QStringLiteral("position_alt"),
                     QStringLiteral("2222")});
    ASSERT_TRUE(set.waitForFinished(30000));
    ASSERT_EQ(set.exitCode(), 0) << set.readAllStandardError().toStdString();
    const QByteArray changed = missionBytes();
    ASSERT_NE(changed.indexOf("position_alt=2222"), -1);

    prompts.expectMessage(staleQuestion("Alt", QStringLiteral("2222"), QStringLiteral("1111")),
                          mb::Question | mb::YesNo, mb::IdNo);
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), changed);
    EXPECT_TRUE(w->isDirty());
    EXPECT_EQ(box(w, "PAlt")->text(), QStringLiteral("1111"));
}

// How the mission goes away while its record is shown and edited.
struct Vanishing
{
    const char *name;
    bool (*apply)(const QString &path);
};

const Vanishing kVanishings[] = {
    {"deleted", [](const QString &p) { return QFile::remove(p); }},
    {"renamed", [](const QString &p) { return QFile::rename(p, p + QStringLiteral(".old")); }},
};

class VanishedMissionTest : public SaveSafetyTest, public ::testing::WithParamInterface<Vanishing>
{
};

// Save asks before making the mission again with the one record; Yes makes it, No keeps the
// edit unsaved and writes nothing.
TEST_P(VanishedMissionTest, SaveAsksBeforeMakingItAgain)
{
    for (const int answer : {mb::IdNo, mb::IdYes}) {
        SCOPED_TRACE(answer == mb::IdYes ? "Yes" : "No");
        useMission(kMission);
        RecordEditor *w = openAt(windows::Unit, QStringLiteral("1"));
        typeOver(box(w, "PAlt"), QStringLiteral("1111"));
        ASSERT_TRUE(GetParam().apply(mission));
        prompts.expectMessage(goneQuestion(mission), mb::Question | mb::YesNo, answer);
        click(w, QStringLiteral("cSave"));
        EXPECT_TRUE(prompts.allAnswered());
        EXPECT_EQ(prompts.titles.back(), AppTitle);
        if (answer == mb::IdYes) {
            EXPECT_EQ(missionBytes(), "[unit.1]\r\nposition_alt=1111\r\n");
            EXPECT_FALSE(w->isDirty());
        } else {
            EXPECT_FALSE(QFileInfo::exists(mission));
            EXPECT_TRUE(w->isDirty());
            EXPECT_EQ(box(w, "PAlt")->text(), QStringLiteral("1111"));
            prompts.expectMessage(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, mb::IdNo);
        }
        w->close();
        settleWindows();
        EXPECT_TRUE(prompts.allAnswered());
        QFile::remove(mission + QStringLiteral(".old"));
    }
}

// "Save Changes ?" on a move or a close, answered Yes, then No to making the mission again:
// nothing is written and the move or the close goes on.
TEST_P(VanishedMissionTest, APromptedSaveGoesOnWithNothingWrittenOnNo)
{
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "close" : "move");
        useMission(kMission);
        WaypointPathEditor *w = openPaths();
        typeOver(box(w, "WPos"), kTypedLine);
        ASSERT_TRUE(GetParam().apply(mission));
        prompts.expectMessage(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, mb::IdYes);
        prompts.expectMessage(goneQuestion(mission), mb::Question | mb::YesNo, mb::IdNo);
        if (closing) {
            click(w, QStringLiteral("cCancel"));
            settleWindows();
            EXPECT_EQ(WindowRegistry::instance().find(windows::WyptPath), nullptr);
        } else {
            typeWaypoint(w, QStringLiteral("1"));
            EXPECT_EQ(w->currentWaypoint(), 1);
            EXPECT_FALSE(w->isDirty());
            w->close();
            settleWindows();
        }
        EXPECT_TRUE(prompts.allAnswered());
        EXPECT_FALSE(QFileInfo::exists(mission));
        QFile::remove(mission + QStringLiteral(".old"));
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, VanishedMissionTest, ::testing::ValuesIn(kVanishings),
                         [](const auto &info) { return std::string(info.param.name); });

// New Mission's first save: the current mission was never on the disk, so it is made without a
// question, and the next save is an ordinary one.
TEST_F(SaveSafetyTest, AMissionThatNeverExistedIsMadeWithoutAQuestion)
{
    mission = dir.file(QStringLiteral("new.mis"));
    MakeCurrent(mission);
    ProfileCache::instance().clear();
    RecordEditor *w = openAt(windows::Unit, QStringLiteral("0"));
    typeOver(box(w, "PAlt"), QStringLiteral("1111"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), "[unit.0]\r\nposition_alt=1111\r\n");
    typeOver(box(w, "Speed"), QStringLiteral("300"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), "[unit.0]\r\nposition_alt=1111\r\nspeed=300\r\n");
    // Made once by this window, a mission deleted afterwards is asked about.
    ASSERT_TRUE(QFile::remove(mission));
    typeOver(box(w, "Speed"), QStringLiteral("310"));
    prompts.expectMessage(goneQuestion(mission), mb::Question | mb::YesNo, mb::IdNo);
    click(w, QStringLiteral("cSave"));
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_FALSE(QFileInfo::exists(mission));
}

const QByteArray kBigMission = [] {
    QByteArray bytes = "[mission]\r\ntitle=Big\r\n[unit.1]\r\nid=1001\r\nposition_alt=1500\r\n"
                       "[waypoint_path.0]\r\nid=5000\r\nwaypoint.0=1,0,N50 0.000,E1 0.000,1500,,,,300,,0\r\n";
    for (int i = 0; i < 2000; ++i)
        bytes += "[unit." + QByteArray::number(100 + i) + "]\r\nid=" + QByteArray::number(5000 + i) + "\r\n";
    return bytes;
}();

// The final write of a Save is refused (the file may not grow past half its size): the edit
// stays unsaved, and the next Save with room writes it without another edit.
struct RefusedCase
{
    const char *name;
    QString window;
    const char *box;
    QString typed;
    const char *key;
    QByteArray from, to;
};

const RefusedCase kRefusedCases[] = {
    {"Unit", windows::Unit, "PAlt", QStringLiteral("2500"), "position_alt", "position_alt=1500",
     "position_alt=2500"},
    {"WaypointPath", windows::WyptPath, "WPos", QStringLiteral("1,0,N50 0.000,E1 0.000,2500,,,,300,,0"),
     "waypoint.0", "E1 0.000,1500,,,,300,,0", "E1 0.000,2500,,,,300,,0"},
};

// The big mission with one edit typed into a window: the unit window on unit.1, the waypoint
// path window on waypoint 0 of waypoint_path.0.
class RefusedWriteTest : public SaveSafetyTest
{
protected:
    RecordEditor *edited(const QString &window, const char *field, const QString &typed)
    {
        useMission(kBigMission);
        RecordEditor *w = openAt(window, window == windows::Unit ? QStringLiteral("1") : QStringLiteral("0"));
        if (w)
            typeOver(box(w, field), typed);
        return w;
    }
    // With room on the disk again, a Save writes the edit that was kept.
    void expectTheNextSaveWrites(RecordEditor *w, const QByteArray &from, const QByteArray &to)
    {
        click(w, QStringLiteral("cSave"));
        EXPECT_EQ(missionBytes(), replaced(kBigMission, {{from, to}}));
        EXPECT_FALSE(w->isDirty());
        EXPECT_TRUE(prompts.allAnswered());
    }
};

class RefusedSaveTest : public RefusedWriteTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedSaveTest, TheNextSaveWritesTheEdit)
{
    const RefusedCase &c = GetParam();
    RecordEditor *w = edited(c.window, c.box, c.typed);
    ASSERT_NE(w, nullptr);
    prompts.expectMessage(writeError(mission, "File too large."), mb::Exclamation);
    {
        FileSizeLimit limit(kBigMission.size() / 2);
        if (!limit.ok())
            GTEST_SKIP() << "this system cannot cap the size of a file";
        click(w, QStringLiteral("cSave"));
    }
    ASSERT_TRUE(prompts.allAnswered());
    EXPECT_EQ(missionBytes(), kBigMission);
    EXPECT_TRUE(w->isDirty());
    EXPECT_TRUE(w->isChanged(QString::fromUtf8(c.key)));
    expectTheNextSaveWrites(w, c.from, c.to);
}

INSTANTIATE_TEST_SUITE_P(Editors, RefusedSaveTest, ::testing::ValuesIn(kRefusedCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A move to another record or waypoint, or a Delete, whose "Save Changes ?" Yes is refused at
// the write: the edit and the record it belongs to stay shown, nothing else happens, and the
// next Save with room writes it.
struct RefusedMoveCase
{
    const char *name;
    QString window;
    const char *box;
    QString typed;
    const char *indexBox; // the box a move types into; "" for the Delete button
    QString shownIndex;   // its text before and after the refused move
    QByteArray from, to;
};

const RefusedMoveCase kRefusedMoveCases[] = {
    {"UnitIndex", windows::Unit, "PAlt", QStringLiteral("2500"), "UnitIx", QStringLiteral("1"),
     "position_alt=1500", "position_alt=2500"},
    {"WaypointIndex", windows::WyptPath, "WPos", QStringLiteral("1,0,N50 0.000,E1 0.000,2500,,,,300,,0"), "WPIx",
     QStringLiteral("0"), "E1 0.000,1500,,,,300,,0", "E1 0.000,2500,,,,300,,0"},
    {"WaypointDelete", windows::WyptPath, "WPos", QStringLiteral("1,0,N50 0.000,E1 0.000,2500,,,,300,,0"), "",
     QStringLiteral("0"), "E1 0.000,1500,,,,300,,0", "E1 0.000,2500,,,,300,,0"},
};

class RefusedMoveTest : public RefusedWriteTest, public ::testing::WithParamInterface<RefusedMoveCase>
{
};

TEST_P(RefusedMoveTest, KeepsTheEditAndTheRecordItBelongsTo)
{
    const RefusedMoveCase &c = GetParam();
    RecordEditor *w = edited(c.window, c.box, c.typed);
    ASSERT_NE(w, nullptr);
    prompts.expectMessage(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, mb::IdYes);
    prompts.expectMessage(writeError(mission, "File too large."), mb::Exclamation);
    {
        FileSizeLimit limit(kBigMission.size() / 2);
        if (!limit.ok())
            GTEST_SKIP() << "this system cannot cap the size of a file";
        if (*c.indexBox) {
            QLineEdit *index = box(w, c.indexBox);
            index->setFocus();
            index->selectAll();
            QTest::keyClicks(index, QStringLiteral("2"));
        } else {
            click(w, QStringLiteral("cDelWpt"));
        }
    }
    ASSERT_TRUE(prompts.allAnswered());
    EXPECT_EQ(missionBytes(), kBigMission) << "nothing written, nothing deleted";
    if (*c.indexBox)
        EXPECT_EQ(box(w, c.indexBox)->text(), c.shownIndex);
    EXPECT_EQ(box(w, c.box)->text(), c.typed);
    EXPECT_TRUE(w->isDirty());
    expectTheNextSaveWrites(w, c.from, c.to);
}

INSTANTIATE_TEST_SUITE_P(Editors, RefusedMoveTest, ::testing::ValuesIn(kRefusedMoveCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

