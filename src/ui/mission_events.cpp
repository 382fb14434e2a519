#include "ui/mission_events.h"

#include "foundation/profile_store.h"

#include <QDir>
#include <QFileInfo>

namespace brisca {

MissionEvents &MissionEvents::instance()
{
    static MissionEvents events;
    return events;
}

void NotifyMissionChanged(const QString &path)
{
    // The windows read the file afresh, not what the store last saw of it.
    BeginAction();
    emit MissionEvents::instance().missionFileChanged(path);
}

void NotifyCurrentMissionChanged(const QString &path)
{
    emit MissionEvents::instance().currentMissionChanged(path);
}

bool SameMissionFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath())
               .compare(QDir::cleanPath(QFileInfo(b).absoluteFilePath()), cs) == 0;
}

} // namespace brisca
