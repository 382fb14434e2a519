#pragma once
// The missions the user made current last, newest first, kept in the user's own settings.
#include <QString>
#include <QStringList>

namespace brisca {

inline constexpr int kRecentMissions = 8;

// The list as stored (full paths, newest first).
QStringList RecentMissions();
void SetRecentMissions(const QStringList &paths);
// `list` with `path` (made a full path) in front, once, cut to kRecentMissions entries.
QStringList WithRecentMission(QStringList list, const QString &path);
// `list` without `path`.
QStringList WithoutRecentMission(QStringList list, const QString &path);

} // namespace brisca
