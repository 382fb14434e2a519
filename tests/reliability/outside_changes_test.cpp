// Other programs change the mission while a window is open on it: the windows see the change,
// a save that cannot be made says so and leaves the disk as the other program left it, and
// merely looking at a mission never writes it.
#include "reliability_fixture.h"

#include "support/fake_probe.h"
#include "support/system_faults.h"
#include "ui/window_links.h"
#include "support/current_mission.h"

#include <QDir>
#include <QScrollBar>

using namespace brisca;
using namespace brisca::test;

namespace {

const QByteArray kMission = "; written by the simulator\r\n"
                            "[mission]\r\n"
                            "title=Channel Patrol\r\n"
                            "[unit.1]\r\n"
                            "id=1001\r\n"
                            "points=25\r\n"
                            "speed=320\r\n"
                            "[unit.2]\r\n"
                            "id=1002\r\n"
                            "[unit_type.1]\r\n"
                            "id=1101\r\n"
                            "[runway.0]\r\n"
                            "id=BIGG\r\n"
                            "[formation.0]\r\n"
                            "name=Vic\r\n"
                            "[wypt_path.1]\r\n"
                            "wypt_1=N51 0.000,E1 0.000,3000\r\n";

// What another program does to the file while the window is open. The tests run as root,
// where a mode of 0 does not stop reads: a file that cannot be read is stood in for by a FIFO
// (which would block a reader that opened it) and by a link to nowhere.
struct OutsideChange
{
    const char *name;
    void (*apply)(const QString &path);
    bool refused;       // the save is refused with the write error
    bool fileAfterSave; // a regular file stands at the path afterwards
    const char *reason; // the second line of the write error
};

void removeFile(const QString &p)
{
    ASSERT_TRUE(QFile::remove(p));
}

void makeReadOnly(const QString &p)
{
    ASSERT_TRUE(QFile::setPermissions(p, kModeReadOnly));
}

void makeFolder(const QString &p)
{
    ASSERT_TRUE(QFile::remove(p));
    ASSERT_TRUE(QDir().mkdir(p));
}

void makeFifo(const QString &p)
{
    ASSERT_TRUE(QFile::remove(p));
    QString why;
    ASSERT_TRUE(test::makeFifo(p, &why)) << why.toStdString();
}

void makeDanglingLink(const QString &p)
{
    ASSERT_TRUE(QFile::remove(p));
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent-brisca-folder/gone.mis"), p));
}

const OutsideChange kChanges[] = {
    {"deleted", removeFile, false, true, ""},
    {"folder in its place", makeFolder, true, false, "The name is not that of a file."},
    {"made read-only", makeReadOnly, true, true, "The file is read-only."},
    {"FIFO in its place", makeFifo, true, false, "The name is not that of a file."},
    // The link leads into a folder that is not there; the system says so in its own words.
    {"dangling link in its place", makeDanglingLink, true, false, "No such file or directory."},
};

class OutsideChangeTest : public ReliabilityTest, public ::testing::WithParamInterface<OutsideChange>
{
};

// Unit editor: record 1 is shown, the file changes, Points is edited and saved.
TEST_P(OutsideChangeTest, UnitEditorSaveAfterTheChange)
{
    const OutsideChange &change = GetParam();
    useMission(kMission);
    QWidget *w = open(windows::Unit);
    typeIndex(w, QStringLiteral("1"));
    ASSERT_EQ(box(w, "Points")->text(), QStringLiteral("25"));

    change.apply(mission);
    const QByteArray before = QFileInfo(mission).isFile() ? missionBytes() : QByteArray();
    // Browsing the changed file shows what is there now, without a question.
    typeIndex(w, QStringLiteral("2"));
    typeIndex(w, QStringLiteral("1"));
    EXPECT_EQ(box(w, "Points")->text(), change.fileAfterSave && change.refused ? QStringLiteral("25") : QString());

    typeOver(box(w, "Points"), QStringLiteral("7"));
    if (change.refused)
        prompts.expectMessage(writeError(mission, change.reason), mb::Exclamation);
    click(w, QStringLiteral("cSave"));
    EXPECT_TRUE(prompts.allAnswered());

    const QFileInfo after(mission);
    EXPECT_EQ(after.isFile(), change.fileAfterSave) << change.name;
    if (change.refused && change.fileAfterSave) {
        EXPECT_EQ(missionBytes(), before) << "a refused save leaves the file alone";
    }
    if (!change.refused) {
        EXPECT_EQ(missionBytes(), "[unit.1]\r\npoints=7\r\n") << "the deleted file comes back with what was saved";
    }
    if (change.apply == makeFolder) {
        EXPECT_TRUE(after.isDir());
    }
    if (change.apply == makeDanglingLink) {
        EXPECT_TRUE(after.isSymLink()) << "the link is not replaced by a file";
    }

    // The window goes on working. An edit that could not be written is still unsaved, so moving
    // on asks about it again; then the window closes without a question.
    if (change.refused)
        prompts.expectMessage(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, mb::IdNo);
    typeIndex(w, QStringLiteral("2"));
    EXPECT_TRUE(prompts.allAnswered());
    click(w, QStringLiteral("cCancel"));
    settleWindows();
    EXPECT_EQ(WindowRegistry::instance().find(windows::Unit), nullptr);
    // No temporary file is left beside the mission.
    EXPECT_LE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2) << change.name;
}

// Mission editor: the same through the mission header.
TEST_P(OutsideChangeTest, MissionEditorSaveAfterTheChange)
{
    const OutsideChange &change = GetParam();
    useMission(kMission);
    QWidget *w = open(windows::Mission);
    ASSERT_EQ(box(w, "MTitle")->text(), QStringLiteral("Channel Patrol"));
    change.apply(mission);
    const QByteArray before = QFileInfo(mission).isFile() ? missionBytes() : QByteArray();

    typeOver(box(w, "MTitle"), QStringLiteral("Dawn"));
    // The window showed the mission before it went: Save asks before making it again.
    if (change.apply == removeFile)
        prompts.expectMessage(QDir::toNativeSeparators(mission) +
                                  QStringLiteral(" no longer exists (deleted or renamed by another program). "
                                                 "Create it anew holding this record?"),
                              mb::Question | mb::YesNo, mb::IdYes);
    if (change.refused)
        prompts.expectMessage(writeError(mission, change.reason), mb::Exclamation);
    click(w, QStringLiteral("cSave"));
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(QFileInfo(mission).isFile(), change.fileAfterSave) << change.name;
    if (change.refused && change.fileAfterSave) {
        EXPECT_EQ(missionBytes(), before);
    }
    if (!change.refused) {
        EXPECT_EQ(missionBytes(), "[mission]\r\ntitle=Dawn\r\n");
    }
    // A title that could not be written is asked about again when the window closes; No lets it go.
    if (change.refused)
        prompts.expectMessage(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, mb::IdNo);
    click(w, QStringLiteral("cCancel"));
    settleWindows();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(WindowRegistry::instance().find(windows::Mission), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Reliability, OutsideChangeTest, ::testing::ValuesIn(kChanges),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             for (char &c : n)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

using OutsideEditTest = ReliabilityTest;

TEST_F(OutsideEditTest, AChangeOfTheSameSizeInTheSameSecondIsSeenByTheWindow)
{
    // The file was just written, as the simulator does while the editor is open, on a file
    // system with whole-second times: the rewrite below leaves inode, size and times as they
    // were, so only comparing the content shows it.
    FakeProbe probe;
    mission = dir.write(QStringLiteral("test.mis"), kMission);
    MakeCurrent(mission);
    const qint64 second = 1'700'000'000'000'000'000;
    probe.freeze(mission, second);
    probe.wall = second + 400'000'000;
    QWidget *w = open(windows::Unit);
    typeIndex(w, QStringLiteral("1"));
    ASSERT_EQ(box(w, "Points")->text(), QStringLiteral("25"));

    QByteArray changed = kMission;
    changed.replace("points=25", "points=26");
    {
        QFile f(mission);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(changed), changed.size());
    }
    ASSERT_EQ(QFileInfo(mission).size(), kMission.size());
    const auto checks = ProfileCache::instance().counters().contentChecks;
    typeIndex(w, QStringLiteral("2"));
    typeIndex(w, QStringLiteral("1"));
    EXPECT_EQ(box(w, "Points")->text(), QStringLiteral("26"));
    EXPECT_GT(ProfileCache::instance().counters().contentChecks, checks) << "seen by comparing the content";
}

TEST_F(OutsideEditTest, ASaveKeepsWhatAnotherProgramWroteMeanwhile)
{
    useMission(kMission);
    QWidget *w = open(windows::Unit);
    typeIndex(w, QStringLiteral("1"));
    typeOver(box(w, "Points"), QStringLiteral("7"));

    // While the edit is pending, the simulator rewrites the file with other changes.
    QByteArray outside = kMission;
    outside.replace("speed=320", "speed=280").append("[unit.9]\r\nid=1009\r\n");
    {
        QFile f(mission);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(outside);
    }
    click(w, QStringLiteral("cSave"));
    QByteArray expected = outside;
    expected.replace("points=25", "points=7");
    EXPECT_EQ(missionBytes(), expected);
}

// Looking at a mission in every editor window, through the index boxes and the scroll bars,
// and closing them without an edit, never writes it.
TEST_F(OutsideEditTest, BrowsingEveryWindowWithoutEditsNeverWritesTheFile)
{
    useMission(kMission);
    const DiskIdentity identity = diskIdentity(mission);
    for (const QString &name : {windows::Mission, windows::Unit, windows::UnitTypes, windows::Formation,
                                windows::Runway, windows::WyptPath}) {
        SCOPED_TRACE(name.toStdString());
        QWidget *w = open(name);
        ASSERT_NE(w, nullptr);
        if (w->findChild<QLineEdit *>(QStringLiteral("UnitIx"))) {
            for (const char *n : {"1", "2", "0", "32767", "99999", "1"})
                typeIndex(w, QString::fromLatin1(n));
        }
        for (QScrollBar *bar : w->findChildren<QScrollBar *>()) {
            if (!bar->isVisible() || !bar->isEnabled())
                continue;
            for (int i = 0; i < 3; ++i)
                bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
        }
        if (QPushButton *close = w->findChild<QPushButton *>(QStringLiteral("cCancel")))
            QTest::mouseClick(close, Qt::LeftButton);
        else
            w->close();
        settleWindows();
    }
    EXPECT_EQ(writes(), 0u);
    EXPECT_EQ(missionBytes(), kMission);
    EXPECT_EQ(diskIdentity(mission), identity);
    EXPECT_TRUE(prompts.allAnswered());
}

} // namespace
