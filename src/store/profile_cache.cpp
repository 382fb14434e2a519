#include "store/profile_cache.h"

#include "base/file_safety.h"
#include "store/profile_notifier.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cstring>

namespace brisca {
namespace {

// A file checked less than this long ago is trusted without another look at the disk.
constexpr qint64 kCheckIntervalNs = 2'000'000;
// File systems with coarse times (whole or even seconds) can hide a change made this soon
// after the last one; a change is only proven absent once the file is older than that.
constexpr qint64 kCoarseTimeNs = 2'000'000'000;
// Times with a fraction of a second come from a file system that keeps fine times, ticking
// at least every few milliseconds; there a much shorter wait proves the same.
constexpr qint64 kFineTimeNs = 50'000'000;
// Files are compared with the disk and read in pieces of this size.
constexpr qint64 kChunk = 1 << 18;

qint64 untrustedSpan(qint64 mtimeNs)
{
    return mtimeNs % 1'000'000'000 == 0 ? kCoarseTimeNs : kFineTimeNs;
}
constexpr int kMaxEntries = 16;
// A write waits this long for another program's write of the same file to end.
constexpr int kLockWaitMs = 2000;
// A lock older than this is taken to be left by a writer that died on another machine (on
// this one, a lock whose process is gone is seen at once); no save takes that long.
constexpr int kLockStaleMs = 30000;
// A lock file is filled the moment it is made: one empty for this long was left by a writer
// that died in between.
constexpr qint64 kEmptyLockStaleMs = 500;
// How many let-go files are remembered; past that the memory starts again.
constexpr qsizetype kMaxDropped = 4096;

qint64 monotonicNs()
{
    return platform::probe().monotonicNs();
}

qint64 wallNs()
{
    return platform::probe().wallNs();
}

bool identityOf(const QString &path, platform::FileIdentity &id)
{
    id = {};
    return platform::probe().fileIdentity(path, id);
}

// Whether what is at path is read as a file: a regular file, or the null device, which reads
// as an empty one. A FIFO, socket or other device is never opened (a read could wait forever
// or never end) and counts as no file.
bool readsAsFile(const QString &path, const platform::FileIdentity &id)
{
    return id.isFile || (!id.isFolder && fileKind(path) == FileKind::NullDevice);
}

template <class Buffer>
bool hasLineBreakOrNul(const Buffer &v)
{
    for (char c : v)
        if (c == '\r' || c == '\n' || c == '\0')
            return true;
    return false;
}

// The whole content of an open file, read into one buffer of its size: growing a buffer as
// the bytes come would hold two copies of a large file for a moment.
bool readAll(QFile &f, QByteArray &out)
{
    const qint64 size = f.size();
    if (size > ProfileDocument::kMaxSize)
        return false;
    out = QByteArray(size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const qint64 n = f.read(out.data() + got, std::min(size - got, kChunk * 16));
        if (n <= 0)
            break;
        got += n;
    }
    if (got < size) {
        out.truncate(got); // shrank while being read: what is there now
        return f.error() == QFileDevice::NoError;
    }
    // Grown while being read: take the rest as well.
    char probe[4096];
    qint64 n;
    while ((n = f.read(probe, sizeof probe)) > 0)
        out.append(probe, n);
    return n == 0 && f.error() == QFileDevice::NoError;
}

// A hash of a file's bytes, taken a piece at a time as they are read or written, to tell
// whether a file still holds what the store last left in it. Eight bytes a step.
class ContentHash
{
public:
    void add(QByteArrayView v)
    {
        const char *p = v.data();
        qsizetype n = v.size();
        m_length += quint64(n);
        while (n > 0 && m_tailSize > 0) {
            m_tail |= quint64(static_cast<unsigned char>(*p++)) << (8 * m_tailSize);
            --n;
            if (++m_tailSize == 8) {
                mix(m_tail);
                m_tail = 0;
                m_tailSize = 0;
            }
        }
        for (; n >= 8; n -= 8, p += 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            mix(w);
        }
        for (; n > 0; --n) {
            m_tail |= quint64(static_cast<unsigned char>(*p++)) << (8 * m_tailSize);
            ++m_tailSize;
        }
    }
    quint64 value() const
    {
        quint64 h = m_h ^ (m_tail * 0x9E3779B97F4A7C15ull) ^ m_length;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    }

private:
    void mix(quint64 w)
    {
        m_h ^= w * 0x87C37B91114253D5ull;
        m_h = ((m_h << 31) | (m_h >> 33)) * 0x4CF5AD432745937Full;
    }
    quint64 m_h = 0x52DCE729DA3ED3A5ull;
    quint64 m_tail = 0;
    int m_tailSize = 0;
    quint64 m_length = 0;
};

const QString kChange = QStringLiteral("Change");

} // namespace

ProfileCache &ProfileCache::instance()
{
    static ProfileCache cache;
    return cache;
}

ProfileCache::Entry &ProfileCache::entry(const QString &path)
{
    // Callers pass the same shared string again and again: the pointer tells most of the time.
    if (m_last && ((path.constData() == m_lastPath.constData() && path.size() == m_lastPath.size()) ||
                   path == m_lastPath))
        return *m_last;
    auto it = m_entries.find(path);
    if (it == m_entries.end()) {
        if (m_entries.size() >= kMaxEntries) {
            if (m_dropped.size() > kMaxDropped)
                m_dropped.clear();
            for (auto i = m_entries.begin(); i != m_entries.end();) {
                if (i.value()->dirty) {
                    ++i;
                } else {
                    m_dropped.insert(i.key(), i.value()->state());
                    i = m_entries.erase(i);
                }
            }
            m_last = nullptr;
        }
        auto e = std::make_shared<Entry>();
        const bool historyDropped = load(*e, path);
        // Read again after it had left the cache, and changed meanwhile.
        const auto was = m_dropped.constFind(path);
        if (historyDropped || (was != m_dropped.constEnd() && !(was.value() == e->state())))
            announce(path, Change::Bytes);
        if (historyDropped)
            announce(path, Change::HistoryDropped);
        m_dropped.remove(path);
        it = m_entries.insert(path, e);
    }
    m_lastPath = path;
    m_last = it.value().get();
    return *m_last;
}

bool ProfileCache::load(Entry &e, const QString &path)
{
    ++m_counters.loads;
    e.doc = std::make_shared<ProfileDocument>(); // the old bytes go before the new ones come
    e.exists = e.readFailed = e.dirty = false;
    e.hash = 0;
    e.identity = {};
    e.writableBatch = 0;
    e.checkedGeneration = m_generation;
    e.checkedAtNs = monotonicNs();
    e.verifiedAtNs = wallNs();
    e.edits.clear();
    platform::FileIdentity id;
    if (!path.isEmpty() && identityOf(path, id) && readsAsFile(path, id)) {
        e.exists = true;
        QFile f(path);
        QByteArray bytes;
        if (platform::openForReading(f, path) && readAll(f, bytes)) {
            f.close();
            // Identity after the read: a change during the read shows as a recent time, which
            // the next check then resolves by comparing content.
            identityOf(path, e.identity);
            ContentHash hash;
            hash.add(bytes);
            e.hash = hash.value();
            e.doc = std::make_shared<ProfileDocument>(std::move(bytes));
        } else {
            e.readFailed = true;
        }
    }
    // A file that no longer holds what the last step done or undone left cannot have its
    // steps applied any more.
    const auto h = m_histories.find(path);
    if (h == m_histories.end() || h->second.steps.count() == 0 || h->second.left == e.state())
        return false;
    h->second.steps.clear();
    h->second.left = e.state();
    return true;
}

bool ProfileCache::sameContent(const Entry &e, const QString &path)
{
    ++m_counters.contentChecks;
    QFile f(path);
    if (!platform::openForReading(f, path))
        return false;
    const QByteArray &bytes = e.doc->fileBytes();
    if (f.size() != bytes.size())
        return false;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    qint64 at = 0;
    while (at < bytes.size()) {
        const qint64 n = f.read(chunk.data(), std::min(kChunk, bytes.size() - at));
        if (n <= 0 || std::memcmp(chunk.constData(), bytes.constData() + at, size_t(n)) != 0)
            return false;
        at += n;
    }
    char more;
    return f.read(&more, 1) == 0;
}

void ProfileCache::check(Entry &e, const QString &path)
{
    e.checkedGeneration = m_generation;
    e.checkedAtNs = monotonicNs();
    platform::FileIdentity now;
    const bool present = identityOf(path, now) && readsAsFile(path, now);
    if (!present) {
        if (e.exists || e.readFailed)
            reload(e, path);
    } else if (!(now == e.identity) || e.readFailed) {
        reload(e, path);
    } else if (e.verifiedAtNs - now.mtimeNs < untrustedSpan(now.mtimeNs)) {
        // Same size and time, but the time is too recent to prove nothing changed.
        const qint64 verifiedAt = wallNs();
        if (sameContent(e, path))
            e.verifiedAtNs = verifiedAt;
        else
            reload(e, path);
    }
}

void ProfileCache::reload(Entry &e, const QString &path)
{
    const FileState before = e.state();
    const bool dropped = load(e, path);
    // Another program changed the file (a new identity with the same bytes is no change).
    if (!(before == e.state()))
        announce(path, Change::Bytes);
    if (dropped)
        announce(path, Change::HistoryDropped);
}

const ProfileDocument &ProfileCache::document(const QString &path)
{
    Entry &e = entry(path);
    if (!e.dirty && (e.checkedGeneration != m_generation || monotonicNs() - e.checkedAtNs >= kCheckIntervalNs))
        check(e, path);
    return *e.doc;
}

bool ProfileCache::isFile(const QString &path)
{
    document(path);
    return entry(path).exists;
}

std::shared_ptr<const ProfileDocument> ProfileCache::snapshot(const QString &path)
{
    document(path);
    return entry(path).doc;
}

void ProfileCache::checkNow(const QString &path)
{
    if (path.isEmpty())
        return;
    Entry &e = entry(path);
    if (!e.dirty)
        check(e, path);
    deliver();
}

Result<> ProfileCache::decideWritable(Entry &e, const QString &path)
{
    auto no = [&path](const char *reason) { return Result<>(Refusal{path, QString::fromLatin1(reason)}); };
    if (e.readFailed || e.doc->tooLarge())
        return no("the file cannot be read");
    platform::FileIdentity id;
    if (identityOf(path, id)) {
        if (!id.isFile)
            return no("not a file");
        if (!id.ownerWritable)
            return no("the file is read-only");
    }
    const QString folder = QFileInfo(path).absolutePath();
    platform::FileIdentity dir;
    if (!identityOf(folder, dir) || !dir.isFolder)
        return no("the folder does not exist");
    if (!platform::folderWritable(folder))
        return no("the folder cannot be written");
    return {};
}

Result<> ProfileCache::writable(const QString &path)
{
    if (path.isEmpty())
        return Refusal{path, QStringLiteral("no file name")};
    document(path);
    Entry &e = entry(path);
    // Within a batch the file is asked about once: every further key of the batch gets the
    // same answer without another look at the disk.
    if (inBatch() && e.writableBatch == m_batchNumber) {
        if (!e.writableAnswer)
            return Refusal{path, e.writableWhy};
        return {};
    }
    Result<> answer = decideWritable(e, path);
    if (inBatch()) {
        e.writableBatch = m_batchNumber;
        e.writableAnswer = answer.ok();
        e.writableWhy = answer.reason();
    }
    return answer;
}

Result<> ProfileCache::write(const QString &path, QStringView section, QStringView key, QStringView value)
{
    m_lastNotice.clear();
    if (Result<> allowed = writable(path); !allowed)
        return allowed;
    Entry &e = entry(path);
    auto refuse = [&path](const QString &reason) { return Result<>(Refusal{path, reason}); };

    ProfileDocument::NameBuffer s, k, v;
    if (!e.doc->encodeName(section, s) || !e.doc->encodeName(key, k) || !e.doc->encode(value, v))
        return refuse(QStringLiteral("a character the file cannot hold"));
    if (k.isEmpty())
        return refuse(QStringLiteral("no key name"));
    if (hasLineBreakOrNul(s) || hasLineBreakOrNul(k) || hasLineBreakOrNul(v))
        return refuse(QStringLiteral("a line break or NUL in the text"));
    // A key that would read back as something else: a comment, a section or another key.
    const QByteArrayView kv(k.constData(), k.size());
    if (kv.contains('=') || kv.startsWith(';') || kv.startsWith('['))
        return refuse(QStringLiteral("a key name the file cannot hold"));

    const bool changed =
        e.doc->setValue(QByteArrayView(s.constData(), s.size()), kv, QByteArrayView(v.constData(), v.size()));
    if (changed)
        e.edits.push_back({Edit::Set, section.toString(), key.toString(), value.toString()});
    return finishEdit(e, path, changed);
}

Result<> ProfileCache::removeKey(const QString &path, QStringView section, QStringView key)
{
    m_lastNotice.clear();
    if (Result<> allowed = writable(path); !allowed)
        return allowed;
    Entry &e = entry(path);
    ProfileDocument::NameBuffer s, k;
    // A name the file cannot hold is in no line of it: nothing to remove.
    if (!e.doc->encodeName(section, s) || !e.doc->encodeName(key, k))
        return {};
    const bool changed = e.doc->removeKey(QByteArrayView(s.constData(), s.size()), QByteArrayView(k.constData(), k.size()));
    if (changed)
        e.edits.push_back({Edit::RemoveKey, section.toString(), key.toString(), {}});
    return finishEdit(e, path, changed);
}

Result<> ProfileCache::removeSection(const QString &path, QStringView section)
{
    m_lastNotice.clear();
    if (Result<> allowed = writable(path); !allowed)
        return allowed;
    Entry &e = entry(path);
    ProfileDocument::NameBuffer s;
    if (!e.doc->encodeName(section, s))
        return {};
    const bool changed = e.doc->removeSection(QByteArrayView(s.constData(), s.size()));
    if (changed)
        e.edits.push_back({Edit::RemoveSection, section.toString(), {}, {}});
    return finishEdit(e, path, changed);
}

Result<> ProfileCache::apply(Entry &e, const QString &path, const Edit &edit, bool *changed)
{
    // The edit was taken once already, so only what depends on the document can refuse it:
    // its byte form (a file with another encoding may not hold a character).
    ProfileDocument::NameBuffer s, k, v;
    *changed = false;
    if (!e.doc->encodeName(edit.section, s) || (edit.kind != Edit::RemoveSection && !e.doc->encodeName(edit.key, k)) ||
        (edit.kind == Edit::Set && !e.doc->encode(edit.value, v))) {
        if (edit.kind != Edit::Set)
            return {}; // a name the file cannot hold is in no line of it
        return Refusal{path, QStringLiteral("a character the file cannot hold")};
    }
    const QByteArrayView sv(s.constData(), s.size()), kv(k.constData(), k.size());
    switch (edit.kind) {
    case Edit::Set:
        *changed = e.doc->setValue(sv, kv, QByteArrayView(v.constData(), v.size()));
        break;
    case Edit::RemoveKey:
        *changed = e.doc->removeKey(sv, kv);
        break;
    case Edit::RemoveSection:
        *changed = e.doc->removeSection(sv);
        break;
    }
    if (*changed)
        e.edits.push_back(edit);
    return {};
}

bool ProfileCache::unchangedOnDisk(const Entry &e, const QString &path)
{
    platform::FileIdentity now;
    const bool present = identityOf(path, now) && readsAsFile(path, now);
    if (!present)
        return !e.exists && !e.readFailed;
    if (!e.exists || e.readFailed)
        return false;
    // The freshness rule of check(): a recent time proves nothing, the bytes do.
    if (now == e.identity && e.verifiedAtNs - now.mtimeNs >= untrustedSpan(now.mtimeNs))
        return true;
    return sameContent(e, path);
}

Result<> ProfileCache::lockFor(const QString &path, std::optional<QLockFile> &lock)
{
    // Beside the file itself (a link's target), where every writer of it looks, however it
    // names it. A lock on the file itself would not do: the save renames a new file over it.
    // A link that leads to no file yet: the save follows it and makes its target, so the lock
    // goes beside that target.
    const QString real = writeTarget(path);
    const QFileInfo target(real.isEmpty() ? path : real);
    // A folder that takes no new files takes no lock either: the write is then refused for
    // that, in its own words, and no other write can happen there meanwhile.
    if (!platform::folderWritable(target.absolutePath()))
        return {};
    const QString lockPath = target.absoluteFilePath() + QStringLiteral(".lock");
    lock.emplace(lockPath);
    lock->setStaleLockTime(kLockStaleMs);
    // Another write takes milliseconds: look again soon rather than in QLockFile's own long
    // steps, so writers in a row do not wait for each other far longer than they write.
    QDeadlineTimer deadline(kLockWaitMs);
    for (int pause = 1; !lock->tryLock(0); pause = std::min(pause * 2, 50)) {
        if (lock->error() != QLockFile::LockFailedError || deadline.hasExpired())
            break;
        // A writer killed between making its lock file and writing its name in it leaves an
        // empty lock that names no process to ask about; one that stayed empty a while is
        // such a leftover. (Only emptiness: a lock of another user may be unreadable to us.)
        const QFileInfo left(lockPath);
        if (left.exists() && left.size() == 0 &&
            left.fileTime(QFileDevice::FileModificationTime).msecsTo(QDateTime::currentDateTimeUtc()) >
                kEmptyLockStaleMs) {
            lock->removeStaleLockFile();
            continue;
        }
        QThread::msleep(std::min<qint64>(pause, std::max<qint64>(1, deadline.remainingTime())));
    }
    if (lock->isLocked())
        return {};
    const bool held = lock->error() == QLockFile::LockFailedError;
    lock.reset();
    return Refusal{path, held ? QStringLiteral("another program is writing %1 (locked by %2)").arg(path, lockPath)
                              : QStringLiteral("the lock file %1 could not be made").arg(lockPath)};
}

void ProfileCache::noteLoss(const QString &path, const QString &what)
{
    m_lastNotice = QStringLiteral("Saved %1, but %2").arg(path, what);
    announce(path, Change::Notice, m_lastNotice);
}

Result<> ProfileCache::finishEdit(Entry &e, const QString &path, bool changed)
{
    if (!changed)
        return {}; // the file already is as asked
    if (inBatch()) {
        e.dirty = true;
        m_batchTouched.back().insert(path);
        return {};
    }
    Result<> flushed = flush(e, path);
    deliver();
    return flushed;
}

Result<> ProfileCache::writeFile(Entry &e, const QString &path, const std::vector<ProfileDocument::Splice> &splices,
                                 const QByteArray *whole, FileState *written)
{
    QSaveFile f(path);
    ContentHash hash;
    auto sink = [&f, &hash](QByteArrayView v) {
        hash.add(v);
        return f.write(v.data(), v.size()) == v.size();
    };
    QString reason;
    platform::clearSystemError();
    // The new copy is streamed from the old bytes and the changes, and is on the disk before
    // it takes the old one's name, so even a power failure leaves one whole file.
    bool ok = f.open(QIODevice::WriteOnly) && (whole ? sink(*whole) : e.doc->write(splices, sink)) && f.flush();
    // After the bytes: the system takes the set-id bits off a file a user writes into.
    QString lost;
    const bool kept = !ok || platform::keepOwnerAndMode(f, path, &lost);
    if (ok) {
        if (const Result<> synced = platform::probe().syncFile(f); !synced) {
            ok = false;
            reason = synced.reason();
        }
    } else
        reason = f.errorString();
    const int error = platform::systemError();
    if (ok && !f.commit()) {
        ok = false;
        reason = f.errorString();
    }
    if (!ok) {
        f.cancelWriting();
        // A full disk is named as such; any other failure in the system's own words.
        if (platform::isDiskFull(error, reason))
            return Refusal{path, QStringLiteral("the disk is full")};
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            return Refusal{path, QStringLiteral("the folder does not exist")};
        if (error != 0)
            return Refusal{path, platform::systemErrorText(error)};
        return Refusal{path, reason.isEmpty() ? platform::systemErrorText(0) : reason};
    }
    ++m_counters.writes;
    *written = FileState{true, hash.value()};
    // Saved all the same: a file the user can read and write beats a refused save.
    if (!kept)
        noteLoss(path, lost);
    return {};
}

Result<> ProfileCache::flush(Entry &e, const QString &path)
{
    e.dirty = false;
    std::vector<ProfileDocument::Splice> splices = e.doc->splices();
    if (splices.empty()) {
        e.doc->discardEdits(); // edits that put back what was there
        e.edits.clear();
        return {};
    }
    // One writer at a time: what the disk holds is looked at again under the lock, and a
    // change another program made meanwhile is kept, the edits made again on top of it.
    std::optional<QLockFile> lock;
    auto giveUp = [&](Result<> refused) {
        // The disk still holds the old file; forget the edits so the next read shows it.
        if (load(e, path))
            announce(path, Change::HistoryDropped);
        return refused;
    };
    if (Result<> locked = lockFor(path, lock); !locked)
        return giveUp(std::move(locked));
    if (!unchangedOnDisk(e, path)) {
        const std::vector<Edit> edits = std::move(e.edits);
        reload(e, path);
        for (const Edit &edit : edits) {
            bool changed;
            if (Result<> applied = apply(e, path, edit, &changed); !applied)
                return giveUp(std::move(applied));
        }
        splices = e.doc->splices();
        if (splices.empty()) {
            e.doc->discardEdits(); // the other program made the same change
            e.edits.clear();
            return {};
        }
    }
    // The file may have become read-only, or something else, meanwhile.
    if (Result<> allowed = decideWritable(e, path); !allowed)
        return giveUp(std::move(allowed));
    // The step: the bytes each splice takes away and puts in, or the whole of a new file.
    const FileState before = e.state();
    const QString &label = m_batchLabel.isEmpty() ? kChange : m_batchLabel;
    std::unique_ptr<UndoStep> step;
    if (before.exists) {
        std::vector<TextChange> changes;
        changes.reserve(splices.size());
        for (const ProfileDocument::Splice &s : splices)
            changes.push_back({s.at, e.doc->text().sliced(s.at, s.removed), s.inserted});
        step = std::make_unique<FileEditStep>(label, std::move(changes));
    } else {
        step = std::make_unique<FileCreationStep>(label, e.doc->serialize());
    }
    step->setId(m_batchMergeId);

    FileState written;
    if (Result<> saved = writeFile(e, path, splices, nullptr, &written); !saved)
        return giveUp(std::move(saved));
    History &h = m_histories[path];
    if (h.steps.count() > 0 && !(h.left == before))
        h.steps.clear(); // cannot happen when every load compares, but a wrong undo would be worse
    h.steps.push(std::move(step));
    h.left = written;
    announce(path, Change::Bytes);
    // What is on the disk now is read back in place of the old bytes and the edits, so the
    // two are never held at once.
    if (load(e, path)) {
        announce(path, Change::Bytes);
        announce(path, Change::HistoryDropped);
    }
    return {};
}

void ProfileCache::beginBatch(const QString &label)
{
    m_batchTouched.emplace_back();
    if (m_batchTouched.size() == 1) {
        ++m_batchNumber;
        m_batchLabel = label;
        m_batchMergeId = -1;
    } else if (m_batchLabel.isEmpty()) {
        m_batchLabel = label;
    }
}

void ProfileCache::setBatchLabel(const QString &label)
{
    if (inBatch())
        m_batchLabel = label;
}

void ProfileCache::setBatchMergeId(int id)
{
    if (inBatch())
        m_batchMergeId = id;
}

std::vector<Refusal> ProfileCache::endBatch()
{
    std::vector<Refusal> failed;
    if (!inBatch())
        return failed;
    QSet<QString> touched = std::move(m_batchTouched.back());
    m_batchTouched.pop_back();
    if (inBatch()) {
        m_batchTouched.back().unite(touched);
        return failed;
    }
    m_lastNotice.clear();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (!it.value()->dirty)
            continue;
        if (Result<> flushed = flush(*it.value(), it.key()); !flushed)
            failed.push_back(Refusal{it.key(), flushed.reason()});
    }
    m_batchLabel.clear();
    m_batchMergeId = -1;
    deliver();
    return failed;
}

void ProfileCache::discardBatch()
{
    if (!inBatch())
        return;
    const QSet<QString> touched = std::move(m_batchTouched.back());
    m_batchTouched.pop_back();
    const bool outermost = !inBatch();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        Entry &e = *it.value();
        // The outermost batch leaves nothing pending at all.
        if (!e.dirty || !(outermost || touched.contains(it.key())))
            continue;
        // The disk still holds the file as it was before the batch, or as another program
        // left it meanwhile; that is what the next read sees.
        reload(e, it.key());
    }
    if (outermost) {
        m_batchLabel.clear();
        m_batchMergeId = -1;
    }
    deliver();
}

const UndoHistory &ProfileCache::history(const QString &path) const
{
    static const UndoHistory none;
    const auto it = m_histories.find(path);
    return it == m_histories.end() ? none : it->second.steps;
}

// The file of an undo or redo, written through the store's checks and its temporary file.
// The disk was looked at just before; it is not looked at again in between, so the step is
// checked against and applied to the same bytes.
class ProfileCache::Target final : public StepTarget
{
public:
    Target(ProfileCache &cache, Entry &e, const QString &path) : m_cache(cache), m_e(e), m_path(path) {}
    bool exists() const override { return m_e.state().exists; }
    const QByteArray &text() const override { return m_e.doc->text(); }
    Result<> writeSpliced(const std::vector<ProfileDocument::Splice> &splices) override
    {
        if (Result<> allowed = m_cache.decideWritable(m_e, m_path); !allowed)
            return allowed;
        attempted = true;
        return m_cache.writeFile(m_e, m_path, splices, nullptr, &written);
    }
    Result<> create(const QByteArray &bytes) override
    {
        if (Result<> allowed = m_cache.decideWritable(m_e, m_path); !allowed)
            return allowed;
        attempted = true;
        return m_cache.writeFile(m_e, m_path, {}, &bytes, &written);
    }
    Result<> remove() override
    {
        if (Result<> allowed = m_cache.decideWritable(m_e, m_path); !allowed)
            return allowed;
        attempted = true;
        QFile f(m_path);
        if (!f.remove())
            return Refusal{m_path, QStringLiteral("the file could not be removed (%1)").arg(f.errorString())};
        written = FileState{};
        return {};
    }

    FileState written;
    bool attempted = false;

private:
    ProfileCache &m_cache;
    Entry &m_e;
    const QString &m_path;
};

Result<> ProfileCache::step(const QString &path, bool forward)
{
    m_lastNotice.clear();
    if (inBatch())
        return Refusal{path, QStringLiteral("a change is being made")};
    if (path.isEmpty())
        return Refusal{path, QStringLiteral("no file name")};
    QString reason;
    bool ok = false;
    // An undo or redo is a write like any other: one writer of the file at a time, and the
    // disk looked at under the lock. Nothing to apply needs no lock.
    std::optional<QLockFile> lock;
    const auto had = m_histories.find(path);
    if (had != m_histories.end() && (forward ? had->second.steps.canRedo() : had->second.steps.canUndo())) {
        if (Result<> locked = lockFor(path, lock); !locked) {
            deliver();
            return locked;
        }
    }
    // What is on the disk right now decides whether the step still applies.
    Entry &e = entry(path);
    check(e, path);
    const bool dropped = std::any_of(m_pending.begin(), m_pending.end(), [&](const Pending &p) {
        return p.path == path && p.change == Change::HistoryDropped;
    });
    const auto h = m_histories.find(path);
    if (dropped) {
        reason = QStringLiteral("another program changed the file");
    } else if (h == m_histories.end() || !(forward ? h->second.steps.canRedo() : h->second.steps.canUndo())) {
        reason = forward ? QStringLiteral("nothing to redo") : QStringLiteral("nothing to undo");
    } else {
        Target target(*this, e, path);
        UndoHistory &steps = h->second.steps;
        const Result<> done = forward ? steps.redo(target) : steps.undo(target);
        ok = done.ok();
        reason = done.reason();
        if (ok) {
            h->second.left = target.written;
            announce(path, Change::Bytes);
        }
        if (target.attempted && load(e, path)) {
            announce(path, Change::Bytes);
            announce(path, Change::HistoryDropped);
        }
    }
    lock.reset(); // before the news, whose listeners may write the file again
    deliver();
    if (!ok)
        return Refusal{path, reason};
    return {};
}

Result<> ProfileCache::undo(const QString &path)
{
    return step(path, false);
}

Result<> ProfileCache::redo(const QString &path)
{
    return step(path, true);
}

void ProfileCache::announce(const QString &path, Change change, const QString &text)
{
    m_pending.push_back({path, change, text});
    // Found in the middle of a read: told from the event loop, once the reader is done.
    if (!m_deliveryPosted && QCoreApplication::instance()) {
        m_deliveryPosted = true;
        QMetaObject::invokeMethod(&ProfileNotifier::instance(), [this] { deliver(); }, Qt::QueuedConnection);
    }
}

void ProfileCache::deliver()
{
    m_deliveryPosted = false;
    const auto pending = std::move(m_pending);
    m_pending.clear();
    ProfileNotifier &n = ProfileNotifier::instance();
    for (const Pending &p : pending) {
        switch (p.change) {
        case Change::Bytes:
            emit n.fileChanged(p.path);
            break;
        case Change::HistoryDropped:
            emit n.historyDropped(p.path);
            break;
        case Change::Notice:
            emit n.writeNotice(p.path, p.text);
            break;
        }
    }
}

void ProfileCache::clear()
{
    m_dropped.clear();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it.value()->dirty)
            ++it;
        else
            it = m_entries.erase(it);
    }
    m_last = nullptr;
    m_lastPath.clear();
}

} // namespace brisca
