/*
 * Exports a mission's places as GeoJSON, KML or GPX, and writes the points of a route file into
 * one waypoint path. An export has two stages: collect reads the mission into a MissionData, and
 * one writer per format turns that into bytes. An import also keeps reading and writing apart:
 * PlanRouteImport checks the route and lists key edits, and ApplyRouteImport carries them out in
 * one batch that is discarded when an edit is refused. ImportRoute reads the route file and joins
 * the two. Exported altitudes are metres, while the mission's own are converted from feet.
 */
#include "route/route_exchange.h"

#include "format/coordinate_input.h"
#include "base/file_safety.h"
#include "format/formats.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "base/text.h"
#include "format/waypoint_line.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QXmlStreamWriter>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace brisca {
namespace {

namespace wp = fmt::waypointPath;

// ---------------------------------------------------------------------------------------------
// What the export takes from the mission

struct Position
{
    double lat = 0;
    double lon = 0;
};

// A unit as the writers need it. The mission stores the allegiance with the unit's type, so
// collect looks it up through typeId, and it stays empty when no unit type has that id. A missing
// altitude is nullopt, so that it can be told from a real 0.
struct UnitRecord
{
    QString section, id, typeId, name, allegiance;
    Position at;
    std::optional<double> altitude; // metres
};

// A runway placed in the mission. Its name and corners come from the settings file's catalogue and
// stay empty when there is no matching entry; the corners are stored as a full set of four or not
// at all.
struct RunwayRecord
{
    QString section, id, name;
    Position at;
    std::optional<double> altitude;
    std::optional<std::array<Position, 4>> corners;
};

// One waypoint with a readable position. The index is the number in its key, not its place in the
// vector: when waypoint 1 is left out, the vector holds indexes 0 and 2.
struct WaypointRecord
{
    int index = 0;
    QString name;
    Position at;
    std::optional<double> altitude;
    std::optional<double> speed; // km/h
};

struct PathRecord
{
    QString section, id;
    std::vector<WaypointRecord> waypoints;
};

// The mission's map bounds in degrees, present only when all four could be read.
struct Area
{
    double top = 0, left = 0, bottom = 0, right = 0;
};

// Everything the writers get to see of a mission. Positions have been checked by the time they are
// stored here, and leftOut holds one message for each place that was dropped, for the caller to
// show.
struct MissionData
{
    QString title, mapName;
    std::vector<UnitRecord> units;
    std::vector<RunwayRecord> runways;
    std::vector<PathRecord> paths;
    std::optional<Area> area;
    QStringList leftOut;
};

// Only text in the file's form reads as the same place for every reader.
std::optional<double> coordinateOf(const QString &text, CoordinateAxis axis)
{
    const CoordinateReading r = ReadCoordinateInput(text, axis);
    if (r.status != CoordinateReading::Status::FileForm)
        return std::nullopt;
    return r.degrees;
}

// Both halves must read; half a position is treated as none, so no place lands on latitude or
// longitude 0 by default.
std::optional<Position> positionOf(const QString &lat, const QString &lon)
{
    const auto a = coordinateOf(lat, CoordinateAxis::Latitude);
    const auto b = coordinateOf(lon, CoordinateAxis::Longitude);
    if (!a || !b)
        return std::nullopt;
    return Position{*a, *b};
}

// Altitude text in feet as metres. Blank text gives no altitude instead of 0, so that an unset
// field is not exported as sea level.
std::optional<double> metresOf(const QString &feet)
{
    if (feet.trimmed().isEmpty())
        return std::nullopt;
    const double v = NumberFromText(feet) * kMetresPerFoot;
    if (!std::isfinite(v))
        return std::nullopt;
    // Rounded to centimetres, so 12.3456 becomes 12.35 and conversion noise stays out of the
    // files.
    return std::round(v * 100) / 100;
}

// The same rule as metresOf without the unit change: blank or non-finite gives none.
std::optional<double> numberOf(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const double v = NumberFromText(text);
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// Reads the mission in the order types, units, runways, paths, map bounds. Each numbered list ends
// at the first section without an id, so later sections behind such a gap are not exported. An
// entry that has an id but no readable position is noted and skipped, and the scan goes on.
MissionData collect(const QString &mission, const QString &settings)
{
    MissionData d;
    auto read = [&](const QString &section, QStringView key) {
        return ReadMissionKeyAt(mission, section, key);
    };
    const QString header = fmt::mission::section.toString();
    d.title = read(header, fmt::mission::title);
    d.mapName = read(header, fmt::mission::map);
    auto leftOut = [&](const QString &section, const QString &what) {
        d.leftOut.append(QStringLiteral("%1: %2: %3 is not a coordinate the simulator can read; left out")
                             .arg(mission, section, what));
    };

    // Filled before the units are read, because each unit looks up its allegiance here.
    QHash<QString, QString> allegianceOfType;
    for (int i = 0;; ++i) {
        const QString s = fmt::sectionName(fmt::unitType::prefix, i);
        const QString typeId = read(s, fmt::unitType::typeId);
        if (typeId.isEmpty())
            break;
        // When two unit types share an id, the first one's allegiance counts; a plain insert would
        // let the last one win.
        if (!allegianceOfType.contains(typeId))
            allegianceOfType.insert(typeId, read(s, fmt::unitType::allegiance));
    }

    for (int i = 0;; ++i) {
        const QString s = fmt::sectionName(fmt::unit::prefix, i);
        UnitRecord u;
        u.id = read(s, fmt::unit::id);
        if (u.id.isEmpty())
            break;
        const auto at = positionOf(read(s, fmt::unit::positionLat), read(s, fmt::unit::positionLon));
        if (!at) {
            leftOut(s, QStringLiteral("its position"));
            continue;
        }
        u.section = s;
        u.at = *at;
        u.typeId = read(s, fmt::unit::typeId);
        u.name = read(s, fmt::unit::name);
        u.allegiance = allegianceOfType.value(u.typeId);
        u.altitude = metresOf(read(s, fmt::unit::positionAlt));
        d.units.push_back(std::move(u));
    }

    // The catalogue is optional. Without a settings file the runways are still exported, with
    // neither name nor outline.
    const bool catalogue = !settings.isEmpty() && QFileInfo(settings).isFile();
    for (int i = 0;; ++i) {
        const QString s = fmt::sectionName(fmt::runway::prefix, i);
        RunwayRecord r;
        r.id = read(s, fmt::runway::id);
        if (r.id.isEmpty())
            break;
        const auto at = positionOf(read(s, fmt::runway::baseLat), read(s, fmt::runway::baseLon));
        if (!at) {
            leftOut(s, QStringLiteral("its base position"));
            continue;
        }
        r.section = s;
        r.at = *at;
        r.altitude = metresOf(read(s, fmt::runway::baseAlt));
        // The id comes from the mission and serves as a key in the settings file, so ids that
        // cannot be an entry's key are not looked up.
        if (catalogue && fmt::catalogue::isEntryKey(r.id)) {
            const QString entry =
                ReadProfileString(settings, fmt::catalogue::runways, r.id, u"", kSettingsBuffer);
            if (!entry.isEmpty()) {
                const fmt::RunwayEntry e = fmt::parseRunwayEntry(entry);
                r.name = e.name;
                if (const auto corners = fmt::parseRunwayCorners(e.corners)) {
                    std::array<Position, 4> ring;
                    bool all = true;
                    for (size_t k = 0; k < 4; ++k) {
                        const auto c = positionOf((*corners)[k].latitude, (*corners)[k].longitude);
                        // One unreadable corner spoils the set: the flag stays false from then on,
                        // and the runway keeps its base position but gets no outline.
                        all = all && c.has_value();
                        if (c)
                            ring[k] = *c;
                    }
                    if (all)
                        r.corners = ring;
                }
            }
        }
        d.runways.push_back(std::move(r));
    }

    for (int p = 0;; ++p) {
        const QString s = fmt::sectionName(wp::prefix, p);
        PathRecord path;
        path.id = read(s, wp::id);
        if (path.id.isEmpty())
            break;
        path.section = s;
        for (int k = 0;; ++k) {
            const QString value = read(s, fmt::numberedKey(wp::waypoint, k));
            if (value.isEmpty())
                break;
            const fmt::Waypoint w = fmt::parseWaypoint(value);
            const auto at = positionOf(w.latitude, w.longitude);
            if (!at) {
                leftOut(s, fmt::numberedKey(wp::waypoint, k));
                // The loop still advances k, so the waypoints after this one keep their own
                // numbers. The exported line then runs straight from the waypoint before it to the
                // one after.
                continue;
            }
            WaypointRecord r;
            r.index = k;
            r.at = *at;
            r.name = read(s, fmt::numberedKey(wp::waypointName, k));
            r.altitude = metresOf(w.altitude);
            r.speed = numberOf(w.speed);
            path.waypoints.push_back(std::move(r));
        }
        // A path whose waypoints were all left out, or which has none, is stored too. The writers
        // therefore check for an empty or single-point list themselves.
        d.paths.push_back(std::move(path));
    }

    const auto top = coordinateOf(read(header, fmt::mission::mapTop), CoordinateAxis::Latitude);
    const auto left = coordinateOf(read(header, fmt::mission::mapLeft), CoordinateAxis::Longitude);
    const auto bottom = coordinateOf(read(header, fmt::mission::mapBottom), CoordinateAxis::Latitude);
    const auto right = coordinateOf(read(header, fmt::mission::mapRight), CoordinateAxis::Longitude);
    // The area is exported with all four bounds or not at all. Some but not all readable is
    // reported; none readable passes without a message.
    if (top && left && bottom && right)
        d.area = Area{*top, *left, *bottom, *right};
    else if (top || left || bottom || right)
        leftOut(header, QStringLiteral("one of the map bounds"));
    return d;
}

// Rings counter-clockwise (RFC 7946's right-hand rule), closed: the first position again at the end.
std::vector<Position> closedRing(std::vector<Position> ring)
{
    // The shoelace sum, with longitude as x and latitude as y, is twice the signed area and
    // positive for counter-clockwise rings. Corners at latitudes 40 and 41 and longitudes 10 and
    // 12, in areaRing's order, give -80 + 12 + 82 - 10 = 4, so that ring keeps its order.
    double twiceArea = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Position &a = ring[i];
        const Position &b = ring[(i + 1) % ring.size()];
        twiceArea += a.lon * b.lat - b.lon * a.lat;
    }
    // The turn must come before the first position is repeated. The ring must not be empty, since
    // front() is called on it; both callers pass four corners.
    if (twiceArea < 0)
        std::reverse(ring.begin(), ring.end());
    ring.push_back(ring.front());
    return ring;
}

std::vector<Position> areaRing(const Area &a)
{
    // Position takes latitude first. The order runs along the bottom from left to right and back
    // along the top, which is counter-clockwise while top lies above bottom and right is greater
    // than left.
    return closedRing({{a.bottom, a.left}, {a.bottom, a.right}, {a.top, a.right}, {a.top, a.left}});
}

std::vector<Position> runwayRing(const std::array<Position, 4> &c)
{
    // The catalogue's corners may run either way round; closedRing settles the direction.
    return closedRing({c.begin(), c.end()});
}

// Degrees to a tenth of a microdegree (about a centimetre), in plain decimal: GPX and KML
// numbers take no exponent.
double roundedDegrees(double v)
{
    return std::round(v * 1e7) / 1e7;
}

QString decimalText(double v, int decimals)
{
    // The 'f' format avoids an exponent. Trailing zeros are then cut, but only behind a decimal
    // point, so 12.50 becomes "12.5" and 3.00 becomes "3", while a text of "100" without decimals
    // would keep its zeros.
    QString t = QString::number(v, 'f', decimals);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    // A small negative value can round to nothing: -0.001 with two decimals is "-0.00", which the
    // loop above has cut to "-0".
    if (t == u"-0")
        t = QStringLiteral("0");
    return t;
}

QString degreesText(double v)
{
    return decimalText(roundedDegrees(v), 7);
}

QString metresText(double v)
{
    return decimalText(v, 2);
}

// XML 1.0 cannot carry most control characters, which a mission value may hold.
QString xmlSafe(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        // Tab, line feed and carriage return are the control characters XML 1.0 allows below 0x20.
        // The others, the two noncharacters and surrogate halves become U+FFFD, one for each code
        // unit, so the length of the text does not change.
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF ||
            c.isSurrogate())
            c = QChar(0xFFFD);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// GeoJSON

QJsonArray jsonPosition(const Position &p, std::optional<double> altitude = std::nullopt)
{
    // GeoJSON puts longitude before latitude, the reverse of Position's order. An altitude, when
    // given, is the third number.
    QJsonArray a{roundedDegrees(p.lon), roundedDegrees(p.lat)};
    if (altitude)
        a.append(*altitude);
    return a;
}

// A missing number is written as null, so the property is present on every feature of a kind and
// differs from a real 0.
QJsonValue jsonNumber(std::optional<double> v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonObject jsonFeature(const QString &type, const QJsonValue &coordinates, const QJsonObject &properties)
{
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("Feature")},
        {QStringLiteral("geometry"),
         QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("coordinates"), coordinates}}},
        {QStringLiteral("properties"), properties},
    };
}

QJsonArray jsonRing(const std::vector<Position> &ring)
{
    QJsonArray a;
    for (const Position &p : ring)
        a.append(jsonPosition(p));
    // A polygon's coordinates are a list of rings, so the single outer ring is wrapped once more.
    // append adds it as one element; braces around an array could copy it instead of nesting it.
    QJsonArray rings;
    rings.append(a);
    return rings;
}

// Builds one flat feature collection, in which the "kind" property tells units, runways, outlines,
// waypoints, paths and the map area apart. Altitudes of single points go into the properties; the
// path lines carry them in their coordinates.
QByteArray writeGeoJson(const MissionData &d)
{
    QJsonArray features;
    for (const UnitRecord &u : d.units)
        features.append(jsonFeature(QStringLiteral("Point"), jsonPosition(u.at),
                                    {{QStringLiteral("kind"), QStringLiteral("unit")},
                                     {QStringLiteral("section"), u.section},
                                     {QStringLiteral("id"), u.id},
                                     {QStringLiteral("type_id"), u.typeId},
                                     {QStringLiteral("name"), u.name},
                                     {QStringLiteral("allegiance"), u.allegiance},
                                     {QStringLiteral("altitude"), jsonNumber(u.altitude)}}));
    for (const RunwayRecord &r : d.runways) {
        const QJsonObject properties{{QStringLiteral("kind"), QStringLiteral("runway")},
                                     {QStringLiteral("section"), r.section},
                                     {QStringLiteral("id"), r.id},
                                     {QStringLiteral("name"), r.name},
                                     {QStringLiteral("altitude"), jsonNumber(r.altitude)}};
        features.append(jsonFeature(QStringLiteral("Point"), jsonPosition(r.at), properties));
        if (r.corners) {
            // The outline repeats the runway's properties, so a reader can match the two features
            // by section or id. insert replaces the existing "kind" value.
            QJsonObject outline = properties;
            outline.insert(QStringLiteral("kind"), QStringLiteral("runway_outline"));
            features.append(
                jsonFeature(QStringLiteral("Polygon"), jsonRing(runwayRing(*r.corners)), outline));
        }
    }
    for (const PathRecord &p : d.paths)
        for (const WaypointRecord &w : p.waypoints)
            features.append(jsonFeature(QStringLiteral("Point"), jsonPosition(w.at),
                                        {{QStringLiteral("kind"), QStringLiteral("waypoint")},
                                         {QStringLiteral("section"), p.section},
                                         {QStringLiteral("path"), p.id},
                                         {QStringLiteral("index"), w.index},
                                         {QStringLiteral("name"), w.name},
                                         {QStringLiteral("altitude"), jsonNumber(w.altitude)},
                                         {QStringLiteral("speed"), jsonNumber(w.speed)}}));
    for (const PathRecord &p : d.paths) {
        // A line needs two positions.
        if (p.waypoints.size() < 2)
            continue;
        // Every position of the line gets an altitude, with 0 for a missing one, so that all
        // positions of a line have the same number of values.
        QJsonArray line;
        for (const WaypointRecord &w : p.waypoints)
            line.append(jsonPosition(w.at, w.altitude.value_or(0)));
        features.append(jsonFeature(QStringLiteral("LineString"), line,
                                    {{QStringLiteral("kind"), QStringLiteral("path")},
                                     {QStringLiteral("section"), p.section},
                                     {QStringLiteral("id"), p.id}}));
    }
    if (d.area)
        features.append(jsonFeature(QStringLiteral("Polygon"), jsonRing(areaRing(*d.area)),
                                    {{QStringLiteral("kind"), QStringLiteral("map_area")},
                                     {QStringLiteral("section"), fmt::mission::section.toString()},
                                     {QStringLiteral("name"), d.mapName}}));
    QJsonObject collection{{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
                           {QStringLiteral("features"), features}};
    // Left out when empty, so an untitled mission has no "name" member.
    if (!d.title.isEmpty())
        collection.insert(QStringLiteral("name"), d.title);
    return QJsonDocument(collection).toJson(QJsonDocument::Indented);
}

// ---------------------------------------------------------------------------------------------
// KML

class KmlWriter
{
public:
    // Writes through the pointer until end(), so the byte array must outlive the writer. The calls
    // must nest: begin, then folders holding placemarks, each with one geometry between
    // beginPlacemark and endPlacemark, then end. The class does not check this order.
    explicit KmlWriter(QByteArray *out) : m_xml(out) { m_xml.setAutoFormatting(true); }

    void begin(const QString &title)
    {
        m_xml.writeStartDocument();
        // Declared before the kml element is opened, so that the namespace applies to the root and
        // everything below it.
        m_xml.writeDefaultNamespace(QStringLiteral("http://www.opengis.net/kml/2.2"));
        m_xml.writeStartElement(QStringLiteral("kml"));
        m_xml.writeStartElement(QStringLiteral("Document"));
        if (!title.isEmpty())
            m_xml.writeTextElement(QStringLiteral("name"), xmlSafe(title));
    }
    void end()
    {
        // Closes Document and then kml, the two elements begin() left open; folders must be closed
        // by then.
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }
    // The name is written as it stands, without xmlSafe, so pass fixed text here and not a value
    // from the mission.
    void beginFolder(const QString &name)
    {
        m_xml.writeStartElement(QStringLiteral("Folder"));
        m_xml.writeTextElement(QStringLiteral("name"), name);
    }
    void endFolder() { m_xml.writeEndElement(); }

    using Data = std::vector<std::pair<QString, QString>>;
    // Leaves the Placemark open for its geometry. The data pairs come before the geometry because
    // the KML schema orders a placemark's children that way. Values pass through xmlSafe, but the
    // keys do not and must be fixed text.
    void beginPlacemark(const QString &name, const Data &data)
    {
        m_xml.writeStartElement(QStringLiteral("Placemark"));
        m_xml.writeTextElement(QStringLiteral("name"), xmlSafe(name));
        m_xml.writeStartElement(QStringLiteral("ExtendedData"));
        for (const auto &[key, value] : data) {
            m_xml.writeStartElement(QStringLiteral("Data"));
            m_xml.writeAttribute(QStringLiteral("name"), key);
            m_xml.writeTextElement(QStringLiteral("value"), xmlSafe(value));
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }
    void point(const Position &p)
    {
        m_xml.writeStartElement(QStringLiteral("Point"));
        m_xml.writeTextElement(QStringLiteral("coordinates"), tuple(p));
        m_xml.writeEndElement();
    }
    void line(const std::vector<std::pair<Position, double>> &points)
    {
        m_xml.writeStartElement(QStringLiteral("LineString"));
        // The path flies at its altitudes above the sea, not along the ground.
        m_xml.writeTextElement(QStringLiteral("altitudeMode"), QStringLiteral("absolute"));
        // Commas join the parts of one position and blanks separate positions, so a tuple must not
        // contain a blank. The altitude is the third part.
        QStringList tuples;
        for (const auto &[p, altitude] : points)
            tuples.append(tuple(p) + QLatin1Char(',') + metresText(altitude));
        m_xml.writeTextElement(QStringLiteral("coordinates"), tuples.join(QLatin1Char(' ')));
        m_xml.writeEndElement();
    }
    // Expects a ring that is already closed and counter-clockwise, as closedRing returns it. No
    // altitude mode is written, so KML's default applies and the shape lies on the ground.
    void polygon(const std::vector<Position> &ring)
    {
        m_xml.writeStartElement(QStringLiteral("Polygon"));
        m_xml.writeStartElement(QStringLiteral("outerBoundaryIs"));
        m_xml.writeStartElement(QStringLiteral("LinearRing"));
        QStringList tuples;
        for (const Position &p : ring)
            tuples.append(tuple(p));
        m_xml.writeTextElement(QStringLiteral("coordinates"), tuples.join(QLatin1Char(' ')));
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        m_xml.writeEndElement();
    }
    void endPlacemark() { m_xml.writeEndElement(); }

private:
    // KML wants longitude before latitude, the reverse of Position's order.
    static QString tuple(const Position &p)
    {
        return degreesText(p.lon) + QLatin1Char(',') + degreesText(p.lat);
    }
    QXmlStreamWriter m_xml;
};

// Plain decimal text with at most two decimals. A missing value becomes an empty text, since the
// KML data holds strings and has no null.
QString optionalText(std::optional<double> v)
{
    return v ? decimalText(*v, 2) : QString();
}

// Writes one folder per kind of place and skips the folders of kinds the mission does not have.
// The same MissionData feeds the other writers, so a new field there has to be added to each
// format separately.
QByteArray writeKml(const MissionData &d)
{
    QByteArray out;
    KmlWriter kml(&out);
    kml.begin(d.title);
    if (!d.units.empty()) {
        kml.beginFolder(QStringLiteral("Units"));
        for (const UnitRecord &u : d.units) {
            kml.beginPlacemark(u.name, {{QStringLiteral("kind"), QStringLiteral("unit")},
                                        {QStringLiteral("section"), u.section},
                                        {QStringLiteral("id"), u.id},
                                        {QStringLiteral("type_id"), u.typeId},
                                        {QStringLiteral("allegiance"), u.allegiance},
                                        {QStringLiteral("altitude"), optionalText(u.altitude)}});
            kml.point(u.at);
            kml.endPlacemark();
        }
        kml.endFolder();
    }
    if (!d.runways.empty()) {
        kml.beginFolder(QStringLiteral("Runways"));
        for (const RunwayRecord &r : d.runways) {
            const KmlWriter::Data data{{QStringLiteral("kind"), QStringLiteral("runway")},
                                       {QStringLiteral("section"), r.section},
                                       {QStringLiteral("id"), r.id},
                                       {QStringLiteral("altitude"), optionalText(r.altitude)}};
            // A runway without a catalogue name shows its id, so the placemark does not appear
            // unnamed.
            kml.beginPlacemark(r.name.isEmpty() ? r.id : r.name, data);
            kml.point(r.at);
            kml.endPlacemark();
            if (r.corners) {
                KmlWriter::Data outline = data;
                // Relies on "kind" being the first pair in the list above; moving it there would
                // overwrite another value here.
                outline[0].second = QStringLiteral("runway_outline");
                kml.beginPlacemark(r.name.isEmpty() ? r.id : r.name, outline);
                kml.polygon(runwayRing(*r.corners));
                kml.endPlacemark();
            }
        }
        kml.endFolder();
    }
    // The list of paths may hold paths without a single waypoint, so testing it for emptiness
    // would not do.
    bool anyWaypoint = false;
    for (const PathRecord &p : d.paths)
        anyWaypoint = anyWaypoint || !p.waypoints.empty();
    if (anyWaypoint) {
        kml.beginFolder(QStringLiteral("Waypoints"));
        for (const PathRecord &p : d.paths)
            for (const WaypointRecord &w : p.waypoints) {
                kml.beginPlacemark(w.name, {{QStringLiteral("kind"), QStringLiteral("waypoint")},
                                            {QStringLiteral("section"), p.section},
                                            {QStringLiteral("path"), p.id},
                                            {QStringLiteral("index"), QString::number(w.index)},
                                            {QStringLiteral("altitude"), optionalText(w.altitude)},
                                            {QStringLiteral("speed"), optionalText(w.speed)}});
                kml.point(w.at);
                kml.endPlacemark();
            }
        kml.endFolder();
        kml.beginFolder(QStringLiteral("Paths"));
        for (const PathRecord &p : d.paths) {
            // A line needs two positions; a path with one waypoint still appears in the Waypoints
            // folder.
            if (p.waypoints.size() < 2)
                continue;
            kml.beginPlacemark(p.id, {{QStringLiteral("kind"), QStringLiteral("path")},
                                      {QStringLiteral("section"), p.section},
                                      {QStringLiteral("id"), p.id}});
            std::vector<std::pair<Position, double>> points;
            for (const WaypointRecord &w : p.waypoints)
                points.emplace_back(w.at, w.altitude.value_or(0));
            kml.line(points);
            kml.endPlacemark();
        }
        kml.endFolder();
    }
    if (d.area) {
        kml.beginFolder(QStringLiteral("Map area"));
        kml.beginPlacemark(d.mapName, {{QStringLiteral("kind"), QStringLiteral("map_area")},
                                       {QStringLiteral("section"), fmt::mission::section.toString()}});
        kml.polygon(areaRing(*d.area));
        kml.endPlacemark();
        kml.endFolder();
    }
    kml.end();
    return out;
}

// ---------------------------------------------------------------------------------------------
// GPX

QByteArray writeGpx(const MissionData &d)
{
    // GPX carries the units as waypoints and each path as a route. Runways and the map area are
    // not written in this format, and neither are waypoint speeds.
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(QStringLiteral("http://www.topografix.com/GPX/1/1"));
    xml.writeStartElement(QStringLiteral("gpx"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("Brisca Mission Editor"));
    if (!d.title.isEmpty()) {
        xml.writeStartElement(QStringLiteral("metadata"));
        xml.writeTextElement(QStringLiteral("name"), xmlSafe(d.title));
        xml.writeEndElement();
    }
    // The schema's order inside a point: ele, name, desc, type.
    auto point = [&](const QString &element, const Position &p, std::optional<double> altitude,
                     const QString &name, const QString &desc, const QString &type) {
        // Shared by unit and route points. Empty texts and a missing altitude leave out their
        // element, so a route point without a name or altitude has no children. The type is
        // written without xmlSafe and must be fixed text.
        xml.writeStartElement(element);
        xml.writeAttribute(QStringLiteral("lat"), degreesText(p.lat));
        xml.writeAttribute(QStringLiteral("lon"), degreesText(p.lon));
        if (altitude)
            xml.writeTextElement(QStringLiteral("ele"), metresText(*altitude));
        if (!name.isEmpty())
            xml.writeTextElement(QStringLiteral("name"), xmlSafe(name));
        if (!desc.isEmpty())
            xml.writeTextElement(QStringLiteral("desc"), xmlSafe(desc));
        if (!type.isEmpty())
            xml.writeTextElement(QStringLiteral("type"), type);
        xml.writeEndElement();
    };
    // The schema wants all wpt elements before the first rte. The description fills its three
    // places in one arg call, so a "%2" inside a section or id is not taken for a placeholder, as
    // it could be with chained calls.
    for (const UnitRecord &u : d.units)
        point(QStringLiteral("wpt"), u.at, u.altitude, u.name,
              QStringLiteral("%1, id %2, type %3").arg(u.section, u.id, u.typeId), QStringLiteral("unit"));
    for (const PathRecord &p : d.paths) {
        // A path without readable waypoints is left out. One waypoint is enough here, unlike the
        // lines in the other formats.
        if (p.waypoints.empty())
            continue;
        xml.writeStartElement(QStringLiteral("rte"));
        xml.writeTextElement(QStringLiteral("name"), xmlSafe(p.id));
        xml.writeTextElement(QStringLiteral("desc"), p.section);
        for (const WaypointRecord &w : p.waypoints)
            point(QStringLiteral("rtept"), w.at, w.altitude, w.name, QString(), QString());
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// ---------------------------------------------------------------------------------------------
// Route import

constexpr int kNameLimit = kMissionBuffer - 1;

// Why `name` would not read back as itself from a mission value; "" when it would.
QString nameProblem(const QString &name, const ProfileDocument &doc)
{
    if (name.contains(u'\r') || name.contains(u'\n') || name.contains(QChar(u'\0')))
        return QStringLiteral("holds a line break, which a mission value cannot hold");
    if (name.size() > kNameLimit)
        return QStringLiteral("is longer than the %1 characters a mission value reads back").arg(kNameLimit);
    if (isReference(name))
        return QStringLiteral("starts with %, which the editor reads as a reference to a shared text");
    // Both ends must hold the same quote character: "Alpha" in quotes is refused, while a name
    // with a quote at one end passes. The size test lets a name that is a single quote character
    // through, where front and back are the same character.
    if (name.size() >= 2 && name.front() == name.back() && (name.front() == u'"' || name.front() == u'\''))
        return QStringLiteral("is enclosed in quotes, which the readers remove");
    // The bytes are thrown away; what matters is whether the mission file's own encoding can
    // represent the name.
    QByteArray bytes;
    if (!doc.encode(name, bytes))
        return QStringLiteral("holds a character the mission file cannot hold");
    return {};
}

// Names from other programs lose the file's blanks and any other Unicode space at both ends.
QString trimmedBlanks(const QString &text)
{
    auto blank = [](QChar c) { return isBlank(c) || c.isSpace(); };
    // A text of nothing but blanks moves b to the end; the second loop then does not run, and the
    // result is empty, which the import treats as a point without a name.
    qsizetype b = 0, e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.sliced(b, e - b);
}

// The kinds of key that belong to one waypoint. Their integer values are used in the import's
// lookup of present keys, so they must stay distinct.
enum class WaypointKey { Waypoint, Name, Tip };

// "waypoint.3" -> (Waypoint, 3), in any letter case, for the index written as the file's
// numbered keys are: decimal without leading zeros.
std::optional<std::pair<WaypointKey, int>> waypointKeyOf(const QString &key)
{
    static const std::array<std::pair<WaypointKey, QStringView>, 3> prefixes{{
        {WaypointKey::Waypoint, wp::waypoint},
        {WaypointKey::Name, wp::waypointName},
        {WaypointKey::Tip, wp::waypointTip},
    }};
    for (const auto &[kind, prefix] : prefixes) {
        const qsizetype n = prefix.size();
        // At least one character must follow the separator. Testing the separator at exactly
        // position n keeps a shorter prefix from matching a longer key name that begins with the
        // same letters.
        if (key.size() <= n + 1 || key.at(n) != fmt::indexSeparator ||
            QStringView(key).first(n).compare(prefix, Qt::CaseInsensitive) != 0)
            continue;
        const QStringView digits = QStringView(key).sliced(n + 1);
        // "0" is a valid index but "03" is not, since it is a different key from the one
        // numberedKey writes. The prefix has already matched, so trying the remaining ones would
        // be pointless.
        if (digits.size() > 1 && digits.front() == u'0')
            return std::nullopt;
        bool ok = true;
        for (QChar c : digits)
            ok = ok && c.unicode() >= u'0' && c.unicode() <= u'9';
        // toInt also reports overflow through ok, so an index too large for an int counts as no
        // waypoint key instead of wrapping round. The digit test before it keeps out signs and
        // blanks.
        const int index = ok ? digits.toInt(&ok) : 0;
        if (!ok)
            return std::nullopt;
        return std::pair{kind, index};
    }
    return std::nullopt;
}

// The template of new waypoints when the path has none: the map window's capture defaults.
fmt::Waypoint defaultWaypoint()
{
    fmt::Waypoint w;
    w.action = QStringLiteral("1");
    w.map = QStringLiteral("1");
    w.altitude = QStringLiteral("10000");
    w.speed = QStringLiteral("483");
    w.cap = QStringLiteral("0");
    return w;
}

QString feetOf(const RoutePoint &p)
{
    // The point must have an elevation, because the optional is dereferenced without a check; both
    // callers test it first. Elevations are metres and the mission stores whole feet, rounded to
    // the nearest.
    return QString::number(std::llround(*p.elevation / kMetresPerFoot));
}

// A new waypoint: the template's flags, speed and (without an elevation) altitude; P, B, H and
// Time stay empty, as a captured waypoint's do, since they belonged to another place.
QString waypointLine(const fmt::Waypoint &t, const RoutePoint &p)
{
    // Works on a copy, because the caller uses the same template for every new point of the route.
    fmt::Waypoint w = t;
    w.latitude = CoordinateText(p.latitude, CoordinateAxis::Latitude);
    w.longitude = CoordinateText(p.longitude, CoordinateAxis::Longitude);
    if (p.elevation)
        w.altitude = feetOf(p);
    return fmt::importWaypointText(w);
}

// A waypoint that stays: only its position, and its altitude when the route has one, change;
// every other character of its line is kept.
std::optional<QString> movedWaypointLine(const QString &line, const RoutePoint &p)
{
    // Each step edits the result of the one before. If one field cannot be replaced, the result is
    // empty and the later steps are skipped; the caller then builds the line afresh.
    std::optional<QString> out = ReplaceWaypointField(line, WaypointField::Latitude,
                                                      CoordinateText(p.latitude, CoordinateAxis::Latitude));
    if (out)
        out = ReplaceWaypointField(*out, WaypointField::Longitude,
                                   CoordinateText(p.longitude, CoordinateAxis::Longitude));
    if (out && p.elevation)
        out = ReplaceWaypointField(*out, WaypointField::Altitude, feetOf(p));
    return out;
}

// Builds a result that carries a reason but no notice or waypoint count, so callers must look at
// the status first.
RouteImportResult refused(RouteImportResult::Status status, Refusal why)
{
    RouteImportResult r;
    r.status = status;
    r.refusal = std::move(why);
    return r;
}

} // namespace

// Collects the mission once and hands it to the writer of the chosen format. Places with
// unreadable coordinates do not make the export fail; they are named in leftOut next to the data.
Result<MissionExport> ExportMission(const QString &mission, ExchangeFormat format, const QString &settingsFile)
{
    // Tested up front, so that a wrong path is refused with a reason and not turned into an export
    // without any places.
    if (!QFileInfo(mission).isFile())
        return Refusal{mission, QStringLiteral("no such file")};
    MissionExport r;
    const MissionData d = collect(mission, settingsFile);
    switch (format) {
    case ExchangeFormat::GeoJson:
        r.data = writeGeoJson(d);
        break;
    case ExchangeFormat::Kml:
        r.data = writeKml(d);
        break;
    case ExchangeFormat::Gpx:
        r.data = writeGpx(d);
        break;
    }
    r.leftOut = d.leftOut;
    return r;
}

// Works out the edits that turn the path into the route, without writing anything. Say the path
// shows waypoints 0 to 2 and hides a waypoint.5 behind a gap. A route of four points moves 0 to 2,
// adds 3 with the settings of 2, and removes 5; a route of two points moves 0 and 1 and removes 2
// and 5. Any refusal covers the whole route.
Result<RouteImportPlan> PlanRouteImport(const QString &mission, int pathIndex, const std::vector<RoutePoint> &points)
{
    RouteImportPlan plan;
    auto refuse = [&](const QString &why) -> Result<RouteImportPlan> { return Refusal{mission, why}; };
    if (pathIndex < 0)
        return refuse(QStringLiteral("there is no waypoint path %1").arg(pathIndex));
    plan.section = fmt::sectionName(wp::prefix, pathIndex);
    plan.pathId = ReadMissionKeyAt(mission, plan.section, wp::id);
    // The scans of paths end at the first one without an id, so waypoints written here would not
    // show up.
    if (plan.pathId.isEmpty())
        return refuse(QStringLiteral("%1 has no id, so no reader sees it; give the path an id first")
                          .arg(plan.section));
    if (points.empty())
        return refuse(QStringLiteral("the route holds no points"));
    // Checked before the loop, which also bounds the size of the edit list and keeps the count
    // within an int.
    if (points.size() > size_t(kMaxRoutePoints))
        return refuse(
            QStringLiteral("the route has more than %1 points; routes of at most %1 points are read")
                .arg(kMaxRoutePoints));

    std::vector<QString> old; // the waypoints the readers see, up to the first gap
    for (;;) {
        // The size of the list is also the next index to read, so the two cannot drift apart.
        QString line =
            ReadMissionKeyAt(mission, plan.section, fmt::numberedKey(wp::waypoint, int(old.size())));
        if (line.isEmpty())
            break;
        old.push_back(std::move(line));
    }
    // This count separates waypoints that are moved from waypoints that are new, and
    // ApplyRouteImport reports the removed ones from it.
    plan.oldWaypoints = int(old.size());
    // New waypoints go on as the path ended: the last waypoint's flags, speed and altitude.
    const fmt::Waypoint pattern = old.empty() ? defaultWaypoint() : fmt::parseWaypoint(old.back());

    // Every waypoint key the section holds, wherever it lies, so nothing hidden behind a gap
    // comes back into view under the new waypoints.
    std::map<std::pair<int, int>, QString> present; // (index, kind) -> key as the file spells it
    // Scans the key names instead of counting upwards, since counting would stop at the first gap.
    // The file's own spelling is kept for the removals at the end. Keys that are not waypoint
    // keys, such as the path's id, are passed over and stay untouched.
    for (const QString &key : ProfileKeyNames(mission, plan.section)) {
        if (const auto k = waypointKeyOf(key))
            present.emplace(std::pair{k->second, int(k->first)}, key);
    }
    auto has = [&](int index, WaypointKey kind) { return present.count({index, int(kind)}) > 0; };

    // Needed for its encoding: nameProblem asks it whether the file can hold each name.
    const ProfileDocument &doc = ProfileCache::instance().document(mission);
    const int n = int(points.size());
    for (int k = 0; k < n; ++k) {
        const RoutePoint &point = points[size_t(k)];
        const QString name = trimmedBlanks(point.name);
        // Points are counted from 1 in the message, and the name is cut to 40 characters so that
        // an overlong one does not swamp it.
        if (const QString why = nameProblem(name, doc); !why.isEmpty())
            return refuse(
                QStringLiteral("the name of point %1 (\"%2\") %3").arg(k + 1).arg(name.left(40), why));
        // A waypoint that stays keeps what the route does not say: its name unless the route
        // names the point, its note, speed, flags, Time and P, B, H. Keys at an index past the
        // readers' end belonged to no waypoint they saw and go.
        const bool stays = k < plan.oldWaypoints;
        const QString nameKey = fmt::numberedKey(wp::waypointName, k);
        // Three cases: a name from the route is written; a waypoint that stays keeps its old name
        // when the route gives none; a new waypoint without a name must lose any name key left
        // behind the gap, or it would take over a stranger's name.
        if (!name.isEmpty())
            plan.edits.push_back({plan.section, nameKey, name, false});
        else if (!stays && has(k, WaypointKey::Name))
            plan.edits.push_back({plan.section, nameKey, QString(), true});
        std::optional<QString> line;
        if (stays)
            line = movedWaypointLine(old[size_t(k)], point);
        // A new waypoint; also the fallback should a field ever be refused, which coordinate
        // text and digits, holding no comma or quote, never are.
        if (!line)
            line = waypointLine(stays ? fmt::parseWaypoint(old[size_t(k)]) : pattern, point);
        plan.edits.push_back({plan.section, fmt::numberedKey(wp::waypoint, k), *line, false});
        // A leftover note would attach itself to the new waypoint in the same way. The route has
        // no notes to put in its place, so the key is removed.
        if (!stays && has(k, WaypointKey::Tip))
            plan.edits.push_back({plan.section, fmt::numberedKey(wp::waypointTip, k), QString(), true});
    }
    // Removes every waypoint, name and note key numbered n or higher, both the old path's surplus
    // and keys hidden behind a gap. Lower indexes were handled in the loop above, so no key is
    // edited twice.
    for (const auto &[where, key] : present) {
        if (where.first >= n)
            plan.edits.push_back({plan.section, key, QString(), true});
    }
    plan.waypoints = n;
    return plan;
}

// Carries out a plan so that the mission holds the whole route or is left as it was. It takes the
// Result and not a bare plan, so a refusal from planning can be passed straight in and comes back
// as a refused import.
RouteImportResult ApplyRouteImport(const QString &mission, const Result<RouteImportPlan> &planned)
{
    using S = RouteImportResult::Status;
    if (!planned)
        return refused(S::Refused, planned.refusal());
    const RouteImportPlan &plan = *planned;
    // Asked before the batch is opened, so a file that cannot be written is refused with its own
    // reason before the first edit.
    if (const Result<> allowed = CanWriteProfile(mission); !allowed)
        return refused(S::Refused, {mission, QStringLiteral("cannot be written: %1").arg(allowed.reason())});
    // Declared outside the block, because the outcome is needed after the batch has gone out of
    // scope.
    std::optional<Refusal> failed;
    {
        // The edits gather in this batch and reach the file together through finish(). The text
        // names the action by the path's id.
        WriteBatch batch(QStringLiteral("Import Route into path %1").arg(plan.pathId));
        for (const ProfileEdit &e : plan.edits) {
            const Result<> done = e.remove ? RemoveProfileKey(mission, e.section, e.key)
                                           : WriteProfileKey(mission, e.section, e.key, e.value);
            // Stops at the first refused edit; its key and section go into the reason.
            if (!done) {
                failed = Refusal{mission, QStringLiteral("%1 of %2 was refused: %3").arg(e.key, e.section, done.reason())};
                break;
            }
        }
        // Half a route is no route: a refused edit takes the ones before it along.
        if (failed)
            batch.discard();
        else if (!batch.finish().empty())
            failed = Refusal{mission, QStringLiteral("the file could not be written")};
    }
    if (failed)
        return refused(S::Refused, *failed);
    // Six old waypoints and four new ones give 2 removed; a route as long as the path or longer
    // gives 0. Keys hidden behind a gap are removed as well but not counted here.
    const int removed = std::max(0, plan.oldWaypoints - plan.waypoints);
    RouteImportResult r;
    r.status = S::Written;
    r.waypoints = plan.waypoints;
    r.notice =
        QStringLiteral("%1: %2 now holds %3")
            .arg(mission, plan.section,
                 CountedText(plan.waypoints, u"waypoint", u"waypoints"));
    if (removed > 0)
        r.notice +=
            QStringLiteral(" (%1 removed)")
                .arg(CountedText(removed, u"old waypoint", u"old waypoints"));
    return r;
}

// The whole import in one call: read the route, plan, apply. Unreadable means that the mission or
// the route could not be read; Refused means that both were found but the route could not go into
// that path.
RouteImportResult ImportRoute(const QString &routeFile, const QString &mission, int pathIndex)
{
    using S = RouteImportResult::Status;
    BeginAction();
    if (!QFileInfo(mission).isFile())
        return refused(S::Unreadable, {mission, QStringLiteral("no such file")});
    const RouteReading route = ReadRouteFile(routeFile);
    // The route file's refusal is passed on unchanged.
    if (!route.ok())
        return refused(S::Unreadable, *route.refusal);
    const Result<RouteImportPlan> plan = PlanRouteImport(mission, pathIndex, route.points);
    if (!plan) {
        // The plan's refusal names the mission, so the route file is added to the reason to let
        // the user see both. This is why the refusal is handled here and not left to
        // ApplyRouteImport.
        const Refusal &why = plan.refusal();
        return refused(S::Refused, {why.file, why.reason + QStringLiteral(" (route ") + routeFile + QLatin1Char(')')});
    }
    RouteImportResult r = ApplyRouteImport(mission, plan);
    // ApplyRouteImport does not know where the points came from, so the file's name is added here,
    // and only after a successful write.
    if (r.status == S::Written)
        r.notice += QStringLiteral(" from ") + routeFile;
    return r;
}

} // namespace brisca
