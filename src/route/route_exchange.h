#pragma once
// Exchange with map tools: a mission's units, runways, waypoint paths and map area written as
// GeoJSON, KML or GPX, and a route read from such a file made the waypoints of a path.
// Mission altitudes are feet; exchange files hold metres.
#include "base/refusal.h"
#include "route/route_reader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace brisca {

inline constexpr double kMetresPerFoot = 0.3048;

struct MissionExport
{
    QByteArray data;     // the file's content, UTF-8
    QStringList leftOut; // records whose position no reader can use, one line each
};

// Units, runways (with the outline of the catalogue entry their id names, when it has
// corners), every waypoint, one line per path and the map area, each list read up to its first
// gap as the editor's readers do. `settingsFile` holds the runway catalogue; "" or a missing
// file means none. Only reads. Refused when the mission is no file.
Result<MissionExport> ExportMission(const QString &mission, ExchangeFormat format, const QString &settingsFile);

// One key change of a route import.
struct ProfileEdit
{
    QString section;
    QString key;
    QString value;       // the raw value to write
    bool remove = false; // the key goes: its line is removed, every other byte stays
    bool operator==(const ProfileEdit &) const = default;
};

struct RouteImportPlan
{
    QString section;      // "waypoint_path." + index
    QString pathId;       // its id, which names the undo step ("Import Route into path 5001")
    int waypoints = 0;    // the path's waypoints afterwards
    int oldWaypoints = 0; // before, up to the first gap
    std::vector<ProfileEdit> edits;
};

// The key changes that make `points` the waypoints of waypoint path `pathIndex`. A waypoint
// the path holds (up to its first gap) keeps its line but for the position, written in the
// file's form, and the altitude, when the point has an elevation (feet); its speed, flags,
// P, B, H, Time, note and, unless the point is named, its name stay. Waypoints beyond the old
// count take the flags, speed and (without an elevation) altitude of the path's last waypoint;
// without one: action and map 1, 10000 ft, 483 km/h, CAP 0. waypointname.K comes from a named
// point. Every waypoint key at or beyond the new count, and the name and note keys of new
// waypoints' indices, are removed. Refused when the path has no id, or a name could not be
// stored so that it reads back the same (line breaks, a leading "%", enclosing quotes, over
// 1023 characters, characters the file cannot hold); the refusal names the mission.
Result<RouteImportPlan> PlanRouteImport(const QString &mission, int pathIndex, const std::vector<RoutePoint> &points);

// The status tells a refusal by the mission (Refused) from a route or mission that could not
// be read (Unreadable); the tool exits differently for each.
struct RouteImportResult
{
    enum class Status { Written, Refused, Unreadable };
    Status status = Status::Refused;
    std::optional<Refusal> refusal; // why not, when not Written
    QString notice;                 // what was done, naming the file, when Written
    int waypoints = 0;

    // The notice, or "<file>: <why>" when refused (always led by the name and ": ").
    QString message() const { return refusal ? refusal->namedText() : notice; }
};

// Writes a plan in one batch, one undo step: the mission file is written once. Nothing is
// written when the mission cannot be written, the plan was refused, or any one of its edits is
// refused.
RouteImportResult ApplyRouteImport(const QString &mission, const Result<RouteImportPlan> &plan);
// Reads the route file and applies its plan.
RouteImportResult ImportRoute(const QString &routeFile, const QString &mission, int pathIndex);

} // namespace brisca
