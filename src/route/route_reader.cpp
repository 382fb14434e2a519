/*
 * Turns the bytes of a GPX, KML or GeoJSON file into a list of checked route points, or into a
 * refusal that names the file. ReadRouteFile vets and loads the file, and ReadRouteData picks a
 * parser by the first significant byte. The parsers share one Reader, whose add() holds every
 * point to the same limits and whose fail() keeps the reason. Both parsers take the first route
 * they meet in document order and end in finish(), which hands over the points. Size, nesting and
 * count limits are tested early, so that oversized input is turned away before much is built from
 * it.
 */
#include "route/route_reader.h"

#include "base/file_safety.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace brisca {
namespace {

// GeoJSON nests geometry collections; nothing real goes this deep.
constexpr int kMaxJsonNesting = 16;

// The state of one read. finish() moves the points out, so a Reader serves a single file. m_error
// doubles as the failure flag: as long as it is empty, the read goes on.
class Reader
{
public:
    explicit Reader(const QString &name) : m_name(name) {}

    // Starts from a fresh reading, so points gathered before the failure do not reach the caller.
    // The format is carried over, as far as it was known by then.
    RouteReading refuse(const QString &why)
    {
        RouteReading r;
        r.refusal = Refusal{m_name, why};
        r.format = m_reading.format;
        return r;
    }

    // A value in a message with every digit it needs: -180.0001 must not show as -180.
    static QString shown(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

    // Checks and keeps one point; false (with `error` set) when it cannot be taken.
    bool add(double lat, double lon, std::optional<double> elevation, const QString &name)
    {
        // One-based number of the point about to be added, as the messages show it. With
        // kMaxRoutePoints points held, the next one is refused.
        const int number = int(m_reading.points.size()) + 1;
        if (number > kMaxRoutePoints)
            return fail(
                QStringLiteral("the route has more than %1 points; routes of at most %1 points are read")
                    .arg(kMaxRoutePoints));
        // The isfinite test is needed for NaN, which compares false with both limits and would
        // otherwise pass. The limits themselves are valid: 90 is taken, 90.0001 is not.
        if (!std::isfinite(lat) || lat < -90 || lat > 90)
            return fail(
                QStringLiteral("point %1 has latitude %2, outside -90 to 90").arg(number).arg(shown(lat)));
        if (!std::isfinite(lon) || lon < -180 || lon > 180)
            return fail(
                QStringLiteral("point %1 has longitude %2, outside -180 to 180").arg(number).arg(shown(lon)));
        // A point without elevation skips this test. Depths count like heights: -100000 m is still
        // taken.
        if (elevation && (!std::isfinite(*elevation) || std::fabs(*elevation) > 100000))
            return fail(QStringLiteral("point %1 has elevation %2 m, beyond 100 km")
                            .arg(number)
                            .arg(shown(*elevation)));
        m_reading.points.push_back({lat, lon, elevation, name});
        return true;
    }

    // A number as the file spells it; false (with `error` set) when it is none.
    bool number(QStringView text, const QString &what, double &out)
    {
        bool ok = false;
        // Written even on failure, so callers must test the result before they use `out`. The
        // conversion ignores the user's locale, so the decimal sign is a point. It also accepts
        // "nan" and "inf", which the isfinite test below turns away.
        out = text.trimmed().toDouble(&ok);
        if (ok && std::isfinite(out))
            return true;
        // The last two values go in with one arg() call, so a "%3" within the file's own text is
        // not taken for a placeholder. The text is cut to 40 characters to keep the message short.
        return fail(QStringLiteral("point %1: the %2 \"%3\" is not a number")
                        .arg(m_reading.points.size() + 1)
                        .arg(what, text.left(40).toString()));
    }

    // Returns false so that a check can record its reason and leave in one statement. A later call
    // would replace the reason, so callers stop at the first failure.
    bool fail(const QString &why)
    {
        m_error = why;
        return false;
    }

    // An error recorded on the way goes first, so a file that failed at its first point is not
    // reported as one without points.
    RouteReading finish()
    {
        if (!m_error.isEmpty())
            return refuse(m_error);
        if (m_reading.points.empty())
            return refuse(QStringLiteral("the route holds no points"));
        // The explicit move is needed because a member, unlike a local variable, would be copied
        // on return.
        return std::move(m_reading);
    }

    RouteReading readXml(QByteArrayView data);
    RouteReading readJson(QByteArrayView data);

    QString m_name;
    QString m_error;
    // Its point count also numbers the messages, so points must be added in file order.
    RouteReading m_reading;
};

// KML tuples are "lon,lat[,alt]" separated by white space; some writers put blanks after the
// commas too, so white space next to a comma belongs to the tuple.
bool addKmlCoordinates(Reader &reader, QStringView text, bool &anyElevation)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        if (i == n)
            break;
        // Gathers one tuple with its inner blanks dropped. From "10, 50 ,100 11,51" it takes
        // "10,50,100": the first blank follows a comma, the second stands before one, and the
        // third does neither, so it ends the tuple. The next round takes "11,51".
        QString tuple;
        while (i < n) {
            if (!text[i].isSpace()) {
                tuple += text[i++];
                continue;
            }
            qsizetype j = i;
            while (j < n && text[j].isSpace())
                ++j;
            if (j < n && (text[j] == u',' || tuple.endsWith(u','))) {
                i = j;
                continue;
            }
            break;
        }
        // Empty fields are kept, so "10,,5" gives three, and number() refuses the empty one as
        // latitude. The fields are views into `tuple`, which must stay unchanged while they are in
        // use.
        const QList<QStringView> fields = QStringView(tuple).split(u',');
        if (fields.size() < 2 || fields.size() > 3)
            return reader.fail(QStringLiteral("point %1: \"%2\" is not longitude,latitude[,altitude]")
                                   .arg(reader.m_reading.points.size() + 1)
                                   .arg(QStringView(tuple).left(40)));
        double lon = 0, lat = 0, alt = 0;
        // KML puts longitude first, while add() below takes latitude first.
        if (!reader.number(fields[0], QStringLiteral("longitude"), lon) ||
            !reader.number(fields[1], QStringLiteral("latitude"), lat))
            return false;
        std::optional<double> elevation;
        if (fields.size() == 3) {
            if (!reader.number(fields[2], QStringLiteral("altitude"), alt))
                return false;
            elevation = alt;
            anyElevation = true;
        }
        if (!reader.add(lat, lon, elevation, QString()))
            return false;
    }
    // Blank text gets here without a point; finish() then refuses the route as empty.
    return true;
}

// Walks the document token by token and tracks its place by element depth alone. In a GPX track
// the root is at depth 1, trk at 2, trkseg at 3, trkpt at 4 and ele at 5. A depth variable of -1
// means that the element is not open.
RouteReading Reader::readXml(QByteArrayView data)
{
    // The bytes are wrapped, not copied, so `data` must outlive this function's parser.
    QXmlStreamReader xml(QByteArray::fromRawData(data.data(), data.size()));
    enum class Root { None, Gpx, Kml } root = Root::None;
    int depth = 0;
    // GPX: the first rte or trk under gpx, its trkseg, the rtept or trkpt being read.
    int routeDepth = -1, segmentDepth = -1, pointDepth = -1;
    bool track = false;
    double lat = 0, lon = 0;
    std::optional<double> elevation;
    QString name;
    // KML: the first LineString and its altitude mode (altitudes count only when absolute).
    int lineDepth = -1;
    bool coordinatesRead = false, anyElevation = false;
    QString altitudeMode;
    bool done = false;

    // Ends at the first of three: the route is complete, the input ends or is malformed, or a
    // check has set m_error. What follows a complete route is not parsed.
    while (!done && !xml.atEnd() && m_error.isEmpty()) {
        switch (xml.readNext()) {
        // Entities are declared in such a section, and their expansion could make a small file
        // yield far more text than it holds.
        case QXmlStreamReader::DTD:
            return refuse(
                QStringLiteral("it has a document type declaration (<!DOCTYPE>); route files need none, "
                               "so it is not read"));
        case QXmlStreamReader::EntityReference:
            return refuse(QStringLiteral("it refers to an entity (&%1;), which is not read").arg(xml.name()));
        case QXmlStreamReader::StartElement: {
            if (++depth > kMaxRouteNesting)
                return refuse(
                    QStringLiteral("its elements nest deeper than %1 levels").arg(kMaxRouteNesting));
            // The name without its namespace prefix, so <x:rte> counts as rte. It is a view into
            // the parser's buffer, valid only until the parser moves on.
            const QStringView local = xml.name();
            if (depth == 1) {
                if (local == u"gpx") {
                    root = Root::Gpx;
                    m_reading.format = ExchangeFormat::Gpx;
                } else if (local == u"kml") {
                    root = Root::Kml;
                    m_reading.format = ExchangeFormat::Kml;
                } else {
                    return refuse(
                        QStringLiteral("it is XML but neither GPX nor KML (its root element is <%1>)")
                            .arg(local));
                }
            } else if (root == Root::Gpx) {
                if (routeDepth < 0) {
                    // Only a direct child of the root counts. Later routes and tracks are not
                    // reached, even when this one turns out to be empty, because its end element
                    // sets `done`.
                    if (depth == 2 && (local == u"rte" || local == u"trk")) {
                        routeDepth = depth;
                        track = local == u"trk";
                    }
                } else if (pointDepth < 0) {
                    const bool isPoint =
                        track ? (segmentDepth > 0 && depth == segmentDepth + 1 && local == u"trkpt")
                              : (depth == routeDepth + 1 && local == u"rtept");
                    // Reopened for each trkseg, as the end element resets segmentDepth. The points
                    // of all segments of the track thus join into one list.
                    if (track && segmentDepth < 0 && depth == routeDepth + 1 && local == u"trkseg")
                        segmentDepth = depth;
                    if (isPoint) {
                        pointDepth = depth;
                        const QXmlStreamAttributes a = xml.attributes();
                        if (!a.hasAttribute(QLatin1String("lat")) || !a.hasAttribute(QLatin1String("lon")))
                            return refuse(QStringLiteral("point %1 has no lat or lon attribute")
                                              .arg(m_reading.points.size() + 1));
                        // On failure m_error is set; the break only leaves the switch, and the
                        // loop condition then ends the walk.
                        if (!number(a.value(QLatin1String("lat")), QStringLiteral("latitude"), lat) ||
                            !number(a.value(QLatin1String("lon")), QStringLiteral("longitude"), lon))
                            break;
                        // These variables outlive the point, so without the reset a point lacking
                        // ele or name would inherit those of the one before.
                        elevation.reset();
                        name.clear();
                    }
                } else if (depth == pointDepth + 1 && (local == u"ele" || local == u"name")) {
                    // Settled before readElementText, which moves the parser on and so may
                    // invalidate `local`.
                    const bool isName = local == u"name";
                    const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
                    --depth; // the end element was read with the text
                    // A parser error makes atEnd() true, so the loop ends and the error is
                    // reported below it.
                    if (xml.hasError())
                        break;
                    if (isName) {
                        // An empty ele element counts as no elevation, whereas other text that is
                        // no number refuses the file.
                        name = text.trimmed();
                    } else if (!text.trimmed().isEmpty()) {
                        double e = 0;
                        if (!number(text, QStringLiteral("elevation"), e))
                            break;
                        elevation = e;
                    }
                }
            } else if (root == Root::Kml) {
                // Unlike a GPX route, a LineString is found at whatever depth it lies, for
                // instance within folders and placemarks.
                if (lineDepth < 0 && local == u"LineString") {
                    lineDepth = depth;
                } else if (lineDepth > 0 && (local == u"coordinates" || local == u"altitudeMode")) {
                    const bool isCoordinates = local == u"coordinates";
                    const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
                    // readElementText has consumed the end element here too. With LineString at
                    // depth 4 and coordinates at 5, leaving this out would have </LineString> met
                    // at depth 5, and the line would not be seen to end.
                    --depth;
                    if (xml.hasError())
                        break;
                    if (!isCoordinates)
                        altitudeMode = text.trimmed();
                    else if (!coordinatesRead) {
                        // The result of the call below can be ignored, since a failure is kept in
                        // m_error and stops the loop.
                        coordinatesRead = true;
                        addKmlCoordinates(*this, text, anyElevation);
                    }
                }
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (root == Root::Gpx) {
                // Compared before the decrement below, as an element's depth was noted after the
                // increment at its start. The point is added only now because its ele and name are
                // children read in between. A self-closing point gets here as well, since the
                // parser reports an end for it.
                if (depth == pointDepth) {
                    pointDepth = -1;
                    add(lat, lon, elevation, name);
                } else if (depth == segmentDepth) {
                    segmentDepth = -1;
                } else if (depth == routeDepth) {
                    done = true;
                }
            } else if (root == Root::Kml && depth == lineDepth) {
                done = true;
            }
            --depth;
            break;
        default:
            break;
        }
    }
    // Tested before the parser's state, so that a bad value is reported as such.
    if (!m_error.isEmpty())
        return refuse(m_error);
    if (!done && xml.hasError())
        return refuse(QStringLiteral("it is not well-formed XML (line %1, column %2: %3)")
                          .arg(xml.lineNumber())
                          .arg(xml.columnNumber())
                          .arg(xml.errorString()));
    if (root == Root::None)
        return refuse(QStringLiteral("it holds no XML element"));
    // The document was well-formed to its end, but the element sought was not in it.
    if (!done)
        return refuse(root == Root::Gpx ? QStringLiteral("it holds no route or track")
                                        : QStringLiteral("it holds no LineString"));
    // Without altitudeMode absolute a KML line lies on the ground and its altitudes mean nothing.
    if (root == Root::Kml && anyElevation && altitudeMode != u"absolute") {
        // Left until the line is complete, because altitudeMode may come after the coordinates.
        // The altitudes have passed add() by now, so one beyond 100 km refuses the file in any
        // mode.
        for (RoutePoint &p : m_reading.points)
            p.elevation.reset();
    }
    return finish();
}

struct JsonLine
{
    // Tells a document without a line from a line whose coordinates are missing or of the wrong
    // type; readJson refuses the two with different reasons.
    bool found = false;
    QJsonValue coordinates;
};

// The first LineString (or the first line of a MultiLineString) in document order.
JsonLine firstJsonLine(const QJsonValue &v, int depth)
{
    // The document's own object is at depth 0. Anything nested too deep counts as holding no line,
    // as does a Feature whose geometry is null, and the search goes on with its next sibling.
    if (depth > kMaxJsonNesting || !v.isObject())
        return {};
    const QJsonObject o = v.toObject();
    const QString type = o.value(u"type").toString();
    if (type == u"FeatureCollection") {
        for (const QJsonValue &f : o.value(u"features").toArray())
            if (JsonLine l = firstJsonLine(f, depth + 1); l.found)
                return l;
    } else if (type == u"Feature") {
        return firstJsonLine(o.value(u"geometry"), depth + 1);
    } else if (type == u"GeometryCollection") {
        for (const QJsonValue &g : o.value(u"geometries").toArray())
            if (JsonLine l = firstJsonLine(g, depth + 1); l.found)
                return l;
    } else if (type == u"LineString") {
        return {true, o.value(u"coordinates")};
    } else if (type == u"MultiLineString") {
        // The further lines are ignored. For an empty list first() gives an undefined value, which
        // readJson refuses as not being a list of positions.
        return {true, o.value(u"coordinates").toArray().first()};
    }
    return {};
}

// A lower bound, got without building anything. {"a":[1,2]} counts 2 containers and 3 values (two
// brackets, one comma), while the document would hold 4 values: the object, the array and two
// numbers.
struct JsonCount
{
    qsizetype containers = 0; // '[' and '{'
    qsizetype values = 0;     // containers and one per ',': never more than the document would hold
};

// What QJsonDocument would build from the bytes, counted without parsing them: brackets and
// commas outside strings. Stops as soon as a limit is passed.
JsonCount countJson(QByteArrayView data)
{
    JsonCount c;
    const char *p = data.data();
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        switch (p[i]) {
        case '"':
            // To the closing quote; a backslash takes the byte after it along.
            for (++i; i < n && p[i] != '"'; ++i)
                i += p[i] == '\\' ? 1 : 0;
            // In an unclosed string, or one with a backslash as the last byte, `i` ends at or
            // beyond n. Both loops compare it with n before they read a byte.
            break;
        case '[':
        case '{':
            ++c.containers;
            // One past the limit is enough, since readJson only asks whether a limit was exceeded.
            // The counts are therefore complete only for documents within the limits.
            if (++c.values > kMaxRouteJsonValues || c.containers > kMaxRouteJsonContainers)
                return c;
            break;
        case ',':
            if (++c.values > kMaxRouteJsonValues)
                return c;
            break;
        default:
            break;
        }
    }
    return c;
}

RouteReading Reader::readJson(QByteArrayView data)
{
    // Set before the first check, so that each refusal from here on carries the format.
    m_reading.format = ExchangeFormat::GeoJson;
    // Must come before fromJson, which builds the whole document in memory, including the parts
    // that hold no route.
    const JsonCount count = countJson(data);
    if (count.containers > kMaxRouteJsonContainers)
        return refuse(
            QStringLiteral("it holds more than %1 JSON arrays and objects; GeoJSON files of at most "
                           "%1 are read")
                .arg(kMaxRouteJsonContainers));
    if (count.values > kMaxRouteJsonValues)
        return refuse(
            QStringLiteral("it holds more than %1 JSON values; GeoJSON files of at most %1 are read")
                .arg(kMaxRouteJsonValues));
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(data.data(), data.size()), &error);
    if (doc.isNull())
        return refuse(QStringLiteral("it is not valid JSON (at byte %1: %2)")
                          .arg(error.offset)
                          .arg(error.errorString()));
    const JsonLine line = firstJsonLine(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(), 0);
    if (!line.found)
        return refuse(QStringLiteral("it holds no LineString"));
    if (!line.coordinates.isArray())
        return refuse(QStringLiteral("the coordinates of its LineString are not a list of positions"));
    const QJsonArray positions = line.coordinates.toArray();
    // add() would stop at the same limit, but only after converting all the points before it.
    if (positions.size() > kMaxRoutePoints)
        return refuse(
            QStringLiteral("the route has more than %1 points; routes of at most %1 points are read")
                .arg(kMaxRoutePoints));
    for (const QJsonValue &p : positions) {
        const QJsonArray a = p.toArray();
        const auto n = m_reading.points.size() + 1;
        // The size test precedes the element tests, and a third entry, if there is one, must be a
        // number, so null is refused. Entries beyond the third are ignored.
        if (!p.isArray() || a.size() < 2 || !a.at(0).isDouble() || !a.at(1).isDouble() ||
            (a.size() > 2 && !a.at(2).isDouble()))
            return refuse(QStringLiteral("point %1 is not [longitude, latitude] or [longitude, latitude, "
                                         "elevation] in numbers")
                              .arg(n));
        std::optional<double> elevation;
        if (a.size() > 2)
            elevation = a.at(2).toDouble();
        // GeoJSON positions are longitude first, so [10, 50] goes in as latitude 50, longitude 10.
        if (!add(a.at(1).toDouble(), a.at(0).toDouble(), elevation, QString()))
            return refuse(m_error);
    }
    return finish();
}

} // namespace

// Takes the whole name in any case: "GPX" matches, ".gpx" does not. The names are those
// ExchangeFormatName gives, so each format survives the way there and back.
std::optional<ExchangeFormat> ExchangeFormatFromName(QStringView name)
{
    if (name.compare(u"geojson", Qt::CaseInsensitive) == 0)
        return ExchangeFormat::GeoJson;
    if (name.compare(u"kml", Qt::CaseInsensitive) == 0)
        return ExchangeFormat::Kml;
    if (name.compare(u"gpx", Qt::CaseInsensitive) == 0)
        return ExchangeFormat::Gpx;
    return std::nullopt;
}

QString ExchangeFormatName(ExchangeFormat format)
{
    // Without a default label, a compiler can warn when a new format is not handled. Gpx leaves by
    // the return at the end, which also covers values outside the enum.
    switch (format) {
    case ExchangeFormat::GeoJson:
        return QStringLiteral("geojson");
    case ExchangeFormat::Kml:
        return QStringLiteral("kml");
    case ExchangeFormat::Gpx:
        break;
    }
    return QStringLiteral("gpx");
}

// Goes by the content alone; a file extension in `name` plays no part, as the name only serves
// messages.
RouteReading ReadRouteData(QByteArrayView data, const QString &name)
{
    Reader reader(name);
    // Repeated here for callers that pass bytes directly, and for a file that grew after
    // ReadRouteFile measured it.
    if (data.size() > kMaxRouteFileBytes)
        return reader.refuse(
            QStringLiteral("it is %1 bytes; route files of at most 16 MB (%2 bytes) are read")
                .arg(data.size())
                .arg(kMaxRouteFileBytes));
    // Only finds the byte to decide by. The parsers get the data from its start, with the byte
    // order mark and blanks included.
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    if (i < data.size() && data[i] == '{')
        return reader.readJson(data);
    if (i < data.size() && data[i] == '<')
        return reader.readXml(data);
    // Empty and blank data end here too.
    return reader.refuse(QStringLiteral("it is not a GPX, KML or GeoJSON file"));
}

RouteReading ReadRouteFile(const QString &path)
{
    // Used for refusals only; ReadRouteData makes a Reader of its own under the same path.
    Reader reader(path);
    // Caches what it learns about the file, so info.size() below stays the size first measured
    // even while the file grows.
    const QFileInfo info(path);
    // Never opened unless it is a file: a FIFO would block the read (the null device reads
    // as an empty file).
    if (const Result<> input = checkInput(path); !input)
        return reader.refuse(input.reason());
    // Checked before reading: a parser given a huge file needs many times its size in memory.
    if (info.size() > kMaxRouteFileBytes)
        return reader.refuse(
            QStringLiteral("it is %1 bytes; route files of at most 16 MB (%2 bytes) are read")
                .arg(info.size())
                .arg(kMaxRouteFileBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return reader.refuse(QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    // The measured size and one byte more, to see whether the file grew since; a grown file is
    // read on to one byte past the limit. (Asking for the limit at once costs a 16 MB buffer
    // for every small file.)
    QByteArray data = file.read(std::min(info.size(), kMaxRouteFileBytes) + 1);
    // For a file measured at 1000 bytes the read above asks for 1001. If it gets 1000, nothing
    // more is read; with 1001 the file has grown, and the rest follows. At most one byte beyond
    // the limit is held, which is enough for ReadRouteData to refuse it.
    if (data.size() > info.size() && data.size() <= kMaxRouteFileBytes)
        data += file.read(kMaxRouteFileBytes + 1 - data.size());
    return ReadRouteData(data, path);
}

} // namespace brisca
