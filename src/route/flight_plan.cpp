/*
 * Computes the legs and running times of waypoint paths and formats them as text. FlightPlanOf
 * walks the mission file path by path, parses each waypoint with ReadWaypointFix, gets its leg
 * from PlanLeg and adds the leg minutes to a running time; FlightPlanLinesOf turns that result
 * into printed lines. RunningMinutesTo gives the same kind of sum for a single waypoint, and
 * LegBetween serves one pair of waypoints under a looser rule for what counts as a leg. Nothing is
 * kept between calls, so each call reads the file's values anew.
 */
#include "route/flight_plan.h"

#include "format/formats.h"
#include "geo/geodesy.h"
#include "store/profile_store.h"
#include "base/text.h"

#include <cmath>
#include <set>
#include <limits>

namespace brisca {

namespace wp = fmt::waypointPath;

namespace {

constexpr double kMilesPerMetre = 0.0006214;
constexpr double kMetresPerStatuteMile = 1609;
constexpr int kPrintZone = 14;

// A value that is already whole, in plain decimal; beyond what an integer holds, as a number.
QString wholeText(double v)
{
    // Casting a double that long long cannot hold is undefined, so huge and non-finite values go
    // through NumberAsText. Below 1e15 a double still holds every whole number exactly.
    if (std::isfinite(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<long long>(v));
    return NumberAsText(v);
}

} // namespace

WaypointFix ReadWaypointFix(const QString &waypointValue)
{
    const fmt::Waypoint w = fmt::parseWaypoint(waypointValue);
    WaypointFix fix;
    fix.latitude = ParseLatitude(w.latitude);
    fix.longitude = ParseLongitude(w.longitude);
    const double speed = std::nearbyint(NumberFromText(w.speed));
    // An infinite or NaN speed becomes 0, which LegMinutes answers with no flying time.
    fix.speed = std::isfinite(speed) ? speed : 0;
    return fix;
}

double LegMinutes(double metres, double kmh)
{
    return kmh > 0 ? 60 * metres / (kmh * 1000) : 0;
}

QString MilesText(double metres)
{
    // 100000 m come to 62.14 miles and print as "62".
    return wholeText(std::floor(metres * kMilesPerMetre));
}

QString DegreesText(double bearing)
{
    return wholeText(std::floor(bearing));
}

QString MphText(double kmh)
{
    // 483 km/h are 300.19 statute miles per hour and print as "300".
    return wholeText(std::nearbyint(kmh * 1000 / kMetresPerStatuteMile));
}

QString MinutesText(double minutes)
{
    const double whole = std::trunc(minutes);
    // For an infinite time the subtraction would give NaN, whose cast to an integer below is
    // undefined, so the seconds are 0 then.
    const double seconds = std::isfinite(minutes) ? std::trunc((minutes - whole) * 60) : 0;
    return wholeText(whole) + QLatin1Char(':') +
           QStringLiteral("%1").arg(static_cast<long long>(seconds), 2, 10, QLatin1Char('0'));
}

QString ToNextPrintZone(const QString &text)
{
    // The division counts the zones already filled and the + 1 moves past them: 13 characters are
    // padded to 14, but 14 are padded to 28.
    const qsizetype zoneStart = (text.size() / kPrintZone + 1) * kPrintZone;
    return text + QString(zoneStart - text.size(), QLatin1Char(' '));
}

PlannedLeg PlanLeg(const WaypointFix &from, const WaypointFix &to)
{
    PlannedLeg leg;
    // Only the far end is tested; a leg may start on latitude or longitude 0. The returned leg has
    // flown false and 0 minutes, so callers can add its minutes without a check.
    if (to.latitude == 0 || to.longitude == 0)
        return leg;
    leg.flown = true;
    leg.metres = gcDistMtrs(from.latitude, from.longitude, to.latitude, to.longitude);
    leg.bearing = gcBearing(from.latitude, from.longitude, to.latitude, to.longitude);
    leg.minutes = LegMinutes(leg.metres, from.speed);
    return leg;
}

PlannedLeg PlanLeg(const QString &waypointValue, const QString &nextValue)
{
    if (waypointValue.isEmpty() || nextValue.isEmpty())
        return {};
    return PlanLeg(ReadWaypointFix(waypointValue), ReadWaypointFix(nextValue));
}

double RunningMinutesTo(const QString &missionFile, const QString &section, qint64 waypoint)
{
    // The waypoints the section holds below the shown one, from its key names, so a far index
    // costs no more than the path is long.
    std::set<qint64> present;
    for (const QString &key : ProfileKeyNames(missionFile, section)) {
        // Only the spelling numberedKey gives names the waypoint ("03" is another key).
        const qint64 n = fmt::numberedIndex(key, wp::waypoint);
        // The shown waypoint itself is kept too, because it closes the last leg of the sum.
        if (n >= 0 && n <= waypoint)
            present.insert(n);
    }
    double running = 0;
    for (const qint64 i : present) {
        // A leg counts when both of its numbers are present. For waypoint 3 with keys 0, 1 and 3,
        // the leg from 0 to 1 is added, while 1 and 3 have no partner and add nothing.
        if (i >= waypoint || !present.contains(i + 1))
            continue;
        auto value = [&](qint64 n) {
            return ReadMissionKeyAt(missionFile, section, fmt::numberedKey(wp::waypoint, QString::number(n)));
        };
        running += PlanLeg(value(i), value(i + 1)).minutes;
    }
    return running;
}

WaypointLeg LegBetween(const QString &value, const QString &next)
{
    WaypointLeg leg;
    const WaypointFix from = ReadWaypointFix(value);
    // Unlike PlanLeg, this tests only whether there is a next value, so a next waypoint on
    // latitude or longitude 0 still gets a heading and a distance here.
    if (!next.isEmpty()) {
        const WaypointFix to = ReadWaypointFix(next);
        leg.hasNext = true;
        leg.metres = gcDistMtrs(from.latitude, from.longitude, to.latitude, to.longitude);
        leg.heading = DegreesText(gcBearing(from.latitude, from.longitude, to.latitude, to.longitude));
        leg.miles = MilesText(leg.metres);
    }
    // Without a positive speed the time text stays empty instead of showing "0:00".
    if (leg.hasNext && from.speed > 0) {
        leg.minutes = LegMinutes(leg.metres, from.speed);
        leg.time = MinutesText(leg.minutes);
    }
    return leg;
}

std::vector<PlannedPath> FlightPlanOf(const QString &missionFile)
{
    auto read = [&missionFile](const QString &section, QStringView key) {
        return ReadMissionKeyAt(missionFile, section, key);
    };
    std::vector<PlannedPath> plan;
    for (int p = 0; p < std::numeric_limits<int>::max(); ++p) {
        const QString section = fmt::sectionName(wp::prefix, p);
        PlannedPath path;
        path.index = p;
        path.id = read(section, wp::id);
        if (path.id.isEmpty())
            break;
        double running = 0;
        QString value = read(section, fmt::numberedKey(wp::waypoint, 0));
        // The upper bound keeps i + 1 from overflowing; in practice the first empty waypoint ends
        // the loop.
        for (int i = 0; !value.isEmpty() && i < std::numeric_limits<int>::max(); ++i) {
            const QString next = read(section, fmt::numberedKey(wp::waypoint, i + 1));
            const WaypointFix from = ReadWaypointFix(value);
            WaypointFix to;
            if (!next.isEmpty())
                to = ReadWaypointFix(next);
            PlannedWaypoint w;
            w.index = i;
            w.value = value;
            w.name = read(section, fmt::numberedKey(wp::waypointName, i));
            w.altitude = fmt::parseWaypoint(value).altitude;
            // Taken before this waypoint's own leg is added, so it is the time of arrival here and
            // the first waypoint shows "0:00".
            w.eta = MinutesText(running);
            // A next waypoint on latitude or longitude 0 counts as none: that is also what
            // coordinates that cannot be read come out as.
            const PlannedLeg leg = PlanLeg(from, to);
            if (leg.flown) {
                running += leg.minutes;
                w.hasLeg = true;
                w.heading = DegreesText(leg.bearing);
                w.miles = MilesText(leg.metres);
                w.mph = MphText(from.speed);
                w.legTime = MinutesText(leg.minutes);
            }
            path.waypoints.push_back(std::move(w));
            // The next value is carried over, so each waypoint line is read from the file once.
            value = next;
        }
        plan.push_back(std::move(path));
    }
    return plan;
}

QStringList FlightPlanLinesOf(const QString &missionFile)
{
    QStringList lines;
    for (const PlannedPath &path : FlightPlanOf(missionFile)) {
        // The empty string comes first, so a blank line also stands above the first path.
        lines << QString() << QStringLiteral("Waypoint Path") + SignedNumberAsText(static_cast<long long>(path.index)) +
                                  QLatin1Char(':') + path.id;
        for (const PlannedWaypoint &w : path.waypoints) {
            lines << ToNextPrintZone(QStringLiteral("  Waypoint ") + SignedNumberAsText(static_cast<long long>(w.index))) +
                         QStringLiteral("ETA:") + w.eta;
            if (w.hasLeg)
                lines << QStringLiteral("    Heading ") + w.heading + QStringLiteral(" deg for ") + w.miles +
                             QStringLiteral(" miles at ") + w.mph + QStringLiteral(" mph for ") + w.legTime;
        }
    }
    return lines;
}

QString ImportedWaypointSettings(const CapturedWaypoint &w)
{
    fmt::Waypoint line;
    line.action = QString::number(w.action);
    line.map = QString::number(w.map);
    // Position passes through float as in ExportLine, so an imported waypoint and an exported line
    // show the same coordinate text.
    line.latitude = FormatLatitude(float(w.latitude));
    line.longitude = FormatLongitude(float(w.longitude));
    line.altitude = QString::number(w.altitude);
    line.speed = QString::number(w.speed);
    line.cap = QString::number(w.cap);
    return fmt::importWaypointText(line);
}

QString ImportedWaypointName(const CapturedWaypoint &w)
{
    return QStringLiteral("ETA ") + MinutesText(w.minutes);
}

} // namespace brisca
