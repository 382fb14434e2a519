// The store's results as the windows show them: one write-error box per refused key or per
// file a batch could not write, the settings box, each with its flags and title.
#include "store/profile_cache.h"
#include "support/scripted_dialogs.h"
#include "support/temp_files.h"
#include "ui/reporting.h"
#include "support/current_mission.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace brisca;
using brisca::test::readBytes;
using brisca::test::ScriptedDialogs;
using brisca::test::TempDir;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// The store's cache, the application state and the current mission outlast a single test, so the
// cache is cleared on both sides of each test and the state is reset after it. A test makes its
// file with mission(), scripts the boxes it expects, and only then writes.
class Reporting : public ::testing::Test
{
protected:
    void SetUp() override { ProfileCache::instance().clear(); }
    void TearDown() override
    {
        ProfileCache::instance().clear();
        ResetAppState();
    }
    QString mission(const QByteArray &bytes)
    {
        // The counter gives each call its own name, m1.mis and then m2.mis, so one test can hold
        // several missions. The newest is left as the current one.
        const QString p = dir.write(QStringLiteral("m%1.mis").arg(++n), bytes);
        brisca::test::ageFile(p);
        MakeCurrent(p);
        return p;
    }
    TempDir dir;
    int n = 0;
};

TEST_F(Reporting, RefusedKeysShowOneBoxEachWithTheProgramsTitle)
{
    const QString p = mission("[a]\r\nk=1\r\n");
    ASSERT_TRUE(QFile::setPermissions(p, brisca::test::kModeReadOnly));
    ScriptedDialogs d;
    d.expectMessage(S("Error  0 Writing to ") + p + S("\r\nThe file is read-only."),
                    mb::Exclamation | mb::OkOnly);
    d.expectMessage(S("Error  0 Writing to ") + p + S("\r\nThe file is read-only."),
                    mb::Exclamation | mb::OkOnly);
    {
        ReportingWriteBatch batch;
        // Each refused key returns 0 and shows its box at once, even inside the batch.
        EXPECT_EQ(WriteMissionKey(WindowRegistry::instance().document().get(), u"a", u"k", u"2"), 0);
        EXPECT_EQ(WriteMissionKey(WindowRegistry::instance().document().get(), u"a", u"j", u"3"), 0);
        // True although both writes were refused: finish() answers only for what was held back
        // until the end, and the refusals were already shown.
        EXPECT_TRUE(batch.finish()) << "nothing was held for the end";
    }
    EXPECT_EQ(d.titles, (QStringList{AppTitle, AppTitle}));
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=1\r\n"));

    // No mission chosen: the box names no file.
    MakeCurrent(QString());
    ScriptedDialogs none;
    // The path is empty here, so the line break follows "to " directly.
    none.expectMessage(S("Error  0 Writing to \r\nNo mission file is chosen."), mb::Exclamation | mb::OkOnly);
    EXPECT_EQ(WriteMissionKey(WindowRegistry::instance().document().get(), u"mission", u"title", u"x"), 0);
}

// The second line of the write error says why, in a sentence: the store's reasons in its own
// words, the system's text for the rest.
TEST_F(Reporting, RefusedWritesSayWhy)
{
    // This file can be written, so the two cases that use it are refused for their value alone.
    const QString p = mission("[a]\r\nk=1\r\n");
    const QString readOnly = mission("[a]\r\nk=1\r\n");
    ASSERT_TRUE(QFile::setPermissions(readOnly, brisca::test::kModeReadOnly));
    // The folder "gone" is not created, so the parent is what is missing, not just the file.
    const QString noFolder = dir.file(QStringLiteral("gone/m.mis"));
    const QString folder = dir.file(QStringLiteral("sub.mis"));
    // A folder bearing a mission's name: the path exists but cannot be written as a file.
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct
    {
        QString file;
        QString value;
        const char *why;
    } cases[] = {
        {readOnly, S("2"), "The file is read-only."},
        {noFolder, S("2"), "The folder does not exist."},
        {folder, S("2"), "The name is not that of a file."},
        {QString(), S("2"), "No mission file is chosen."},
        {p, S("\u4e2d"), "The text holds a character the file cannot store."},
        {p, S("a\nb"), "The text holds a line break or a NUL character."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Needed in each round, because the calls to mission() above left the read-only file
        // current.
        MakeCurrent(c.file);
        ScriptedDialogs d;
        d.expectMessage(S("Error  0 Writing to ") + c.file + S("\r\n") + S(c.why),
                        mb::Exclamation | mb::OkOnly);
        EXPECT_EQ(WriteMissionKey(WindowRegistry::instance().document().get(), u"a", u"k", c.value), 0);
    }

    // The rule for the sentence: the first letter is made a capital and a full stop is added
    // unless one is there. "the disk is full" gains both, "Permission denied." stays as it is, and
    // an empty reason stays empty rather than becoming a lone full stop.
    const struct
    {
        const char *reason;
        const char *sentence;
    } texts[] = {
        {"the disk is full", "The disk is full."},
        {"the file cannot be read", "The file cannot be read."},
        {"File too large", "File too large."},
        {"Permission denied.", "Permission denied."},
        {"", ""},
    };
    for (const auto &t : texts)
        EXPECT_EQ(WriteReasonText(S(t.reason)), S(t.sentence));
    // Without a reason the box keeps the one line.
    EXPECT_EQ(WriteErrorMessage({S("/m.mis"), {}}), S("Error  0 Writing to /m.mis"));
}

TEST_F(Reporting, WrittenKeysShowNothing)
{
    // The title is a reference into [strings], so writing the title changes the entry "t" from old
    // to new and leaves the line title=%t% alone.
    const QString p = mission("[mission]\r\ntitle=%t%\r\n[strings]\r\n\"t\"=old\r\n");
    ScriptedDialogs d;
    EXPECT_EQ(WriteMissionKey(WindowRegistry::instance().document().get(), u"mission", u"title", u"new"), 1);
    EXPECT_EQ(readBytes(p), QByteArray("[mission]\r\ntitle=%t%\r\n[strings]\r\n\"t\"=new\r\n"));
    EXPECT_TRUE(d.calls.isEmpty());
}

TEST_F(Reporting, ABatchThatCannotBeWrittenAtItsEndIsShownOnce)
{
    // A folder apart from the fixture's own, since the test deletes it in each round.
    TempDir other;
    const QString p = other.write(QStringLiteral("m.mis"), "[a]\r\nk=1\r\n");
    MakeCurrent(p);
    struct Case { const char *what; bool callFinish; } cases[] = {{"finish", true}, {"end of scope", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The round before removed the folder, so it is made again along with its file.
        ASSERT_TRUE(QDir().mkpath(other.path()));
        QFile f(p);
        // The ten bytes are "[a]" and "k=1", three each, plus two line ends of two bytes.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("[a]\r\nk=1\r\n") == 10);
        f.close();
        // Keeps what the cache holds of this path from the round before out of this one.
        ProfileCache::instance().clear();
        ScriptedDialogs d;
        {
            ReportingWriteBatch batch;
            // Returns 1 because the batch accepts the key now and writes the file later; failure
            // can only come out at the end.
            EXPECT_EQ(WriteMissionKey(WindowRegistry::instance().document().get(), u"a", u"k", u"2"), 1);
            EXPECT_EQ(WriteMissionKey(WindowRegistry::instance().document().get(), u"a", u"j", u"3"), 1);
            // The folder goes before the batch writes (root ignores modes, so remove it).
            QDir(other.path()).removeRecursively();
            // Scripted before the batch ends, since the box appears either in finish() or in the
            // batch's destructor.
            d.expectMessage(S("Error  0 Writing to ") + p + S("\r\nThe folder does not exist."),
                            mb::Exclamation | mb::OkOnly);
            if (c.callFinish) {
                EXPECT_FALSE(batch.finish());
                EXPECT_TRUE(batch.finish()) << "a second finish has nothing left to report";
            }
        }
        // Counted after the scope closes, so that a box from the destructor is included. Two keys
        // were lost but they share one file, hence one box.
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
    // The box does not stop the read: the caller still gets the default it passed in.
    EXPECT_EQ(ReadSetting(u"Brisca", u"cfsdir", u"fallback"), S("fallback"));
    EXPECT_EQ(d.titles, QStringList{AppTitle});
}

} // namespace
