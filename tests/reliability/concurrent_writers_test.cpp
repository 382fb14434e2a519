// Several programs writing one mission at once: each write waits its turn at the file's lock
// and is made on what the others left, so no write is lost.
#include "reliability_fixture.h"

#include "support/temp_files.h"
#include "ui/window_links.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using brisca::test::readBytes;
using brisca::test::TempDir;

namespace {

const QString kTool = QStringLiteral(BRISCA_BIN_DIR "/brisca-tool");

// Runs `brisca-tool set` for each key in turn, one process after another, as a script's loop
// does; keeps the exit status and the error output of each call.
class SetLoop
{
public:
    SetLoop(QString mission, QStringList keys) : m_mission(std::move(mission)), m_keys(std::move(keys)) {}
    // Starts the next call; false when all keys are done.
    bool next()
    {
        if (m_at >= m_keys.size())
            return false;
        m_process = std::make_unique<QProcess>();
        m_process->setProgram(kTool);
        const QString &key = m_keys[m_at];
        m_process->setArguments({QStringLiteral("set"), m_mission, QStringLiteral("keys"), key, QStringLiteral("v") + key});
        m_process->start();
        return true;
    }
    // Waits for the running call (the limit is the harness's, so a hung call ends the test).
    void finish()
    {
        const QString &key = m_keys[m_at++];
        if (!m_process->waitForFinished(30000)) {
            m_process->kill();
            m_process->waitForFinished();
            failures << key + QStringLiteral(": did not end");
            return;
        }
        if (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0)
            failures << key + QStringLiteral(": exit ") + QString::number(m_process->exitCode()) +
                            QStringLiteral(" ") + QString::fromLocal8Bit(m_process->readAllStandardError());
    }
    QStringList failures;

private:
    QString m_mission;
    QStringList m_keys;
    qsizetype m_at = 0;
    std::unique_ptr<QProcess> m_process;
};

TEST(ConcurrentWriters, ThreeToolLoopsOfSetKeepEveryKey)
{
    TempDir dir;
    const QString mission = dir.write(QStringLiteral("shared.mis"), "[mission]\r\ntitle=Shared\r\n[keys]\r\n");
    constexpr int kLoops = 3;
    constexpr int kKeys = 150;
    std::vector<SetLoop> loops;
    for (int l = 0; l < kLoops; ++l) {
        QStringList keys;
        for (int k = 0; k < kKeys; ++k)
            keys << QStringLiteral("k%1_%2").arg(l).arg(k);
        loops.emplace_back(mission, keys);
    }
    // The three loops run side by side, each one call at a time.
    for (bool running = true; running;) {
        running = false;
        std::vector<SetLoop *> started;
        for (SetLoop &loop : loops)
            if (loop.next())
                started.push_back(&loop);
        for (SetLoop *loop : started)
            loop->finish();
        running = !started.empty();
    }
    for (const SetLoop &loop : loops)
        EXPECT_EQ(loop.failures, QStringList{}) << "every call exits 0";

    const QByteArray bytes = readBytes(mission);
    EXPECT_TRUE(bytes.startsWith("[mission]\r\ntitle=Shared\r\n[keys]\r\n"));
    QStringList missing;
    for (int l = 0; l < kLoops; ++l)
        for (int k = 0; k < kKeys; ++k) {
            const QByteArray line = QStringLiteral("\r\nk%1_%2=vk%1_%2\r\n").arg(l).arg(k).toLatin1();
            if (!bytes.contains(line))
                missing << QStringLiteral("k%1_%2").arg(l).arg(k);
        }
    EXPECT_EQ(missing, QStringList{}) << "lost updates";
    EXPECT_EQ(bytes.count("\r\n"), 3 + kLoops * kKeys);
    EXPECT_FALSE(QFile::exists(mission + QStringLiteral(".lock")));
}

// A window's Save while another program writes the mission: refused with the write error
// naming the lock, the edit kept unsaved, and written by the next Save once the other is done.
using LockedSaveTest = brisca::test::ReliabilityTest;

TEST_F(LockedSaveTest, ASaveWhileAnotherProgramWritesIsRefusedAndCanBeMadeAgain)
{
    using namespace brisca;
    using namespace brisca::test;
    useMission("[unit.1]\r\nid=1001\r\npoints=25\r\n");
    const QByteArray before = missionBytes();
    QWidget *w = open(windows::Unit);
    typeIndex(w, QStringLiteral("1"));
    typeOver(box(w, "Points"), QStringLiteral("7"));

    const QString lockPath = QFileInfo(mission).canonicalFilePath() + QStringLiteral(".lock");
    QLockFile other(lockPath);
    ASSERT_TRUE(other.tryLock(0));
    prompts.expectMessage(writeError(mission, "") + QStringLiteral("Another program is writing %1 (locked by %2).")
                                                       .arg(mission, lockPath),
                          mb::Exclamation | mb::OkOnly);
    click(w, QStringLiteral("cSave"));
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(missionBytes(), before);

    other.unlock();
    click(w, QStringLiteral("cSave"));
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(missionBytes(), QByteArray("[unit.1]\r\nid=1001\r\npoints=7\r\n"));
    EXPECT_FALSE(QFileInfo::exists(lockPath));
}

} // namespace
