// Fuzzes the route readers (GPX, KML, GeoJSON) and the import that writes a route into a
// mission, with properties, not just "no crash":
// - the reader never reads past its input (the address sanitizer watches every access: the
//   bytes are handed over where libFuzzer keeps them, with nothing after them);
// - a refusal names the file and gives no points; a reading holds 1 to 1000 points, each in
//   range;
// - reading the bytes from a file gives what reading them from memory gave;
// - an import of a refused file, or of a route the mission cannot hold, leaves the mission's
//   bytes exactly as they were, and no other file in its folder;
// - an import that is written puts every point into the path, in order, with its name read back
//   the same, keeps what the old waypoints held beyond their positions and altitudes, ends the
//   path after the last one, and leaves every other section as it was.
#include "format/coordinate_input.h"
#include "store/profile_document.h"
#include "store/profile_store.h"
#include "route/route_exchange.h"
#include "route/route_reader.h"
#include "base/text.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>

#include "fuzz_check.h"
#include "fuzz_temp_dir.h"

using namespace brisca;

namespace {

// The mission routes are imported into: path 0 has an id, a template first waypoint, a name, a
// note, a %reference%, a comment and a waypoint behind a gap; the other sections must not move.
const QByteArray kMission = "; written by hand\r\n"
                            "[MAIN]\r\nMAP=Channel\r\nTIME=12\r\n"
                            "[waypoint_path.0]\r\nid=5000\r\n"
                            "waypointname.0=Start\r\n"
                            "waypoint.0=0,1,N51 6.684,E1 9.000,550,,,,180,12:00,1\r\n"
                            "waypointtip.0=Scramble\r\n"
                            "waypoint.1=%wp1%\r\n"
                            "waypoint.2=0,1,N51 5.000,E1 30.000,15000,,,,450,,1\r\n"
                            "; a comment stays\r\n"
                            "waypoint.4=0,1,N51 0.000,E1 0.000,100,,,,100,,0\r\n"
                            "[waypoint_path.1]\r\nwaypoint.0=0,1,N50 0.000,E1 0.000,100,,,,100,,0\r\n"
                            "[strings]\r\n\"wp1\"=0,1,N51 8.000,E1 19.000,8000,,,,420,,0\r\n";
const char *const kPathSection = "waypoint_path.0";

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(),
          "the fuzz files can be written");
}

// Every key the readers see, by section, first occurrences only.
std::map<std::string, std::map<std::string, std::string>> snapshot(const QByteArray &bytes)
{
    const ProfileDocument d(bytes);
    std::map<std::string, std::map<std::string, std::string>> out;
    const auto sections = d.sectionNames();
    for (int s = 0; s < int(sections.size()); ++s) {
        if (d.findSection(sections[s]) != s)
            continue;
        auto &keys = out[sections[s].toLower().toStdString()];
        for (const QByteArray &k : d.keyNames(s))
            keys.emplace(k.toLower().toStdString(), d.value(s, k).toStdString());
    }
    return out;
}

// The names the import stores lose their blanks at both ends, as a mission value would.
QString expectedName(const QString &name)
{
    auto blank = [](QChar c) { return brisca::isBlank(c) || c.isSpace(); };
    qsizetype b = 0, e = name.size();
    while (b < e && blank(name[b]))
        ++b;
    while (e > b && blank(name[e - 1]))
        --e;
    return name.sliced(b, e - b);
}

// "N51 6.684" read back: a hemisphere letter, whole degrees, a blank, minutes with three
// decimals below 60. NaN when the text is not of that form.
double fileFormDegrees(const QString &text, CoordinateAxis axis)
{
    const QString plus = axis == CoordinateAxis::Latitude ? QStringLiteral("N") : QStringLiteral("E");
    const QString minus = axis == CoordinateAxis::Latitude ? QStringLiteral("S") : QStringLiteral("W");
    if (text.size() < 2)
        return NAN;
    const QString letter = text.left(1);
    if (letter != plus && letter != minus)
        return NAN;
    const QStringList parts = text.mid(1).split(u' ');
    if (parts.size() != 2)
        return NAN;
    bool ok = false;
    const int degrees = parts[0].toInt(&ok);
    if (!ok || degrees < 0 || parts[0].startsWith(u'+'))
        return NAN;
    const qsizetype dot = parts[1].indexOf(u'.');
    if (dot < 1 || parts[1].size() - dot - 1 != 3)
        return NAN;
    const double minutes = parts[1].toDouble(&ok);
    if (!ok || minutes < 0 || minutes >= 60)
        return NAN;
    const double v = degrees + minutes / 60;
    return letter == plus ? v : -v;
}

void checkReading(const RouteReading &r, const QString &name)
{
    if (!r.ok()) {
        check(r.refusal->file == name && !r.refusal->reason.isEmpty(), "a refusal names the file and says why");
        check(r.message() == name + QStringLiteral(": ") + r.refusal->reason, "a refusal's message leads with the file");
        check(r.points.empty(), "a refusal gives no points");
        return;
    }
    check(!r.points.empty() && r.points.size() <= size_t(kMaxRoutePoints), "a route holds 1 to 1000 points");
    for (const RoutePoint &p : r.points) {
        check(std::isfinite(p.latitude) && p.latitude >= -90 && p.latitude <= 90, "latitudes lie in -90..90");
        check(std::isfinite(p.longitude) && p.longitude >= -180 && p.longitude <= 180,
              "longitudes lie in -180..180");
        check(!p.elevation || (std::isfinite(*p.elevation) && std::fabs(*p.elevation) <= 100000),
              "elevations are finite and within 100 km");
    }
}

// The waypoints of kMission's path 0 that the readers see (waypoint.1 through its reference),
// with their names and notes: an import keeps all but their positions and altitudes.
struct OldWaypoint
{
    const char *line, *name, *tip;
};
const OldWaypoint kOldWaypoints[] = {
    {"0,1,N51 6.684,E1 9.000,550,,,,180,12:00,1", "Start", "Scramble"},
    {"0,1,N51 8.000,E1 19.000,8000,,,,420,,0", "", ""},
    {"0,1,N51 5.000,E1 30.000,15000,,,,450,,1", "", ""},
};

// What a written import must have left: the route as the path's waypoints; an old waypoint's
// other fields, name (unless the route names the point) and note kept; a new one with the flags,
// speed and altitude of the old last waypoint and no note; nothing after the route; every other
// section untouched.
void checkWritten(const QString &mission, const RouteReading &route, const QByteArray &after)
{
    const QString section = QString::fromLatin1(kPathSection);
    const int n = int(route.points.size());
    const int old = int(std::size(kOldWaypoints));
    for (int k = 0; k < n; ++k) {
        const RoutePoint &p = route.points[size_t(k)];
        const QString key = QStringLiteral("waypoint.%1").arg(k);
        const QStringList fields = ReadMissionKeyAt(mission, section, key).split(u',');
        check(fields.size() == 11, "an imported waypoint has eleven fields");
        if (fields.size() != 11)
            return;
        const OldWaypoint &last = kOldWaypoints[old - 1];
        const QStringList was = QString::fromLatin1(k < old ? kOldWaypoints[k].line : last.line).split(u',');
        if (k < old) {
            for (int f : {0, 1, 5, 6, 7, 8, 9, 10})
                check(fields[f] == was[f], "an old waypoint keeps every field but its position and altitude");
        } else {
            check(fields[0] == was[0] && fields[1] == was[1] && fields[8] == was[8] && fields[10] == was[10],
                  "a new waypoint has the action, map, speed and CAP of the old last one");
            check(fields[5].isEmpty() && fields[6].isEmpty() && fields[7].isEmpty() && fields[9].isEmpty(),
                  "a new waypoint has no P, B, H or Time");
        }
        const double lat = fileFormDegrees(fields[2], CoordinateAxis::Latitude);
        const double lon = fileFormDegrees(fields[3], CoordinateAxis::Longitude);
        // Three decimals of minutes: within half a thousandth of a minute.
        const double tolerance = 0.0005 / 60 + 1e-9;
        check(std::fabs(lat - p.latitude) <= tolerance, "the latitude is written in the file's form");
        check(std::fabs(lon - p.longitude) <= tolerance, "the longitude is written in the file's form");
        if (p.elevation) {
            bool ok = false;
            const double feet = fields[4].toDouble(&ok);
            check(ok && std::fabs(feet * 0.3048 - *p.elevation) <= 0.1524 + 1e-6,
                  "the elevation is written in whole feet");
        } else {
            check(fields[4] == was[4], "without an elevation the old altitude (a new one: the last) stays");
        }
        const QString routeName = expectedName(p.name);
        const QString name = routeName.isEmpty() && k < old ? QString::fromLatin1(kOldWaypoints[k].name) : routeName;
        check(ReadMissionKeyAt(mission, section, QStringLiteral("waypointname.%1").arg(k)) == name,
              "the name reads back as the route gave it, or stays when the route gives none");
        check(ReadMissionKeyAt(mission, section, QStringLiteral("waypointtip.%1").arg(k)) ==
                  QString::fromLatin1(k < old ? kOldWaypoints[k].tip : ""),
              "an old waypoint keeps its note; a new one has none");
    }
    check(ReadMissionKeyAt(mission, section, QStringLiteral("waypoint.%1").arg(n)).isEmpty(),
          "the path ends after the route");
    check(after.contains("\r\n; a comment stays\r\n") && after.startsWith("; written by hand\r\n"),
          "comments stay");

    auto before = snapshot(kMission), now = snapshot(after);
    before.erase(section.toStdString());
    now.erase(section.toStdString());
    check(before == now, "the other sections are as they were");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The whole input is the route file.
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString name = QStringLiteral("fuzz.route");
    const RouteReading memory = ReadRouteData(bytes, name);
    checkReading(memory, name);

    const QDir dir(fuzzTempDir().path());
    const QString routeFile = dir.filePath(QStringLiteral("route.gpx"));
    const QString mission = dir.filePath(QStringLiteral("fuzz.mis"));
    writeAll(routeFile, bytes.toByteArray());
    if (readAll(mission) != kMission)
        writeAll(mission, kMission);

    const RouteReading file = ReadRouteFile(routeFile);
    checkReading(file, routeFile);
    check(file.ok() == memory.ok() && file.format == memory.format && file.points.size() == memory.points.size(),
          "a file reads as its bytes do");
    if (!file.ok())
        check(file.refusal->reason == memory.refusal->reason,
              "a file is refused for the reason its bytes are");
    for (size_t i = 0; i < file.points.size() && i < memory.points.size(); ++i) {
        const RoutePoint &a = file.points[i], &b = memory.points[i];
        check(a.latitude == b.latitude && a.longitude == b.longitude && a.elevation == b.elevation &&
                  a.name == b.name,
              "a file's points are its bytes' points");
    }

    const RouteImportResult r = ImportRoute(routeFile, mission, 0);
    const QByteArray after = readAll(mission);
    check(dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name) ==
              QStringList({QStringLiteral("fuzz.mis"), QStringLiteral("route.gpx")}),
          "the import leaves no other file behind");
    switch (r.status) {
    case RouteImportResult::Status::Unreadable:
        check(!file.ok() && r.refusal == file.refusal && r.message() == file.message(), "an unreadable route is refused with the reader's reason");
        check(after == kMission, "an unreadable route writes nothing");
        break;
    case RouteImportResult::Status::Refused:
        check(file.ok(), "a readable route is the only one the mission can refuse");
        check(r.message().startsWith(mission + QStringLiteral(": ")) && r.message().contains(routeFile),
              "a refused import names the mission and the route");
        check(after == kMission, "a refused import writes nothing");
        break;
    case RouteImportResult::Status::Written:
        check(file.ok() && r.waypoints == int(file.points.size()), "a written import holds every point");
        checkWritten(mission, file, after);
        break;
    }
    return 0;
}
