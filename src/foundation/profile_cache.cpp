#include "foundation/profile_cache.h"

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
// Files are compared with the disk and read in pieces of this size.
constexpr qint64 kChunk = 1 << 18;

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

bool identityOf(const QString &path, platform::FileIdentity &id)
{
    id = {};
    return platform::probe().fileIdentity(path, id);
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
    e.doc = std::make_shared<ProfileDocument>(); // the old bytes go before the new ones come
    e.exists = e.readFailed = e.dirty = false;
    e.identity = {};
    e.writableBatch = 0;
    e.checkedGeneration = m_generation;
    e.checkedAtNs = monotonicNs();
    e.verifiedAtNs = wallNs();
    platform::FileIdentity id;
    if (path.isEmpty() || !identityOf(path, id) || !id.isFile)
        return; // missing, or a folder in its place: reads give defaults
    e.exists = true;
    QFile f(path);
    QByteArray bytes;
    if (!f.open(QIODevice::ReadOnly) || !readAll(f, bytes)) {
        e.readFailed = true;
        return;
    }
    f.close();
    // Identity after the read: a change during the read shows as a recent time, which the
    // next check then resolves by comparing content.
    identityOf(path, e.identity);
    e.doc = std::make_shared<ProfileDocument>(std::move(bytes));
}

bool ProfileCache::sameContent(const Entry &e, const QString &path)
{
    ++m_counters.contentChecks;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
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
    const bool present = identityOf(path, now) && now.isFile;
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
    const qint64 verifiedAt = wallNs();
    if (!sameContent(e, path)) {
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
    return *e.doc;
}

std::shared_ptr<const ProfileDocument> ProfileCache::snapshot(const QString &path)
{
    document(path);
    return entry(path).doc;
}

bool ProfileCache::decideWritable(Entry &e, const QString &path, QString *why)
{
    auto no = [why](const char *reason) {
        if (why)
            *why = QString::fromLatin1(reason);
        return false;
    };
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
    return true;
}

bool ProfileCache::writable(const QString &path, QString *why)
{
    if (path.isEmpty()) {
        if (why)
            *why = QStringLiteral("no file name");
        return false;
    }
    document(path);
    Entry &e = entry(path);
    // Within a batch the file is asked about once: every further key of the batch gets the
    // same answer without another look at the disk.
    if (m_batchDepth > 0 && e.writableBatch == m_batchNumber) {
        if (!e.writableAnswer && why)
            *why = e.writableWhy;
        return e.writableAnswer;
    }
    QString reason;
    const bool ok = decideWritable(e, path, &reason);
    if (m_batchDepth > 0) {
        e.writableBatch = m_batchNumber;
        e.writableAnswer = ok;
        e.writableWhy = reason;
    }
    if (!ok && why)
        *why = reason;
    return ok;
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

    if (!e.doc->setValue(QByteArrayView(s.constData(), s.size()), kv, QByteArrayView(v.constData(), v.size())))
        return true; // the key already holds exactly this
    if (m_batchDepth > 0) {
        e.dirty = true;
        return true;
    }
    if (!flush(e, path, &reason))
        return refuse(reason);
    return true;
}

bool ProfileCache::flush(Entry &e, const QString &path, QString *why)
{
    e.dirty = false;
    const std::vector<ProfileDocument::Splice> splices = e.doc->splices();
    if (splices.empty()) {
        e.doc->discardEdits(); // edits that put back what was there
        return true;
    }
    QSaveFile f(path);
    QString reason;
    // The new copy is streamed from the old bytes and the edits, and is on the disk before it
    // takes the old one's name, so even a power failure leaves one whole file.
    bool ok = f.open(QIODevice::WriteOnly) &&
              e.doc->write(splices, [&f](QByteArrayView v) { return f.write(v.data(), v.size()) == v.size(); }) &&
              f.flush();
    if (ok && !platform::syncFile(f, &reason))
        ok = false;
    else if (!ok)
        reason = f.errorString();
    if (ok && !f.commit()) {
        ok = false;
        reason = f.errorString();
    }
    if (!ok) {
        f.cancelWriting();
        // The disk still holds the old file; forget the edits so the next read shows it.
        load(e, path);
        if (why)
            *why = QStringLiteral("the file could not be written (%1)").arg(reason);
        return false;
    }
    ++m_counters.writes;
    // What is on the disk now is read back in place of the old bytes and the edits, so the
    // two are never held at once.
    load(e, path);
    return true;
}

void ProfileCache::beginBatch()
{
    if (m_batchDepth++ == 0)
        ++m_batchNumber;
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
