#pragma once
// The one place that tells the windows a mission file changed on the disk, so every list of
// its records can be filled again from the file. One call of NotifyMissionChanged is one
// signal: each connected window refreshes once per change.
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
};

void NotifyMissionChanged(const QString &path);
void NotifyCurrentMissionChanged(const QString &path);

// Whether two paths name the same mission file (the file system's letter-case rule).
bool SameMissionFile(const QString &a, const QString &b);

} // namespace brisca
