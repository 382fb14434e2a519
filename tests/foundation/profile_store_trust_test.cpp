// What the store does with what it cannot trust: another writer of the same file, a path that
// holds something other than a file, a file owned by someone else, a disk that fails its sync.
#include "base/file_safety.h"
#include "store/profile_cache.h"
#include "store/profile_notifier.h"
#include "store/profile_store.h"
#include "support/system_faults.h"
#include "support/temp_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#ifndef Q_OS_WIN
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace brisca;
using brisca::test::readBytes;
using brisca::test::TempDir;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

class StoreTrust : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProfileCache::instance().clear();
        ProfileCache::instance().clearHistories();
    }
    void TearDown() override { ProfileCache::instance().clear(); }
    QString file(const char *name, const QByteArray &bytes)
    {
        const QString p = dir.write(S(name), bytes);
        brisca::test::ageFile(p);
        return p;
    }
    // The names in the folder, so a temporary copy or a lock left behind shows.
    QStringList folderNames() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name);
    }
    TempDir dir;
};

// ---- One writer at a time -------------------------------------------------------------

TEST_F(StoreTrust, AWriteWhileAnotherHoldsTheLockIsRefusedNamingTheFileAndWritesNothing)
{
    const QByteArray original = "[a]\r\nk=1\r\n";
    const QString p = file("locked.mis", original);
    ASSERT_EQ(WriteProfileString(p, u"a", u"k", u"2"), 1) << "a step to undo later";
    const QByteArray before = readBytes(p);

    // Another QLockFile object stands for another program: within one process a second object
    // cannot take a lock the first holds either, as the process that holds it is alive.
    QLockFile other(p + S(".lock"));
    ASSERT_TRUE(other.tryLock(0));

    struct Write
    {
        const char *what;
        std::function<Result<>()> run;
    };
    const Write writes[] = {
        {"a single key", [&] { return WriteProfileKey(p, u"a", u"k", u"3"); }},
        {"a deleted key", [&] { return RemoveProfileKey(p, u"a", u"k"); }},
        {"a deleted section", [&] { return RemoveProfileSection(p, u"a"); }},
        {"a batch",
         [&]() -> Result<> {
             WriteBatch batch(S("Save"));
             EXPECT_EQ(WriteProfileString(p, u"a", u"j", u"4"), 1) << "each key answers at once";
             const auto failed = batch.finish();
             if (!failed.empty())
                 return failed.front();
             return {};
         }},
        {"an undo", [&] { return UndoProfile(p); }},
    };
    for (const Write &w : writes) {
        SCOPED_TRACE(w.what);
        const Result<> done = w.run();
        EXPECT_FALSE(done.ok());
        EXPECT_EQ(done.reason(), S("another program is writing %1 (locked by %2.lock)").arg(p, QFileInfo(p).canonicalFilePath()));
        EXPECT_EQ(readBytes(p), before);
        EXPECT_EQ(ReadProfileString(p, u"a", u"k", u"", kMissionBuffer), S("2")) << "the edit was let go";
    }
    EXPECT_TRUE(CanUndoProfile(p)) << "the step is still there to undo";

    // The window's message names the file and says why.
    const Result<Written> r = WriteMissionKeyAt(p, u"a", u"k", u"5");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(WriteErrorText(r.refusal()), S("Error  0 Writing to ") + p);

    other.unlock();
    const Result<> undone = UndoProfile(p);
    EXPECT_TRUE(undone.ok()) << undone.reason().toStdString();
    EXPECT_EQ(readBytes(p), original);
    EXPECT_EQ(WriteProfileString(p, u"a", u"k", u"6"), 1);
    EXPECT_EQ(folderNames(), QStringList{S("locked.mis")}) << "the lock goes with the write";
}

TEST_F(StoreTrust, ALockLeftByAProgramThatEndedIsTakenOver)
{
    // What a crash leaves: a lock naming a process that no longer runs, or one killed between
    // making the lock file and writing in it.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } leftovers[] = {
        {"naming a process that ended", "999999999\nbrisca-tool\n" + QSysInfo::machineHostName().toUtf8() + "\n"},
        {"empty", QByteArray()},
    };
    for (const auto &left : leftovers) {
        SCOPED_TRACE(left.what);
        const QString p = file(left.bytes.isEmpty() ? "empty-lock.mis" : "dead-lock.mis", "[a]\nk=1\n");
        QFile lock(p + S(".lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(left.bytes);
        lock.close();
        brisca::test::ageFile(lock.fileName(), 5);
        const Result<> written = WriteProfileKey(p, u"a", u"k", u"2");
        EXPECT_TRUE(written.ok()) << written.reason().toStdString();
        EXPECT_EQ(readBytes(p), QByteArray("[a]\nk=2\n"));
        EXPECT_FALSE(QFileInfo::exists(p + S(".lock")));
    }
}

#ifndef Q_OS_WIN
// A link that leads to a file not made yet: the save creates the link's target, so a writer
// through the link and one naming the target must share one lock, the target's.
TEST_F(StoreTrust, AWriteThroughALinkToAFileNotYetMadeTakesTheTargetsLock)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(S("pack")) && QDir(dir.path()).mkpath(S("real")));
    const QString target = dir.file(S("real/new.mis"));
    const QString link = dir.file(S("pack/new.mis"));
    ASSERT_EQ(::symlink("../real/new.mis", QFile::encodeName(link).constData()), 0);
    const QString lockPath = QFileInfo(dir.file(S("real"))).canonicalFilePath() + S("/new.mis.lock");
    struct Row
    {
        const char *what;
        QString held;
    } rows[] = {
        {"the target's own lock", lockPath},
        // Through a link to the target's folder the lock file is the same one.
        {"the target's lock named through a linked folder", QString()},
    };
    ASSERT_EQ(::symlink("real", QFile::encodeName(dir.file(S("alias"))).constData()), 0);
    rows[1].held = dir.file(S("alias/new.mis.lock"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QLockFile other(row.held);
        ASSERT_TRUE(other.tryLock(0));
        const Result<> written = WriteProfileKey(link, u"a", u"k", u"1");
        EXPECT_FALSE(written.ok());
        EXPECT_EQ(written.reason(), S("another program is writing %1 (locked by %2)").arg(link, lockPath));
        EXPECT_FALSE(QFileInfo::exists(target)) << "nothing was written while the other held the lock";
        other.unlock();
    }
    const Result<> written = WriteProfileKey(link, u"a", u"k", u"1");
    EXPECT_TRUE(written.ok()) << written.reason().toStdString();
    EXPECT_EQ(readBytes(target), QByteArray("[a]\r\nk=1\r\n"));
    EXPECT_FALSE(QFileInfo::exists(lockPath));
    EXPECT_FALSE(QFileInfo::exists(link + S(".lock")));
}
#endif

// The disk as the lock is taken decides: what another program wrote while a batch held its
// edits stays, and the edits go on top of it.
TEST_F(StoreTrust, ABatchIsWrittenOnTopOfWhatAnotherProgramWroteMeanwhile)
{
    const QString p = file("both.mis", "[a]\r\nk=1\r\nm=1\r\n");
    ASSERT_EQ(WriteProfileString(p, u"a", u"m", u"2"), 1);
    QSignalSpy dropped(&ProfileNotifier::instance(), &ProfileNotifier::historyDropped);
    {
        WriteBatch batch(S("Save unit"));
        ASSERT_EQ(WriteProfileString(p, u"a", u"k", u"mine"), 1);
        ASSERT_EQ(DeleteProfileKey(p, u"a", u"m"), 1);
        // Another program, between the edits and the end of the batch.
        QFile other(p);
        ASSERT_TRUE(other.open(QIODevice::Append));
        other.write("[b]\r\ntheirs=1\r\n");
        other.close();
        EXPECT_TRUE(batch.finish().empty());
    }
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=mine\r\n[b]\r\ntheirs=1\r\n"));
    EXPECT_EQ(dropped.count(), 1) << "the steps before the other program's change no longer apply";
    // The batch's own step undoes just the batch.
    const Result<> undone = UndoProfile(p);
    ASSERT_TRUE(undone.ok()) << undone.reason().toStdString();
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=1\r\nm=2\r\n[b]\r\ntheirs=1\r\n"));
    EXPECT_FALSE(CanUndoProfile(p));
}

// A folder that takes no new files takes no lock either: the refusal is the one it always was.
TEST_F(StoreTrust, RefusalsOfReadOnlyFilesAndFoldersKeepTheirWords)
{
    const QString readOnly = file("readonly.mis", "[a]\r\nk=1\r\n");
    ASSERT_TRUE(QFile::setPermissions(readOnly, brisca::test::kModeReadOnly));
    const Result<> refused = WriteProfileKey(readOnly, u"a", u"k", u"2");
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.reason(), S("the file is read-only"));
    EXPECT_FALSE(QFileInfo::exists(readOnly + S(".lock")));

    const QString sub = dir.file(S("closed"));
    ASSERT_TRUE(QDir().mkdir(sub));
    const QString inside = sub + S("/inside.mis");
    {
        QFile f(inside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[a]\r\nk=1\r\n");
    }
    ASSERT_TRUE(QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool folderRefuses = !QFile(sub + S("/probe")).open(QIODevice::WriteOnly);
    if (folderRefuses) {
        const Result<> insideRefused = WriteProfileKey(inside, u"a", u"k", u"2");
        EXPECT_FALSE(insideRefused.ok());
        EXPECT_EQ(insideRefused.reason(), S("the folder cannot be written"));
        EXPECT_EQ(ReadProfileString(inside, u"a", u"k", u"", kMissionBuffer), S("1")) << "reads are unharmed";
        EXPECT_EQ(QDir(sub).entryList(QDir::Files | QDir::Hidden), QStringList{S("inside.mis")});
    }
    QFile::remove(sub + S("/probe"));
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!folderRefuses)
        GTEST_SKIP() << "root writes into every folder: the read-only folder's case runs as a user";
}

// ---- Only files are opened ---------------------------------------------------------------

#ifndef Q_OS_WIN

// Runs f in a child process and gives what it returned, or nothing when it did not finish
// within the limit (it is then killed): a read that blocks on a FIFO or never ends on a device
// cannot hang the suite or fill the memory.
std::optional<std::string> inChild(const std::function<std::string()> &f, int limitMs = 20000)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string out = f();
        [[maybe_unused]] const auto n = ::write(fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string got;
    bool done = false;
    pollfd pfd{fds[0], POLLIN, 0};
    while (::poll(&pfd, 1, limitMs) > 0) {
        char buf[4096];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) {
            done = n == 0;
            break;
        }
        got.append(buf, size_t(n));
    }
    ::close(fds[0]);
    if (!done)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!done || !WIFEXITED(status))
        return std::nullopt;
    return got;
}

struct NotAFile
{
    const char *what;
    // Makes the thing at path; false with the reason when the system cannot.
    bool (*make)(const QString &path, QString *why);
    bool readsAsEmptyFile; // the null device: an empty file, also for the settings
};

bool fifo(const QString &p, QString *why) { return test::makeFifo(p, why); }
bool zeroLink(const QString &p, QString *) { return QFile::link(S("/dev/zero"), p); }
bool nullLink(const QString &p, QString *) { return QFile::link(S("/dev/null"), p); }
bool folder(const QString &p, QString *) { return QDir().mkdir(p); }
bool socketFile(const QString &p, QString *why) { return test::makeSocket(p, why); }

const NotAFile kNotFiles[] = {
    {"a FIFO", fifo, false},
    {"a link to /dev/zero", zeroLink, false},
    {"a socket", socketFile, false},
    {"a folder", folder, false},
    {"a link to /dev/null", nullLink, true},
};

TEST_F(StoreTrust, WhatIsNotAFileIsNeverOpenedAndNeverReplaced)
{
    for (const NotAFile &c : kNotFiles) {
        SCOPED_TRACE(c.what);
        const QString p = dir.file(S("odd-%1.mis").arg(int(&c - kNotFiles)));
        QString why;
        ASSERT_TRUE(c.make(p, &why)) << why.toStdString();
        ProfileCache::instance().clear();
        // Every way in: a key, a key list, the section names, a reader, a settings key.
        const auto got = inChild([&] {
            const ProfileReader reader(p);
            const Result<QString> setting = ReadSettingAt(p, u"a", u"k", u"dflt");
            return (ReadProfileString(p, u"a", u"k", u"dflt", kMissionBuffer) + S("|") +
                    ReadProfileString(p, u"a", u"", u"none", kMissionBuffer) + S("|") +
                    QString::number(ProfileSectionNames(p).size()) + S("|") + reader.read(u"a", u"k", u"dflt") +
                    S("|") + QString::number(reader.fileBytes().size()) + S("|") + setting.valueOr(S("dflt")) + S("|") +
                    (setting.ok() ? S("ok") : S("refused")))
                .toStdString();
        });
        ASSERT_TRUE(got.has_value()) << "the read did not come back";
        EXPECT_EQ(*got, std::string("dflt|none|0|dflt|0|dflt|") + (c.readsAsEmptyFile ? "ok" : "refused"));

        // Writes are refused and leave the thing as it was.
        const auto wrote = inChild([&] {
            const Result<> written = WriteProfileKey(p, u"a", u"k", u"1");
            return (QString::number(written ? 1 : 0) + S(" ") + written.reason()).toStdString();
        });
        ASSERT_TRUE(wrote.has_value()) << "the write did not come back";
        EXPECT_EQ(*wrote, "0 not a file");
        EXPECT_FALSE(QFileInfo(p).isFile()) << "replaced by a regular file";
    }
    EXPECT_TRUE(QFileInfo(S("/dev/null")).exists());
}

// A file taken away and a FIFO put in its name between the store's look and its open is still
// not read: what opened is looked at, not the name.
TEST_F(StoreTrust, AFifoInTheFilesPlaceAfterALookIsNotRead)
{
    const QString p = file("swapped.mis", "[a]\r\nk=1\r\n");
    ASSERT_EQ(ReadProfileString(p, u"a", u"k", u"", kMissionBuffer), S("1"));
    QFile f;
    QString why;
    ASSERT_TRUE(QFile::remove(p));
    ASSERT_TRUE(test::makeFifo(p, &why)) << why.toStdString();
    const auto opened = inChild([&] { return platform::openForReading(f, p) ? "opened" : "refused"; });
    ASSERT_TRUE(opened.has_value()) << "the open did not come back";
    EXPECT_EQ(*opened, "refused");
}

// The shared reader of inputs (diff, merge, routes) looks at what it opened too: a name that
// another program keeps turning from a file into a FIFO and back, by renaming links over it,
// never makes the read wait for a writer that does not come.
TEST_F(StoreTrust, AnInputThatTurnsIntoAFifoAfterItsLookIsNeverWaitedOn)
{
    const QString regular = file("regular.mis", "[a]\r\nk=1\r\n");
    const QString fifo = dir.file(S("pipe"));
    QString why;
    ASSERT_TRUE(test::makeFifo(fifo, &why)) << why.toStdString();
    const QByteArray name = QFile::encodeName(dir.file(S("input.mis")));
    const QByteArray spare = QFile::encodeName(dir.file(S("input.new")));
    ASSERT_EQ(::symlink(QFile::encodeName(regular).constData(), name.constData()), 0);
    const auto read = inChild([&] {
        std::atomic<bool> stop = false;
        std::thread other([&] {
            for (int i = 0; !stop; ++i) {
                ::unlink(spare.constData());
                if (::symlink(QFile::encodeName(i % 2 ? regular : fifo).constData(), spare.constData()) == 0)
                    ::rename(spare.constData(), name.constData());
            }
        });
        int files = 0, refused = 0;
        for (int i = 0; i < 100000; ++i) {
            (readInputFile(QFile::decodeName(name)).ok() ? files : refused) += 1;
        }
        stop = true;
        other.join();
        return std::string(files > 0 && refused > 0 ? "read and refused" : "one kind only");
    });
    ASSERT_TRUE(read.has_value()) << "a read waited on the FIFO";
    EXPECT_EQ(*read, "read and refused");
}

// An output written into a FIFO whose reader stops early (a pager quit, a script that read
// its first line): the write fails and says so, and the program writing it goes on.
TEST_F(StoreTrust, AnOutputIntoAFifoWhoseReaderLeavesFailsWithoutEndingTheProgram)
{
    const QString fifo = dir.file(S("out.pipe"));
    QString why;
    ASSERT_TRUE(test::makeFifo(fifo, &why)) << why.toStdString();
    const auto wrote = inChild([&] {
        std::signal(SIGPIPE, SIG_DFL); // as the editor has it
        std::thread reader([&] {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY);
            char c;
            [[maybe_unused]] const auto n = ::read(fd, &c, 1);
            ::close(fd);
        });
        const Result<> written = writeOutputFile(fifo, QByteArray(1 << 20, 'x'));
        reader.join();
        return (written ? S("written") : S("refused: ") + written.reason()).toStdString();
    });
    ASSERT_TRUE(wrote.has_value()) << "the program writing into the FIFO was ended";
    EXPECT_EQ(wrote->rfind("refused: ", 0), 0u) << *wrote;
}

#endif // !Q_OS_WIN

// ---- Owner, group and mode ---------------------------------------------------------------

#ifndef Q_OS_WIN

struct Ownership
{
    uid_t uid;
    gid_t gid;
    mode_t mode;
};

Ownership ownershipOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return {st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)};
}

TEST_F(StoreTrust, ASaveKeepsTheModeAndWhereItMayTheOwnerAndGroup)
{
    const QString p = file("owned.mis", "[a]\r\nk=1\r\n");
    const bool root = ::geteuid() == 0;
    const uid_t uid = root ? 65534 : ::geteuid();
    const gid_t gid = root ? 65534 : ::getegid();
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(p).constData(), uid, gid), 0);
    }
    for (const mode_t mode : {mode_t(0640), mode_t(0604), mode_t(0666)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), mode), 0);
        const Result<Written> r = WriteMissionKeyAt(p, u"a", u"k", QString::number(mode));
        ASSERT_TRUE(r.ok()) << r.reason().toStdString();
        EXPECT_EQ(r->notice, QString());
        const Ownership now = ownershipOf(p);
        EXPECT_EQ(now.mode, mode);
        EXPECT_EQ(now.uid, uid);
        EXPECT_EQ(now.gid, gid);
    }
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=438\r\n"));
    if (!root)
        GTEST_SKIP() << "the mode was kept; keeping another user's ownership needs root, so that part runs as root";
}

// A user saving another user's file in a folder all may write: the file is saved, it now
// belongs to the user, and the notice says what could not be kept.
TEST_F(StoreTrust, ASaveThatCannotKeepTheOwnerSavesAndSaysSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a file of another user needs root; run as root, the test then acts as a user";
    const QString p = file("theirs.mis", "[a]\r\nk=1\r\n");
    ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    QSignalSpy notices(&ProfileNotifier::instance(), &ProfileNotifier::writeNotice);
    std::optional<Result<Written>> r;
    {
        test::ActAsUser user(65533, 65533);
        ASSERT_TRUE(user.ok()) << user.error().toStdString();
        r.emplace(WriteMissionKeyAt(p, u"a", u"k", u"2"));
    }
    ASSERT_TRUE(r->ok()) << r->reason().toStdString();
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=2\r\n"));
    const QString expected = S("Saved %1, but could not keep its owner (user 65534) and group (group 65534): "
                               "Operation not permitted")
                                 .arg(p);
    EXPECT_EQ((*r)->notice, expected);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(), p);
    EXPECT_EQ(notices.at(0).at(1).toString(), expected);
    const Ownership now = ownershipOf(p);
    EXPECT_EQ(now.uid, uid_t(65533));
    EXPECT_EQ(now.mode, mode_t(0666)) << "the mode is kept all the same";
}

// The set-id bits belong with an owner and a group: a user's save of their own set-id file
// keeps them (the system takes them off a file a user writes into, so they are set after the
// bytes), and a file that now belongs to the saver does not get another's set-id bits.
TEST_F(StoreTrust, SetIdBitsAreKeptOnlyWithTheOwnerAndGroupTheyBelongTo)
{
    const bool root = ::geteuid() == 0;
    const uid_t me = root ? 65533 : ::geteuid();
    const gid_t myGroup = root ? 65533 : ::getegid();
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const struct Row
    {
        const char *what;
        Ownership was;
        Ownership saved;
    } rows[] = {
        {"the saver's own file", {me, myGroup, 06750}, {me, myGroup, 06750}},
        {"the saver's own file, group not executable", {me, myGroup, 06640}, {me, myGroup, 06640}},
        {"another user's file", {65534, 65534, 06775}, {me, myGroup, 0775}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        if (!root && row.was.uid != me)
            continue; // making a file of another user needs root
        const QString p = file("setid.mis", "[a]\r\nk=1\r\n");
        ASSERT_EQ(::chown(QFile::encodeName(p).constData(), row.was.uid, row.was.gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), row.was.mode), 0);
        std::optional<Result<Written>> r;
        {
            std::optional<test::ActAsUser> user;
            if (root) {
                user.emplace(me, myGroup);
                ASSERT_TRUE(user->ok()) << user->error().toStdString();
            }
            r.emplace(WriteMissionKeyAt(p, u"a", u"k", u"2"));
        }
        ASSERT_TRUE(r->ok()) << r->reason().toStdString();
        EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=2\r\n"));
        const Ownership now = ownershipOf(p);
        EXPECT_EQ(now.uid, row.saved.uid);
        EXPECT_EQ(now.gid, row.saved.gid);
        EXPECT_EQ(now.mode, row.saved.mode) << std::oct << now.mode;
        EXPECT_EQ((*r)->notice.isEmpty(), row.was.uid == me);
        ASSERT_TRUE(QFile::remove(p));
        ProfileCache::instance().clear();
    }
}

#endif // !Q_OS_WIN

// ---- A sync that fails -------------------------------------------------------------------

// The disk refuses to take the new copy: the save is refused, the file keeps its old bytes and
// no temporary copy stays beside it.
class FailingSync final : public platform::Probe
{
public:
    FailingSync() { platform::setProbe(this); }
    ~FailingSync() override { platform::setProbe(nullptr); }
    Result<> syncFile(QFileDevice &file) override
    {
        ++calls;
        return Refusal{file.fileName(), S("Input/output error")};
    }
    int calls = 0;
};

TEST_F(StoreTrust, ASaveWhoseSyncFailsIsRefusedAndKeepsTheOldBytes)
{
    const QByteArray original = "[a]\r\nk=1\r\n";
    const QString p = file("synced.mis", original);
    ASSERT_EQ(WriteProfileString(p, u"a", u"j", u"0"), 1) << "a step to undo";
    const QByteArray before = readBytes(p);
    FailingSync failing;
    struct Save
    {
        const char *what;
        std::function<Result<>()> run;
    };
    const Save saves[] = {
        {"a key", [&] { return WriteProfileKey(p, u"a", u"k", u"2"); }},
        {"a batch",
         [&]() -> Result<> {
             WriteBatch batch;
             WriteProfileString(p, u"a", u"k", u"3");
             const auto failed = batch.finish();
             if (!failed.empty())
                 return failed.front();
             return {};
         }},
        {"an undo", [&] { return UndoProfile(p); }},
    };
    for (const Save &s : saves) {
        SCOPED_TRACE(s.what);
        const int calls = failing.calls;
        const Result<> done = s.run();
        EXPECT_FALSE(done.ok());
        EXPECT_GT(failing.calls, calls) << "the save reached its sync";
        EXPECT_FALSE(done.reason().isEmpty());
        EXPECT_EQ(readBytes(p), before);
        EXPECT_EQ(folderNames(), QStringList{S("synced.mis")}) << "no copy or lock is left";
        EXPECT_EQ(ReadProfileString(p, u"a", u"k", u"", kMissionBuffer), S("1"));
    }
    EXPECT_TRUE(CanUndoProfile(p));
}

} // namespace
