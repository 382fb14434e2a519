#pragma once
// The one place that tells the windows a mission file changed on the disk, so every list of
// its records can be filled again from the file. One call of NotifyMissionChanged is one
// signal: each connected window refreshes once per change.
#include "store/mission_document.h"

#include <QObject>
#include <QString>

QT_BEGIN_NAMESPACE
class QFileSystemWatcher;
QT_END_NAMESPACE

namespace brisca {

class MissionEvents final : public QObject
{
    Q_OBJECT
public:
    static MissionEvents &instance();

signals:
    // The file at `path` holds new bytes (a save, an import, an undo, another program).
    void missionFileChanged(const QString &path);
    // Another mission became the current one (MissionFile is now `path`).
    void currentMissionChanged(const QString &path);
    // Another program changed the file, so the steps recorded before can no longer be undone.
    void historyDropped(const QString &path);
    // A line for the main window's status line: something done or refused that the user
    // should know of without a box (a settings key refused, a save that could not keep the
    // file's owner).
    void statusMessage(const QString &text);

private:
    MissionEvents();
    // Watches the current mission for changes other programs make; a save replaces the file
    // by a rename, so the watch is set again after each change on whatever file now has the
    // name (the system watches a file, not its name).
    void watch(const QString &path);

    QFileSystemWatcher *m_watcher = nullptr;
    // The file the watch is on: while a reader holds a replaced copy open, the system keeps
    // watching that copy, and only its device and inode tell it from the new one.
    quint64 m_device = 0;
    quint64 m_inode = 0;
};

void NotifyMissionChanged(const QString &path);
void NotifyCurrentMissionChanged(const QString &path);
// Shows text on the main window's status line.
void PostStatus(const QString &text);

} // namespace brisca
