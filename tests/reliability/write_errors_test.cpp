// A save that fails part-way (a full disk, a file-size limit) leaves the old file whole, says
// so with the write error, and leaves no temporary file behind.
#include "reliability_fixture.h"

#include "ui/window_links.h"

#include <QDir>

#include <csignal>
#include <sys/resource.h>

using namespace brisca;
using namespace brisca::test;

namespace {

// Limits the size of any file this process writes, as a nearly full disk does; a write past
// the limit then fails with EFBIG instead of killing the process. Restored on scope exit.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

using WriteErrorTest = ReliabilityTest;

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

    prompts.expectMessage(writeError(mission), mb::Information);
    {
        FileSizeLimit limit(rlim_t(bytes.size() / 2));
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
    prompts.expectMessage(writeError(mission), mb::Information);
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        click(w, QStringLiteral("cSave"));
    }
    EXPECT_EQ(missionBytes(), bytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

} // namespace
