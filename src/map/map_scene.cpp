/*
 * Builds the chart's scene from one reading of the mission and later updates single positions in
 * it. GatherScene stamps the file, then a Gatherer walks the numbered unit and path sections,
 * putting each position either into the scene or on the list of unreadable ones. Sides are
 * resolved through look-up tables that fill on first use and serve units and paths alike. The
 * Reread functions go back to the file by the section and key numbers stored in the scene, and
 * return false with the scene unchanged when they cannot take the new position.
 */
#include "map/map_scene.h"

#include "route/flight_plan.h"
#include "format/formats.h"
#include "mission/mission_check.h"
#include "store/mission_document.h"
#include "store/profile_store.h"
#include "base/text.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace brisca {

namespace f = fmt;

FileStamp StampOf(const QString &path)
{
    const QFileInfo info(path);
    FileStamp s;
    s.path = path;
    // For a file that does not exist only the path is set; size and time keep their defaults.
    if (info.exists()) {
        s.size = info.size();
        s.modified = info.lastModified();
    }
    return s;
}

int MapScene::unreadableUnits() const
{
    int n = 0;
    // The negated flag adds 1 for a unit and 0 for a waypoint.
    for (const UnreadablePosition &u : unreadable)
        n += !u.waypoint;
    return n;
}

int MapScene::unreadableWaypoints() const
{
    // Taken as the remainder, so the two counts always add up to the size of the list.
    return int(unreadable.size()) - unreadableUnits();
}

bool ReadableCoordinate(const QString &text, bool latitude)
{
    // The mission checker's rule, so the chart and the Check window agree on what cannot be placed.
    return ClassifyCoordinate(text, latitude) == CoordinateForm::Readable;
}

QString WaypointEta(const MissionDocument &mission, int pathIndex, int waypointIndex)
{
    const QString section = f::sectionName(f::waypointPath::prefix, pathIndex);
    return MinutesText(RunningMinutesTo(mission.path(), section, waypointIndex));
}

QString NotDrawnText(const MapScene &scene)
{
    const int units = scene.unreadableUnits();
    const int waypoints = scene.unreadableWaypoints();
    if (units == 0 && waypoints == 0)
        return {};
    // A kind with a count of zero is left out, so the comma appears only when both units and
    // waypoints are missing.
    QStringList parts;
    if (units > 0)
        parts.append(CountedText(units, u"unit", u"units"));
    if (waypoints > 0)
        parts.append(CountedText(waypoints, u"waypoint", u"waypoints"));
    return QStringLiteral("Not drawn: ") + parts.join(QStringLiteral(", ")) +
           QStringLiteral(" (position unreadable)");
}

namespace {

// The look-ups of one gathering, all on one reading of the file, so the scene is the file as
// it was at one moment. Each unit type and each leading unit is looked up once, and each
// section search walks its sections once for the whole gathering.
class Gatherer
{
public:
    Gatherer(const MissionDocument &mission, MapScene &scene) : m_scene(scene), m_file(mission.reader())
    {
        // Read before anything else, because units() and paths() both compare sides against it.
        m_scene.missionAllegiance = read(f::mission::section, f::mission::allegiance);
    }

    void units()
    {
        // The walk ends at the first section without a type, so the numbering must have no gaps:
        // with units 0, 1 and 3, unit 3 is not reached.
        for (int n = 0;; ++n) {
            const QString section = f::sectionName(f::unit::prefix, n);
            const QString type = read(section, f::unit::typeId);
            if (type.isEmpty())
                break;
            // Only the ground unit families are charted; air units are neither drawn nor counted.
            if (!f::unit::isGroundTypeId(type))
                continue;
            const QString latText = read(section, f::unit::positionLat);
            const QString lonText = read(section, f::unit::positionLon);
            if (!ReadableCoordinate(latText, true) || !ReadableCoordinate(lonText, false)) {
                // One entry per unit, even when both coordinates are unreadable; the latitude's
                // key is then the one recorded.
                const bool latBad = !ReadableCoordinate(latText, true);
                m_scene.unreadable.push_back(
                    {section, (latBad ? f::unit::positionLat : f::unit::positionLon).toString(), false});
                continue;
            }
            SceneUnit u;
            // The section's number, not the place in scene.units: if unit 0 is an air unit and
            // unit 1 a ground unit, the first scene unit has index 1. RereadUnitPosition needs it
            // to find the section again.
            u.index = n;
            u.lat = ParseLatitude(latText);
            u.lon = ParseLongitude(lonText);
            // An allegiance that reads as empty differs from any side the mission names, so such a
            // unit counts as enemy.
            u.enemy = unitTypeAllegiance(type) != m_scene.missionAllegiance;
            u.name = read(section, f::unit::name);
            m_scene.units.push_back(std::move(u));
        }
    }

    void paths()
    {
        for (int n = 0;; ++n) {
            const QString section = f::sectionName(f::waypointPath::prefix, n);
            const QString id = read(section, f::waypointPath::id);
            if (id.isEmpty())
                break;
            ScenePath path;
            path.index = n;
            path.id = id;
            path.owner = ownerOf(id);
            for (int k = 0;; ++k) {
                const QString key = f::numberedKey(f::waypointPath::waypoint, k);
                const QString value = read(section, key);
                if (value.isEmpty())
                    break;
                const f::Waypoint w = f::parseWaypoint(value);
                // An unreadable waypoint is skipped without ending the path, and k goes on
                // counting. If waypoint 1 of 0, 1 and 2 is unreadable, the vector holds two
                // entries, with indexes 0 and 2.
                if (!ReadableCoordinate(w.latitude, true) || !ReadableCoordinate(w.longitude, false)) {
                    m_scene.unreadable.push_back({section, key, true});
                    continue;
                }
                path.waypoints.push_back({k, double(ParseLatitude(w.latitude)), double(ParseLongitude(w.longitude))});
            }
            // A path is kept even when none of its waypoints could be read.
            m_scene.paths.push_back(std::move(path));
        }
    }

private:
    // The sections a search walks: prefix.0 to prefix.255, as FindSectionIndex does.
    static constexpr int kSearched = 256;

    QString read(QStringView section, QStringView key) const { return m_file.readMission(section, key); }

    // The value of `key` in each searched section of `prefix`, read once.
    const QStringList &searched(QStringList &values, QStringView prefix, QStringView key) const
    {
        // Empty means not yet read: once filled, the list has 256 entries, even if all of them are
        // empty strings. Each list must therefore be used with one prefix and key only, as a
        // second pair would get the first pair's values.
        if (values.isEmpty()) {
            values.reserve(kSearched);
            for (int i = 0; i < kSearched; ++i)
                values.append(read(f::sectionName(prefix, i), key));
        }
        return values;
    }

    // FindSectionIndex and FindSectionIndexContaining on this reading: the index of the first
    // searched section whose value is (or contains) `value`, "" for none.
    QString indexOf(QStringList &values, QStringView prefix, QStringView key, QStringView value, bool containing) const
    {
        const QStringList &all = searched(values, prefix, key);
        for (int i = 0; i < kSearched; ++i)
            if (containing ? all[i].contains(value) : all[i] == value)
                return QString::number(i);
        return {};
    }

    ScenePath::Owner ownerOf(const QString &id)
    {
        // A formation matches when its field contains the id anywhere, and the lowest numbered
        // match decides. The id is never empty here, since paths() stops at an empty one; an empty
        // id would match the first section.
        const QString formation =
            indexOf(m_formationPaths, f::formation::prefix, f::formation::waypointPathId, id, true);
        if (formation.isEmpty())
            return ScenePath::Owner::Nobody;
        const QString fs = f::sectionName(f::formation::prefix, formation);
        // Tested before the leader's side, so the player's path is marked as Player whichever side
        // its leader is on.
        if (read(fs, f::formation::playersFormation) == f::flag::yes)
            return ScenePath::Owner::Player;
        // The leader's id is the first field of the formation's position 0, and the leader's side
        // stands for the whole formation.
        QString row = read(fs, f::numberedKey(f::formation::unitIdPosition, 0));
        const QString leader = NextToken(row, f::catalogue::fieldDelimiter);
        return leaderAllegiance(leader) != m_scene.missionAllegiance ? ScenePath::Owner::Enemy
                                                                       : ScenePath::Owner::Own;
    }

    // The allegiance of a unit type, "" for a type no unit type section holds.
    QString unitTypeAllegiance(const QString &type)
    {
        const auto it = m_typeAllegiance.constFind(type);
        // Testing for the entry rather than for a non-empty value lets an empty allegiance be
        // remembered too, so an unknown type is searched for only once.
        if (it != m_typeAllegiance.constEnd())
            return it.value();
        const QString index = indexOf(m_typeIds, f::unitType::prefix, f::unitType::typeId, type, false);
        const QString a = read(f::sectionName(f::unitType::prefix, index), f::unitType::allegiance);
        m_typeAllegiance.insert(type, a);
        return a;
    }

    // The allegiance of the unit with this id, through its unit type.
    QString leaderAllegiance(const QString &unitId)
    {
        const auto it = m_leaderAllegiance.constFind(unitId);
        if (it != m_leaderAllegiance.constEnd())
            return it.value();
        // Goes from the unit's id to its section, from there to its type, and from the type to the
        // side, sharing the type table with units().
        const QString index = indexOf(m_unitIds, f::unit::prefix, f::unit::id, unitId, false);
        const QString type = read(f::sectionName(f::unit::prefix, index), f::unit::typeId);
        const QString a = unitTypeAllegiance(type);
        m_leaderAllegiance.insert(unitId, a);
        return a;
    }

    // Borrowed from GatherScene, so the scene must outlive the Gatherer.
    MapScene &m_scene;
    const ProfileReader m_file;
    // One list for each prefix and key searched, filled by searched() at the first look-up.
    QStringList m_formationPaths, m_typeIds, m_unitIds;
    QHash<QString, QString> m_typeAllegiance;
    QHash<QString, QString> m_leaderAllegiance;
};

} // namespace

namespace {

// A stored value that may name an entry of section strings instead of holding the text.
bool mayBeReference(const MissionDocument &mission, QStringView section, QStringView key)
{
    return mission.readRaw(section, key, u"").startsWith(QLatin1Char('%'));
}

} // namespace

bool RereadUnitPosition(const MissionDocument &mission, MapScene &scene, size_t unit)
{
    // The caller must pass a valid place in scene.units, as it is not checked here.
    SceneUnit &u = scene.units[unit];
    const QString section = f::sectionName(f::unit::prefix, u.index);
    if (mayBeReference(mission, section, f::unit::positionLat) ||
        mayBeReference(mission, section, f::unit::positionLon))
        return false;
    const QString latText = mission.read(section, f::unit::positionLat);
    const QString lonText = mission.read(section, f::unit::positionLon);
    // Both texts are tested before either number is stored, so a failure never leaves a new
    // latitude beside an old longitude.
    if (!ReadableCoordinate(latText, true) || !ReadableCoordinate(lonText, false))
        return false;
    u.lat = ParseLatitude(latText);
    u.lon = ParseLongitude(lonText);
    // The stamp covers the whole file though only one position was reread, so the caller must know
    // that nothing else has changed since the scene was gathered.
    scene.file = StampOf(mission.path());
    return true;
}

bool RereadWaypointPosition(const MissionDocument &mission, MapScene &scene, size_t path, size_t waypoint)
{
    const ScenePath &p = scene.paths[path];
    SceneWaypoint &w = scene.paths[path].waypoints[waypoint];
    const QString section = f::sectionName(f::waypointPath::prefix, p.index);
    // The stored number gives the key, not the place in the vector; the two differ once an
    // unreadable waypoint has been skipped.
    const QString key = f::numberedKey(f::waypointPath::waypoint, w.index);
    if (mayBeReference(mission, section, key))
        return false;
    const f::Waypoint read = f::parseWaypoint(mission.read(section, key));
    if (!ReadableCoordinate(read.latitude, true) || !ReadableCoordinate(read.longitude, false))
        return false;
    w.lat = double(ParseLatitude(read.latitude));
    w.lon = double(ParseLongitude(read.longitude));
    scene.file = StampOf(mission.path());
    return true;
}

MapScene GatherScene(const MissionDocument &mission)
{
    MapScene scene;
    // Stamped before the reader is taken: if the file is written in between, the scene carries the
    // older stamp, and a later comparison shows a change instead of hiding it.
    scene.file = StampOf(mission.path());
    Gatherer g(mission, scene);
    // Units go first, so their entries precede the waypoints' in the unreadable list.
    g.units();
    g.paths();
    return scene;
}

} // namespace brisca
