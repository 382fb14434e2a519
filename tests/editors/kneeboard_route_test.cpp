// The path editor's exchange buttons: "Kneeboard…" writes one PDF page per path whose figures
// are those the print file gets (read back with pdftotext), and "Import Route…" makes a route
// file the shown path's waypoints.
#include "waypoint_path_support.h"

#include "route/flight_plan.h"
#include "route/route_reader.h"
#include "print/kneeboard.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>

using namespace brisca;
using namespace brisca::test;

namespace {

const QByteArray kTwoPaths = "[mission]\r\ntitle=Channel Sweep\r\n"
                             "[waypoint_path.0]\r\nid=5000\r\n"
                             "waypoint.0=1,0,N50 0.000,E1 0.000,1500,,,,300,,0\r\nwaypointname.0=Start\r\n"
                             "waypoint.1=1,0,N50 26.971,E1 0.000,8000,,,,600,,0\r\nwaypointname.1=Turn\r\n"
                             "waypoint.2=1,0,N50 26.971,E1 42.240,12000,,,,483,,0\r\nwaypointname.2=Cruise\r\n"
                             "waypoint.3=1,0,N51 0.000,E2 0.000,1000,,,,250,,1\r\nwaypointname.3=Home\r\n"
                             "[waypoint_path.1]\r\nid=5001\r\n"
                             "waypoint.0=0,1,N51 6.684,E1 9.000,550,,,,180,,0\r\nwaypointname.0=Hawkinge\r\n"
                             "waypoint.1=0,1,N51 20.532,E1 20.766,9000,,,,420,,0\r\nwaypointname.1=Manston\r\n"
                             "waypoint.2=0,1,N51 22.000,E1 25.000,9000,,,,420,,0\r\n"
                             "waypointname.2=Over the white cliffs of Dover and home to tea\r\n";

QString run(const QString &name, const QStringList &args)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        ADD_FAILURE() << name.toStdString() << " is not installed (scripts/install-deps.sh installs it)";
        return {};
    }
    QProcess p;
    p.start(path, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << name.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList words(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

class ExchangeButtons : public WaypointPathEditorTest
{
};

TEST_F(ExchangeButtons, KneeboardHasOnePagePerPathWithTheFlightPlansFigures)
{
    useMission(kTwoPaths);
    WaypointPathEditor *w = openPaths();
    const QString pdf = dir.file(QStringLiteral("cards.pdf"));
    prompts.expectInput(QStringLiteral("PDF file for the kneeboard cards, one page per waypoint path:"), pdf)
        .expectMessage(QStringLiteral("Kneeboard cards written to ") + pdf, 64);
    prompts.pointers.clear();
    click(w, QStringLiteral("cKneeboard"));
    EXPECT_EQ(writes(), 0u) << "the mission is only read";
    EXPECT_EQ(prompts.pointers, (QList<Pointer>{Pointer::Busy, Pointer::Normal})) << "busy while the cards are made";

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();

    // The print file's lines for the same mission give the figures each card row must show.
    struct Row
    {
        QString wp, eta;
        QStringList leg; // heading, miles, leg time
        QString mph;
    };
    std::vector<std::vector<Row>> paths;
    std::vector<QString> pathIds;
    const QRegularExpression pathLine(QStringLiteral("^Waypoint Path (\\d+:\\d+)$"));
    const QRegularExpression etaLine(QStringLiteral("^  Waypoint +(\\d+) +ETA:(\\S+)$"));
    const QRegularExpression legLine(QStringLiteral("^    Heading (\\d+) deg for (\\d+) miles at (\\d+) mph for (\\S+)$"));
    for (const QString &line : FlightPlanLinesOf(mission)) {
        if (const auto m = pathLine.match(line); m.hasMatch()) {
            paths.emplace_back();
            pathIds.push_back(m.captured(1));
        } else if (const auto e = etaLine.match(line); e.hasMatch()) {
            paths.back().push_back({e.captured(1), e.captured(2), {}, {}});
        } else if (const auto l = legLine.match(line); l.hasMatch()) {
            paths.back().back().leg = {l.captured(1), l.captured(2), l.captured(4)};
            paths.back().back().mph = l.captured(3);
        }
    }
    ASSERT_EQ(paths.size(), 2u);
    // A long name wraps in its cell at blanks; its first words stand in the row.
    const QStringList names[2] = {QStringLiteral("Start Turn Cruise Home").split(u' '),
                                  QStringLiteral("Hawkinge,Manston,Over the").split(u',')};
    // Latitude, longitude, altitude and speed in mph of each waypoint, the last one's too.
    const QStringList positions[2] = {
        QStringLiteral("N50 0.000,E1 0.000,1500,186|N50 26.971,E1 0.000,8000,373|"
                       "N50 26.971,E1 42.240,12000,300|N51 0.000,E2 0.000,1000,155")
            .split(u'|'),
        QStringLiteral("N51 6.684,E1 9.000,550,112|N51 20.532,E1 20.766,9000,261|N51 22.000,E1 25.000,9000,261")
            .split(u'|')};
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const QString page = words(run(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(p + 1),
                                        QStringLiteral("-l"), QString::number(p + 1), pdf, QStringLiteral("-")}))
                                 .join(u' ');
        EXPECT_TRUE(page.startsWith(QStringLiteral("Channel Sweep Waypoint Path ") + pathIds[size_t(p)]))
            << page.toStdString();
        // Every column fits the card: the whole header row is on the page.
        EXPECT_TRUE(page.contains(QStringLiteral("# Name Lat Long Alt (ft) Speed (mph) Hdg Dist Leg ETA")))
            << page.toStdString();
        ASSERT_EQ(paths[size_t(p)].size(), size_t(names[p].size()));
        for (size_t i = 0; i < paths[size_t(p)].size(); ++i) {
            const Row &r = paths[size_t(p)][i];
            // #, Name, Lat, Long, Alt, Speed, Hdg, Dist, Leg, ETA; the last waypoint has no leg.
            const QString figures =
                (positions[p][qsizetype(i)].split(u',') + r.leg + QStringList{r.eta}).join(u' ');
            const QRegularExpression row(QRegularExpression::escape(r.wp + u' ' + names[p][qsizetype(i)]) +
                                         QStringLiteral("(?: \\S+)*? ") + QRegularExpression::escape(figures));
            EXPECT_TRUE(page.contains(row)) << row.pattern().toStdString() << "\nin\n" << page.toStdString();
        }
    }
}

TEST_F(ExchangeButtons, KneeboardRefusalsAndCancel)
{
    useMission(kTwoPaths);
    WaypointPathEditor *w = openPaths();
    const QString prompt = QStringLiteral("PDF file for the kneeboard cards, one page per waypoint path:");
    // Cancelled: nothing is written.
    prompts.expectInput(prompt, QString());
    click(w, QStringLiteral("cKneeboard"));

    // A folder that does not exist.
    const QString nowhere = dir.file(QStringLiteral("no/such/folder/cards.pdf"));
    prompts.expectInput(prompt, nowhere)
        .expectMessage(QStringLiteral("Cannot write %1: its folder does not exist").arg(nowhere), 48);
    click(w, QStringLiteral("cKneeboard"));

    // An existing file is replaced only when the user agrees.
    const QString existing = dir.write(QStringLiteral("old.pdf"), "old");
    prompts.expectInput(prompt, existing)
        .expectMessage(existing + QStringLiteral(" already exists. Replace it?"), 36, mb::IdNo);
    click(w, QStringLiteral("cKneeboard"));
    EXPECT_EQ(readBytes(existing), QByteArray("old"));

    // A mission without paths has no cards.
    const QString empty = dir.write(QStringLiteral("empty.mis"), "[mission]\r\ntitle=Empty\r\n");
    const Result<> written = WriteKneeboard(empty, dir.file(QStringLiteral("e.pdf")));
    EXPECT_FALSE(written);
    EXPECT_EQ(written.reason(), empty + QStringLiteral(": no waypoint path to print (waypoint_path.0 has no id)"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("e.pdf"))));
}

const QByteArray kRoute = "<?xml version=\"1.0\"?>\n"
                          "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                          "<rte><name>Sweep</name>\n"
                          "<rtept lat=\"51.2941\" lon=\"1.1235\"><ele>1524</ele><name>Canterbury</name></rtept>\n"
                          "<rtept lat=\"50.95\" lon=\"-0.5\"><name>West</name></rtept>\n"
                          "</rte></gpx>\n";

TEST_F(ExchangeButtons, ImportRouteReplacesTheShownPathsWaypoints)
{
    useMission(kTwoPaths);
    WaypointPathEditor *w = openPaths();
    const QString route = dir.write(QStringLiteral("route.gpx"), kRoute);
    const QString prompt = QStringLiteral(
        "Route file to import (GPX, KML or GeoJSON); its first route becomes the waypoints of this path:");
    prompts.expectInput(prompt, route)
        .expectMessage(mission + QStringLiteral(": waypoint_path.0 now holds 2 waypoints (2 old waypoints removed) from ") +
                           route,
                       64);
    click(w, QStringLiteral("cImportRoute"));
    EXPECT_EQ(writes(), 1u);
    EXPECT_EQ(UndoProfileText(mission), QStringLiteral("Import Route into path 5000"));
    // The shown waypoint is read again: the boxes and the table hold the imported route.
    EXPECT_EQ(text(w, QStringLiteral("WPos")), QStringLiteral("1,0,N51 17.646,E1 7.410,5000,,,,300,,0"));
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("Canterbury"));
    EXPECT_EQ(child<QTableView>(w, QStringLiteral("WaypointTable"))->model()->rowCount(), 2);
    // The second waypoint moved, keeping its altitude (the route has none) and speed.
    EXPECT_EQ(ReadMissionKey(u"waypoint_path.0", u"waypoint.1"),
              QStringLiteral("1,0,N50 57.000,W0 30.000,8000,,,,600,,0"));
    EXPECT_EQ(ReadMissionKey(u"waypoint_path.0", u"waypoint.2"), QString());
    EXPECT_EQ(ReadMissionKey(u"waypoint_path.1", u"waypoint.1"),
              QStringLiteral("0,1,N51 20.532,E1 20.766,9000,,,,420,,0")) << "other paths stay";

    // A file with no route is refused and nothing is written.
    writesAtStart = ProfileCache::instance().counters().writes;
    const QByteArray before = missionBytes();
    const QString none = dir.write(QStringLiteral("none.gpx"),
                                   "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\"></gpx>\n");
    prompts.expectInput(prompt, none).expectMessage(ReadRouteFile(none).message(), 48);
    click(w, QStringLiteral("cImportRoute"));
    EXPECT_EQ(missionBytes(), before);
    EXPECT_EQ(writes(), 0u);

    // Cancelled.
    prompts.expectInput(prompt, QString());
    click(w, QStringLiteral("cImportRoute"));
    EXPECT_EQ(writes(), 0u);
}

} // namespace

namespace {

// Browse picks the file in the platform's file dialog, which opens in the mission's folder (the
// folder the main window lists); a typed name without a folder is a file of that folder too.
TEST_F(ExchangeButtons, BrowseAndBareNamesWorkInTheMissionsFolder)
{
    useMission(kTwoPaths);
    const QString folder = QFileInfo(mission).absolutePath();
    ASSERT_NE(QDir::currentPath(), folder) << "the program runs elsewhere";
    WaypointPathEditor *w = openPaths();
    const QString route = dir.write(QStringLiteral("route.gpx"), kRoute);
    const QString imported =
        mission + QStringLiteral(": waypoint_path.0 now holds 2 waypoints (2 old waypoints removed) from ") + route;

    // Cancelled: nothing is read or written.
    prompts.expectFile(FileChoice::Open, QString());
    click(w, QStringLiteral("cImportRouteBrowse"));
    EXPECT_EQ(missionBytes(), original);
    ASSERT_EQ(prompts.calls.size(), 1);
    EXPECT_EQ(prompts.calls[0].startFolder, folder);
    EXPECT_TRUE(prompts.calls[0].filter.contains(QStringLiteral("*.gpx"))) << qPrintable(prompts.calls[0].filter);

    prompts.expectFile(FileChoice::Open, route).expectMessage(imported, 64);
    click(w, QStringLiteral("cImportRouteBrowse"));
    EXPECT_EQ(UndoProfileText(mission), QStringLiteral("Import Route into path 5000"));
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("Canterbury"));
    ASSERT_TRUE(UndoProfile(mission));

    // The typed prompt stays, and a bare name is the file of the mission's folder.
    prompts.expectInput(QStringLiteral("Route file to import (GPX, KML or GeoJSON); its first route becomes the "
                                       "waypoints of this path:"),
                        QStringLiteral("route.gpx"))
        .expectMessage(imported, 64);
    click(w, QStringLiteral("cImportRoute"));
    EXPECT_EQ(ReadMissionKey(u"waypoint_path.0", u"waypointname.0"), QStringLiteral("Canterbury"));

    // Kneeboard: the save dialog offers the card file beside the mission and asks itself before
    // replacing one, so the window asks nothing more.
    const QString browsed = dir.write(QStringLiteral("browsed.pdf"), "old");
    prompts.calls.clear();
    prompts.expectFile(FileChoice::Save, browsed)
        .expectMessage(QStringLiteral("Kneeboard cards written to ") + browsed, 64);
    click(w, QStringLiteral("cKneeboardBrowse"));
    ASSERT_FALSE(prompts.calls.isEmpty());
    EXPECT_EQ(prompts.calls[0].startFolder, QDir(folder).filePath(QStringLiteral("test-kneeboard.pdf")));
    EXPECT_TRUE(readBytes(browsed).startsWith("%PDF")) << "replaced by the cards";

    const QString typed = QDir(folder).filePath(QStringLiteral("cards.pdf"));
    prompts.expectInput(QStringLiteral("PDF file for the kneeboard cards, one page per waypoint path:"),
                        QStringLiteral("cards.pdf"))
        .expectMessage(QStringLiteral("Kneeboard cards written to ") + typed, 64);
    click(w, QStringLiteral("cKneeboard"));
    EXPECT_TRUE(readBytes(typed).startsWith("%PDF"));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("cards.pdf"))));

    // Each Browse button says what it browses for.
    for (const char *name : {"cImportRouteBrowse", "cKneeboardBrowse"}) {
        auto *button = child<QPushButton>(w, QString::fromLatin1(name));
        EXPECT_EQ(button->text(), QStringLiteral("Browse\u2026"));
        EXPECT_TRUE(button->accessibleName().startsWith(QStringLiteral("Browse for"))) << name;
    }
}

} // namespace
