/*
 * Stores the recent mission list in the user settings; the two With functions work on a copy, so
 * their result lasts only once it is passed to SetRecentMissions.
 */
#include "ui/recent_missions.h"

#include "store/mission_document.h"
#include "ui/user_settings.h"

#include <QDir>
#include <QFileInfo>

namespace brisca {
namespace {

const QString kKey = QStringLiteral("recent/missions");

} // namespace

QStringList RecentMissions()
{
    return UserSettings().value(kKey).toStringList();
}

void SetRecentMissions(const QStringList &paths)
{
    UserSettings().setValue(kKey, paths);
}

QStringList WithRecentMission(QStringList list, const QString &path)
{
    if (path.isEmpty())
        return list;
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Removing before prepending moves a mission already listed to the front instead of listing it
    // twice; a new path on a full list of 8 makes 9, and the oldest drops off.
    list = WithoutRecentMission(std::move(list), full);
    list.prepend(full);
    while (list.size() > kRecentMissions)
        list.removeLast();
    return list;
}

QStringList WithoutRecentMission(QStringList list, const QString &path)
{
    list.removeIf([&path](const QString &p) { return SameMissionFile(p, path); });
    return list;
}

} // namespace brisca
