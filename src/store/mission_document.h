#pragma once
// One open mission file, shared by every window that shows it: its reads, its writes through the
// store (each batch one undo step), its undo history and its change notice. A window is given
// its document and never looks up "the current mission" itself, so several missions can be open
// at once.
#include "store/profile_store.h"

#include <QObject>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QFileSystemWatcher;
QT_END_NAMESPACE

namespace brisca {

// Whether two paths name the same mission file (the file system's letter-case rule).
bool SameMissionFile(const QString &a, const QString &b);

class MissionDocument final : public QObject
{
    Q_OBJECT

public:
    // The document of the file at `path`: every call for the same file gives the same document
    // while anyone holds it. "" gives none.
    static std::shared_ptr<MissionDocument> open(const QString &path);
    ~MissionDocument() override;

    const QString &path() const { return m_path; }
    bool isFile(const QString &path) const { return SameMissionFile(path, m_path); }

    // A key as the profile functions read it, cut to the mission's buffer.
    QString readRaw(QStringView section, QStringView key, QStringView defaultValue = {}) const;
    // A key with a %name% reference resolved to its text in section strings.
    QString read(QStringView section, QStringView key) const;
    // Many reads of the file as it is now.
    ProfileReader reader() const;

    // Writes a key (a %name% reference writes its text in section strings); inside a WriteBatch
    // it joins the batch's undo step, alone it is one step.
    Result<Written> write(QStringView section, QStringView key, QStringView value);

    bool canUndo() const;
    bool canRedo() const;
    // The name of the step undo or redo would apply ("Save unit.12"), "" when none.
    QString undoText() const;
    QString redoText() const;
    // Refused with the store's reason; the file is then as it was.
    Result<> undo();
    Result<> redo();

    // Looks at the file on the disk now: a change another program made is announced.
    void checkFile();

    // Runs `step` and says whether the document announced a change meanwhile: the step's own
    // write, or another program's change the store found on the way. For a window that writes
    // under its own name and must still show the file afterwards (an undo, an insert).
    bool changesDuring(const std::function<void()> &step);

    // While a Writer lives, the document's changes are announced as made by `origin`, so the
    // window that made them can tell them from everyone else's. Writers nest; the innermost names
    // the origin.
    class Writer
    {
    public:
        Writer(MissionDocument &document, const QObject *origin);
        ~Writer();
        Writer(const Writer &) = delete;
        Writer &operator=(const Writer &) = delete;

    private:
        MissionDocument &m_document;
        const QObject *m_previous;
    };

signals:
    // The file holds new bytes: a write, a batch, an undo or redo, or another program. `origin`
    // is the object that wrote inside a Writer, nullptr otherwise (another program, the watcher).
    void changed(const QObject *origin);
    // Another program changed the file, so the steps recorded before can no longer be undone.
    void historyDropped();

private:
    explicit MissionDocument(const QString &path);
    void onStoreChanged(const QString &path);
    // A save replaces the file by a rename, so the watch follows whatever file now has the name
    // (the system watches a file, not its name); device and inode tell a kept-open old copy
    // from the new one.
    void watch();

    QString m_path;
    const QObject *m_origin = nullptr;
    quint64 m_changes = 0; // announcements so far, for changesDuring
    QFileSystemWatcher *m_watcher = nullptr;
    quint64 m_device = 0;
    quint64 m_inode = 0;
};

} // namespace brisca
