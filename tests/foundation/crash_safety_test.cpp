// A process killed at any moment while it saves leaves the mission either as it was or as
// the save made it: never a mix of two saves, never a truncated file.
#include "support/temp_files.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The exact bytes of the mission after round i (a long padding section makes each write
// take long enough to be interrupted part-way).
QByteArray missionAt(long i)
{
    static const char *keys[] = {"id", "type_id", "name", "position_lat", "position_lon", "position_alt",
                                 "position_pbh", "speed", "skill", "is_player_aircraft", "level", "points", "damage"};
    QByteArray m = "[mission]\r\ntitle=Crash test\r\n[unit.0]\r\n";
    for (const char *k : keys)
        m += QByteArray(k) + "=" + QByteArray::number(qlonglong(i)) + "\r\n";
    m += "[padding]\r\n";
    for (int n = 0; n < 20000; ++n)
        m += "line" + QByteArray::number(n) + "=some text that takes room on the disk\r\n";
    return m;
}

TEST(CrashSafety, KilledSavesLeaveAWholeFile)
{
    brisca::test::TempDir dir;
    const QString path = dir.write(QStringLiteral("crash.mis"), missionAt(0));
    const QByteArray padding = missionAt(0).mid(missionAt(0).indexOf("[padding]"));
    QRandomGenerator rng(20261222);
    long lastRound = 0;
    int kills = 0;
    for (; kills < 200; ++kills) {
        QProcess p;
        p.start(QStringLiteral(BRISCA_BIN_DIR "/save_loop"), {path});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(p.waitForReadyRead(10000)) << "the saver never got going";
        QThread::usleep(rng.bounded(1, 15000));
        p.kill(); // SIGKILL on POSIX: no chance to clean up
        p.waitForFinished();

        const QByteArray bytes = brisca::test::readBytes(path);
        ASSERT_TRUE(bytes.endsWith(padding)) << "truncated or mixed file after kill " << kills;
        const qsizetype at = bytes.indexOf("id=") + 3;
        const long round = bytes.mid(at, bytes.indexOf('\r', at) - at).toLong();
        ASSERT_EQ(bytes, missionAt(round)) << "a mix of saves after kill " << kills;
        // Each run starts again from round 1, so the file holds one of that run's rounds.
        ASSERT_GE(round, 1);
        lastRound = round;
    }
    EXPECT_EQ(kills, 200);
    EXPECT_GE(lastRound, 1);
}

} // namespace
