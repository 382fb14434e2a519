#include "foundation/record_search.h"

#include "foundation/formats.h"
#include "foundation/profile_store.h"

#include <optional>

namespace brisca {
namespace {

// How one kind of record is searched: where its records end, and which keys hold its id,
// name and type id ("" where the kind has none).
struct SearchKind
{
    QStringView prefix;
    QString kind;
    QStringView presenceKey;
    QStringView idKey;
    QStringView nameKey;
    QStringView typeIdKey;
};

const std::vector<SearchKind> &searchKinds()
{
    // Formations have no presence key of their own; the id is what Duplicate Flight and the
    // automatic ids treat as the mark of a formation that is there.
    static const std::vector<SearchKind> kinds{
        {fmt::unit::prefix, QStringLiteral("unit"), fmt::unit::id, fmt::unit::id, fmt::unit::name, fmt::unit::typeId},
        {fmt::unitType::prefix, QStringLiteral("unit type"), fmt::unitType::typeId, {}, fmt::unitType::name,
         fmt::unitType::typeId},
        {fmt::formation::prefix, QStringLiteral("formation"), fmt::formation::id, fmt::formation::id,
         fmt::formation::name, {}},
        {fmt::waypointPath::prefix, QStringLiteral("waypoint path"), fmt::waypointPath::id, fmt::waypointPath::id,
         {}, {}},
        {fmt::runway::prefix, QStringLiteral("runway"), fmt::runway::id, fmt::runway::id, {}, {}},
    };
    return kinds;
}

bool contains(const QString &value, const QString &text)
{
    return value.contains(text, Qt::CaseInsensitive);
}

} // namespace

std::vector<RecordMatch> SearchRecords(const QString &missionPath, const QString &text, const QString &settingsPath)
{
    std::vector<RecordMatch> out;
    if (text.isEmpty() || missionPath.isEmpty())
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
                m.typeId = k.typeIdKey == k.presenceKey ? presence : mission.readMission(section, k.typeIdKey);
            if (!k.nameKey.isEmpty()) {
                m.name = mission.readMission(section, k.nameKey);
            } else if (k.prefix == fmt::runway::prefix && !settingsPath.isEmpty() &&
                       m.id.size() >= fmt::catalogue::entryKeyLength) {
                // As the runway editor shows it: the catalogue entry its first 4 characters name.
                if (!settings)
                    settings.emplace(settingsPath);
                const QString entry = settings->read(fmt::catalogue::runways,
                                                     QStringView(m.id).first(fmt::catalogue::entryKeyLength), u"",
                                                     kSettingsBuffer);
                if (!entry.isEmpty())
                    m.name = fmt::parseRunwayEntry(entry).name;
            }
            if (contains(m.name, text) || contains(m.id, text) || contains(m.typeId, text))
                out.push_back(std::move(m));
        }
    }
    return out;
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
