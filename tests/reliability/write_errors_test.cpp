// A save that fails part-way (a full disk, a file-size limit) leaves the old file whole, says
// so with the write error, and leaves no temporary file behind.
#include "reliability_fixture.h"

#include "print/kneeboard.h"
#include "support/system_faults.h"
#include "ui/window_links.h"
#include "support/current_mission.h"

#include <QDir>

using namespace brisca;
using namespace brisca::test;

namespace {

// A small file system of its own in a folder, as a nearly full disk: a write past its size
// fails with ENOSPC. Needs the right to mount (root); unmounted on scope exit.
class SmallFileSystem
{
public:
    SmallFileSystem(const QString &folder, int kilobytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_ok = mountSmallDisk(folder, qint64(kilobytes) * 1024);
    }
    ~SmallFileSystem()
    {
        if (m_ok)
            unmountSmallDisk(m_folder);
    }
    bool ok() const { return m_ok; }

private:
    QString m_folder;
    bool m_ok = false;
};

using WriteErrorTest = ReliabilityTest;

// A save that finds no room for the new copy says the disk is full, and the old file stays.
TEST_F(WriteErrorTest, ASaveOnAFullDiskSaysTheDiskIsFull)
{
    SmallFileSystem disk(dir.file(QStringLiteral("disk")), 64);
    if (!disk.ok())
        GTEST_SKIP() << "mounting a small file system needs root";
    // 40 KB of mission on a 64 KB disk: the new copy cannot be written beside the old one.
    QByteArray bytes = "[unit.1]\r\nid=1001\r\npoints=25\r\n";
    bytes += "; " + QByteArray(40 * 1024, 'x') + "\r\n";
    mission = dir.file(QStringLiteral("disk/full.mis"));
    {
        QFile f(mission);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    ageFile(mission);
    MakeCurrent(mission);
    ProfileCache::instance().clear();

    QWidget *w = open(windows::Unit);
    typeIndex(w, QStringLiteral("1"));
    typeOver(box(w, "Points"), QStringLiteral("7"));
    prompts.expectMessage(writeError(mission, "The disk is full."), mb::Exclamation | mb::OkOnly);
    click(w, QStringLiteral("cSave"));
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(missionBytes(), bytes);
    EXPECT_EQ(QDir(dir.file(QStringLiteral("disk"))).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file is left";
    // Closing gives the edit up; the window must be gone before the file system goes.
    prompts.expectMessage(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, mb::IdNo);
    w->close();
    ProfileCache::instance().clear();
}

TEST_F(WriteErrorTest, ASaveThatFailsPartWayKeepsTheOldFileAndSaysSo)
{
    // A mission larger than the limit: the new copy can only be written in part.
    QByteArray bytes = "[mission]\r\ntitle=Big\r\n[unit.1]\r\nid=1001\r\npoints=25\r\n";
    for (int i = 0; i < 2000; ++i)
        bytes += "[unit." + QByteArray::number(100 + i) + "]\r\nid=" + QByteArray::number(5000 + i) + "\r\n";
    useMission(bytes);
    QWidget *w = open(windows::Unit);
    typeIndex(w, QStringLiteral("1"));
    typeOver(box(w, "Points"), QStringLiteral("7"));

    prompts.expectMessage(writeError(mission, "File too large."), mb::Exclamation);
    {
        FileSizeLimit limit(bytes.size() / 2);
        ASSERT_TRUE(limit.ok());
        click(w, QStringLiteral("cSave"));
    }
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(missionBytes(), bytes);
    EXPECT_EQ(writes(), 0u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file is left";

    // The edit is still unsaved: moving on asks again (No drops it). The window then shows the
    // file as it is, and a later save with room on the disk succeeds.
    prompts.expectMessage(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, mb::IdNo);
    typeIndex(w, QStringLiteral("2"));
    typeIndex(w, QStringLiteral("1"));
    EXPECT_EQ(box(w, "Points")->text(), QStringLiteral("25"));
    typeOver(box(w, "Points"), QStringLiteral("8"));
    click(w, QStringLiteral("cSave"));
    QByteArray expected = bytes;
    expected.replace("points=25", "points=8");
    EXPECT_EQ(missionBytes(), expected);
}

TEST_F(WriteErrorTest, MissionHeaderSaveUnderTheLimitKeepsTheOldFile)
{
    QByteArray bytes = "[mission]\r\ntitle=Big\r\n";
    bytes += "; " + QByteArray(20000, 'x') + "\r\n";
    useMission(bytes);
    QWidget *w = open(windows::Mission);
    typeOver(box(w, "MTitle"), QStringLiteral("Bigger"));
    prompts.expectMessage(writeError(mission, "File too large."), mb::Exclamation);
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        click(w, QStringLiteral("cSave"));
    }
    EXPECT_EQ(missionBytes(), bytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Kneeboard cards that cannot all be written leave the old PDF whole and say why, with no
// temporary file beside it.
TEST_F(WriteErrorTest, KneeboardCardsThatFailPartWayKeepTheOldFile)
{
    useMission("[mission]\r\ntitle=Cards\r\n[waypoint_path.0]\r\nid=5000\r\n"
               "waypoint.0=1,0,N50 0.000,E1 0.000,1500,,,,300,,0\r\n"
               "waypoint.1=1,0,N51 0.000,E2 0.000,1000,,,,250,,1\r\n");
    const QString pdf = dir.write(QStringLiteral("cards.pdf"), "old cards");
    std::optional<Result<>> refused;
    {
        FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.ok());
        refused.emplace(WriteKneeboard(mission, pdf));
        EXPECT_FALSE(*refused);
    }
    EXPECT_TRUE(refused->reason().startsWith(QStringLiteral("Cannot write ") + pdf)) << refused->reason().toStdString();
    EXPECT_EQ(readBytes(pdf), QByteArray("old cards"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary file is left";

    const Result<> written = WriteKneeboard(mission, pdf);
    ASSERT_TRUE(written) << written.reason().toStdString();
    EXPECT_TRUE(readBytes(pdf).startsWith("%PDF"));
}

} // namespace
