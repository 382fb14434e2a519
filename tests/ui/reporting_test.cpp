// The store's results as the windows show them: one write-error box per refused key or per
// file a batch could not write, the settings box, each with its flags and title.
#include "foundation/profile_cache.h"
#include "support/scripted_dialogs.h"
#include "support/temp_files.h"
#include "ui/reporting.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace brisca;
using brisca::test::readBytes;
using brisca::test::ScriptedDialogs;
using brisca::test::TempDir;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

class Reporting : public ::testing::Test
{
protected:
    void SetUp() override { ProfileCache::instance().clear(); }
    void TearDown() override
    {
        ProfileCache::instance().clear();
        appState() = AppState{};
    }
    QString mission(const QByteArray &bytes)
    {
        const QString p = dir.write(QStringLiteral("m%1.mis").arg(++n), bytes);
        brisca::test::ageFile(p);
        appState().MissionFile = p;
        return p;
    }
    TempDir dir;
    int n = 0;
};

TEST_F(Reporting, RefusedKeysShowOneBoxEachWithTheProgramsTitle)
{
    const QString p = mission("[a]\r\nk=1\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0444), 0);
    ScriptedDialogs d;
    d.expectMessage(S("Error  0 Writing to ") + p, mb::Information | mb::OkOnly);
    d.expectMessage(S("Error  0 Writing to ") + p, mb::Information | mb::OkOnly);
    {
        ReportingWriteBatch batch;
        EXPECT_EQ(WriteMissionKey(u"a", u"k", u"2"), 0);
        EXPECT_EQ(WriteMissionKey(u"a", u"j", u"3"), 0);
        EXPECT_TRUE(batch.finish()) << "nothing was held for the end";
    }
    EXPECT_EQ(d.titles, (QStringList{AppTitle, AppTitle}));
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=1\r\n"));

    // No mission chosen: the box names no file.
    appState().MissionFile.clear();
    ScriptedDialogs none;
    none.expectMessage(S("Error  0 Writing to "), mb::Information | mb::OkOnly);
    EXPECT_EQ(WriteMissionKey(u"mission", u"title", u"x"), 0);
}

TEST_F(Reporting, WrittenKeysShowNothing)
{
    const QString p = mission("[mission]\r\ntitle=%t%\r\n[strings]\r\n\"t\"=old\r\n");
    ScriptedDialogs d;
    EXPECT_EQ(WriteMissionKey(u"mission", u"title", u"new"), 1);
    EXPECT_EQ(readBytes(p), QByteArray("[mission]\r\ntitle=%t%\r\n[strings]\r\n\"t\"=new\r\n"));
    EXPECT_TRUE(d.calls.isEmpty());
}

TEST_F(Reporting, ABatchThatCannotBeWrittenAtItsEndIsShownOnce)
{
    TempDir other;
    const QString p = other.write(QStringLiteral("m.mis"), "[a]\r\nk=1\r\n");
    appState().MissionFile = p;
    struct Case { const char *what; bool callFinish; } cases[] = {{"finish", true}, {"end of scope", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(other.path()));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("[a]\r\nk=1\r\n") == 10);
        f.close();
        ProfileCache::instance().clear();
        ScriptedDialogs d;
        {
            ReportingWriteBatch batch;
            EXPECT_EQ(WriteMissionKey(u"a", u"k", u"2"), 1);
            EXPECT_EQ(WriteMissionKey(u"a", u"j", u"3"), 1);
            // The folder goes before the batch writes (root ignores modes, so remove it).
            QDir(other.path()).removeRecursively();
            d.expectMessage(S("Error  0 Writing to ") + p, mb::Information | mb::OkOnly);
            if (c.callFinish) {
                EXPECT_FALSE(batch.finish());
                EXPECT_TRUE(batch.finish()) << "a second finish has nothing left to report";
            }
        }
        EXPECT_EQ(d.calls.size(), 1);
    }
}

TEST_F(Reporting, AMissingSettingsFileIsShownAndReadsTheDefault)
{
    appState().SettingsFile = dir.write(QStringLiteral("Brisca.ini"), "[Brisca]\r\ncfsdir=/sim\r\n");
    {
        ScriptedDialogs d;
        EXPECT_EQ(ReadSetting(u"Brisca", u"cfsdir", u"x"), S("/sim"));
        EXPECT_TRUE(d.calls.isEmpty());
    }
    appState().SettingsFile = dir.file(QStringLiteral("absent.ini"));
    ScriptedDialogs d;
    d.expectMessage(S("Cannot read ") + appState().SettingsFile, mb::Critical | mb::OkOnly);
    EXPECT_EQ(ReadSetting(u"Brisca", u"cfsdir", u"fallback"), S("fallback"));
    EXPECT_EQ(d.titles, QStringList{AppTitle});
}

} // namespace
