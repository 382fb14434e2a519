#include "mission/record_search.h"

#include "format/formats.h"
#include "store/profile_store.h"

#include <QStringMatcher>

#include <optional>

namespace brisca {
namespace {

// How one kind of record is searched: where its records end, and which keys hold its id,
// name and type id ("" where the kind has none).
struct SearchKind
{
    QStringView prefix = {};
    QString kind = {};
    QStringView presenceKey = {};
    QStringView idKey = {};
    QStringView nameKey = {};
    QStringView typeIdKey = {};
};

const std::vector<SearchKind> &searchKinds()
{
    // Formations have no presence key of their own; the id is what Duplicate Flight and the
    // automatic ids treat as the mark of a formation that is there.
    namespace u = fmt::unit;
    namespace t = fmt::unitType;
    namespace f = fmt::formation;
    namespace w = fmt::waypointPath;
    namespace r = fmt::runway;
    static const std::vector<SearchKind> kinds{
        {.prefix = u::prefix, .kind = QStringLiteral("unit"), .presenceKey = u::id, .idKey = u::id,
         .nameKey = u::name, .typeIdKey = u::typeId},
        {.prefix = t::prefix, .kind = QStringLiteral("unit type"), .presenceKey = t::typeId,
         .nameKey = t::name, .typeIdKey = t::typeId},
        {.prefix = f::prefix, .kind = QStringLiteral("formation"), .presenceKey = f::id, .idKey = f::id,
         .nameKey = f::name},
        {.prefix = w::prefix, .kind = QStringLiteral("waypoint path"), .presenceKey = w::id, .idKey = w::id},
        {.prefix = r::prefix, .kind = QStringLiteral("runway"), .presenceKey = r::id, .idKey = r::id},
    };
    return kinds;
}


} // namespace

std::vector<RecordMatch> SearchableRecords(const QString &missionPath, const QString &settingsPath)
{
    std::vector<RecordMatch> out;
    if (missionPath.isEmpty())
        return out;
    const ProfileReader mission(missionPath);
    // The catalogue is opened only when the mission holds a runway to name.
    std::optional<ProfileReader> settings;

    for (const SearchKind &k : searchKinds()) {
        for (int i = 0;; ++i) {
            const QString section = fmt::sectionName(k.prefix, i);
            const QString presence = mission.readMission(section, k.presenceKey);
            if (presence.isEmpty())
                break;
            RecordMatch m;
            m.section = section;
            m.kind = k.kind;
            if (!k.idKey.isEmpty())
                m.id = k.idKey == k.presenceKey ? presence : mission.readMission(section, k.idKey);
            if (!k.typeIdKey.isEmpty())
                m.typeId =
                    k.typeIdKey == k.presenceKey ? presence : mission.readMission(section, k.typeIdKey);
            if (!k.nameKey.isEmpty()) {
                m.name = mission.readMission(section, k.nameKey);
            } else if (k.prefix == fmt::runway::prefix && !settingsPath.isEmpty() &&
                       m.id.size() >= fmt::catalogue::entryKeyLength) {
                // As the runway editor shows it: the catalogue entry its first 4 characters name.
                if (!settings)
                    settings.emplace(settingsPath);
                const QString entry = settings->read(fmt::catalogue::runways,
                                                     QStringView(m.id).first(fmt::catalogue::entryKeyLength),
                                                     u"", kSettingsBuffer);
                if (!entry.isEmpty())
                    m.name = fmt::parseRunwayEntry(entry).name;
            }
            out.push_back(std::move(m));
        }
    }
    return out;
}

std::vector<RecordMatch> MatchRecords(const std::vector<RecordMatch> &records, const QString &text)
{
    std::vector<RecordMatch> out;
    if (text.isEmpty())
        return out;
    // One skip table for the text, instead of a fresh case-insensitive scan for every field.
    const QStringMatcher matcher(text, Qt::CaseInsensitive);
    for (const RecordMatch &m : records)
        if (matcher.indexIn(m.name) >= 0 || matcher.indexIn(m.id) >= 0 || matcher.indexIn(m.typeId) >= 0)
            out.push_back(m);
    return out;
}

std::vector<RecordMatch> SearchRecords(const QString &missionPath, const QString &text,
                                       const QString &settingsPath)
{
    if (text.isEmpty())
        return {};
    return MatchRecords(SearchableRecords(missionPath, settingsPath), text);
}

QString RecordMatchLine(const RecordMatch &match)
{
    const QString gap = QStringLiteral("  ");
    QString line = match.section;
    const bool isUnit = !match.id.isEmpty() && !match.typeId.isEmpty();
    if (!match.id.isEmpty())
        line += gap + QStringLiteral("id ") + match.id;
    else if (!match.typeId.isEmpty())
        line += gap + QStringLiteral("type ") + match.typeId;
    if (!match.name.isEmpty())
        line += gap + match.name;
    if (isUnit)
        line += gap + QStringLiteral("(type ") + match.typeId + QLatin1Char(')');
    return line;
}

} // namespace brisca
