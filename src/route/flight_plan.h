#pragma once
// The figures of a waypoint path: position and speed of a waypoint, leg times and distances,
// the flight plan that Print All appends, and the waypoint lines an import writes. Reads
// mission files through the profile store; no widgets.
#include "route/captured_waypoints.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace brisca {

// What a leg needs of a waypoint value: fields 3 and 4 as coordinates, field 9 as km/h rounded
// to the nearest whole number (an empty or non-numeric speed is 0).
struct WaypointFix
{
    double latitude = 0;
    double longitude = 0;
    double speed = 0;
};
WaypointFix ReadWaypointFix(const QString &waypointValue);

// Flying time in minutes over `metres` at `kmh`; 0 when the speed is not positive.
double LegMinutes(double metres, double kmh);
// Whole miles of a distance in metres, rounded down.
QString MilesText(double metres);
// A bearing rounded down to whole degrees.
QString DegreesText(double bearing);
// A speed in km/h as whole miles per hour, rounded to the nearest.
QString MphText(double kmh);
// Minutes as whole minutes, ":" and whole seconds in two digits: 12.5 gives "12:30".
QString MinutesText(double minutes);

// A leg as the flight plan counts it. A next waypoint that is missing or lies on latitude or
// longitude 0 makes no leg (that is also what coordinates that cannot be read come out as).
struct PlannedLeg
{
    bool flown = false;
    double metres = 0;
    double bearing = 0;
    double minutes = 0; // 0 also when the speed is not positive
};
PlannedLeg PlanLeg(const WaypointFix &from, const WaypointFix &to);
PlannedLeg PlanLeg(const QString &waypointValue, const QString &nextValue);

// Minutes flown from waypoint 0 to `waypoint` of the path `section`: the sum of the planned
// legs before it, so the ETA the flight plan prints for it. A leg needs both of its waypoints;
// gaps in the numbering add nothing.
double RunningMinutesTo(const QString &missionFile, const QString &section, qint64 waypoint);

// Pads `text` with blanks to the start of the next 14-column print zone; text that fills a
// zone exactly moves on to the following one, so the next item is never glued on.
QString ToNextPrintZone(const QString &text);

// The leg from one waypoint to the next, with the figures of the waypoint path editor's boxes:
// a heading and a distance when there is a next waypoint, and a leg time when there is one and
// the speed is positive. The last waypoint has no leg at all.
struct WaypointLeg
{
    bool hasNext = false;
    double metres = 0;  // 0 without a next waypoint
    double minutes = 0; // flying time; 0 without a next waypoint or a positive speed
    QString heading;    // whole degrees, "" without a next waypoint
    QString miles;      // whole miles, "" without a next waypoint
    QString time;       // minutes:seconds, "" without a next waypoint or a positive speed
};
// `next` is the next waypoint's value, "" when `value` is the last one.
WaypointLeg LegBetween(const QString &value, const QString &next);

// One waypoint of the flight plan, with the texts its two lines print.
struct PlannedWaypoint
{
    int index = 0;
    QString value;    // the waypoint's settings line
    QString name;     // waypointname. of the waypoint
    QString altitude; // field 5 as stored
    QString eta;      // the running time at the waypoint
    // The heading line is printed only when the next waypoint lies off latitude and longitude 0.
    bool hasLeg = false;
    QString heading, miles, mph, legTime;
};

struct PlannedPath
{
    int index = 0;
    QString id;
    std::vector<PlannedWaypoint> waypoints;
};

// The figures the flight plan prints, path by path: from path 0 up to the first path without
// an id, each path's waypoints up to the first empty one.
std::vector<PlannedPath> FlightPlanOf(const QString &missionFile);

// The flight plan of every waypoint path of a mission file, from path 0 up to the first path
// without an id: an empty line and a path line per path, then per waypoint its ETA line and,
// when the next waypoint lies off latitude and longitude 0, its heading line.
QStringList FlightPlanLinesOf(const QString &missionFile);

// The settings line of an imported waypoint: action,map,lat,long,alt,,,,speed,,cap.
QString ImportedWaypointSettings(const CapturedWaypoint &w);
// The name of an imported waypoint: "ETA " and its flying time from the first one.
QString ImportedWaypointName(const CapturedWaypoint &w);

} // namespace brisca
