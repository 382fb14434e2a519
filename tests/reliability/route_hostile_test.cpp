// Hostile route files imported by brisca-tool in a child process, one table row each: the tool
// refuses what it must with a message naming the file and leaves the mission's bytes alone,
// stores odd names so they read back the same, never resolves an entity, and its peak memory
// (the child's maximum resident set, as the system counts it) stays within a bound that reading a 200 MB
// file whole would break.
#include "measure/process_measure.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "route/route_reader.h"
#include "support/temp_files.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace brisca;
using namespace brisca::test;

namespace {

// A mission with a path to import into; its template waypoint, name and note are replaced.
const QByteArray kMission = "; written by hand\r\n"
                            "[MAIN]\r\nMAP=Channel\r\n"
                            "[waypoint_path.0]\r\nid=5000\r\n"
                            "waypointname.0=Start\r\n"
                            "waypoint.0=0,1,N51 6.684,E1 9.000,550,,,,180,12:00,1\r\n"
                            "waypointtip.0=Scramble\r\n"
                            "waypointname.1=Two\r\n"
                            "waypoint.1=0,1,N51 5.000,E1 30.000,15000,,,,450,,1\r\n"
                            "[strings]\r\n\"wp1\"=0,1,N51 8.000,E1 19.000,8000,,,,420,,0\r\n";

// What a file outside must never leak into the output or the mission.
const QByteArray kSecret = "TOP-SECRET-4711";

constexpr qint64 kMiB = 1024 * 1024;
// Memory is measured in the build the tests run in; the address sanitizer's shadow, red zones
// and quarantine about double a peak.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kBuildFactor = 2;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr qint64 kBuildFactor = 2;
#else
constexpr qint64 kBuildFactor = 1;
#endif
#else
constexpr qint64 kBuildFactor = 1;
#endif
// A file over the size limit is refused before any of it is read: the tool stays near its
// start (about 10 MB; the measure cannot go below this test's own 20 MB, 70 MB with the
// sanitizer), far below what reading 200 MB whole takes.
constexpr qint64 kUnreadBound = 64 * kMiB * kBuildFactor;
// Files up to the limit are read whole and parsed; the largest XML peaks (KML coordinates to
// the limit, held as text) measured 123 MB, 190 MB with the sanitizer.
constexpr qint64 kBound = 200 * kMiB * kBuildFactor;
// GeoJSON whose arrays, objects and values are counted past their limits is refused before
// QJsonDocument sees it, holding only the file's bytes: 31 MB measured, 77 MB with the
// sanitizer. Parsed, nothing but short positions at the size limit took 443 MB (27 times the
// file), one-number arrays 752 MB.
constexpr qint64 kCountedBound = 64 * kMiB * kBuildFactor;
// Parsed just inside both counts, to the size limit, with a string in every array: the most a
// GeoJSON file can take, 156 MB measured (370 MB with the sanitizer, whose red zones weigh on
// so many small blocks).
constexpr qint64 kParsedJsonBound = 240 * kMiB * kBuildFactor;

struct ToolRun
{
    int exit = -1;
    QString output; // stdout and stderr together
    qint64 peakBytes = 0;
    qint64 parentBytes = 0; // this process's resident set when the child started
};

// Runs brisca-tool with `args` and waits for it; its peak resident set is its own, measured
// by the system. Nothing large is held here while it runs (the route files are written piece
// by piece), since on some systems a child's figure starts from this process's.
ToolRun runTool(const QStringList &args, const QString &outputFile)
{
    ToolRun run;
    const QString program = QStringLiteral(BRISCA_BIN_DIR "/brisca-tool");
    run.parentBytes = measure::residentBytes();
    const measure::MeasuredRun measured =
        measure::runMeasured(program, args, outputFile, measure::ChildErrors::WithOutput);
    if (!measured.ran) {
        ADD_FAILURE() << "cannot run " << program.toStdString() << ": " << measured.error.toStdString();
        return run;
    }
    run.exit = measured.exitCode;
    run.peakBytes = measured.peakBytes;
    if (run.peakBytes < 0)
        ADD_FAILURE() << "the system told nothing of the tool's memory";
    run.output = QString::fromLocal8Bit(readBytes(outputFile));
    return run;
}

// A route file: head, then piece `times` times (as often as fits in the size limit when
// times < 0), then tail; "@DIR@" in the head stands for the folder of the secret files. With
// sparseSize, a file of that many bytes that is a hole after its head: nothing of it is stored
// or in memory unless a reader reads it.
struct Content
{
    QByteArray head;
    QByteArray piece = {};
    qint64 times = 0;
    QByteArray tail = {};
    qint64 sparseSize = 0;
};

constexpr qint64 kToTheLimit = -1;

void writeContent(const Content &c, const QString &path, const QString &dir)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray head = QByteArray(c.head).replace("@DIR@", QFile::encodeName(dir));
    ASSERT_EQ(f.write(head), head.size());
    if (c.sparseSize > 0) {
        ASSERT_TRUE(f.resize(c.sparseSize));
        return;
    }
    qint64 times = c.times;
    if (times < 0)
        times = (kMaxRouteFileBytes - head.size() - c.tail.size()) / c.piece.size();
    // Pieces are written in batches, so this process never holds the file.
    const qint64 perBatch = std::max<qint64>(1, 65536 / std::max<qint64>(1, c.piece.size()));
    QByteArray batch;
    for (qint64 i = 0; i < perBatch; ++i)
        batch += c.piece;
    for (qint64 left = times; left > 0; left -= perBatch) {
        const qint64 n = std::min(left, perBatch);
        ASSERT_EQ(f.write(batch.constData(), n * c.piece.size()), n * c.piece.size());
    }
    ASSERT_EQ(f.write(c.tail), c.tail.size());
}

QByteArray repeated(const QByteArray &piece, int times) { return piece.repeated(times); }

const QByteArray kGpxHead =
    "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><rte>";
const QByteArray kGpxTail = "</rte></gpx>";
const QByteArray kKmlHead =
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Placemark><LineString><coordinates>";
const QByteArray kKmlTail = "</coordinates></LineString></Placemark></kml>";
const QByteArray kJsonHead = R"({"type":"Feature","geometry":{"type":"LineString","coordinates":)";
const QByteArray kJsonTail = "}}";

Content gpx(const QByteArray &points)
{
    return {kGpxHead + points + kGpxTail};
}
Content gpxNamed(const QByteArray &name)
{
    return gpx("<rtept lat=\"51\" lon=\"1\"><name>" + name + "</name></rtept>");
}
Content kml(const QByteArray &coordinates)
{
    return {kKmlHead + coordinates + kKmlTail};
}
Content geoJson(const QByteArray &coordinates)
{
    return {kJsonHead + coordinates + kJsonTail};
}

QByteArray laughs()
{
    QByteArray b = "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n<!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i)
        b += "<!ENTITY lol" + QByteArray::number(i) + " \"" +
             repeated("&lol" + QByteArray::number(i - 1) + ";", 10) + "\">\n";
    return b + "]>\n<gpx><rte><rtept lat=\"1\" lon=\"1\"><name>&lol9;</name></rtept></rte></gpx>";
}

enum class Outcome { Written, Refused, Unreadable };

struct Case
{
    const char *what;
    Content content;
    Outcome outcome;
    const char *words;               // part of the message
    std::vector<QString> names = {}; // written: what waypointname.K reads afterwards
    qint64 bound = kBound;
};

std::vector<Case> cases()
{
    const QByteArray point = "<rtept lat=\"51.5\" lon=\"1.25\"/>";
    return {
        // Size
        {"a 200 MB GeoJSON file",
         {"{\"type\":", {}, 0, {}, 200 * kMiB},
         Outcome::Unreadable,
         "it is 209715200 bytes; route files of at most 16 MB (16777216 bytes) are read",
         {},
         kUnreadBound},
        {"a 200 MB GPX file",
         {"<gpx><rte>", {}, 0, {}, 200 * kMiB},
         Outcome::Unreadable,
         "it is 209715200 bytes; route files of at most 16 MB",
         {},
         kUnreadBound},
        {"one byte over 16 MB",
         {"{", {}, 0, {}, kMaxRouteFileBytes + 1},
         Outcome::Unreadable,
         "it is 16777217 bytes",
         {},
         kUnreadBound},
        // Nesting
        {"elements nested a million deep",
         {"<gpx>", "<a>", 1000000},
         Outcome::Unreadable,
         "its elements nest deeper than 256 levels"},
        {"KML folders nested 300 deep",
         {"<kml>" + repeated("<Folder>", 300) +
          "<Placemark><LineString><coordinates>1,51</coordinates>"
          "</LineString></Placemark>" +
          repeated("</Folder>", 300) + "</kml>"},
         Outcome::Unreadable,
         "deeper than 256"},
        {"JSON arrays nested to the size limit",
         {"{\"type\":\"Feature\",\"geometry\":", "[", kToTheLimit},
         Outcome::Unreadable,
         "it holds more than 250000 JSON arrays and objects; GeoJSON files of at most 250000 are read",
         {},
         kCountedBound},
        // Entities
        {"entity expansion bomb", {laughs()}, Outcome::Unreadable, "document type declaration"},
        {"one large entity used a million times",
         {"<!DOCTYPE gpx [<!ENTITY a \"" + repeated("x", 10000) +
              "\">]><gpx><rte><rtept lat=\"1\" lon=\"1\"><name>",
          "&a;", 1000000, "</name></rtept></rte></gpx>"},
         Outcome::Unreadable,
         "document type declaration"},
        {"external entity naming a file beside it",
         {"<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY xxe SYSTEM \"file://@DIR@/secret.txt\">]>"
          "<gpx><rte><rtept lat=\"1\" lon=\"1\"><name>&xxe;</name></rtept></rte></gpx>"},
         Outcome::Unreadable,
         "document type declaration"},
        {"external entity by a relative name",
         {"<!DOCTYPE kml [<!ENTITY xxe SYSTEM \"secret.txt\">]><kml><Placemark><name>&xxe;</name>"
          "<LineString><coordinates>1,51</coordinates></LineString></Placemark></kml>"},
         Outcome::Unreadable,
         "document type declaration"},
        {"external DTD defining the entity",
         {"<?xml version=\"1.0\"?><!DOCTYPE gpx SYSTEM \"file://@DIR@/secret.dtd\">"
          "<gpx><rte><rtept lat=\"1\" lon=\"1\"><name>&xxe;</name></rtept></rte></gpx>"},
         Outcome::Unreadable,
         "document type declaration"},
        {"external parameter entity",
         {"<!DOCTYPE gpx [<!ENTITY % ext SYSTEM \"file://@DIR@/secret.dtd\"> %ext;]>"
          "<gpx><rte><rtept lat=\"1\" lon=\"1\"><name>&xxe;</name></rtept></rte></gpx>"},
         Outcome::Unreadable,
         "document type declaration"},
        {"an entity never declared", gpxNamed("&xxe;"), Outcome::Unreadable,
         "it is not well-formed XML (line 2, column 101: Entity 'xxe' not declared.)"},
        // Points
        {"100,000 GPX points",
         {kGpxHead, point, 100000, kGpxTail},
         Outcome::Unreadable,
         "the route has more than 1000 points; routes of at most 1000 points are read"},
        {"100,000 KML points",
         {kKmlHead, "1.25,51.5 ", 100000, kKmlTail},
         Outcome::Unreadable,
         "more than 1000 points"},
        {"100,000 GeoJSON points",
         {kJsonHead + "[", "[1.25,51.5],", 99999, "[1.25,51.5]]" + kJsonTail},
         Outcome::Unreadable,
         "more than 1000 points"},
        {"1001 GPX points", {kGpxHead, point, 1001, kGpxTail}, Outcome::Unreadable, "more than 1000 points"},
        {"GPX points to the size limit",
         {"<gpx><rte>", "<rtept lat=\"51\" lon=\"1\"/>", kToTheLimit, "</rte></gpx>"},
         Outcome::Unreadable,
         "more than 1000 points"},
        {"KML points to the size limit",
         {kKmlHead, "1,51 ", kToTheLimit, kKmlTail},
         Outcome::Unreadable,
         "more than 1000 points"},
        {"GeoJSON points to the size limit",
         {R"({"type":"LineString","coordinates":[)", "[1,51],", kToTheLimit, "[1,51]]}"},
         Outcome::Unreadable,
         "it holds more than 250000 JSON arrays and objects",
         {},
         kCountedBound},
        {"GeoJSON one-number arrays to the size limit",
         {R"({"type":"LineString","coordinates":[)", "[1],", kToTheLimit, "[1]]}"},
         Outcome::Unreadable,
         "it holds more than 250000 JSON arrays and objects",
         {},
         kCountedBound},
        {"GeoJSON objects to the size limit",
         {R"({"type":"FeatureCollection","features":[)", "{\"a\":1},", kToTheLimit, "{}]}"},
         Outcome::Unreadable,
         "it holds more than 250000 JSON arrays and objects",
         {},
         kCountedBound},
        {"GeoJSON numbers to the size limit",
         {R"({"type":"Feature","properties":{"a":[)", "1,", kToTheLimit, "1]}}"},
         Outcome::Unreadable,
         "it holds more than 1000000 JSON values; GeoJSON files of at most 1000000 are read",
         {},
         kCountedBound},
        {"GeoJSON empty strings to the size limit",
         {R"({"type":"Feature","properties":{"a":[)", "\"\",", kToTheLimit, "\"\"]}}"},
         Outcome::Unreadable,
         "more than 1000000 JSON values",
         {},
         kCountedBound},
        // Brackets and commas inside strings are no structure: just inside both counts, the
        // file is parsed and its line taken.
        {"GeoJSON just inside both counts, to the size limit",
         {R"({"type":"Feature","properties":{"a":[)",
          "[\"[{,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\\\"\",1,51],", 249990,
          R"(1]},"geometry":{"type":"LineString","coordinates":[[1,51],[2,52]]}})"},
         Outcome::Written,
         "now holds 2 waypoints",
         // Unnamed points keep the names of the waypoints they move.
         {QStringLiteral("Start"), QStringLiteral("Two")},
         kParsedJsonBound},
        {"a name as long as the size limit",
         {kGpxHead + "<rtept lat=\"51\" lon=\"1\"><name>", "x", kToTheLimit, "</name></rtept>" + kGpxTail},
         Outcome::Refused,
         "is longer than the 1023 characters a mission value reads back"},
        // Coordinates
        {"latitude 91", gpx("<rtept lat=\"91\" lon=\"1\"/>"), Outcome::Unreadable,
         "point 1 has latitude 91, outside -90 to 90"},
        {"longitude just beyond -180",
         gpx("<rtept lat=\"1\" lon=\"1\"/><rtept lat=\"1\" lon=\"-180.0001\"/>"), Outcome::Unreadable,
         "point 2 has longitude -180.0001, outside -180 to 180"},
        {"KML latitude -95", kml("1,51 1,-95"), Outcome::Unreadable, "point 2 has latitude -95"},
        {"GeoJSON longitude 1000", geoJson("[[1000,51]]"), Outcome::Unreadable, "longitude 1000"},
        {"latitude not a number", gpx("<rtept lat=\"north\" lon=\"1\"/>"), Outcome::Unreadable,
         "the latitude \"north\" is not a number"},
        {"latitude NaN", gpx("<rtept lat=\"NaN\" lon=\"1\"/>"), Outcome::Unreadable,
         "\"NaN\" is not a number"},
        {"latitude overflowing a double", gpx("<rtept lat=\"1e999\" lon=\"1\"/>"), Outcome::Unreadable,
         "\"1e999\" is not a number"},
        {"latitude empty", gpx("<rtept lat=\"\" lon=\"1\"/>"), Outcome::Unreadable, "is not a number"},
        {"latitude with a decimal comma", gpx("<rtept lat=\"51,5\" lon=\"1\"/>"), Outcome::Unreadable,
         "\"51,5\" is not a number"},
        {"KML coordinates not numbers", kml("east,north"), Outcome::Unreadable,
         "the longitude \"east\" is not a number"},
        {"GeoJSON coordinates as strings", geoJson("[[\"1\",\"51\"]]"), Outcome::Unreadable,
         "point 1 is not [longitude, latitude]"},
        {"GeoJSON coordinate overflowing a double", geoJson("[[1,1e999]]"), Outcome::Unreadable,
         "it is not valid JSON (at byte 73: illegal number)"},
        {"GeoJSON null coordinate", geoJson("[[1,null]]"), Outcome::Unreadable,
         "point 1 is not [longitude, latitude]"},
        // Names
        {"empty names",
         gpx("<rtept lat=\"51\" lon=\"1\"><name></name></rtept>"
             "<rtept lat=\"51\" lon=\"2\"><name>  \t </name></rtept>"
             "<rtept lat=\"51\" lon=\"3\"/>"),
         Outcome::Written,
         "now holds 3 waypoints",
         {QStringLiteral("Start"), QStringLiteral("Two"), QString()}},
        {"names with %, [ and ;",
         gpx("<rtept lat=\"51\" lon=\"1\"><name>50% [fuel]; go</name></rtept>"
             "<rtept lat=\"51\" lon=\"2\"><name>[waypoint_path.0]</name></rtept>"
             "<rtept lat=\"51\" lon=\"3\"><name>;not a comment</name></rtept>"
             "<rtept lat=\"51\" lon=\"4\"><name>%</name></rtept>"
             "<rtept lat=\"51\" lon=\"5\"><name>%x</name></rtept>"
             "<rtept lat=\"51\" lon=\"6\"><name>a=b=c</name></rtept>"
             "<rtept lat=\"51\" lon=\"7\"><name>[</name></rtept>"),
         Outcome::Written,
         "now holds 7 waypoints",
         {QStringLiteral("50% [fuel]; go"), QStringLiteral("[waypoint_path.0]"),
          QStringLiteral(";not a comment"), QStringLiteral("%"), QStringLiteral("%x"),
          QStringLiteral("a=b=c"), QStringLiteral("[")}},
        {"a name holding a line feed", gpxNamed("two&#10;lines"), Outcome::Refused,
         "the name of point 1 (\"two\nlines\") holds a line break, which a mission value cannot hold"},
        {"a name holding a carriage return", gpxNamed("two&#13;lines"), Outcome::Refused,
         "holds a line break"},
        {"a name holding a new section", gpxNamed("x\r\n[MAIN]\r\nMAP=Elsewhere"), Outcome::Refused,
         "holds a line break"},
        {"a name like a %reference%", gpxNamed("%wp1%"), Outcome::Refused,
         "starts with %, which the editor reads as a reference to a shared text"},
    };
}

} // namespace

TEST(RouteHostile, RefusedOrStoredWithBoundedMemory)
{
    TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("mission")));
    dir.write(QStringLiteral("secret.txt"), kSecret);
    dir.write(QStringLiteral("secret.dtd"), "<!ENTITY xxe \"" + kSecret + "\">");
    const QString missionDir = dir.file(QStringLiteral("mission"));
    const QString mission = QDir(missionDir).filePath(QStringLiteral("hostile.mis"));
    const QString route = dir.file(QStringLiteral("hostile.route"));

    for (const Case &c : cases()) {
        SCOPED_TRACE(c.what);
        QFile::remove(route);
        writeContent(c.content, route, dir.path());
        dir.write(QStringLiteral("mission/hostile.mis"), kMission);

        const ToolRun run = runTool({QStringLiteral("import-route"), route, mission, QStringLiteral("0")},
                                    dir.file(QStringLiteral("output.txt")));
        // The figures, for the test report (--gtest_output=xml).
        RecordProperty(c.what, std::to_string(run.peakBytes / 1024) + " kB peak, this process " +
                                   std::to_string(run.parentBytes / 1024) + " kB");
        const QString words = QString::fromUtf8(c.words);
        EXPECT_TRUE(run.output.contains(words)) << run.output.left(400).toStdString();
        EXPECT_LT(run.peakBytes, c.bound) << "peak " << run.peakBytes / kMiB << " MB; this process held "
                                          << run.parentBytes / kMiB << " MB";
        EXPECT_FALSE(run.output.toUtf8().contains(kSecret));
        const QByteArray after = readBytes(mission);
        EXPECT_FALSE(after.contains(kSecret));
        EXPECT_EQ(QDir(missionDir).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("hostile.mis")});

        switch (c.outcome) {
        case Outcome::Unreadable:
            EXPECT_EQ(run.exit, 2);
            EXPECT_TRUE(run.output.startsWith(QStringLiteral("brisca-tool: ") + route + QStringLiteral(": ")))
                << run.output.left(400).toStdString();
            EXPECT_EQ(after, kMission);
            break;
        case Outcome::Refused:
            EXPECT_EQ(run.exit, 1);
            EXPECT_TRUE(
                run.output.startsWith(QStringLiteral("brisca-tool: ") + mission + QStringLiteral(": ")))
                << run.output.left(400).toStdString();
            EXPECT_TRUE(run.output.contains(QStringLiteral("(route ") + route + u')'));
            EXPECT_EQ(after, kMission);
            break;
        case Outcome::Written: {
            EXPECT_EQ(run.exit, 0);
            EXPECT_EQ(run.output.trimmed(), mission + QStringLiteral(": waypoint_path.0 ") + words +
                                                QStringLiteral(" from ") + route);
            ProfileCache::instance().clear(); // the child wrote the file
            for (size_t k = 0; k < c.names.size(); ++k) {
                const QString key = QStringLiteral("waypointname.%1").arg(k);
                EXPECT_EQ(ReadMissionKeyAt(mission, u"waypoint_path.0", key), c.names[k])
                    << key.toStdString();
                EXPECT_FALSE(
                    ReadMissionKeyAt(mission, u"waypoint_path.0", QStringLiteral("waypoint.%1").arg(k))
                        .isEmpty());
            }
            EXPECT_TRUE(ReadMissionKeyAt(mission, u"waypoint_path.0",
                                         QStringLiteral("waypoint.%1").arg(c.names.size()))
                            .isEmpty());
            // The names made no section and no key of their own.
            EXPECT_EQ(ProfileSectionNames(mission),
                      (QStringList{QStringLiteral("MAIN"), QStringLiteral("waypoint_path.0"),
                                   QStringLiteral("strings")}));
            EXPECT_EQ(ReadMissionKeyAt(mission, u"MAIN", u"MAP"), QStringLiteral("Channel"));
            EXPECT_TRUE(after.startsWith(
                "; written by hand\r\n[MAIN]\r\nMAP=Channel\r\n[waypoint_path.0]\r\nid=5000\r\n"));
            EXPECT_TRUE(after.endsWith("[strings]\r\n\"wp1\"=0,1,N51 8.000,E1 19.000,8000,,,,420,,0\r\n"));
            break;
        }
        }
    }
}
