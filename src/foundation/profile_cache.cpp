#include "foundation/profile_cache.h"

#include "foundation/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

qint64 untrustedSpan(qint64 mtimeNs)
{
    return mtimeNs % 1'000'000'000 == 0 ? kCoarseTimeNs : kFineTimeNs;
}
constexpr int kMaxEntries = 16;

qint64 monotonicNs()
{
    return platform::probe().monotonicNs();
}

qint64 wallNs()
{
    return platform::probe().wallNs();
}

bool hasLineBreakOrNul(QByteArrayView v)
{
    for (char c : v)
        if (c == '\r' || c == '\n' || c == '\0')
            return true;
    return false;
}

} // namespace

ProfileCache &ProfileCache::instance()
{
    static ProfileCache cache;
    return cache;
}

bool ProfileCache::stat(const QString &path, Identity &id, bool &isFile, bool &ownerWritable)
{
    platform::FileIdentity f;
    if (!platform::probe().fileIdentity(path, f))
        return false;
    id.dev = f.device;
    id.ino = f.inode;
    id.size = f.size;
    id.mtimeNs = f.mtimeNs;
    id.ctimeNs = f.ctimeNs;
    isFile = f.isFile;
    ownerWritable = f.ownerWritable;
    return true;
}

ProfileCache::Entry &ProfileCache::entry(const QString &path)
{
    if (m_last && path == m_lastPath)
        return *m_last;
    auto it = m_entries.find(path);
    if (it == m_entries.end()) {
        if (m_entries.size() >= kMaxEntries) {
            for (auto i = m_entries.begin(); i != m_entries.end();)
                i = i.value()->dirty ? std::next(i) : m_entries.erase(i);
            m_last = nullptr;
        }
        auto e = std::make_shared<Entry>();
        load(*e, path);
        it = m_entries.insert(path, e);
    }
    m_lastPath = path;
    m_last = it.value().get();
    return *m_last;
}

void ProfileCache::load(Entry &e, const QString &path)
{
    ++m_counters.loads;
    e = Entry{};
    e.checkedGeneration = m_generation;
    e.checkedAtNs = monotonicNs();
    e.verifiedAtNs = wallNs();
    bool isFile = false;
    bool ownerWritable = false;
    if (path.isEmpty() || !stat(path, e.identity, isFile, ownerWritable) || !isFile) {
        e.identity = Identity{};
        return; // missing, or a folder in its place: reads give defaults
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        e.readFailed = true;
        e.exists = true;
        return;
    }
    e.bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        e.bytes.clear();
        e.readFailed = true;
        e.exists = true;
        return;
    }
    f.close();
    // Identity after the read: a change during the read shows as a recent time, which the
    // next check then resolves by comparing content.
    stat(path, e.identity, isFile, ownerWritable);
    e.exists = true;
    e.doc = ProfileDocument(e.bytes);
}

void ProfileCache::check(Entry &e, const QString &path)
{
    e.checkedGeneration = m_generation;
    e.checkedAtNs = monotonicNs();
    Identity now;
    bool isFile = false;
    bool ownerWritable = false;
    const bool present = stat(path, now, isFile, ownerWritable) && isFile;
    if (!present) {
        if (e.exists || e.readFailed)
            load(e, path);
        return;
    }
    if (!(now == e.identity) || e.readFailed) {
        load(e, path);
        return;
    }
    if (e.verifiedAtNs - now.mtimeNs >= untrustedSpan(now.mtimeNs))
        return;
    // Same size and time, but the time is too recent to prove nothing changed.
    ++m_counters.contentChecks;
    QFile f(path);
    const qint64 verifiedAt = wallNs();
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != e.bytes) {
        load(e, path);
        return;
    }
    e.verifiedAtNs = verifiedAt;
}

const ProfileDocument &ProfileCache::document(const QString &path)
{
    Entry &e = entry(path);
    if (!e.dirty && (e.checkedGeneration != m_generation || monotonicNs() - e.checkedAtNs >= kCheckIntervalNs))
        check(e, path);
    return e.doc;
}

bool ProfileCache::writable(const QString &path, QString *why)
{
    auto no = [why](const char *reason) {
        if (why)
            *why = QString::fromLatin1(reason);
        return false;
    };
    if (path.isEmpty())
        return no("no file name");
    document(path);
    if (entry(path).readFailed)
        return no("the file cannot be read");
    Identity id;
    bool isFile = false;
    bool ownerWritable = false;
    if (stat(path, id, isFile, ownerWritable)) {
        if (!isFile)
            return no("not a file");
        if (!ownerWritable)
            return no("the file is read-only");
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return no("the folder does not exist");
    if (!platform::folderWritable(folder))
        return no("the folder cannot be written");
    return true;
}

bool ProfileCache::write(const QString &path, QStringView section, QStringView key, QStringView value,
                         QString *why)
{
    m_lastRefusal.clear();
    auto refuse = [this, why](const QString &reason) {
        m_lastRefusal = reason;
        if (why)
            *why = m_lastRefusal;
        return false;
    };
    QString reason;
    if (!writable(path, &reason))
        return refuse(reason);
    Entry &e = entry(path);

    QByteArray s, k, v;
    if (!e.doc.encodeName(section, s) || !e.doc.encodeName(key, k) || !e.doc.encode(value, v))
        return refuse(QStringLiteral("a character the file cannot hold"));
    if (k.isEmpty())
        return refuse(QStringLiteral("no key name"));
    if (hasLineBreakOrNul(s) || hasLineBreakOrNul(k) || hasLineBreakOrNul(v))
        return refuse(QStringLiteral("a line break or NUL in the text"));
    // A key that would read back as something else: a comment, a section or another key.
    if (k.contains('=') || k.startsWith(';') || k.startsWith('['))
        return refuse(QStringLiteral("a key name the file cannot hold"));

    if (!e.doc.setValue(s, k, v))
        return true; // the key already holds exactly this
    if (m_batchDepth > 0) {
        e.dirty = true;
        return true;
    }
    if (!flush(e, path))
        return refuse(QStringLiteral("the file could not be written"));
    return true;
}

bool ProfileCache::flush(Entry &e, const QString &path)
{
    e.dirty = false;
    const QByteArray bytes = e.doc.serialize();
    QSaveFile f(path);
    // The new copy is on the disk before it takes the old one's name, so even a power failure
    // leaves one whole file.
    bool ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush() &&
              platform::syncFile(f) && f.commit();
    if (!ok) {
        f.cancelWriting();
        // The disk still holds the old file; forget the edits so the next read shows it.
        load(e, path);
        return false;
    }
    ++m_counters.writes;
    bool isFile = false;
    bool ownerWritable = false;
    stat(path, e.identity, isFile, ownerWritable);
    e.bytes = bytes;
    e.exists = true;
    e.readFailed = false;
    e.verifiedAtNs = wallNs();
    return true;
}

QStringList ProfileCache::endBatch()
{
    QStringList failed;
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return failed;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it.value()->dirty && !flush(*it.value(), it.key()))
            failed.append(it.key());
    }
    return failed;
}

void ProfileCache::clear()
{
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
