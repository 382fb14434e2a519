#pragma once
// The mission's drawable objects, gathered from the file once per change and then painted for
// every view: the ground units, the waypoint paths with who flies them, and the units and
// waypoints left off the chart because their position cannot be read.
#include <QDateTime>
#include <QString>

#include <vector>

namespace brisca {

class MissionDocument;

struct SceneUnit
{
    int index = 0; // N of section "unit." + N
    double lat = 0;
    double lon = 0;
    bool enemy = false; // its unit type's allegiance differs from the mission's
    QString name;
};

struct SceneWaypoint
{
    int index = 0; // K of key "waypoint." + K
    double lat = 0;
    double lon = 0;
};

struct ScenePath
{
    // Who flies the path, by the formation whose waypoint_path_id holds its id.
    enum class Owner {
        Nobody, // no formation flies it
        Player, // the player's formation
        Own,    // a formation led by a unit of the mission's side
        Enemy,  // a formation led by a unit of another side
    };
    int index = 0; // N of section "waypoint_path." + N
    QString id;
    Owner owner = Owner::Nobody;
    std::vector<SceneWaypoint> waypoints; // the readable ones, in order
};

// A ground unit or waypoint whose latitude or longitude is missing or not in the coordinate
// form the mission checker accepts.
struct UnreadablePosition
{
    QString section;
    QString key; // position_lat or position_lon of a unit, waypoint.K of a path
    bool waypoint = false;
};

// Which file a scene was gathered from and how it looked then, so a later look can tell
// whether the file changed since.
struct FileStamp
{
    QString path;
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const FileStamp &) const = default;
};
FileStamp StampOf(const QString &path);

struct MapScene
{
    FileStamp file;
    QString missionAllegiance;
    std::vector<SceneUnit> units; // ground units only, in section order
    std::vector<ScenePath> paths;
    std::vector<UnreadablePosition> unreadable;

    int unreadableUnits() const;
    int unreadableWaypoints() const;
};

// Gathers the scene of the mission, walking the sections as the chart always has: units up
// to the first without type_id, paths up to the first without id, waypoints up to the first
// empty one.
MapScene GatherScene(const MissionDocument &mission);

// Reads one ground unit's position (scene.units[unit]) or one waypoint's
// (scene.paths[path].waypoints[waypoint]) again from the mission, after a write that
// changed only that position, and stamps the scene with the file as it is now. False, leaving
// the scene as it was, where only gathering anew gives the file's scene: the position no
// longer reads, or it is held in section strings, where other records may share it.
bool RereadUnitPosition(const MissionDocument &mission, MapScene &scene, size_t unit);
bool RereadWaypointPosition(const MissionDocument &mission, MapScene &scene, size_t path, size_t waypoint);

// The coordinate form the mission checker accepts: the hemisphere letter (capital N or S for
// a latitude, E or W for a longitude), whole degrees, optionally blanks and minutes below 60,
// and at most 90 or 180 degrees in all.
bool ReadableCoordinate(const QString &text, bool latitude);

// The ETA at waypoint K of section "waypoint_path." + N of the mission, as the waypoint path
// editor and the flight plan give it: the flying time of the legs from waypoint 0, in minutes
// and seconds ("12:30").
QString WaypointEta(const MissionDocument &mission, int pathIndex, int waypointIndex);

// "Not drawn: 2 units, 1 waypoint (position unreadable)", or "" when everything was placed.
QString NotDrawnText(const MapScene &scene);

} // namespace brisca
