#pragma once
// The main window's status line as every window reaches it, and the store's change notices for
// the windows that are not yet given a MissionDocument of their own (each document tells its
// own windows, and watches its own file for other programs' changes). One call of
// NotifyMissionChanged is one signal: each connected window refreshes once per change.
#include "store/mission_document.h"

#include <QObject>
#include <QString>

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
};

void NotifyMissionChanged(const QString &path);
void NotifyCurrentMissionChanged(const QString &path);
// Shows text on the main window's status line.
void PostStatus(const QString &text);

} // namespace brisca
