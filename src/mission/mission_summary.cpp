/*
 * Composes the printed summary of a mission as a list of lines, either from texts the caller hands
 * over or from the header keys of a mission file.
 */
#include "mission/mission_summary.h"

#include "format/formats.h"
#include "store/profile_store.h"

namespace brisca {

QStringList MissionSummaryLines(const QString &savedTitle, const QString &summary, const QString &objective,
                                const QString &date, const QString &allegianceShown)
{
    // An empty text still takes up its line, so the list has ten entries whatever the mission
    // holds.
    return {
        QStringLiteral("Mission: ") + savedTitle,
        QStringLiteral("~~~~~~~"),
        QString(),
        summary,
        QString(),
        objective,
        QString(),
        date,
        QString(),
        QStringLiteral("Allegiance:") + allegianceShown,
    };
}

// Reads from the given file, not from the editor's controls, so unsaved edits do not appear.
QStringList MissionSummaryLinesOf(const QString &file)
{
    namespace m = fmt::mission;
    const QString section = m::section.toString();
    return MissionSummaryLines(ReadMissionKeyAt(file, section, m::title), ReadMissionKeyAt(file, section, m::summary),
                               ReadMissionKeyAt(file, section, m::objective), ReadMissionKeyAt(file, section, m::date),
                               fmt::codeDisplayText(fmt::codes::allegiance, ReadMissionKeyAt(file, section, m::allegiance)));
}

} // namespace brisca
