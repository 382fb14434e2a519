// Kneeboard cards of 20 paths of 1,000 waypoints against a floor: a plain QPdfWriter and
// QPainter loop that draws the same rows' text at fixed places, with no measuring, wrapping or
// pagination logic. Both read the mission with the same flight plan and write a PDF file; each
// run is a process of its own, the two interleaved, and the figures are the medians of the
// work's time (timed inside the child, from the mission's path to the PDF on disk) and of the
// child's peak resident size.
#include "bench_files.h"

#include "route/flight_plan.h"
#include "format/formats.h"
#include "measure/process_measure.h"
#include "store/profile_store.h"
#include "print/kneeboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace brisca;

namespace {

constexpr int kPaths = 20;
constexpr int kWaypoints = 1000;
constexpr int kRuns = 7;

QByteArray missionBytes()
{
    QByteArray m = "[mission]\r\ntitle=Kneeboard Bench\r\ntime=09:30\r\n";
    for (int p = 0; p < kPaths; ++p) {
        const QByteArray n = QByteArray::number(p);
        m += "[formation." + n + "]\r\nname=Flight " + n + "\r\nid=" + QByteArray::number(6000 + p) +
             "\r\nwaypoint_path_id=" + QByteArray::number(5000 + p) + "\r\n";
    }
    for (int p = 0; p < kPaths; ++p) {
        m += "[waypoint_path." + QByteArray::number(p) + "]\r\nid=" + QByteArray::number(5000 + p) + "\r\n";
        m += WaypointLines(kWaypoints);
    }
    return m;
}

// The floor: the rows' text drawn at fixed places, a fixed number of rows a page.
void drawFloor(const QString &mission, const QString &out)
{
    const std::vector<PlannedPath> plan = FlightPlanOf(mission);
    const int start = 9 * 60 + 30;
    QPdfWriter pdf(out);
    pdf.setResolution(1200);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                  QPageLayout::Millimeter));
    QPainter p(&pdf);
    QFont font;
    font.setPointSizeF(10);
    // Unshaped like the cards' text, so the two differ only by what the cards add.
    font.setStyleStrategy(QFont::PreferNoShaping);
    p.setFont(font);
    const qreal pt = pdf.resolution() / 72.0;
    const int rowsPerPage = 18; // as many as a card holds at 10 points
    bool first = true;
    for (const PlannedPath &path : plan) {
        for (size_t r = 0; r < path.waypoints.size(); ++r) {
            if (r % rowsPerPage == 0) {
                if (!first)
                    pdf.newPage();
                first = false;
            }
            const PlannedWaypoint &w = path.waypoints[r];
            const fmt::Waypoint f = fmt::parseWaypoint(w.value);
            const int m = (start + w.eta.section(u':', 0, 0).toInt()) % (24 * 60);
            const QString cells[] = {QString::number(w.index), w.name, f.latitude, f.longitude, w.altitude, w.mph,
                                     w.heading, w.miles, w.legTime, w.eta,
                                     QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'))};
            const qreal y = (60 + 15.7 * qreal(r % rowsPerPage)) * pt;
            qreal x = 0;
            for (const QString &c : cells) {
                p.drawText(QPointF(x, y), c);
                x += 48 * pt;
            }
        }
    }
}

// A child: does one job and prints its time in milliseconds; 0 when the PDF was written.
int child(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString mission = QString::fromLocal8Bit(argv[2]), out = QString::fromLocal8Bit(argv[3]);
    QElapsedTimer t;
    t.start();
    if (std::strcmp(argv[1], "--card") == 0) {
        if (const Result<> written = WriteKneeboard(mission, out); !written) {
            std::fprintf(stderr, "%s\n", qPrintable(written.reason()));
            return 1;
        }
    } else if (std::strcmp(argv[1], "--floor") == 0) {
        drawFloor(mission, out);
    } else {
        // What both share: reading the mission's flight plan, and a PDF of one page.
        const std::vector<PlannedPath> plan = FlightPlanOf(mission);
        QPdfWriter pdf(out);
        QPainter p(&pdf);
        p.drawText(QPointF(100, 100), QString::number(plan.size()));
    }
    std::printf("%.3f\n", t.nsecsElapsed() / 1e6);
    return QFileInfo(out).size() > 0 ? 0 : 1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_KneeboardAgainstFloor(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString mission = dir.filePath(QStringLiteral("bench.mis"));
    WriteAgedFile(mission, missionBytes());
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> cardMs, floorMs, cardMb, floorMb, planMs, planMb;
    bool ok = true;
    auto once = [&](const char *mode, std::vector<double> &ms, std::vector<double> &mb) {
        const QString times = dir.filePath(QStringLiteral("time.txt"));
        const measure::MeasuredRun run =
            measure::runMeasured(self, {QString::fromLatin1(mode), mission, dir.filePath(QStringLiteral("out.pdf"))},
                                 times, measure::ChildErrors::Inherited);
        QFile f(times);
        f.open(QIODevice::ReadOnly);
        bool read = false;
        const double elapsed = f.readAll().trimmed().toDouble(&read);
        ok = ok && run.ran && run.exitCode == 0 && run.peakBytes > 0 && read;
        ms.push_back(elapsed);
        mb.push_back(double(run.peakBytes) / 1e6);
    };
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            // Interleaved, each going first in turn, so neither gains from a warm cache alone.
            if (i % 2 == 0) {
                once("--card", cardMs, cardMb);
                once("--floor", floorMs, floorMb);
            } else {
                once("--floor", floorMs, floorMb);
                once("--card", cardMs, cardMb);
            }
            once("--plan", planMs, planMb);
        }
    }
    if (!ok) {
        state.SkipWithError("a child failed");
        return;
    }
    const double cm = median(cardMs), fm = median(floorMs), cb = median(cardMb), fb = median(floorMb);
    state.counters["card_ms"] = cm;
    state.counters["floor_ms"] = fm;
    state.counters["x_floor_time"] = cm / fm;
    state.counters["card_peak_MB"] = cb;
    state.counters["floor_peak_MB"] = fb;
    state.counters["x_floor_memory"] = cb / fb;
    state.counters["plan_only_ms"] = median(planMs);
    state.counters["plan_only_peak_MB"] = median(planMb);
}
BENCHMARK(BM_KneeboardAgainstFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && (std::strcmp(argv[1], "--card") == 0 || std::strcmp(argv[1], "--floor") == 0 ||
                      std::strcmp(argv[1], "--plan") == 0))
        return child(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
