// Undo and redo through the store: every kind of step gives the file's exact bytes back (and
// takes them again), one write each, announced once; other programs' changes drop the steps.
#include "store/profile_cache.h"
#include "store/profile_notifier.h"
#include "store/profile_store.h"
#include "support/scripted_dialogs.h"
#include "support/temp_files.h"
#include "support/current_mission.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace brisca;
using brisca::test::ScriptedDialogs;
using brisca::test::TempDir;
using brisca::test::readBytes;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// Builds the bytes of a little-endian UTF-16 file: the FF FE mark first, then the low byte of each
// code unit ahead of its high byte. For example "é" (U+00E9) becomes E9 00.
QByteArray utf16le(const QString &text)
{
    QByteArray bytes("\xFF\xFE");
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

// How many of the spied announcements were about path.
int about(const QSignalSpy &spy, const QString &path)
{
    int n = 0;
    // The path is taken from the signal's first argument. The spies listen to one notifier shared
    // by the whole process, so a plain count would mix in news about other files.
    for (const QList<QVariant> &args : spy)
        n += args.at(0).toString() == path ? 1 : 0;
    return n;
}

class ProfileUndoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::processEvents(); // what earlier tests left to announce
        ProfileCache::instance().clear();
        ProfileCache::instance().clearHistories();
    }
    // Runs before the fixture's members are destroyed, so the cache lets go of its files and steps
    // while the temporary directory still exists.
    void TearDown() override
    {
        ProfileCache::instance().clear();
        ProfileCache::instance().clearHistories();
        ResetAppState();
    }
    QString file(const QByteArray &bytes)
    {
        // The counter rises with each call, so files made in one test get different names (m1.mis,
        // m2.mis) and do not share a history.
        const QString p = dir.write(QStringLiteral("m%1.mis").arg(++n), bytes);
        brisca::test::ageFile(p);
        return p;
    }
    // The counter belongs to the shared cache and keeps running, so tests take a snapshot first
    // and compare the difference rather than an absolute number.
    quint64 writes() const { return ProfileCache::instance().counters().writes; }

    TempDir dir;
    int n = 0;
    ScriptedDialogs dialogs; // no box is expected anywhere
};

// One row of the table below: the starting bytes, the edit, the bytes expected after it and the
// label the undo step must carry. Edits made without a named batch are expected to carry the label
// "Change".
struct StepCase {
    const char *what;
    std::optional<QByteArray> before; // none: the file does not exist
    std::function<void(const QString &path)> change;
    QByteArray after;
    const char *label;
};

// Writes one key and requires the result 1. A failed ASSERT returns from this helper alone, so the
// calling test carries on after the failure is recorded.
void write(const QString &p, const char *section, const char *key, const char *value)
{
    ASSERT_EQ(WriteProfileString(p, S(section), S(key), S(value)), 1);
}

// Runs each row through the same course: make the edit, check bytes, write count, announcement and
// label, then undo and redo twice, and end with one more undo. Comparing raw bytes catches lost
// spacing, quotes, line breaks or encoding that a comparison of parsed values would miss.
TEST_F(ProfileUndoTest, EveryKindOfStepIsUndoneAndRedoneToTheByte)
{
    const StepCase cases[] = {
        {"key change: the spacing and quotes it replaced come back", "[a]\r\nk = \"v\" \r\nj=2\r\n",
         [](const QString &p) {
             // The batch commits when it goes out of scope at the end of the lambda, so the file
             // is already written when the loop checks it. The same holds for the other rows with
             // a named batch.
             WriteBatch batch(S("Save a"));
             // The text before the equals sign stays and what follows it is replaced: `k = "v" `
             // becomes `k =w`. The undo therefore has to restore the old line itself, not just the
             // value v.
             write(p, "a", "k", "w");
         },
         "[a]\r\nk =w\r\nj=2\r\n", "Save a"},
        {"new key after the last key line", "[a]\r\nk=1\r\n\r\n[b]\r\n",
         [](const QString &p) { write(p, "a", "j", "2"); }, "[a]\r\nk=1\r\nj=2\r\n\r\n[b]\r\n", "Change"},
        {"new section at the end of a file without a final line break", "[a]\r\nk=1",
         [](const QString &p) {
             WriteBatch batch(S("Save b"));
             // The old last line has no line break, so one must be added before [b]; undo has to
             // take that break away again.
             write(p, "b", "x", "1");
         },
         "[a]\r\nk=1\r\n[b]\r\nx=1\r\n", "Save b"},
        {"%name% write into section strings", "[mission]\r\ntitle=%s1%\r\n[strings]\r\n\"s1\"=Hello\r\n",
         [](const QString &p) {
             WriteBatch batch(S("Save mission"));
             // The title holds the reference %s1%, so the new text goes to the key s1 in [strings]
             // and the title line stays as it was.
             EXPECT_TRUE(WriteMissionKeyAt(p, u"mission", u"title", u"Bonjour").ok());
         },
         "[mission]\r\ntitle=%s1%\r\n[strings]\r\n\"s1\"=Bonjour\r\n", "Save mission"},
        {"key deleted", "[a]\r\nk = 1\r\nj=2\r\n",
         [](const QString &p) { EXPECT_EQ(DeleteProfileKey(p, u"a", u"k"), 1); }, "[a]\r\nj=2\r\n", "Change"},
        {"section deleted with its blank line and comment", "[a]\r\nk=1\r\n[b]\r\nx=1\r\n\r\n; end\r\n",
         [](const QString &p) {
             WriteBatch batch(S("Delete b"));
             // [b] is the last section, so the blank line and the comment after its key go with
             // it, up to the end of the file.
             EXPECT_EQ(DeleteProfileSection(p, u"b"), 1);
         },
         "[a]\r\nk=1\r\n", "Delete b"},
        {"a batch of several changes is one step", "[a]\r\nk=1\r\n[b]\r\nx=1\r\n[c]\r\ny=1",
         [](const QString &p) {
             // Six edits in four sections must still give one write, one announcement and one
             // step.
             WriteBatch batch(S("Import Mission (2 units)"));
             write(p, "a", "k", "2");
             write(p, "a", "j", "3");
             // Removing the last key of [b] leaves its header in place, as the expected bytes
             // show.
             EXPECT_EQ(DeleteProfileKey(p, u"b", u"x"), 1);
             write(p, "c", "y", "4");
             write(p, "d", "z", "5");
             // [d] was added just before this, yet w goes below y inside [c], not at the end of
             // the file.
             write(p, "c", "w", "6");
         },
         "[a]\r\nk=2\r\nj=3\r\n[b]\r\n[c]\r\ny=4\r\nw=6\r\n[d]\r\nz=5\r\n", "Import Mission (2 units)"},
        {"the Save that created the file", std::nullopt,
         [](const QString &p) {
             // The file does not exist before this batch. Both sections belong to the step that
             // creates it, so one undo removes the whole file.
             WriteBatch batch(S("Save mission"));
             write(p, "mission", "title", "T");
             write(p, "unit.0", "id", "1000");
         },
         "[mission]\r\ntitle=T\r\n[unit.0]\r\nid=1000\r\n", "Save mission"},
        {"UTF-16 file", utf16le(S("[a]\r\nk=\xC3\xA9t\xC3\xA9\r\n")),
         [](const QString &p) { write(p, "a", "k", "\xC3\xBC"); }, utf16le(S("[a]\r\nk=\xC3\xBC\r\n")), "Change"},
    };
    QSignalSpy changed(&ProfileNotifier::instance(), &ProfileNotifier::fileChanged);
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A row without starting bytes gets a path at which nothing has been written yet.
        const QString p = c.before ? file(*c.before) : dir.file(QStringLiteral("new%1.mis").arg(++n));
        auto before = [&] {
            if (c.before) {
                EXPECT_EQ(readBytes(p), *c.before);
            } else {
                EXPECT_FALSE(QFileInfo::exists(p)) << "undoing the step that created the file removes it";
            }
        };
        changed.clear();
        quint64 w = writes();
        c.change(p);
        EXPECT_EQ(readBytes(p), c.after);
        EXPECT_EQ(writes(), w + 1);
        // The count is taken without running the event loop here, so the announcement of a step
        // has to be out by the time the edit returns.
        EXPECT_EQ(about(changed, p), 1) << "one announcement per step";
        EXPECT_EQ(UndoProfileText(p), S(c.label));
        EXPECT_FALSE(CanRedoProfile(p));

        // The second round shows that a redo leaves a step which can be undone again with the same
        // result.
        for (int round = 0; round < 2; ++round) {
            changed.clear();
            w = writes();
            const Result<> undone = UndoProfile(p);
            ASSERT_TRUE(undone) << qPrintable(undone.reason());
            before();
            EXPECT_EQ(writes(), w + (c.before ? 1 : 0)) << "written once (a created file is only removed)";
            EXPECT_EQ(about(changed, p), 1);
            // The edit was the file's one step, so after the undo nothing is left on that side and
            // its label moves to redo.
            EXPECT_FALSE(CanUndoProfile(p));
            EXPECT_EQ(RedoProfileText(p), S(c.label));

            w = writes();
            const Result<> redone = RedoProfile(p);
            ASSERT_TRUE(redone) << qPrintable(redone.reason());
            EXPECT_EQ(readBytes(p), c.after);
            EXPECT_EQ(writes(), w + 1);
            // The spy was cleared before the undo and not since, so the two are one announcement
            // for the undo and one for the redo.
            EXPECT_EQ(about(changed, p), 2);
            EXPECT_TRUE(CanUndoProfile(p));
        }
        // Reads after undo and redo see the file as it is.
        ASSERT_TRUE(UndoProfile(p));
        BeginAction();
        ProfileCache::instance().clear();
        before();
    }
}

// What counts is the text at the end of the batch, not the number of edits. Here k goes 1, 2, 1
// and j is added and deleted, so the result equals the file and no write takes place.
TEST_F(ProfileUndoTest, ABatchThatChangesNothingRecordsNothing)
{
    const QString p = file("[a]\r\nk=1\r\n");
    const quint64 w = writes();
    {
        WriteBatch batch(S("Save a"));
        write(p, "a", "k", "1");
        write(p, "a", "k", "2");
        write(p, "a", "k", "1");
        write(p, "a", "j", "3");
        EXPECT_EQ(DeleteProfileKey(p, u"a", u"j"), 1);
    }
    EXPECT_EQ(writes(), w);
    EXPECT_FALSE(CanUndoProfile(p));
}

TEST_F(ProfileUndoTest, AFailedBatchRecordsNothing)
{
    // A directory of its own, because the test deletes it while the batch is open; the fixture's
    // directory stays usable.
    TempDir other;
    const QString p = other.write(QStringLiteral("m.mis"), "[a]\r\nk=1\r\n");
    // The batch is opened and closed on the cache directly, so that endBatch() hands back the list
    // of refusals to look at.
    ProfileCache::instance().beginBatch(S("Save a"));
    write(p, "a", "k", "2");
    // The edit is still held in memory at this point. With its directory gone, the write at the
    // end of the batch has nowhere to go.
    QDir(other.path()).removeRecursively();
    const std::vector<Refusal> failed = ProfileCache::instance().endBatch();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].file, p);
    EXPECT_FALSE(CanUndoProfile(p));
}

// Every kind of edit a batch holds, dropped: the files stay byte for byte, a file the batch
// would have made is not made, no step is recorded and nothing is announced.
TEST_F(ProfileUndoTest, ADiscardedBatchWritesNothingAndRecordsNothing)
{
    QSignalSpy changed(&ProfileNotifier::instance(), &ProfileNotifier::fileChanged);
    const QByteArray original = "; kept\r\n[a]\r\nk=1\r\nj=2\r\n[b]\r\nx=1\r\n";
    const QString p = file(original);
    // A step undone: a batch that wrote would take its redo away, a dropped one must not.
    write(p, "a", "k", "0");
    const QByteArray stepped = readBytes(p);
    ASSERT_TRUE(UndoProfile(p));
    const QString created = dir.file(QStringLiteral("new.mis"));
    // Delivers what the setup step and its undo may still have queued, so that the zero counts at
    // the end speak for the dropped batch alone.
    QCoreApplication::processEvents();
    changed.clear();
    const quint64 w = writes();
    {
        WriteBatch batch(S("Import"));
        write(p, "a", "k", "5");
        write(p, "a", "new", "6");
        write(p, "c", "y", "7");
        EXPECT_EQ(DeleteProfileKey(p, u"a", u"j"), 1);
        EXPECT_EQ(DeleteProfileSection(p, u"b"), 1);
        write(created, "a", "k", "1");
        // Reads inside an open batch return the held edits although the disk still has k=1.
        EXPECT_EQ(ReadProfileString(p, u"a", u"k", u"", kMissionBuffer), S("5")) << "held, not yet dropped";
        batch.discard();
        // After a discard there is nothing left to write, so finishing reports no refusals.
        EXPECT_TRUE(batch.finish().empty());
        EXPECT_EQ(ReadProfileString(p, u"a", u"k", u"", kMissionBuffer), S("1"));
        EXPECT_EQ(ReadProfileString(p, u"b", u"x", u"", kMissionBuffer), S("1"));
        EXPECT_EQ(ReadProfileString(created, u"a", u"k", u"", kMissionBuffer), S(""));
    } // nor at the end of its scope
    EXPECT_EQ(writes(), w);
    EXPECT_EQ(readBytes(p), original);
    EXPECT_FALSE(QFileInfo::exists(created));
    EXPECT_FALSE(CanUndoProfile(p));
    EXPECT_EQ(RedoProfileText(p), S("Change"));
    EXPECT_FALSE(CanUndoProfile(created));
    // An announcement may be queued for the event loop, so it is run once before the counts are
    // required to be zero.
    QCoreApplication::processEvents();
    EXPECT_EQ(about(changed, p), 0);
    EXPECT_EQ(about(changed, created), 0);

    // The step undone before the batch can still be redone, and gives the exact bytes it had
    // produced.
    ASSERT_TRUE(RedoProfile(p));
    EXPECT_EQ(readBytes(p), stepped);
}

// Inside another batch, a discard takes the files its own writes changed; the enclosing batch
// writes its other files as usual.
TEST_F(ProfileUndoTest, ADiscardedInnerBatchKeepsWhatTheOuterOneWroteElsewhere)
{
    const QString a = file("[s]\r\nk=1\r\n");
    const QString b = file("[s]\r\nk=1\r\n");
    const QString c = file("[s]\r\nk=1\r\n");
    const quint64 w = writes();
    {
        WriteBatch outer(S("Outer"));
        write(a, "s", "k", "2");
        write(b, "s", "k", "2");
        {
            WriteBatch inner;
            write(b, "s", "j", "3");
            write(c, "s", "k", "3");
            inner.discard();
        }
        EXPECT_EQ(ReadProfileString(a, u"s", u"k", u"", kMissionBuffer), S("2"));
        // Pending edits are held per file, not per batch level. The inner batch touched b, so its
        // discard also drops the outer k=2, and b reads 1 again.
        EXPECT_EQ(ReadProfileString(b, u"s", u"k", u"", kMissionBuffer), S("1"))
            << "the file's pending writes went as one";
        EXPECT_EQ(ReadProfileString(c, u"s", u"k", u"", kMissionBuffer), S("1"));
        write(c, "s", "k", "4"); // the outer batch may still write what was dropped
        EXPECT_TRUE(outer.finish().empty());
    }
    // The two writes are a and c; b has no pending edits left and is not written.
    EXPECT_EQ(writes(), w + 2);
    EXPECT_EQ(readBytes(a), QByteArray("[s]\r\nk=2\r\n"));
    EXPECT_EQ(readBytes(b), QByteArray("[s]\r\nk=1\r\n"));
    EXPECT_EQ(readBytes(c), QByteArray("[s]\r\nk=4\r\n"));
    EXPECT_EQ(UndoProfileText(a), S("Outer"));
    EXPECT_FALSE(CanUndoProfile(b));
    EXPECT_EQ(UndoProfileText(c), S("Outer"));
}

// What the disk holds when the batch is dropped is what the reads see next, also when another
// program changed the file while the batch held it.
TEST_F(ProfileUndoTest, ADiscardReadsTheFileAsTheDiskHoldsItNow)
{
    QSignalSpy changed(&ProfileNotifier::instance(), &ProfileNotifier::fileChanged);
    QSignalSpy dropped(&ProfileNotifier::instance(), &ProfileNotifier::historyDropped);
    const QString p = file("[a]\r\nk=1\r\n");
    // Makes an undoable step first, so that there is a history for the foreign change to drop.
    write(p, "a", "k", "2");
    QCoreApplication::processEvents();
    changed.clear();
    {
        WriteBatch batch;
        write(p, "a", "k", "3");
        // Changes the file on disk behind the cache's back while the batch still holds k=3.
        dir.write(QFileInfo(p).fileName(), "[a]\r\nk=9\r\n");
        batch.discard();
    }
    EXPECT_EQ(ReadProfileString(p, u"a", u"k", u"", kMissionBuffer), S("9"));
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=9\r\n"));
    EXPECT_FALSE(CanUndoProfile(p)) << "the step no longer applies to the other program's bytes";
    EXPECT_EQ(about(changed, p), 1);
    EXPECT_EQ(about(dropped, p), 1);
}

TEST_F(ProfileUndoTest, AnotherProgramsChangeDropsTheSteps)
{
    QSignalSpy dropped(&ProfileNotifier::instance(), &ProfileNotifier::historyDropped);
    QSignalSpy changed(&ProfileNotifier::instance(), &ProfileNotifier::fileChanged);
    const QString p = file("[a]\r\nk=1\r\n");
    write(p, "a", "k", "2");
    write(p, "a", "k", "3");
    ASSERT_TRUE(CanUndoProfile(p));

    // Rewritten with the same bytes (a new inode and times): nothing changed, the steps stay.
    dir.write(QFileInfo(p).fileName() + QStringLiteral(".tmp"), readBytes(p));
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(p));
    ASSERT_TRUE(QFile::rename(p + QStringLiteral(".tmp"), p));
    changed.clear();
    // The check goes by content: a replaced file with equal bytes keeps its steps and causes no
    // announcement.
    CheckProfileFile(p);
    EXPECT_TRUE(CanUndoProfile(p));
    EXPECT_EQ(about(changed, p), 0);
    EXPECT_EQ(about(dropped, p), 0);

    // Other bytes: seen by the next read of an action, announced from the event loop.
    dir.write(QFileInfo(p).fileName(), "[a]\r\nk=9\r\n");
    // Starts a new action, so that the next read looks at the disk again instead of relying on
    // what the cache holds.
    BeginAction();
    EXPECT_EQ(ReadProfileString(p, u"a", u"k", u"", kMissionBuffer), S("9"));
    EXPECT_FALSE(CanUndoProfile(p));
    EXPECT_EQ(about(dropped, p), 0) << "not in the middle of the read";
    QCoreApplication::processEvents();
    EXPECT_EQ(about(dropped, p), 1);
    EXPECT_EQ(about(changed, p), 1);
    // With the steps dropped the undo is refused, and the other program's k=9 stays untouched.
    EXPECT_FALSE(UndoProfile(p));
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=9\r\n"));

    // Steps made after that are undoable as usual, back to the other program's bytes.
    write(p, "a", "k", "4");
    const Result<> undone = UndoProfile(p);
    ASSERT_TRUE(undone) << qPrintable(undone.reason());
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=9\r\n"));

    // Through the file watcher's hook the news comes at once; a deleted file counts too.
    dropped.clear();
    // Puts the step k=4 back on the undo side, so that the deletion below has something to drop.
    ASSERT_TRUE(RedoProfile(p));
    ASSERT_TRUE(QFile::remove(p));
    CheckProfileFile(p);
    EXPECT_EQ(about(dropped, p), 1);
    EXPECT_FALSE(CanUndoProfile(p));
    EXPECT_FALSE(CanRedoProfile(p));
}

TEST_F(ProfileUndoTest, AnUndoWhoseWriteFailsChangesNothing)
{
    const QString p = file("[a]\r\nk=1\r\n");
    write(p, "a", "k", "2");
    ASSERT_TRUE(QFile::setPermissions(p, brisca::test::kModeReadOnly));
    // The spy is created after the first write, so that step's own announcement is not counted.
    QSignalSpy changed(&ProfileNotifier::instance(), &ProfileNotifier::fileChanged);
    const quint64 w = writes();
    const Result<> refused = UndoProfile(p);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.reason(), S("the file is read-only"));
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=2\r\n"));
    // A refused attempt does not count as a write.
    EXPECT_EQ(writes(), w);
    EXPECT_EQ(about(changed, p), 0);
    EXPECT_TRUE(CanUndoProfile(p)) << "the step is still there to undo";

    ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The same step succeeds once the file is writable, which shows that the refusal left the
    // history as it was.
    const Result<> undone = UndoProfile(p);
    ASSERT_TRUE(undone) << qPrintable(undone.reason());
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=1\r\n"));
    ASSERT_TRUE(QFile::setPermissions(p, brisca::test::kModeReadOnly));
    EXPECT_FALSE(RedoProfile(p));
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=1\r\n"));
    EXPECT_TRUE(CanRedoProfile(p));
}

TEST_F(ProfileUndoTest, UndoWaitsForTheOpenBatch)
{
    const QString p = file("[a]\r\nk=1\r\n");
    write(p, "a", "k", "2");
    WriteBatch batch;
    write(p, "a", "k", "3");
    // The batch holds k=3 that is not yet on disk, so undoing the earlier step now is refused with
    // a reason. The held edit survives the refusal and is written by finish().
    const Result<> refused = UndoProfile(p);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.reason().isEmpty());
    batch.finish();
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=3\r\n"));
}

TEST_F(ProfileUndoTest, ANewStepAfterAnUndoDropsWhatCouldBeRedone)
{
    const QString p = file("[a]\r\nk=1\r\n");
    write(p, "a", "k", "2");
    ASSERT_TRUE(UndoProfile(p));
    // The new step starts from the undone state, so the redo of k=2 is given up. One undo then
    // leads straight back to the original bytes.
    write(p, "a", "j", "3");
    EXPECT_FALSE(CanRedoProfile(p));
    ASSERT_TRUE(UndoProfile(p));
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=1\r\n"));
    EXPECT_FALSE(CanUndoProfile(p));
}

TEST_F(ProfileUndoTest, StepsOfOneMergeIdOverTheSameBytesBecomeOne)
{
    const QString p = file("[unit.3]\r\nposition_lat=N51 10.000\r\nposition_lon=E1 0.000\r\n");
    // Each call is a batch of its own that commits on return, like one move of a drag; the id
    // tells the history which batches may be joined.
    auto drag = [&](const char *lat, const char *lon, int id) {
        WriteBatch batch(S("Move unit.3"));
        batch.setMergeId(id);
        write(p, "unit.3", "position_lat", lat);
        write(p, "unit.3", "position_lon", lon);
    };
    drag("N51 11.000", "E1 1.000", 7);
    drag("N51 12.500", "E1 2.000", 7);
    drag("N51 13.000", "E1 13.250", 7);
    // The joined step runs from the bytes before the first drag to those after the last: latitude
    // 10.000 to 13.000, with 11.000 and 12.500 no longer reachable.
    EXPECT_EQ(ProfileCache::instance().history(p).count(), 1);
    // Another key is no drag of the same object: a step of its own.
    {
        WriteBatch batch(S("Move unit.3"));
        // The same id is not enough to merge: this batch writes position_alt, a key the drags did
        // not touch.
        batch.setMergeId(7);
        write(p, "unit.3", "position_alt", "100");
    }
    EXPECT_EQ(ProfileCache::instance().history(p).count(), 2);
    // The first undo takes back the altitude, the second the three joined drags.
    ASSERT_TRUE(UndoProfile(p));
    ASSERT_TRUE(UndoProfile(p));
    EXPECT_EQ(readBytes(p), QByteArray("[unit.3]\r\nposition_lat=N51 10.000\r\nposition_lon=E1 0.000\r\n"));
    ASSERT_TRUE(RedoProfile(p));
    EXPECT_EQ(readBytes(p), QByteArray("[unit.3]\r\nposition_lat=N51 13.000\r\nposition_lon=E1 13.250\r\n"));

    // A drag back to where it began leaves nothing to undo.
    drag("N51 20.000", "E1 20.000", 8);
    // This merges with the drag before it and ends at the bytes where that one began, so the
    // joined step changes nothing and is removed. The step left to undo is the one from id 7.
    drag("N51 13.000", "E1 13.250", 8);
    EXPECT_EQ(UndoProfileText(p), S("Move unit.3"));
    EXPECT_EQ(ProfileCache::instance().history(p).count(), 1);
}

} // namespace
