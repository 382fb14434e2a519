/*
 * Turns map clicks into stored waypoints, and those into tab-separated export text.
 * CaptureWaypoint fills the next slot of the caller's list from the controls; from the second
 * capture on it also completes the previous slot's leg note and adds up the flying time, so
 * captures must come in flying order. The export functions read position, note and time back from
 * the slots.
 */
#include "route/captured_waypoints.h"

#include "base/app_state.h"
#include "geo/geodesy.h"
#include "base/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brisca {

namespace {

template <class Int> Int roundedWithin(const QString &text)
{
    const double v = std::nearbyint(NumberFromText(text));
    // A NaN would pass through std::clamp unchanged, and casting it to an integer is undefined, so
    // it becomes 0 first. Values out of range stop at the limit: 40000 as a speed is stored as
    // 32767.
    if (std::isnan(v))
        return 0;
    return static_cast<Int>(
        std::clamp(v, double(std::numeric_limits<Int>::min()), double(std::numeric_limits<Int>::max())));
}

QString whole(double v)
{
    return QString::number(static_cast<long long>(std::trunc(v)));
}

QString twoDigits(double v)
{
    return QStringLiteral("%1").arg(static_cast<long long>(std::trunc(v)), 2, 10, QLatin1Char('0'));
}

// Whole minutes and seconds of a time in minutes, as "12:25".
QString minutesAndSeconds(double minutes)
{
    const double m = std::trunc(minutes);
    // The remainder is cut, not rounded, so the seconds cannot show as 60: 12.4223 minutes leave
    // 25.3 seconds and give "12:25".
    return whole(m) + QLatin1Char(':') + twoDigits((minutes - m) * 60);
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

qint32 WholeAltitude(const QString &text)
{
    return roundedWithin<qint32>(text);
}

qint16 WholeSpeed(const QString &text)
{
    return roundedWithin<qint16>(text);
}

QString EtaText(double minutes)
{
    return QStringLiteral("ETA ") + minutesAndSeconds(minutes);
}

QString LegNote(double bearing, double metres, double legMinutes)
{
    return QStringLiteral("Head ") + whole(bearing) + QStringLiteral(" for ") + whole(metres * 0.0006214) +
           QStringLiteral(" miles, ") + minutesAndSeconds(legMinutes);
}

bool CaptureWaypoint(CapturedWaypointList &list, double lat, double lon, const WaypointControls &controls)
{
    if (list.count >= CapturedWaypointList::kSlots)
        return false;
    CapturedWaypoint w;
    w.longitude = lon;
    w.latitude = lat;
    w.altitude = WholeAltitude(controls.altitude);
    w.speed = WholeSpeed(controls.speed);
    w.action = controls.action ? 1 : 0;
    w.map = controls.map ? 1 : 0;
    w.cap = controls.cap ? 1 : 0;
    if (list.count > 0) {
        // The count has not grown yet, so this is the previous waypoint. It must stay a reference,
        // or the note set below would not reach the list.
        CapturedWaypoint &p = list.slot(list.count);
        const double bearing = gcBearing(p.latitude, p.longitude, lat, lon);
        const double metres = gcDistMtrs(lat, lon, p.latitude, p.longitude);
        const double kmh = NumberFromText(controls.speed);
        // Timed at the speed the controls hold now, not at the one stored in p: 100000 m at 483
        // km/h take 12.42 minutes. A speed of 0 or less adds no time.
        const double legMinutes = kmh > 0 ? 60 * metres / (kmh * 1000) : 0;
        w.minutes = p.minutes + legMinutes;
        // The note describes the leg that leaves p.
        p.note = LegNote(bearing, metres, legMinutes);
    }
    list.slot(list.count + 1) = w;
    ++list.count;
    return true;
}

QString ExportLine(const CapturedWaypoint &w, int numberField, int label, const WaypointControls &controls)
{
    const QChar tab = QLatin1Char('\t');
    return flag(controls.map) + tab + flag(controls.action) + tab + flag(controls.cap) + tab +
           QString::number(numberField) + tab + FormatLatitude(float(w.latitude)) + tab +
           FormatLongitude(float(w.longitude)) + tab + NumberAsText(NumberFromText(controls.altitude)) + tab +
           NumberAsText(NumberFromText(controls.speed)) + tab + QStringLiteral("Waypoint ") +
           QString::number(label) + tab + w.note + tab + EtaText(w.minutes);
}

std::optional<QString> ExportLastText(const CapturedWaypointList &list, const WaypointControls &controls)
{
    if (list.count == 0)
        return std::nullopt;
    return ExportLine(list.slot(list.count), list.count, list.count, controls);
}

std::optional<QString> ExportPathText(const CapturedWaypointList &list, const WaypointControls &controls)
{
    if (list.count == 0)
        return std::nullopt;
    QString text;
    // The number field counts from 0 and the label from 1, so the first line carries 0 and
    // "Waypoint 1"; ExportLastText puts the count in both.
    for (int k = 1; k <= list.count; ++k)
        text += ExportLine(list.slot(k), k - 1, k, controls) + LineBreak;
    return text;
}

} // namespace brisca
