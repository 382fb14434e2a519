// The current mission as other programs change it while the editor runs: each change is seen,
// also when the file is replaced by a new copy renamed over it, again and again. And what a
// save of it could not keep is told on the status line.
#include "base/app_state.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "support/system_faults.h"
#include "support/temp_files.h"
#include "ui/status_events.h"
#include "support/current_mission.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <memory>
#include <vector>

using namespace brisca;
using brisca::test::TempDir;

namespace {

class MissionWatch : public ::testing::Test
{
protected:
    void SetUp() override { ProfileCache::instance().clear(); }
    void TearDown() override
    {
        ResetAppState();
        ProfileCache::instance().clear();
    }
    TempDir dir;
};

// What another program does to the whole file.
void replaceByRename(const QString &path, const QByteArray &bytes)
{
    const QString copy = path + QStringLiteral(".new");
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    ASSERT_TRUE(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0);
}

// As above, while a reader (the simulator, say) still holds the old copy open, so that copy
// lives on after the rename and the system tells only of its lost name.
void replaceByRenameWhileHeld(const QString &path, const QByteArray &bytes)
{
    static std::vector<std::unique_ptr<QFile>> held;
    held.push_back(std::make_unique<QFile>(path));
    ASSERT_TRUE(held.back()->open(QIODevice::ReadOnly));
    replaceByRename(path, bytes);
}

void rewriteInPlace(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

struct Replacement
{
    const char *name;
    void (*apply)(const QString &path, const QByteArray &bytes);
};

class EveryReplacement : public MissionWatch, public ::testing::WithParamInterface<Replacement>
{
};

TEST_P(EveryReplacement, IsSeenEachTime)
{
    const QString path = dir.write(QStringLiteral("watched.mis"), "[mission]\r\ntitle=0\r\n");
    MakeCurrent(path);
    ASSERT_EQ(ReadMissionKey(u"mission", u"title"), QStringLiteral("0")) << "the window shows it";
    QSignalSpy changed(WindowRegistry::instance().document().get(), &MissionDocument::changed);

    for (int round = 1; round <= 3; ++round) {
        const QByteArray bytes = "[mission]\r\ntitle=" + QByteArray::number(round) + "\r\n";
        GetParam().apply(path, bytes);
        // The news comes from the watcher, through the event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, 5000))
            << GetParam().name << ": change " << round << " was not seen";
        if (changed.isEmpty())
            return;
        EXPECT_EQ(changed.takeLast().at(0).value<const QObject *>(), nullptr) << "another program's";
        EXPECT_EQ(ReadMissionKey(u"mission", u"title"), QString::number(round));
        // Let the watcher's late echoes of this change (the old copy going) pass.
        QTest::qWait(50);
        changed.clear();
    }
}

std::string replacementName(const ::testing::TestParamInfo<Replacement> &info)
{
    static const char *const names[] = {"RenamedOver", "RenamedOverWhileHeldOpen", "RewrittenInPlace"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(ByAnotherProgram, EveryReplacement,
                         ::testing::Values(Replacement{"a copy renamed over it", replaceByRename},
                                           Replacement{"a copy renamed over it while the old one is open",
                                                       replaceByRenameWhileHeld},
                                           Replacement{"rewritten in place", rewriteInPlace}),
                         replacementName);

// The editor's own save replaces the file by a rename too; another program's change after it
// is still seen.
TEST_F(MissionWatch, AChangeAfterTheEditorsOwnSaveIsSeen)
{
    const QString path = dir.write(QStringLiteral("saved.mis"), "[mission]\r\ntitle=0\r\n");
    MakeCurrent(path);
    QSignalSpy changed(WindowRegistry::instance().document().get(), &MissionDocument::changed);

    ASSERT_EQ(WriteProfileString(path, u"mission", u"title", u"mine"), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, 5000)) << "the save is announced";
    QTest::qWait(50);
    changed.clear();

    replaceByRename(path, "[mission]\r\ntitle=theirs\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, 5000)) << "the other program's change";
    BeginAction();
    EXPECT_EQ(ReadMissionKey(u"mission", u"title"), QStringLiteral("theirs"));
}

#ifndef Q_OS_WIN
TEST_F(MissionWatch, ASaveThatCannotKeepTheOwnerIsToldOnTheStatusLine)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a file of another user needs root; run as root, the test then acts as a user";
    const QString path = dir.write(QStringLiteral("theirs.mis"), "[mission]\r\ntitle=0\r\n");
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    MakeCurrent(path);
    QSignalSpy status(&StatusEvents::instance(), &StatusEvents::statusMessage);
    {
        brisca::test::ActAsUser user(65533, 65533);
        ASSERT_TRUE(user.ok()) << user.error().toStdString();
        WriteBatch batch(QStringLiteral("Save mission"));
        ASSERT_EQ(WriteProfileString(path, u"mission", u"title", u"1"), 1);
        ASSERT_TRUE(batch.finish().empty());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status.isEmpty(); }, 5000));
    EXPECT_EQ(status.at(0).at(0).toString(),
              QStringLiteral("Saved %1, but could not keep its owner (user 65534) and group (group 65534): "
                             "Operation not permitted")
                  .arg(path));
}
#endif

} // namespace
