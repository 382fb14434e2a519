// Export to GeoJSON, KML and GPX read back by GDAL and by our own import; routes made by
// gpsbabel imported; route imports checked key by key; hostile route files refused.
#include "format/coordinate_input.h"
#include "format/formats.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "route/route_exchange.h"
#include "base/text.h"
#include "tool/tool_commands.h"
#include "support/temp_files.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace brisca;
using brisca::test::readBytes;
using brisca::test::TempDir;

namespace {

// The numbers the export tests expect come from here. Minutes are divided by 60, so N51 6.684 is
// 51.1114 and W0 1.500 is -0.025. Altitudes are in feet, so 550 becomes 167.64 metres. The three
// paths hold three, two and no waypoints, and the map area runs from E0 30.000 to E1 40.000 and
// from N50 50.000 to N51 30.000.
const QByteArray kMission =
    "[mission]\r\ntitle=Test Export\r\nmap=Kent SE\r\n"
    "map_1=N51 30.000\r\nmap_left=E0 30.000\r\nmap_bottom=N50 50.000\r\nmap_right=E1 40.000\r\n"
    "[unit_type.0]\r\ntype_id=1101\r\nallegiance=1\r\n"
    "[unit_type.1]\r\ntype_id=2101\r\nallegiance=2\r\n"
    "[unit.0]\r\nid=1001\r\ntype_id=1101\r\nname=Spitfire\r\nposition_lat=N51 6.684\r\nposition_lon=E1 "
    "9.000\r\n"
    "position_alt=1000\r\n"
    "[unit.1]\r\nid=2001\r\ntype_id=2101\r\nname=Bf 109 <&>\r\nposition_lat=N50 52.500\r\nposition_lon=W0 "
    "1.500\r\n"
    // A lower-case letter is read as another place by the simulator: left out, with a word.
    "[unit.2]\r\nid=1003\r\ntype_id=1101\r\nname=Bad\r\nposition_lat=n51 0.000\r\nposition_lon=E1 0.000\r\n"
    // After the gap at unit.3: no reader sees it.
    "[unit.4]\r\nid=1005\r\ntype_id=1101\r\nposition_lat=N51 0.000\r\nposition_lon=E1 0.000\r\n"
    "[runway.0]\r\nid=HAWK\r\nbase_lat=N51 6.684\r\nbase_lon=E1 9.000\r\nbase_alt=550\r\n"
    "[runway.1]\r\nid=NONE\r\nbase_lat=N51 20.532\r\nbase_lon=E1 20.766\r\nbase_alt=170\r\n"
    "[waypoint_path.0]\r\nid=5000\r\nwaypointname.0=Hawkinge\r\nwaypoint.0=0,1,N51 6.684,E1 "
    "9.000,550,,,,180,,0\r\n"
    "waypointname.1=Dover\r\nwaypoint.1=0,1,N51 8.000,E1 19.000,8000,,,,420,,0\r\n"
    "waypointname.2=Patrol %south%\r\nwaypoint.2=0,1,N51 5.000,W0 30.017,15000,,,,450,,1\r\n"
    "[waypoint_path.1]\r\nid=5001\r\nwaypoint.0=0,1,N51 20.532,E1 20.766,170,,,,180,,0\r\n"
    "waypoint.1=0,1,N51 15.000,E1 30.000,8000,,,,400,,0\r\n"
    "[waypoint_path.2]\r\nid=5002\r\n";

// Only HAWK is in the catalogue, and its entry names the HAWK_det key. The mission's other runway,
// NONE, has no entry and therefore exports as a point without an outline.
const QByteArray kSettings =
    "[runways]\r\n"
    "HAWK=Hawkinge,HAWK_det,N51 6.684,E1 9.000,550,250,1000,N51 6.440,E1 8.685,N51 6.744,E1 8.509,"
    "N51 6.928,E1 9.315,N51 6.624,E1 9.491\r\n"
    "HAWK_det=3,-400,0,400,0,-2000,0,-350,0,350,0\r\n";

// A missing program fails the test instead of skipping it, so a machine without the tools can't
// pass by checking nothing. ADD_FAILURE is used because it lets a function with a return value go
// on; the caller gets an empty path.
QString program(const QString &name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        ADD_FAILURE() << name.toStdString() << " is missing: scripts/install-deps.sh installs it";
    return path;
}

// Runs a program to its end; its standard output, or "" after a failure (already reported).
QString run(const QString &name, const QStringList &args)
{
    const QString path = program(name);
    if (path.isEmpty())
        return {};
    QProcess p;
    p.start(path, args);
    // A program that could not be started also makes waitForFinished return false, so this one
    // condition covers no start, more than 60 seconds, a crash and a non-zero exit code. The exit
    // status is asked before the code because the code means nothing after a crash.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << name.toStdString() << " " << args.join(u' ').toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Layer name -> feature count, as ogrinfo's summary gives them.
QMap<QString, int> ogrCounts(const QString &file)
{
    // Opens the file read-only (-ro), takes all layers (-al) and prints only their summaries
    // (-so), which is where the feature counts are.
    const QString summary = run(QStringLiteral("ogrinfo"),
                                {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-so"), file});
    QMap<QString, int> counts;
    QString layer;
    for (const QString &line : summary.split(u'\n')) {
        // The summary names a layer before it gives its count, so the name is remembered until the
        // count line arrives. The offsets are the lengths of the two prefixes: 12 characters for
        // "Layer name: " and 15 for "Feature Count: ".
        if (line.startsWith(u"Layer name: "))
            layer = line.mid(12).trimmed();
        else if (line.startsWith(u"Feature Count: "))
            counts[layer] = line.mid(15).trimmed().toInt();
    }
    return counts;
}

// The geometries ogrinfo reads, as WKT, in file order (of one layer, when named).
QStringList ogrGeometries(const QString &file, const QString &layer = {})
{
    QStringList args{QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), file};
    // A named layer replaces -al: the layer name goes after the file, and ogrinfo then lists that
    // layer alone.
    if (!layer.isEmpty())
        args = QStringList{QStringLiteral("-ro"), QStringLiteral("-q"), file, layer};
    QStringList geometries;
    // Geometry lines are told from attribute lines by two leading blanks followed directly by the
    // geometry's type. An attribute line such as "  name (String) = Dover" has the same indent but
    // doesn't match. Geometry types other than these three would be passed over without a word.
    static const QRegularExpression wkt(QStringLiteral("^  (POINT|LINESTRING|POLYGON)"));
    for (const QString &line : run(QStringLiteral("ogrinfo"), args).split(u'\n'))
        if (wkt.match(line).hasMatch())
            geometries.append(line.trimmed());
    return geometries;
}

// "x y [z]" pairs of a WKT geometry.
std::vector<std::vector<double>> wktPositions(const QString &wkt)
{
    std::vector<std::vector<double>> positions;
    // Takes the text after the last opening bracket and cuts it at the first closing one, so
    // "POLYGON ((0 0,1 0,0 0))" gives "0 0,1 0,0 0" and three positions. For a polygon with
    // several rings this would be the last ring; the outlines compared here have one.
    const QString inner = wkt.section(u'(', -1).section(u')', 0, 0);
    for (const QString &p : inner.split(u',')) {
        std::vector<double> v;
        for (const QString &n : p.trimmed().split(u' ', Qt::SkipEmptyParts))
            v.push_back(n.toDouble());
        positions.push_back(v);
    }
    return positions;
}

// Turns a coordinate in the mission's own notation into degrees with the program's reader, so the
// round trip test can state its expectations as the mission writes them. Whether the text could be
// read is not checked, so pass only literals known to be good.
double lat(const char *text)
{
    return ReadCoordinateInput(QString::fromLatin1(text), CoordinateAxis::Latitude).degrees;
}

double lon(const char *text)
{
    return ReadCoordinateInput(QString::fromLatin1(text), CoordinateAxis::Longitude).degrees;
}

// Writes a fresh mission and settings file for each test. The members are initialised in the order
// they are declared, so dir has to stay first: the other two write into it.
struct ExportFixture : ::testing::Test
{
    TempDir dir;
    QString mission = dir.write(QStringLiteral("test.mis"), kMission);
    QString settings = dir.write(QStringLiteral("Brisca.ini"), kSettings);

    // Exports the fixture's mission, writes the result as "out." plus the format's name and
    // returns that path. Each call also checks the list of records left out, so a test of any
    // format covers that. A second export in the same format within one test overwrites the first.
    QString exportTo(ExchangeFormat format)
    {
        const Result<MissionExport> r = ExportMission(mission, format, settings);
        EXPECT_TRUE(r.ok()) << r.reason().toStdString();
        // The check above records a failure but goes on, and the lines below look inside the
        // result, which holds nothing after a refusal. The empty path makes the caller fail in
        // turn.
        if (!r)
            return QString();
        // Only unit.2 is reported, for its lower-case "n51". unit.4 lies behind the gap and is not
        // mentioned, and neither is the path without waypoints.
        EXPECT_EQ(r->leftOut.size(), 1);
        // value(0) gives an empty string when the list is empty, so a wrong count shows up as a
        // failed check and not as an index out of range.
        EXPECT_TRUE(r->leftOut.value(0).contains(QStringLiteral("unit.2: its position is not a coordinate")));
        return dir.write(QStringLiteral("out.") + ExchangeFormatName(format), r->data);
    }
};

TEST_F(ExportFixture, GeoJsonReadsInOgrinfoWithEveryRecord)
{
    const QString file = exportTo(ExchangeFormat::GeoJson);
    // 2 units, 2 runways and one outline (NONE has no catalogue entry), 5 waypoints,
    // 2 lines (path 2 has no waypoints), the map area.
    EXPECT_EQ(ogrCounts(file), (QMap<QString, int>{{QStringLiteral("Test Export"), 13}}));
    // Features come in a fixed order that the indexes below rely on: 0 and 1 are the units, 2 and
    // 3 are HAWK and its outline, 4 is NONE, 5 to 9 are the waypoints, 10 and 11 the lines and 12
    // the map area.
    const QStringList g = ogrGeometries(file);
    ASSERT_EQ(g.size(), 13);
    // WKT puts longitude first: E1 9.000 is 1.15, and N51 6.684 is 51 + 6.684 / 60 = 51.1114. g[2]
    // and g[5] have the same numbers because the runway and the first waypoint lie at the same
    // place as the unit.
    EXPECT_EQ(g[0], QStringLiteral("POINT (1.15 51.1114)"));
    EXPECT_EQ(g[1], QStringLiteral("POINT (-0.025 50.875)"));
    EXPECT_EQ(g[2], QStringLiteral("POINT (1.15 51.1114)"));
    EXPECT_TRUE(g[3].startsWith(QStringLiteral("POLYGON ((")));
    EXPECT_EQ(wktPositions(g[3]).size(), 5u) << "four corners and the first again";
    EXPECT_EQ(g[4], QStringLiteral("POINT (1.3461 51.3422)"));
    EXPECT_EQ(g[5], QStringLiteral("POINT (1.15 51.1114)"));
    // A western longitude turns negative: W0 30.017 is -(30.017 / 60) = -0.5002833. The waypoint
    // is a plain point here, with its altitude among the properties, whereas the line in g[10]
    // carries altitudes in its geometry.
    EXPECT_EQ(g[7], QStringLiteral("POINT (-0.5002833 51.0833333)"));
    EXPECT_EQ(g[8], QStringLiteral("POINT (1.3461 51.3422)"));
    // The third number is the altitude in metres: 550, 8000 and 15000 feet times 0.3048 give
    // 167.64, 2438.4 and 4572.
    EXPECT_EQ(g[10],
              QStringLiteral("LINESTRING Z (1.15 51.1114 167.64,1.3166667 51.1333333 2438.4,-0.5002833 "
                             "51.0833333 4572)"));
    // The ring starts at the bottom left corner, goes round by the bottom right and top right, and
    // repeats its first corner to close. E1 40.000 gives 1.6666667 and N50 50.000 gives
    // 50.8333333.
    EXPECT_EQ(g[12],
              QStringLiteral("POLYGON ((0.5 50.8333333,1.6666667 50.8333333,1.6666667 51.5,0.5 51.5,0.5 "
                             "50.8333333))"));

    // The properties, straight from the file.
    const QJsonArray features =
        QJsonDocument::fromJson(readBytes(file)).object().value(u"features").toArray();
    // Element 1 is the second unit. Its allegiance is not in the unit's own section: it comes from
    // unit_type.1, whose type id 2101 the unit names.
    const QJsonObject unit = features[1].toObject().value(u"properties").toObject();
    EXPECT_EQ(unit.value(u"section").toString(), QStringLiteral("unit.1"));
    EXPECT_EQ(unit.value(u"id").toString(), QStringLiteral("2001"));
    EXPECT_EQ(unit.value(u"type_id").toString(), QStringLiteral("2101"));
    EXPECT_EQ(unit.value(u"name").toString(), QStringLiteral("Bf 109 <&>"));
    EXPECT_EQ(unit.value(u"allegiance").toString(), QStringLiteral("2"));
    // unit.1 has no position_alt. QJsonValue::isNull() is false for a key that is absent, so this
    // asks for the key to be there with a null value, and not to be dropped or written as 0.
    EXPECT_TRUE(unit.value(u"altitude").isNull());
    // unit.0 does have an altitude: 1000 feet is 304.8 metres.
    EXPECT_DOUBLE_EQ(features[0].toObject().value(u"properties").toObject().value(u"altitude").toDouble(),
                     304.8);
    // Feature 7 is the third waypoint of the first path, as the waypoints start at feature 5. The
    // path is named by its id, 5000, not by its section number, and the index counts from 0. The
    // name keeps its %south% as written, since the mission has no text for it.
    const QJsonObject waypoint = features[7].toObject().value(u"properties").toObject();
    EXPECT_EQ(waypoint.value(u"path").toString(), QStringLiteral("5000"));
    EXPECT_EQ(waypoint.value(u"index").toInt(), 2);
    EXPECT_EQ(waypoint.value(u"name").toString(), QStringLiteral("Patrol %south%"));
    EXPECT_DOUBLE_EQ(waypoint.value(u"altitude").toDouble(), 4572);
    EXPECT_DOUBLE_EQ(waypoint.value(u"speed").toDouble(), 450);
    // The outline bears the name from the catalogue; the mission itself knows the runway only as
    // HAWK.
    EXPECT_EQ(features[3].toObject().value(u"properties").toObject().value(u"name").toString(),
              QStringLiteral("Hawkinge"));
}

TEST_F(ExportFixture, KmlReadsInOgrinfoOneFolderPerKind)
{
    const QString file = exportTo(ExchangeFormat::Kml);
    // The same 13 things as in the GeoJSON file, now spread over one layer per kind: 2 + 3 + 5 + 2
    // + 1. The three under Runways are two points and the outline of HAWK.
    EXPECT_EQ(ogrCounts(file), (QMap<QString, int>{{QStringLiteral("Units"), 2},
                                                   {QStringLiteral("Runways"), 3},
                                                   {QStringLiteral("Waypoints"), 5},
                                                   {QStringLiteral("Paths"), 2},
                                                   {QStringLiteral("Map area"), 1}}));
    EXPECT_EQ(ogrGeometries(file, QStringLiteral("Units")),
              (QStringList{QStringLiteral("POINT (1.15 51.1114)"), QStringLiteral("POINT (-0.025 50.875)")}));
    const QStringList paths = ogrGeometries(file, QStringLiteral("Paths"));
    ASSERT_EQ(paths.size(), 2);
    // The second path starts at 170 feet, which is 51.816 metres and comes back as 51.82.
    EXPECT_EQ(paths[1], QStringLiteral("LINESTRING Z (1.3461 51.3422 51.82,1.5 51.25 2438.4)"));
    const QString all = run(QStringLiteral("ogrinfo"),
                            {QStringLiteral("-ro"), QStringLiteral("-q"), file, QStringLiteral("Units")});
    // The name holds characters that XML reserves. Getting it back unchanged from an independent
    // reader shows that the export escaped them and did so only once.
    EXPECT_TRUE(all.contains(QStringLiteral("Name (String) = Bf 109 <&>")));
    EXPECT_TRUE(all.contains(QStringLiteral("type_id (String) = 2101")));
    EXPECT_TRUE(all.contains(QStringLiteral("allegiance (String) = 2")));
}

TEST_F(ExportFixture, GpxReadsInOgrinfoPathsAsRoutesUnitsAsWaypoints)
{
    const QString file = exportTo(ExchangeFormat::Gpx);
    // Only the units become GPX waypoints, so the count is 2 although the mission also has
    // runways. The 5 route points are the 3 and 2 of the two paths that have any. value() gives 0
    // for a layer ogrinfo doesn't list, so the check on tracks holds whether the layer is empty or
    // absent.
    const QMap<QString, int> counts = ogrCounts(file);
    EXPECT_EQ(counts.value(QStringLiteral("waypoints")), 2);
    EXPECT_EQ(counts.value(QStringLiteral("routes")), 2);
    EXPECT_EQ(counts.value(QStringLiteral("route_points")), 5);
    EXPECT_EQ(counts.value(QStringLiteral("tracks")), 0);
    EXPECT_EQ(ogrGeometries(file, QStringLiteral("routes")).value(1),
              QStringLiteral("LINESTRING (1.3461 51.3422,1.5 51.25)"));
    // The lines of the routes layer above show no altitude, so elevations and names are checked on
    // the route points instead.
    const QString points = run(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-q"), file,
                                                           QStringLiteral("route_points")});
    EXPECT_TRUE(points.contains(QStringLiteral("ele (Real) = 2438.4")));
    EXPECT_TRUE(points.contains(QStringLiteral("name (String) = Dover")));
}

// Export, then our own import: the first path comes back within a thousandth of a minute, with
// its altitudes, and with its names where the format carries them (GPX).
TEST_F(ExportFixture, RoundTripKeepsPositionsWithinAThousandthOfAMinute)
{
    struct Original
    {
        const char *lat, *lon;
        int feet;
        const char *name;
    };
    const Original path0[] = {{"N51 6.684", "E1 9.000", 550, "Hawkinge"},
                              {"N51 8.000", "E1 19.000", 8000, "Dover"},
                              {"N51 5.000", "W0 30.017", 15000, "Patrol %south%"}};
    // Runs the whole circle for each format: export the mission, read the file as a route, then
    // import that route into a copy of the mission and compare the text of its keys with what was
    // first written.
    for (ExchangeFormat format : {ExchangeFormat::GeoJson, ExchangeFormat::Kml, ExchangeFormat::Gpx}) {
        SCOPED_TRACE(ExchangeFormatName(format).toStdString());
        const RouteReading route = ReadRouteFile(exportTo(format));
        ASSERT_TRUE(route.ok()) << route.message().toStdString();
        EXPECT_EQ(route.format, format);
        // The exported file holds two paths, of three and two points. Three points here mean that
        // the reader took the first line and did not join the two. The assertion also guards the
        // indexing below.
        ASSERT_EQ(route.points.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            // A thousandth of a minute is about 0.0000167 degrees, the finest step the mission's
            // notation can show. The seven decimals of the export lie well inside that.
            EXPECT_NEAR(route.points[i].latitude, lat(path0[i].lat), 0.001 / 60);
            EXPECT_NEAR(route.points[i].longitude, lon(path0[i].lon), 0.001 / 60);
            ASSERT_TRUE(route.points[i].elevation.has_value());
            // Elevations come back in metres and are compared as whole feet: 167.64 / 0.3048 is
            // 550. Rounding keeps a tiny floating point remainder from failing the check.
            EXPECT_EQ(std::llround(*route.points[i].elevation / kMetresPerFoot), path0[i].feet);
            EXPECT_EQ(route.points[i].name,
                      format == ExchangeFormat::Gpx ? QString::fromLatin1(path0[i].name) : QString());
        }
        // Into path 1 of a fresh mission: the positions are written in the file's form again. A
        // file of its own per format, since rewriting one behind the store's back within the same
        // action is not something the store is asked to notice.
        const QString copy = dir.write(QStringLiteral("copy-%1.mis").arg(ExchangeFormatName(format)), kMission);
        // Path 1 already has two waypoints, so three points move both and add a third. The plan's
        // result goes straight into the apply step, which passes on a refusal of the plan as its
        // own.
        const RouteImportResult r = ApplyRouteImport(copy, PlanRouteImport(copy, 1, route.points));
        ASSERT_EQ(r.status, RouteImportResult::Status::Written) << r.message().toStdString();
        // The texts must be equal here, not just close. For the western waypoint, 0.5002833
        // degrees times 60 is 30.016998 minutes, which three decimals bring back to W0 30.017.
        for (int i = 0; i < 3; ++i) {
            const fmt::Waypoint w = fmt::parseWaypoint(
                ReadMissionKeyAt(copy, u"waypoint_path.1", fmt::numberedKey(u"waypoint", i)));
            EXPECT_EQ(w.latitude, QString::fromLatin1(path0[i].lat));
            EXPECT_EQ(w.longitude, QString::fromLatin1(path0[i].lon));
            EXPECT_EQ(w.altitude, QString::number(path0[i].feet));
        }
    }
}

TEST_F(ExportFixture, ARouteMadeByGpsbabelBecomesThePath)
{
    // The altitudes are metres chosen to give whole feet: 167.64 is 550, 1524 is 5000 and 3048 is
    // 10000. The last name holds a semicolon, square brackets and a percent sign, which have
    // meanings of their own in a mission file.
    const QString csv = dir.write(QStringLiteral("route.csv"), "lat,lon,name,alt\n"
                                                               "51.1114,1.15,Hawkinge,167.64\n"
                                                               "51.2941,1.1235,Canterbury,1524\n"
                                                               "50.95,-0.5,West; [end] 50%,3048\n");
    const QString gpx = dir.file(QStringLiteral("route.gpx"));
    // gpsbabel reads the table as loose waypoints. The transform filter turns them into a route,
    // which is needed because the import takes routes and tracks and refuses a GPX file that has
    // waypoints alone.
    run(QStringLiteral("gpsbabel"),
        {QStringLiteral("-i"), QStringLiteral("unicsv"), QStringLiteral("-f"), csv, QStringLiteral("-x"),
         QStringLiteral("transform,rte=wpt"), QStringLiteral("-o"), QStringLiteral("gpx,gpxver=1.1"),
         QStringLiteral("-F"), gpx});
    ASSERT_TRUE(readBytes(gpx).contains("<rte>")) << "gpsbabel made a route";
    // The counter belongs to the process-wide cache and is not back at zero for each test, so only
    // the difference across the import says anything.
    const auto writes = ProfileCache::instance().counters().writes;
    const RouteImportResult r = ImportRoute(gpx, mission, 2);
    ASSERT_EQ(r.status, RouteImportResult::Status::Written) << r.message().toStdString();
    EXPECT_EQ(ProfileCache::instance().counters().writes, writes + 1) << "one write of the file";
    EXPECT_EQ(r.waypoints, 3);
    // Path 2 had no waypoint: the map window's capture defaults stand in for speed and flags.
    EXPECT_EQ(ReadMissionKeyAt(mission, u"waypoint_path.2", u"waypoint.0"),
              QStringLiteral("1,1,N51 6.684,E1 9.000,550,,,,483,,0"));
    // Degrees are written back as minutes with three decimals: 0.2941 times 60 is 17.646 and
    // 0.1235 times 60 is 7.410.
    EXPECT_EQ(ReadMissionKeyAt(mission, u"waypoint_path.2", u"waypoint.1"),
              QStringLiteral("1,1,N51 17.646,E1 7.410,5000,,,,483,,0"));
    EXPECT_EQ(ReadMissionKeyAt(mission, u"waypoint_path.2", u"waypoint.2"),
              QStringLiteral("1,1,N50 57.000,W0 30.000,10000,,,,483,,0"));
    // The name is stored whole: neither the semicolon nor the brackets cut it short.
    EXPECT_EQ(ReadMissionKeyAt(mission, u"waypoint_path.2", u"waypointname.2"),
              QStringLiteral("West; [end] 50%"));
}

// ---------------------------------------------------------------------------------------------
// The key changes of an import

const QByteArray kPath =
    "[waypoint_path.0]\r\nid=5000\r\n"
    "waypointname.0=Start\r\nwaypoint.0=0,1,N51 6.684,E1 "
    "9.000,550,,,,180,12:00,1\r\nwaypointtip.0=Scramble\r\n"
    "waypointname.1=Two\r\nwaypoint.1=%wp1%\r\n"
    "waypointname.2=Three\r\nwaypoint.2=0,1,N51 5.000,E1 30.000,15000,,,,450,,1\r\nwaypointtip.2=%tip%\r\n"
    "waypoint.3=0,1,N51 13.000,E1 30.000,15000,,,,450,,1\r\n"
    "; a comment stays\r\n"
    "waypoint.5=0,1,N51 0.000,E1 0.000,100,,,,100,,0\r\nWAYPOINTNAME.5=Hidden behind the gap\r\n"
    "waypoint.07=odd, no reader sees it\r\n"
    "[strings]\r\n\"wp1\"=0,1,N51 8.000,E1 19.000,8000,,,,420,,0\r\n\"tip\"=Engage\r\n";

// The lines of a file, without those whose key is one of `keys` (the removed ones, whatever
// the removal leaves of them).
QList<QByteArray> linesWithout(const QByteArray &bytes, const QList<QByteArray> &keys)
{
    // Keys are compared with their equals sign and with case, so "waypoint.1" drops the line
    // "waypoint.1=..." but would leave "waypoint.10=...", and a key written in capitals must be
    // listed in capitals.
    QList<QByteArray> out;
    // Splitting at the line feed leaves the carriage return on each piece, so a changed line
    // ending would show up as a difference too.
    for (const QByteArray &line : bytes.split('\n')) {
        bool drop = false;
        for (const QByteArray &k : keys)
            drop = drop || line.startsWith(k + '=');
        if (!drop)
            out.append(line);
    }
    return out;
}

TEST(RouteImport, MovesTheWaypointsAndRemovesTheRest)
{
    TempDir dir;
    const QString path = dir.write(QStringLiteral("p.mis"), kPath);
    // The first point has a name with blanks around it, which is stored trimmed, and 3048 metres,
    // which become 10000 feet. The second has neither name nor elevation, so waypoint.1 must keep
    // "Two" and its 8000 feet.
    const std::vector<RoutePoint> points{{51.5, -0.25, 3048, QStringLiteral("  New start  ")},
                                         {51.51, -0.26, std::nullopt, QString()}};
    const Result<RouteImportPlan> plan = PlanRouteImport(path, 0, points);
    ASSERT_TRUE(plan.ok()) << plan.refusal().text().toStdString();
    // Waypoints 0 to 3 count, with waypoint.1 counting although its line is only a reference.
    // waypoint.4 is absent and ends the path, so waypoint.5 is not counted, though its keys are
    // removed as well.
    EXPECT_EQ(plan->oldWaypoints, 4);
    const auto writes = ProfileCache::instance().counters().writes;
    const RouteImportResult r = ApplyRouteImport(path, plan);
    ASSERT_EQ(r.status, RouteImportResult::Status::Written) << r.message().toStdString();
    // The import changes and removes many keys, yet the file must be written once. A write per key
    // would leave half an import on disk if something stopped it in between.
    EXPECT_EQ(ProfileCache::instance().counters().writes, writes + 1);
    // The old waypoints reported as removed are those the readers could see beyond the new length:
    // 4 - 2 = 2. waypoint.5, behind the gap, goes without being mentioned.
    EXPECT_EQ(r.message(),
              path + QStringLiteral(": waypoint_path.0 now holds 2 waypoints (2 old waypoints removed)"));

    const QByteArray after = readBytes(path);
    // The two waypoints moved, in place, keeping their other fields, names unless the route
    // names the point, and notes; waypoint.1 held a %name% reference: its moved line is written
    // into the key itself, and the shared text, which another path may use, stays.
    const QByteArray expectedStart =
        "[waypoint_path.0]\r\nid=5000\r\n"
        "waypointname.0=New start\r\nwaypoint.0=0,1,N51 30.000,W0 15.000,10000,,,,180,12:00,1\r\n"
        "waypointtip.0=Scramble\r\n"
        "waypointname.1=Two\r\nwaypoint.1=0,1,N51 30.600,W0 15.600,8000,,,,420,,0\r\n";
    // Comparing from the first byte pins the order of the keys as well as their values: each line
    // is changed where it stood. 51.5 gives N51 30.000, -0.25 gives W0 15.000 and 51.51 gives N51
    // 30.600.
    EXPECT_TRUE(after.startsWith(expectedStart)) << after.toStdString();
    EXPECT_TRUE(after.contains("\r\n\"wp1\"=0,1,N51 8.000,E1 19.000,8000,,,,420,,0\r\n\"tip\"=Engage\r\n"));
    // Every waypoint key from 2 on reads gone.
    for (const char *key : {"waypointname.2", "waypoint.2", "waypointtip.2", "waypoint.3", "waypoint.5",
                            "waypointname.5"})
        EXPECT_TRUE(ReadProfileString(path, u"waypoint_path.0", QString::fromLatin1(key), u"", kMissionBuffer)
                        .isEmpty())
            << key;
    // The readers see the two new waypoints and nothing after them.
    EXPECT_TRUE(ReadMissionKeyAt(path, u"waypoint_path.0", u"waypoint.2").isEmpty());
    // Every other line is as it was: the comment, the odd key, the strings.
    const QList<QByteArray> removed{"waypointname.0", "waypoint.0",    "waypoint.1", "waypointname.2",
                                    "waypoint.2",     "waypointtip.2", "waypoint.3", "waypoint.5",
                                    "WAYPOINTNAME.5"};
    // The list holds the rewritten keys as well as the removed ones, because both differ from the
    // old file. What is left must match line for line. waypoint.07 is not in the list: it looks
    // like a waypoint key, but its number isn't in the form the readers ask for, so the import
    // must leave it.
    EXPECT_EQ(linesWithout(after, removed), linesWithout(kPath, removed));
}

// What an import keeps of a path: the positions and altitudes are the route's; everything else
// the route does not hold stays with the waypoint it belonged to, and waypoints the route adds
// take the speed and flags of the path's last one.
TEST(RouteImport, KeepsWhatTheRouteDoesNotHold)
{
    // Covers what is easily lost in a rewrite: fields that are filled in waypoint.0, blanks around
    // the fields of waypoint.1, and a name and a note that are references into [strings]. The name
    // of waypoint 2 stands after its waypoint line, so the import can't rely on the order of the
    // keys.
    const QByteArray file = "[waypoint_path.1]\r\nid=5001\r\n"
                            "waypointname.0=Start\r\n"
                            "waypoint.0=0,0,N51 6.684,E1 9.000,550,5,-10,270,180,12:00,1\r\n"
                            "waypointtip.0=Scramble\r\n"
                            "waypointname.1=%wn1%\r\n"
                            "waypoint.1= 1 , 1 ,N51 8.000, E1 19.000 ,8000,,,,420,,0\r\n"
                            "waypointtip.1=%wtip1%\r\n"
                            "waypoint.2=1,0,N51 5.000,E1 30.000,15000,,,,450,,1\r\n"
                            "waypointname.2=Last\r\n"
                            "[strings]\r\n\"wn1\"=Dover\r\n\"wtip1\"=Climb\r\n";
    // Points a, b and c carry a position and nothing else, so whatever else shows up in the result
    // was kept from the old path. The named point adds a name and 3048 metres, written as 10000
    // feet.
    const RoutePoint a{50, 1, std::nullopt, QString()}, b{50.5, 1.5, std::nullopt, QString()};
    const RoutePoint c{51, 2, std::nullopt, QString()};
    const RoutePoint named{50, 1, 3048, QStringLiteral("Dover Straits")};
    struct Case
    {
        const char *what;
        std::vector<RoutePoint> route;
        const char *message; // after "waypoint_path.1 now holds "
        // Values afterwards as the file holds them ("" for a key that is gone).
        std::vector<std::pair<const char *, const char *>> keys;
    };
    // Only the position fields, and the altitude if the route gives one, are exchanged inside a
    // line. So waypoint.1 keeps the blanks round its fields, apart from the one straight after the
    // equals sign, which reading the value drops. Added waypoints take flags, speed and altitude
    // from waypoint.2, the last old one: waypoint.3 gets its 15000 feet, while waypoint.4 has the
    // route's own 10000.
    const Case cases[] = {
        {"as many points, unnamed, without elevations: only the positions change",
         {a, b, c},
         "3 waypoints",
         {{"waypoint.0", "0,0,N50 0.000,E1 0.000,550,5,-10,270,180,12:00,1"},
          {"waypoint.1", "1 , 1 ,N50 30.000, E1 30.000 ,8000,,,,420,,0"},
          {"waypoint.2", "1,0,N51 0.000,E2 0.000,15000,,,,450,,1"},
          {"waypointname.0", "Start"},
          {"waypointname.1", "%wn1%"},
          {"waypointname.2", "Last"},
          {"waypointtip.0", "Scramble"},
          {"waypointtip.1", "%wtip1%"}}},
        {"a named point with an elevation: its name and altitude are the route's",
         {named, b, c},
         "3 waypoints",
         {{"waypoint.0", "0,0,N50 0.000,E1 0.000,10000,5,-10,270,180,12:00,1"},
          {"waypointname.0", "Dover Straits"},
          {"waypointtip.0", "Scramble"}}},
        {"a name replaces a %name% reference in the key, not the shared text",
         {a, named, c},
         "3 waypoints",
         {{"waypointname.1", "Dover Straits"},
          {"waypointtip.1", "%wtip1%"},
          {"waypoint.1", "1 , 1 ,N50 0.000, E1 0.000 ,10000,,,,420,,0"}}},
        {"a longer route: new waypoints take the last one's flags, speed and altitude",
         {a, b, c, b, named},
         "5 waypoints",
         {{"waypoint.2", "1,0,N51 0.000,E2 0.000,15000,,,,450,,1"},
          {"waypoint.3", "1,0,N50 30.000,E1 30.000,15000,,,,450,,1"},
          {"waypoint.4", "1,0,N50 0.000,E1 0.000,10000,,,,450,,1"},
          {"waypointname.3", ""},
          {"waypointname.4", "Dover Straits"},
          {"waypointtip.3", ""}}},
        {"one point fewer", {a, b}, "2 waypoints (1 old waypoint removed)",
         {{"waypoint.2", ""}, {"waypointname.2", ""}, {"waypointname.1", "%wn1%"}}},
        {"a single point", {a}, "1 waypoint (2 old waypoints removed)",
         {{"waypoint.1", ""}, {"waypoint.2", ""}, {"waypointname.1", ""}, {"waypointtip.1", ""},
          {"waypointname.2", ""}, {"waypointtip.0", "Scramble"}}},
    };
    // Each case starts from its own copy of the file, so one import never builds on another's
    // result.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        TempDir dir;
        const QString path = dir.write(QStringLiteral("p.mis"), file);
        const Result<RouteImportPlan> plan = PlanRouteImport(path, 1, k.route);
        ASSERT_TRUE(plan.ok()) << plan.refusal().text().toStdString();
        const RouteImportResult r = ApplyRouteImport(path, plan);
        ASSERT_EQ(r.status, RouteImportResult::Status::Written) << r.message().toStdString();
        EXPECT_EQ(r.message(), path + QStringLiteral(": waypoint_path.1 now holds ") + QString::fromLatin1(k.message));
        // Values are read here without resolving references, unlike with ReadMissionKeyAt. That is
        // why an untouched name is expected as %wn1% and not as Dover.
        for (const auto &[key, value] : k.keys)
            EXPECT_EQ(ReadProfileString(path, u"waypoint_path.1", QString::fromLatin1(key), u"", kMissionBuffer),
                      QString::fromLatin1(value))
                << key;
        // The shared texts are untouched, and the whole import is one step, named for the path.
        EXPECT_TRUE(readBytes(path).endsWith("[strings]\r\n\"wn1\"=Dover\r\n\"wtip1\"=Climb\r\n"));
        // This has to come after the checks above, since undoing puts the old file back. One undo
        // must restore it byte for byte, which fails if the import was recorded as several steps.
        // The step is named by the path's id, 5001, not by its section number, 1.
        EXPECT_EQ(UndoProfileText(path), QStringLiteral("Import Route into path 5001"));
        ASSERT_TRUE(UndoProfile(path));
        EXPECT_EQ(readBytes(path), file);
    }

    // Inside the unnamed batch the waypoint path window holds, the step keeps the import's name.
    TempDir dir;
    const QString path = dir.write(QStringLiteral("p.mis"), file);
    {
        // The inner block ends the outer batch before the undo text is asked for. The outer batch
        // has no name of its own, so the import must hand its name on to the joined step.
        WriteBatch outer;
        ASSERT_EQ(ApplyRouteImport(path, PlanRouteImport(path, 1, {a})).status, RouteImportResult::Status::Written);
        EXPECT_TRUE(outer.finish().empty());
    }
    EXPECT_EQ(UndoProfileText(path), QStringLiteral("Import Route into path 5001"));
}

// An edit the store refuses after others it took (a value with a line break, a key name no
// line can hold): the edits before it go too, and the history is as it was, also inside the
// batch the waypoint path window holds.
TEST(RouteImport, AnEditRefusedPartWayLeavesTheFileAndItsHistoryAsTheyWere)
{
    // The edit is put into a finished plan by hand. PlanRouteImport refuses a name with a line
    // break itself, so this is how such an edit reaches the store and the apply step has to deal
    // with a refusal half way.
    struct Case
    {
        const char *what;
        ProfileEdit edit;
        const char *words;
    };
    const Case cases[] = {
        {"a line break",
         {QStringLiteral("waypoint_path.0"), QStringLiteral("waypointname.1"), QStringLiteral("two\nlines")},
         "waypointname.1 of waypoint_path.0 was refused: a line break or NUL in the text"},
        {"a key no line can hold",
         {QStringLiteral("waypoint_path.0"), QStringLiteral("[x"), QStringLiteral("1")},
         "[x of waypoint_path.0 was refused: a key name the file cannot hold"},
    };
    for (const Case &c : cases) {
        // Both ways are needed because inside an outer batch the import doesn't own the end of the
        // batch: it must take back its own edits without relying on the outer one to drop them.
        for (bool enclosed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (enclosed ? ", inside a batch" : ""));
            TempDir dir;
            const QString path = dir.write(QStringLiteral("p.mis"), kPath);
            // Puts one ordinary edit into the history first. The last check then shows that this
            // edit, and nothing of the import, is the newest step.
            ASSERT_EQ(WriteProfileString(path, u"strings", u"\"tip\"", u"Climb"), 1);
            const QByteArray before = readBytes(path);
            Result<RouteImportPlan> plan = PlanRouteImport(
                path, 0, {{51.5, -0.25, {}, QStringLiteral("A")}, {51.6, -0.3, {}, QStringLiteral("B")}});
            ASSERT_TRUE(plan.ok()) << plan.refusal().text().toStdString();
            // Makes sure that good edits stand on both sides of the one inserted at position 3.
            // The store has then taken three edits before it meets the bad one.
            ASSERT_GT(plan->edits.size(), 4u);
            plan->edits.insert(plan->edits.begin() + 3, c.edit);
            const auto writes = ProfileCache::instance().counters().writes;
            RouteImportResult r;
            if (enclosed) {
                WriteBatch outer;
                r = ApplyRouteImport(path, plan);
                EXPECT_TRUE(outer.finish().empty());
            } else {
                r = ApplyRouteImport(path, plan);
            }
            EXPECT_EQ(r.status, RouteImportResult::Status::Refused);
            EXPECT_EQ(r.message(), path + QStringLiteral(": ") + QString::fromLatin1(c.words));
            EXPECT_EQ(readBytes(path), before);
            // The file can hold the same bytes and still have been written twice. An unchanged
            // counter shows that the refused import never reached the disk.
            EXPECT_EQ(ProfileCache::instance().counters().writes, writes);
            // Asks through the store and not the file: the edits already taken must be gone from
            // the cached text too, or a reader would see "A" here.
            EXPECT_EQ(ReadMissionKeyAt(path, u"waypoint_path.0", u"waypointname.0"), QStringLiteral("Start"));
            // If the failed import had left a step behind, this undo would take back that one and
            // the file would still hold "Climb".
            ASSERT_TRUE(UndoProfile(path)) << "the step before is still the newest";
            EXPECT_EQ(readBytes(path), kPath);
        }
    }
}

TEST(RouteImport, RefusesAndWritesNothing)
{
    TempDir dir;
    // Adds a second path that has a waypoint but no id. A section alone doesn't make a path that
    // can be imported into.
    const QString path = dir.write(QStringLiteral("p.mis"), kPath + "[waypoint_path.1]\r\nwaypoint.0=x\r\n");
    const QByteArray before = readBytes(path);
    struct Case
    {
        int index;
        RoutePoint point;
        const char *words;
    };
    // Each name here is one that would not read back as it was given. The length limit is tried
    // one past its edge, with 1024 characters against 1023 allowed. An index that no path can have
    // is refused in the same manner as a path without an id.
    const Case cases[] = {
        {1, {51, 1, {}, {}}, "waypoint_path.1 has no id"},
        {-1, {51, 1, {}, {}}, "no waypoint path -1"},
        {0, {51, 1, {}, QStringLiteral("two\nlines")}, "holds a line break"},
        {0, {51, 1, {}, QStringLiteral("two\rlines")}, "holds a line break"},
        {0, {51, 1, {}, QStringLiteral("%wp1%")}, "starts with %"},
        {0, {51, 1, {}, QStringLiteral("\"quoted\"")}, "enclosed in quotes"},
        {0, {51, 1, {}, QStringLiteral("'quoted'")}, "enclosed in quotes"},
        {0, {51, 1, {}, QString(1024, u'x')}, "longer than the 1023 characters"},
        {0, {51, 1, {}, QStringLiteral("\u6771\u4EAC")}, "a character the mission file cannot hold"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words);
        // A good point comes first, so the bad one is second: one point that can't be stored
        // refuses the whole route, and the good one is not imported alone.
        const Result<RouteImportPlan> plan =
            PlanRouteImport(path, c.index, {{50, 1, {}, QStringLiteral("ok")}, c.point});
        EXPECT_FALSE(plan.ok());
        EXPECT_TRUE(plan.refusal().text().startsWith(path + QStringLiteral(": "))) << plan.refusal().text().toStdString();
        EXPECT_TRUE(plan.refusal().text().contains(QString::fromUtf8(c.words))) << plan.refusal().text().toStdString();
        // Applying a refused plan must itself refuse. Callers depend on it when they pass the plan
        // straight on without looking at it, as several tests here do.
        EXPECT_EQ(ApplyRouteImport(path, plan).status, RouteImportResult::Status::Refused);
    }
    // An empty route is refused, as importing it would otherwise remove every waypoint of the
    // path.
    EXPECT_FALSE(PlanRouteImport(path, 0, {}).ok());
    // A read-only mission.
    QFile::setPermissions(path, QFile::ReadOwner);
    const RouteImportResult r = ApplyRouteImport(path, PlanRouteImport(path, 0, {{50, 1, {}, {}}}));
    EXPECT_EQ(r.status, RouteImportResult::Status::Refused);
    EXPECT_TRUE(r.message().contains(QStringLiteral("read-only"))) << r.message().toStdString();
    // Write permission is given back before the temporary folder goes away. The comparison below
    // covers all the refusals above at once, since they share this one file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(readBytes(path), before);
}

// A route of the most points a route file may hold becomes the path; one more is refused.
TEST(RouteImport, TakesRoutesOfUpTo1000Points)
{
    // Tries the limit from both sides. With 1000 points the keys run from waypoint.0 to
    // waypoint.999, so waypoint.1000 must not exist; with 1001 the plan refuses and the file stays
    // as it was.
    for (const int count : {1000, 1001}) {
        SCOPED_TRACE(count);
        TempDir dir;
        const QString path = dir.write(QStringLiteral("p.mis"), kPath);
        std::vector<RoutePoint> points;
        // The step of a thousandth of a degree keeps the points apart and the latitudes in range,
        // from 50 up to at most 51.
        for (int i = 0; i < count; ++i)
            points.push_back({50 + i / 1000.0, 1, {}, {}});
        const Result<RouteImportPlan> plan = PlanRouteImport(path, 0, points);
        if (count > 1000) {
            EXPECT_FALSE(plan.ok());
                EXPECT_TRUE(plan.refusal().text().contains(QStringLiteral("more than 1000 points"))) << plan.refusal().text().toStdString();
            EXPECT_EQ(readBytes(path), kPath);
            continue;
        }
        ASSERT_TRUE(plan.ok()) << plan.refusal().text().toStdString();
        const RouteImportResult r = ApplyRouteImport(path, plan);
        ASSERT_EQ(r.status, RouteImportResult::Status::Written) << r.message().toStdString();
        EXPECT_FALSE(ReadMissionKeyAt(path, u"waypoint_path.0", u"waypoint.999").isEmpty());
        EXPECT_TRUE(ReadMissionKeyAt(path, u"waypoint_path.0", u"waypoint.1000").isEmpty());
    }
}

// Names a mission value can hold come back exactly as the route gave them.
TEST(RouteImport, OddNamesReadBackTheSame)
{
    TempDir dir;
    const QString path = dir.write(QStringLiteral("p.mis"), kPath);
    // These sit close to names that are refused elsewhere. A lone "%" and "%x" are kept as they
    // are, while "%wp1%", which has the form of a reference, is refused. The accented letter and
    // the euro sign can be stored, unlike the Chinese characters of the refusal test.
    const QStringList names{QStringLiteral("50% [fuel]; go"),
                            QStringLiteral("[waypoint_path.0]"),
                            QStringLiteral(";not a comment"),
                            QStringLiteral("=x"),
                            QStringLiteral("%"),
                            QStringLiteral("%x"),
                            QStringLiteral("caf\u00E9 \u20AC"),
                            QStringLiteral("a\tb")};
    std::vector<RoutePoint> points;
    for (const QString &n : names)
        points.push_back({51, 1, {}, n});
    ASSERT_EQ(ApplyRouteImport(path, PlanRouteImport(path, 0, points)).status,
              RouteImportResult::Status::Written);
    // Empties the cache so that the names below are read from the file. Without this the check
    // could be answered from memory and would miss a name that was damaged when written.
    ProfileCache::instance().clear();
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(ReadMissionKeyAt(path, u"waypoint_path.0", fmt::numberedKey(u"waypointname", i)), names[i]);
    // One of the names looks like a section header. It must stay a value: the file still has just
    // the two sections it began with.
    EXPECT_EQ(ProfileSectionNames(path),
              (QStringList{QStringLiteral("waypoint_path.0"), QStringLiteral("strings")}));
}

// ---------------------------------------------------------------------------------------------
// Hostile route files

QByteArray gpxRoute(int points)
{
    // The latitude is "51." followed by the point's number, without leading zeros, so point 5 lies
    // at 51.5 and point 999 at 51.999. Beyond that the numbers start again, which keeps long
    // routes within range and leaves their length as the only reason to refuse them.
    QByteArray b =
        "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><rte>";
    for (int i = 0; i < points; ++i)
        b += "<rtept lat=\"51." + QByteArray::number(i % 1000) + "\" lon=\"1\"/>";
    return b + "</rte></gpx>";
}

// Writes no altitudeMode, and KML then places the line on the ground. A third number in the
// coordinates is therefore not taken as an elevation.
QByteArray kmlLine(const QByteArray &coordinates)
{
    return "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Placemark><LineString><coordinates>" +
           coordinates + "</coordinates></LineString></Placemark></kml>";
}

// The coordinates are pasted in as raw text, so a case can pass something that isn't a list of
// positions at all, such as "7".
QByteArray geoJsonLine(const QByteArray &coordinates)
{
    return R"({"type":"Feature","geometry":{"type":"LineString","coordinates":)" + coordinates + "}}";
}

QByteArray repeated(const QByteArray &piece, int times) { return piece.repeated(times); }

// Each entity repeats the one before it ten times, so lol9 stands for 10 to the power of 9 copies
// of three letters, about 3 GB of text from a file of around a kilobyte. The expected refusal
// names the document type declaration, so it does not depend on the name being expanded.
const QByteArray kLaughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n<!ENTITY lol \"lol\">\n"
                           "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
                           "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
                           "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
                           "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
                           "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n"
                           "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">\n"
                           "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">\n"
                           "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">\n"
                           "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">\n"
                           "]>\n<gpx><rte><rtept lat=\"1\" lon=\"1\"><name>&lol9;</name></rtept></rte></gpx>";

TEST(RouteReader, RefusesHostileFilesWithTheReasonAndTheFilesName)
{
    // A case pairs a file's content with words from the expected message, so a file refused for
    // another reason than the one meant fails the test.
    struct Case
    {
        const char *what;
        QByteArray data;
        const char *words;
    };
    // Points in the messages are counted from 1, and KML and GeoJSON put longitude first, so "1,51
    // 1,95" is refused for latitude 95 at point 2. NaN needs a refusal of its own, since comparing
    // it with 90 is false either way. The unclosed nesting inside a point must be stopped on the
    // way down, as no end tag ever comes. The NUL case gives its length because a plain literal
    // would end at the first NUL.
    const Case cases[] = {
        {"entity expansion bomb", kLaughs, "document type declaration"},
        {"parameter entity bomb",
         "<!DOCTYPE gpx [<!ENTITY % a \"aaaaaaaaaa\"><!ENTITY % b "
         "\"%a;%a;%a;%a;%a;%a;%a;%a;\">%b;%b;%b;]><gpx/>",
         "not well-formed XML"}, // the reader takes no parameter entity in the internal subset
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>"
         "<gpx><rte><rtept lat=\"1\" lon=\"1\"><name>&xxe;</name></rtept></rte></gpx>",
         "document type declaration"},
        {"external DTD", "<!DOCTYPE gpx SYSTEM \"http://example.invalid/gpx.dtd\"><gpx/>",
         "document type declaration"},
        {"undeclared entity", "<gpx><rte><rtept lat=\"1\" lon=\"1\"><name>&xxe;</name></rtept></rte></gpx>",
         "xxe"},
        {"deep nesting", "<gpx>" + repeated("<a>", 100000) + repeated("</a>", 100000) + "</gpx>",
         "deeper than 256"},
        {"deep nesting in a point",
         "<gpx><rte><rtept lat=\"1\" lon=\"1\">" + repeated("<a>", 300000) + "</rtept>", "deeper than 256"},
        {"deep JSON", repeated("[", 100000) + repeated("]", 100000), "not a GPX, KML or GeoJSON"},
        {"deep JSON object", "{\"a\":" + repeated("[", 100000) + repeated("]", 100000) + "}",
         "not valid JSON"},
        {"100,000 GPX points", gpxRoute(100000), "more than 1000 points"},
        {"1001 GPX points", gpxRoute(1001), "more than 1000 points"},
        {"100,000 KML points", kmlLine(repeated("1,51 ", 100000)), "more than 1000 points"},
        {"100,000 GeoJSON points", geoJsonLine("[" + repeated("[1,51],", 99999) + "[1,51]]"),
         "more than 1000 points"},
        {"1001 KML points", kmlLine(repeated("1,51 ", 1001)), "more than 1000 points"},
        {"1001 GeoJSON points", geoJsonLine("[" + repeated("[1,51],", 1000) + "[1,51]]"), "more than 1000 points"},
        {"latitude beyond 90", "<gpx><rte><rtept lat=\"90.5\" lon=\"1\"/></rte></gpx>",
         "latitude 90.5, outside -90"},
        {"longitude beyond 180", "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"-181\"/></trkseg></trk></gpx>",
         "longitude -181, outside -180"},
        {"KML latitude beyond 90", kmlLine("1,51 1,95"), "point 2 has latitude 95"},
        {"GeoJSON longitude beyond 180", geoJsonLine("[[200,10]]"), "longitude 200"},
        {"latitude not a number", "<gpx><rte><rtept lat=\"abc\" lon=\"1\"/></rte></gpx>",
         "\"abc\" is not a number"},
        {"latitude NaN", "<gpx><rte><rtept lat=\"nan\" lon=\"1\"/></rte></gpx>", "\"nan\" is not a number"},
        {"latitude inf", "<gpx><rte><rtept lat=\"inf\" lon=\"1\"/></rte></gpx>", "\"inf\" is not a number"},
        {"elevation not a number", "<gpx><rte><rtept lat=\"1\" lon=\"1\"><ele>high</ele></rtept></rte></gpx>",
         "\"high\" is not a number"},
        {"elevation beyond reason",
         "<gpx><rte><rtept lat=\"1\" lon=\"1\"><ele>1e300</ele></rtept></rte></gpx>", "beyond 100 km"},
        {"no lat attribute", "<gpx><rte><rtept lon=\"1\"/></rte></gpx>", "no lat or lon"},
        {"KML not numbers", kmlLine("a,b"), "\"a\" is not a number"},
        {"KML four numbers", kmlLine("1,2,3,4"), "not longitude,latitude"},
        {"GeoJSON strings", geoJsonLine("[[\"1\",\"51\"]]"), "not [longitude, latitude]"},
        {"GeoJSON one number", geoJsonLine("[[1]]"), "not [longitude, latitude]"},
        {"GeoJSON coordinates not a list", geoJsonLine("7"), "not a list of positions"},
        {"GPX without a route", "<gpx><wpt lat=\"1\" lon=\"1\"/></gpx>", "no route or track"},
        {"KML without a line",
         "<kml><Placemark><Point><coordinates>1,2</coordinates></Point></Placemark></kml>", "no LineString"},
        {"GeoJSON without a line", R"({"type":"Feature","geometry":{"type":"Point","coordinates":[1,2]}})",
         "no LineString"},
        {"empty route", "<gpx><rte></rte></gpx>", "no points"},
        {"empty line", geoJsonLine("[]"), "no points"},
        {"other XML", "<html><body/></html>", "neither GPX nor KML"},
        {"not XML", "%PDF-1.4", "not a GPX, KML or GeoJSON"},
        {"empty", "", "not a GPX, KML or GeoJSON"},
        {"broken XML", "<gpx><rte><rtept lat=\"1\" lon=", "not well-formed XML"},
        {"broken JSON", "{\"type\":", "not valid JSON"},
        {"NUL bytes", QByteArray("<gpx>\0\0\0</gpx>", 15), "not well-formed XML"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RouteReading r = ReadRouteData(c.data, QStringLiteral("hostile.route"));
        EXPECT_FALSE(r.ok());
        // No part of a route may come back with a refusal. In the KML case with latitude 95 the
        // first point is good, and it must not be returned either.
        EXPECT_TRUE(r.points.empty());
        // The name passed in is used only to word the message here; the data comes from memory and
        // no such file is opened.
        EXPECT_TRUE(r.message().startsWith(QStringLiteral("hostile.route: "))) << r.message().toStdString();
        EXPECT_TRUE(r.message().contains(QString::fromLatin1(c.words))) << r.message().toStdString();
    }
}

TEST(RouteReader, ReadsWhatMapToolsWrite)
{
    // Describes the last point, not the first: if it is right and the count is right, the reader
    // went through the whole line and stopped where it should.
    struct Case
    {
        const char *what;
        QByteArray data;
        ExchangeFormat format;
        size_t points;
        double lastLat, lastLon;
        std::optional<double> lastElevation;
        const char *lastName;
    };
    // One line is taken per file. The GPX case joins both segments of the track but leaves out the
    // waypoint before it and the route after it. The GeoJSON case takes the first line of the
    // MultiLineString, with 300 as its elevation, and ignores the fourth number and the second
    // line. Names are trimmed, and a name inside extensions does not replace the point's own.
    const Case cases[] = {
        {"1000 points, the limit", gpxRoute(1000), ExchangeFormat::Gpx, 1000, 51.999, 1, {}, ""},
        {"1000 KML points, the limit", kmlLine(repeated("1,51 ", 999) + "2,52"), ExchangeFormat::Kml, 1000, 52, 2,
         {}, ""},
        {"1000 GeoJSON points, the limit", geoJsonLine("[" + repeated("[1,51],", 999) + "[2,52]]"),
         ExchangeFormat::GeoJson, 1000, 52, 2, {}, ""},
        {"GPX 1.0 track over two segments, names and elevations",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?><gpx xmlns=\"http://www.topografix.com/GPX/1/0\"><wpt lat=\"9\" "
         "lon=\"9\"/>"
         "<trk><name>T</name><trkseg><trkpt lat=\"51\" lon=\"1\"><ele>10</ele></trkpt></trkseg>"
         "<trkseg><trkpt lat=\"52\" lon=\"-1.5\"><ele> 20.5 </ele><name>\n  Last one\n</name>"
         "<extensions><name>not this</name></extensions></trkpt></trkseg></trk>"
         "<rte><rtept lat=\"0\" lon=\"0\"/></rte></gpx>",
         ExchangeFormat::Gpx, 2, 52, -1.5, 20.5, "Last one"},
        {"empty names and elevations",
         "<gpx><rte><rtept lat=\"1\" lon=\"2\"><ele/><name></name></rtept></rte></gpx>",
         ExchangeFormat::Gpx,
         1,
         1,
         2,
         {},
         ""},
        {"KML in a folder, blanks after commas, absolute",
         "<kml "
         "xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Folder><Placemark><MultiGeometry><LineString>"
         "<altitudeMode>absolute</altitudeMode><coordinates>\n 1, 51, 100\n\t2 ,52 ,200 </coordinates>"
         "</LineString></MultiGeometry></Placemark></Folder></Document></kml>",
         ExchangeFormat::Kml, 2, 52, 2, 200, ""},
        {"KML on the ground: altitudes mean nothing",
         kmlLine("1,51,0 2,52,0"),
         ExchangeFormat::Kml,
         2,
         52,
         2,
         {},
         ""},
        {"GeoJSON MultiLineString in a collection",
         R"({"type":"FeatureCollection","features":[{"type":"Feature","geometry":{"type":"Point","coordinates":[0,0]}},)"
         R"({"type":"Feature","geometry":{"type":"GeometryCollection","geometries":[{"type":"MultiLineString",)"
         R"("coordinates":[[[1,51],[2,52,300,7]],[[5,5],[6,6]]]}]}}]})",
         ExchangeFormat::GeoJson, 2, 52, 2, 300, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RouteReading r = ReadRouteData(c.data, QStringLiteral("route"));
        // Has to stop the case on a refusal, since the checks below look at the last point and an
        // empty route has none.
        ASSERT_TRUE(r.ok()) << r.message().toStdString();
        EXPECT_EQ(r.format, c.format);
        ASSERT_EQ(r.points.size(), c.points);
        EXPECT_DOUBLE_EQ(r.points.back().latitude, c.lastLat);
        EXPECT_DOUBLE_EQ(r.points.back().longitude, c.lastLon);
        // Both sides are optional, so a missing elevation and an elevation of 0 are not equal. The
        // line on the ground, with 0 as its third number, must come back with none.
        EXPECT_EQ(r.points.back().elevation, c.lastElevation);
        EXPECT_EQ(r.points.back().name, QString::fromLatin1(c.lastName));
    }
}

// The largest mission whose GeoJSON export still is a route file (30,000 units and a path of
// the most waypoints a route holds, just under 16 MB): the export is inside the counts GeoJSON
// is held to, and its line is read back whole.
TEST(RouteReader, TheExportOfTheLargestMissionStillGivesItsLine)
{
    TempDir dir;
    QByteArray mission = "[mission]\r\ntitle=Everything\r\n[unit_type.0]\r\ntype_id=1101\r\nallegiance=1\r\n"
                         "[waypoint_path.0]\r\nid=5000\r\n";
    // Spreads the waypoints so that each has a position of its own. The last, number 999, has 999
    // % 10 = 9, 999 % 60 = 39 and 999 / 60 = 16, which gives N59 39.125 and E1 16.500. The checks
    // at the end of the test expect just this point.
    for (int k = 0; k < kMaxRoutePoints; ++k)
        mission += "waypointname." + QByteArray::number(k) + "=Turn " + QByteArray::number(k) +
                   "\r\nwaypoint." + QByteArray::number(k) + "=0,1,N5" + QByteArray::number(k % 10) + " " +
                   QByteArray::number(k % 60) + ".125,E1 " + QByteArray::number(k / 60) +
                   ".500,15000,,,,450,,0\r\n";
    const int units = 30000;
    // The ids start again after 9000 units, so unit 9000 has the id 1000 once more. The feature
    // count below still asks for every unit, so units that share an id must not be merged.
    for (int i = 0; i < units; ++i)
        mission += "[unit." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(1000 + i % 9000) +
                   "\r\ntype_id=1101\r\nname=Hurricane " + QByteArray::number(i) +
                   "\r\nposition_lat=N51 6.684\r\nposition_lon=E1 9.000\r\nposition_alt=1000\r\n";
    const QString path = dir.write(QStringLiteral("everything.mis"), mission);
    const Result<MissionExport> exported = ExportMission(path, ExchangeFormat::GeoJson, QString());
    ASSERT_TRUE(exported.ok()) << exported.reason().toStdString();
    ASSERT_LT(exported->data.size(), kMaxRouteFileBytes);
    // Keeps the test honest from below: the export has to pass nine tenths of the limit,
    // 15,099,489 bytes. If the export ever becomes much shorter, the number of units has to grow
    // for this to remain a test of a large file.
    ASSERT_GT(exported->data.size(), kMaxRouteFileBytes / 10 * 9) << "a mission near the largest";
    const QJsonArray features = QJsonDocument::fromJson(exported->data).object().value(u"features").toArray();
    // 30,000 units, 1000 waypoints and one line make 31,001 features. The mission has no runways
    // and no map area, so nothing else is added.
    ASSERT_EQ(features.size(), units + kMaxRoutePoints + 1) << "every unit, every waypoint, the line";

    // The line comes after all the other features in the count above, and the reader must still
    // reach it and return all its points.
    const RouteReading r = ReadRouteData(exported->data, QStringLiteral("everything.geojson"));
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
    ASSERT_EQ(r.points.size(), size_t(kMaxRoutePoints));
    EXPECT_NEAR(r.points.back().latitude, 59 + 39.125 / 60, 1e-6);
    EXPECT_NEAR(r.points.back().longitude, 1 + 16.5 / 60, 1e-6);
}

TEST(RouteReader, RefusesLargeFilesBeforeReadingThem)
{
    TempDir dir;
    // One byte above the limit shows where it lies, and 200 MB shows that the size alone decides.
    // The content would be refused as well, but with other words, so the exact message below
    // proves which check came first.
    for (qint64 size : {kMaxRouteFileBytes + 1, qint64(200) * 1024 * 1024}) {
        const QString path = dir.file(QStringLiteral("big%1.geojson").arg(size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{");
        ASSERT_TRUE(f.resize(size)); // sparse: nothing of it is ever read
        f.close();
        const RouteReading r = ReadRouteFile(path);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.message(),
                  path + QStringLiteral(": it is %1 bytes; route files of at most 16 MB (16777216 bytes) "
                                        "are read")
                             .arg(size));
    }
    // Just at the limit the content decides.
    const QString path = dir.file(QStringLiteral("limit.json"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(geoJsonLine("[[1,51],[2,52]]"));
    // Fills the file with blanks up to exactly 16,777,216 bytes. Blanks after a JSON value are
    // allowed, so the file is still a good route and the limit itself counts as permitted.
    f.write(QByteArray(kMaxRouteFileBytes - f.size(), ' '));
    f.close();
    EXPECT_TRUE(ReadRouteFile(path).ok());
    EXPECT_EQ(ReadRouteFile(dir.file(QStringLiteral("none.gpx"))).message(),
              dir.file(QStringLiteral("none.gpx")) + QStringLiteral(": no such file"));
}

// ---------------------------------------------------------------------------------------------
// The tool's commands

struct Streams
{
    QString outText, errText;
    QTextStream out{&outText}, err{&errText};
};

TEST_F(ExportFixture, ExportCommand)
{
    struct Case
    {
        QStringList args;
        int exit;
        const char *err;
    };
    const QString out = dir.file(QStringLiteral("cmd.kml"));
    // The exit code is 2 for wrong arguments or an input file that isn't there, 1 when the output
    // can't be written, and 0 when the export is done, even if a record was left out and reported
    // on the error stream. The last case also shows that options may stand before the mission and
    // that the format's name may be in capitals.
    const Case cases[] = {
        {{}, 2, "usage: brisca-tool export"},
        {{mission}, 2, "usage:"},
        {{mission, QStringLiteral("--format"), QStringLiteral("shp")}, 2, "usage:"},
        {{mission, QStringLiteral("--format")}, 2, "usage:"},
        {{mission, mission, QStringLiteral("--format"), QStringLiteral("kml")}, 2, "usage:"},
        {{mission, QStringLiteral("--bogus"), QStringLiteral("--format"), QStringLiteral("kml")},
         2,
         "usage:"},
        {{dir.file(QStringLiteral("no.mis")), QStringLiteral("--format"), QStringLiteral("kml")},
         2,
         "no.mis: no such file"},
        {{mission, QStringLiteral("--format"), QStringLiteral("kml"), QStringLiteral("--settings"),
          dir.file(QStringLiteral("no.ini"))},
         2,
         "no.ini: no such file"},
        {{mission, QStringLiteral("--format"), QStringLiteral("kml"), QStringLiteral("-o"),
          dir.file(QStringLiteral("no/such/folder.kml"))},
         1,
         "folder.kml: cannot be written"},
        {{QStringLiteral("-o"), out, mission, QStringLiteral("--format"), QStringLiteral("KML"),
          QStringLiteral("--settings"), settings},
         0,
         "unit.2: its position is not a coordinate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        Streams s;
        EXPECT_EQ(RunExportCommand(c.args, s.out, s.err), c.exit);
        EXPECT_TRUE(s.errText.contains(QString::fromLatin1(c.err))) << s.errText.toStdString();
    }
    // Reads the file that the last case wrote with -o. Three runways mean that the outline is
    // there, so the --settings file was used.
    EXPECT_EQ(ogrCounts(out).value(QStringLiteral("Runways")), 3);

    // Without -o the file goes to standard output.
    Streams s;
    ASSERT_EQ(
        RunExportCommand({mission, QStringLiteral("--format"), QStringLiteral("geojson")}, s.out, s.err), 0);
    // Parsing the whole output shows that nothing but the document goes to standard output; a
    // notice about unit.2 in between would make it unreadable as JSON.
    const QJsonDocument doc = QJsonDocument::fromJson(s.outText.toUtf8());
    // The Brisca.ini beside the program (the build's, whose catalogue knows HAWK) gives the outline.
    EXPECT_EQ(doc.object().value(u"features").toArray().size(), 13);
}

TEST_F(ExportFixture, ImportRouteCommand)
{
    // The first point has no elevation and the second has 2438.4 metres, which is 8000 feet.
    const QString route =
        dir.write(QStringLiteral("r.geojson"), geoJsonLine("[[1.15,51.1114],[1.5,51.25,2438.4]]"));
    const QString bad =
        dir.write(QStringLiteral("bad.gpx"), "<gpx><rte><rtept lat=\"99\" lon=\"1\"/></rte></gpx>");
    struct Case
    {
        QStringList args;
        int exit;
        const char *text; // in the error stream, or the output when done
    };
    // The case that succeeds stands last, because it changes the mission the others are checked
    // against. The exit code is 2 for wrong arguments and for a route or mission that can't be
    // read, and 1 when both can be read but the import is refused, as for the path number 7 that
    // the mission doesn't have.
    const Case cases[] = {
        {{route, mission}, 2, "usage: brisca-tool import-route"},
        {{route, mission, QStringLiteral("x")}, 2, "usage:"},
        {{route, mission, QStringLiteral("-1")}, 2, "usage:"},
        {{route, mission, QStringLiteral("")}, 2, "usage:"},
        {{dir.file(QStringLiteral("none.gpx")), mission, QStringLiteral("0")}, 2, "none.gpx: no such file"},
        {{bad, mission, QStringLiteral("0")}, 2, "bad.gpx: point 1 has latitude 99"},
        {{route, dir.file(QStringLiteral("none.mis")), QStringLiteral("0")}, 2, "none.mis: no such file"},
        {{route, mission, QStringLiteral("7")}, 1, "waypoint_path.7 has no id"},
        {{route, mission, QStringLiteral("0")},
         0,
         "waypoint_path.0 now holds 2 waypoints (1 old waypoint removed)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const QByteArray before = readBytes(mission);
        Streams s;
        EXPECT_EQ(RunImportRouteCommand(c.args, s.out, s.err), c.exit);
        // A success is reported on the output and a refusal on the error stream, so the stream to
        // look at depends on the exit code.
        EXPECT_TRUE((c.exit == 0 ? s.outText : s.errText).contains(QString::fromLatin1(c.text)))
            << s.outText.toStdString() << s.errText.toStdString();
        if (c.exit != 0) {
            EXPECT_EQ(readBytes(mission), before);
        }
    }
    // The waypoint moved keeps its speed.
    EXPECT_EQ(ReadMissionKeyAt(mission, u"waypoint_path.0", u"waypoint.1"),
              QStringLiteral("0,1,N51 15.000,E1 30.000,8000,,,,420,,0"));
}

// Every refusal of a route or mission is worded "<file>: <why>", the empty name too, so a
// script that splits at the first ": " still finds the file.
TEST_F(ExportFixture, ARefusalOfAnUnnamedFileStillLeadsWithItsName)
{
    const QString route =
        dir.write(QStringLiteral("r.geojson"), geoJsonLine("[[1.15,51.1114],[1.5,51.25,2438.4]]"));
    struct Case
    {
        QStringList args;
        int exit;
        const char *err; // the whole error stream
    };
    // The tool puts its own name in front, then comes the empty file name and then the reason, so
    // two colons follow each other. The second case gives only the beginning, as the reason itself
    // is not fixed here.
    const Case cases[] = {
        {{route, QString(), QStringLiteral("0")}, 2, "brisca-tool: : no such file\n"},
        {{QString(), mission, QStringLiteral("0")}, 2, "brisca-tool: : "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u'|').toStdString());
        Streams s;
        EXPECT_EQ(RunImportRouteCommand(c.args, s.out, s.err), c.exit);
        EXPECT_TRUE(s.errText.startsWith(QString::fromLatin1(c.err))) << s.errText.toStdString();
        // The beginning alone would also match a message with no reason after it. That bare form
        // is 16 characters long, so anything longer must hold some words.
        EXPECT_GT(s.errText.size(), qsizetype(std::strlen("brisca-tool: : \n"))) << "a reason follows";
    }
    // The reader follows the same form when called directly, without the tool's name in front: an
    // empty name leaves the colon at the start of the message.
    const RouteReading unnamed = ReadRouteData("not a route", QString());
    ASSERT_FALSE(unnamed.ok());
    EXPECT_EQ(unnamed.message(), QStringLiteral(": it is not a GPX, KML or GeoJSON file"));
}

} // namespace
