#pragma once
// Keeps the profile files the editor touches parsed in memory, checks them against the disk
// before use so changes made by the simulator or another program are seen, and writes them
// back whole through a temporary file and a rename. Keeps the undo history of each file it
// writes, and announces every change through ProfileNotifier.
#include "base/platform.h"
#include "base/refusal.h"
#include "store/profile_document.h"
#include "store/undo_history.h"

#include <QHash>
#include <QLockFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace brisca {

class ProfileCache
{
public:
    static ProfileCache &instance();

    // The file as it is on disk now (an empty document when it is missing or unreadable).
    // The reference holds until the next call of the cache.
    const ProfileDocument &document(const QString &path);
    // Whether path is a file, as the cache knows it under the freshness rule (no look at the
    // disk for every call).
    bool isFile(const QString &path);
    // The same, kept alive for as long as the caller holds it, whatever the cache does
    // meanwhile (a later change on disk is read into a new document).
    std::shared_ptr<const ProfileDocument> snapshot(const QString &path);

    // Stores value under section/key. Refused, with a short reason: no file name, a folder
    // that does not exist or cannot be written, a read-only or unreadable file, a value with a
    // line break or NUL, a character the file cannot hold, or a failed write. The file is then
    // unchanged.
    Result<> write(const QString &path, QStringView section, QStringView key, QStringView value);
    // Removes the line of section/key, or every line of the section. Nothing to remove is no
    // failure (and no write). Refused as write() refuses.
    Result<> removeKey(const QString &path, QStringView section, QStringView key);
    Result<> removeSection(const QString &path, QStringView section);

    // Whether a write to path would be allowed now (a file name, a writable folder, a file
    // that is not read-only and could be read), or the reason it would be refused. Within a
    // batch the answer for a file is found once and then kept.
    Result<> writable(const QString &path);
    // What the last write, flush, undo or redo saved but could not keep of the file ("Saved
    // <file>, but could not keep its owner (user 1000): ..."); "" when all was kept. Each such
    // notice is also announced by ProfileNotifier::writeNotice.
    const QString &lastNotice() const { return m_lastNotice; }

    // Marks the start of a user action: the next access of each file checks the disk again.
    void beginAction() { ++m_generation; }
    // Looks at the disk for path now (for a file watcher's signal) and announces a change
    // another program made before returning.
    void checkNow(const QString &path);

    // Between beginBatch and endBatch writes stay in memory and each file is written once at
    // the end, as one undo step per file named `label` (the outermost batch's, else the first
    // one given; "Change" when none is). Steps of one merge id in a row may merge (see
    // UndoStep::mergeWith). Batches nest; the outermost end writes. Returns one refusal for
    // each file whose write failed.
    void beginBatch(const QString &label = QString());
    void setBatchLabel(const QString &label);
    void setBatchMergeId(int id);
    std::vector<Refusal> endBatch();
    // Ends the innermost batch without writing: the files its writes changed (with whatever an
    // enclosing batch wrote to them) are read again from the disk; no step is recorded.
    void discardBatch();
    bool inBatch() const { return !m_batchTouched.empty(); }

    // The undo history of path (empty when the store never changed it this run).
    const UndoHistory &history(const QString &path) const;
    // Undoes or redoes one step of path's history, writing the file once. Refused when there
    // is none, when the file changed meanwhile (the history is then
    // dropped), during a batch, or when the write is refused or fails (the file and the
    // history are then as they were).
    Result<> undo(const QString &path);
    Result<> redo(const QString &path);
    // Forgets every history (tests).
    void clearHistories() { m_histories.clear(); }

    // Drops every cached document (tests, and after the user switches folders). Histories
    // stay: they belong to the run.
    void clear();

    // How many times a file was parsed or written; lets tests and benchmarks see the work done.
    struct Counters { quint64 loads = 0; quint64 writes = 0; quint64 contentChecks = 0; };
    const Counters &counters() const { return m_counters; }

private:
    // What a file held: whether it was there, and a hash of its bytes.
    struct FileState {
        bool exists = false;
        quint64 hash = 0;
        bool operator==(const FileState &) const = default;
    };
    // One change asked of a file, kept until it is written so it can be made again on what
    // the disk holds when the file's lock is taken.
    struct Edit {
        enum Kind { Set, RemoveKey, RemoveSection } kind = Set;
        QString section, key, value;
    };
    struct Entry {
        std::shared_ptr<ProfileDocument> doc = std::make_shared<ProfileDocument>();
        std::vector<Edit> edits; // the changes the document holds that are not on disk yet
        bool exists = false;
        bool readFailed = false;
        bool dirty = false;    // holds batch writes not yet on disk
        quint64 hash = 0;      // of the bytes read
        platform::FileIdentity identity;
        qint64 verifiedAtNs = 0; // wall clock when content was last known to match the disk
        quint64 checkedGeneration = 0;
        qint64 checkedAtNs = 0;  // monotonic clock of the last check
        // The answer of writable() in the batch of that number.
        quint64 writableBatch = 0;
        bool writableAnswer = false;
        QString writableWhy;
        FileState state() const { return {exists && !readFailed, hash}; }
    };
    struct History {
        UndoHistory steps;
        FileState left; // what the file held after the last step done or undone
    };
    class Target;

    enum class Change { Bytes, HistoryDropped, Notice };
    struct Pending {
        QString path;
        Change change;
        QString text; // of a notice
    };

    Entry &entry(const QString &path);
    bool load(Entry &e, const QString &path);
    void check(Entry &e, const QString &path);
    // Reads the file again and announces what changed: its bytes, and its history when that
    // no longer applies.
    void reload(Entry &e, const QString &path);
    bool sameContent(const Entry &e, const QString &path);
    // Whether the disk still holds the bytes e was read from (or still nothing).
    bool unchangedOnDisk(const Entry &e, const QString &path);
    // Makes an edit on e's document; refused when the document cannot hold it.
    Result<> apply(Entry &e, const QString &path, const Edit &edit, bool *changed);
    // Takes the lock that makes one write of path at a time across processes, waiting a while
    // for another writer; refused when it stays taken or cannot be made.
    Result<> lockFor(const QString &path, std::optional<QLockFile> &lock);
    Result<> flush(Entry &e, const QString &path);
    Result<> writeFile(Entry &e, const QString &path, const std::vector<ProfileDocument::Splice> &splices,
                       const QByteArray *whole, FileState *written);
    void noteLoss(const QString &path, const QString &what);
    Result<> decideWritable(Entry &e, const QString &path);
    Result<> finishEdit(Entry &e, const QString &path, bool changed);
    Result<> step(const QString &path, bool forward);
    void announce(const QString &path, Change change, const QString &text = QString());
    void deliver();

    QHash<QString, std::shared_ptr<Entry>> m_entries;
    QString m_lastPath;
    Entry *m_last = nullptr;
    quint64 m_generation = 1;
    quint64 m_batchNumber = 0;
    QString m_batchLabel;
    int m_batchMergeId = -1;
    // The files each open batch changed, innermost last (one set per open batch, so its size
    // is the nesting depth); when an inner batch ends, its files count as the enclosing one's.
    std::vector<QSet<QString>> m_batchTouched;
    std::unordered_map<QString, History> m_histories;
    // What the files the cache let go of held, so reading one again can tell whether another
    // program changed it meanwhile.
    QHash<QString, FileState> m_dropped;
    // Changes found but not announced yet.
    std::vector<Pending> m_pending;
    bool m_deliveryPosted = false;
    Counters m_counters;
    QString m_lastNotice;
};

} // namespace brisca
