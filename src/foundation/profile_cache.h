#pragma once
// Keeps the profile files the editor touches parsed in memory, checks them against the disk
// before use so changes made by the simulator or another program are seen, and writes them
// back whole through a temporary file and a rename.
#include "foundation/platform.h"
#include "foundation/profile_document.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace brisca {

class ProfileCache
{
public:
    static ProfileCache &instance();

    // The file as it is on disk now (an empty document when it is missing or unreadable).
    // The reference holds until the next call of the cache.
    const ProfileDocument &document(const QString &path);
    // The same, kept alive for as long as the caller holds it, whatever the cache does
    // meanwhile (a later change on disk is read into a new document).
    std::shared_ptr<const ProfileDocument> snapshot(const QString &path);

    // Stores value under section/key. False when refused: no file name, a folder that does
    // not exist or cannot be written, a read-only or unreadable file, a value with a line
    // break or NUL, a character the file cannot hold, or a failed write. The file is then
    // unchanged. `why`, when given, receives a short reason.
    bool write(const QString &path, QStringView section, QStringView key, QStringView value,
               QString *why = nullptr);

    // Whether a write to path would be allowed now (a file name, a writable folder, a file
    // that is not read-only and could be read); `why` receives the reason when not. Within a
    // batch the answer for a file is found once and then kept.
    bool writable(const QString &path, QString *why = nullptr);

    // Why the last refused write was refused ("" after a successful one).
    const QString &lastRefusal() const { return m_lastRefusal; }

    // Marks the start of a user action: the next access of each file checks the disk again.
    void beginAction() { ++m_generation; }

    // Between beginBatch and endBatch writes stay in memory and each file is written once at
    // the end. Batches nest; the outermost end writes. Returns the files whose write failed.
    void beginBatch();
    QStringList endBatch();
    bool inBatch() const { return m_batchDepth > 0; }

    // Drops every cached document (tests, and after the user switches folders).
    void clear();

    // How many times a file was parsed or written; lets tests and benchmarks see the work done.
    struct Counters { quint64 loads = 0; quint64 writes = 0; quint64 contentChecks = 0; };
    const Counters &counters() const { return m_counters; }

private:
    struct Entry {
        std::shared_ptr<ProfileDocument> doc = std::make_shared<ProfileDocument>();
        bool exists = false;
        bool readFailed = false;
        bool dirty = false;    // holds batch writes not yet on disk
        platform::FileIdentity identity;
        qint64 verifiedAtNs = 0; // wall clock when content was last known to match the disk
        quint64 checkedGeneration = 0;
        qint64 checkedAtNs = 0;  // monotonic clock of the last check
        // The answer of writable() in the batch of that number.
        quint64 writableBatch = 0;
        bool writableAnswer = false;
        QString writableWhy;
    };

    Entry &entry(const QString &path);
    void load(Entry &e, const QString &path);
    void check(Entry &e, const QString &path);
    bool sameContent(const Entry &e, const QString &path);
    bool flush(Entry &e, const QString &path, QString *why = nullptr);
    bool decideWritable(Entry &e, const QString &path, QString *why);

    QHash<QString, std::shared_ptr<Entry>> m_entries;
    QString m_lastPath;
    Entry *m_last = nullptr;
    quint64 m_generation = 1;
    int m_batchDepth = 0;
    quint64 m_batchNumber = 0;
    Counters m_counters;
    QString m_lastRefusal;
};

} // namespace brisca
