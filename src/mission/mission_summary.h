#pragma once
// The ten lines the mission header editor prints: the saved title, then the summary,
// objective, date and allegiance as the window shows them.
#include <QString>
#include <QStringList>

namespace brisca {

QStringList MissionSummaryLines(const QString &savedTitle, const QString &summary, const QString &objective,
                                const QString &date, const QString &allegianceShown);
// The same lines for a mission file as it is stored (what the window shows right after it opens).
QStringList MissionSummaryLinesOf(const QString &missionFile);

} // namespace brisca
