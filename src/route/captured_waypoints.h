#pragma once
// The waypoints captured by right-clicking the map: ten slots and a count that live for the
// whole run, so the waypoint path editor can import them after the map window has closed.
// Also the leg notes written at capture and the tab-separated export lines. No widgets here.
#include <QString>

#include <array>
#include <optional>

namespace brisca {

struct CapturedWaypoint
{
    double longitude = 0; // degrees, east positive
    double latitude = 0;  // degrees, north positive
    double minutes = 0;   // flying time from the first captured waypoint
    qint32 altitude = 0;  // tAlt at capture
    qint16 speed = 0;     // tSpeed at capture, km/h
    int action = 0;       // kAction at capture, 0 or 1
    int map = 0;          // kMap at capture, 0 or 1
    int cap = 0;          // kCap at capture, 0 or 1
    // The leg leaving this waypoint: "Head 123 for 62 miles, 12:25"; "" until the next one.
    QString note;
};

struct CapturedWaypointList
{
    static constexpr int kSlots = 10;

    // Slot k (1 to 10) lives at entries[k - 1]; only slots 1 to count are valid.
    std::array<CapturedWaypoint, kSlots> entries{};
    int count = 0;

    const CapturedWaypoint &slot(int number) const { return entries.at(size_t(number - 1)); }
    CapturedWaypoint &slot(int number) { return entries.at(size_t(number - 1)); }
    // Sets the count to 0; the slots keep what they hold.
    void forget() { count = 0; }
};

// The one list of the process. Inline, so a reader needs this header and nothing else.
inline CapturedWaypointList &CapturedWaypoints()
{
    static CapturedWaypointList list;
    return list;
}

// What the map window's waypoint controls hold at the moment of a capture or an export.
struct WaypointControls
{
    QString altitude; // tAlt
    QString speed;    // tSpeed, km/h
    bool action = true;
    bool map = true;
    bool cap = false;
};

// Captures the clicked position as waypoint count + 1 and writes the note of the previous
// waypoint. False, and nothing changes, when all ten slots are in use.
bool CaptureWaypoint(CapturedWaypointList &list, double lat, double lon, const WaypointControls &controls);

// "ETA 12:25": whole minutes and two-digit seconds of a waypoint's minutes.
QString EtaText(double minutes);
// The note of a leg: "Head " bearing " for " miles " miles, " minutes ":" seconds.
QString LegNote(double bearing, double metres, double legMinutes);

// One export line: flags, number, position, altitude, speed, label, note and time, separated by
// tabs. Flags, altitude and speed come from `controls`, as they stand at the export.
QString ExportLine(const CapturedWaypoint &w, int numberField, int label, const WaypointControls &controls);
// Export Last: the line of waypoint n, without a line end; none when nothing is captured.
std::optional<QString> ExportLastText(const CapturedWaypointList &list, const WaypointControls &controls);
// Export Path: every captured waypoint's line, each ended by CR LF; none when nothing is captured.
std::optional<QString> ExportPathText(const CapturedWaypointList &list, const WaypointControls &controls);

// The value of a control's text rounded half to even, kept within the field's integer range.
qint32 WholeAltitude(const QString &text);
qint16 WholeSpeed(const QString &text);

} // namespace brisca
