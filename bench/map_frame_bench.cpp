// Frames of wheel zoom and panning over the full-resolution GSHHG Europe outline (1.78 million
// points) kept whole in memory, at zooms from all of Europe down to a few hundred metres:
// the real map window driven by wheel and middle-button events, and the chart painted alone.
// Also what keeping the outline costs: making its simplified copies once after the load.
//
// The coastline is made by bench/make-coastlines.sh into /tmp/brisca-coast (or the folder named
// by BRISCA_COAST_DIR); without it these benchmarks report an error and are skipped.
#include "base/app_state.h"
#include "geo/outline.h"
#include "store/mission_document.h"
#include "store/profile_cache.h"
#include "map/map_window.h"
#include "map/map_canvas.h"
#include "map/map_drawing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "map_bench_support.h"

using namespace brisca;
using namespace brisca::bench;

namespace {

SilentDialogs g_dialogs;

const MapBounds kEurope{72, -25, 34, 45};
// Where the zooms close in: the Strait of Dover.
const QPointF kDover(1.4, 51.0); // longitude, latitude

// A settings file naming the Europe outline and a mission over all of Europe.
struct EuropeWorld
{
    QTemporaryDir dir;
    std::shared_ptr<MissionDocument> document;
    bool ok = false;
    EuropeWorld()
    {
        const QString coast = coastFile("europe-full.txt");
        if (!QFileInfo(coast).isFile())
            return;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
        const QString settings = dir.filePath(QStringLiteral("Brisca.ini"));
        QFile s(settings);
        s.open(QIODevice::WriteOnly);
        s.write("[Brisca]\r\ncfsdir=/nonexistent\r\nmap=" + coast.toLocal8Bit() + "\r\nmapwrite=\r\n[maps]\r\n");
        s.close();
        const QString mission = dir.filePath(QStringLiteral("europe.mis"));
        QFile m(mission);
        m.open(QIODevice::WriteOnly);
        m.write("[mission]\r\ntitle=Europe\r\nallegiance=1\r\nmap_1=N72 0\r\nmap_left=W25 0\r\n"
                "map_bottom=N34 0\r\nmap_right=E45 0\r\n");
        m.close();
        appState().SettingsFile = settings;
        document = MissionDocument::open(mission);
        ProfileCache::instance().clear();
        ok = true;
    }
};

// The view after `notches` wheel notches in about the Strait of Dover, from all of Europe.
MapBounds zoomed(int notches)
{
    const double f = std::pow(1.25, notches);
    auto edge = [&](double e, double about) { return about + (e - about) / f; };
    return {edge(kEurope.top, kDover.y()), edge(kEurope.left, kDover.x()), edge(kEurope.bottom, kDover.y()),
            edge(kEurope.right, kDover.x())};
}

// One window for all window benchmarks: the outline is read once, when it first shows.
struct Window
{
    EuropeWorld world;
    std::unique_ptr<MapWindow> map;
    double loadMs = 0;
    Window()
    {
        if (!world.ok)
            return;
        QSettings(QSettings::UserScope, QStringLiteral("Brisca"), QStringLiteral("Brisca"))
            .setValue(mapsettings::grid, true);
        QElapsedTimer t;
        t.start();
        map = std::make_unique<MapWindow>(world.document);
        map->show();
        map->resize(map->size() + kSurface - map->surface()->size());
        QApplication::processEvents();
        loadMs = double(t.elapsed());
    }
    static Window &instance()
    {
        static Window w;
        return w;
    }
};

void wheel(QWidget *w, QPointF at, int angle)
{
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

// Turns the wheel notch by notch about the Strait of Dover until the window shows zoomed(n).
void zoomWindowTo(MapWindow &m, int notches)
{
    static int current = 0;
    while (current != notches) {
        const int step = notches > current ? 1 : -1;
        wheel(m.surface(), m.projection().toSurface(kDover.y(), kDover.x()), 120 * step);
        current += step;
    }
}

// The Europe outline read once into memory, for painting without the window.
MapOutline &europeOutline()
{
    static MapOutline outline = [] {
        MapOutline o(coastFile("europe-full.txt"), QString());
        struct NoDrawing : OutlineSink
        {
            void polyline(const QPointF *, int) override {}
        } sink;
        o.draw(kEurope, MapProjection(kEurope, QSizeF(kSurface)), sink);
        o.whole().prepare();
        return o;
    }();
    return outline;
}

// Wheel frames in the window at a zoom: one notch in and one out about the pointer, so the
// view stays where it is; each iteration is two frames.
void BM_WindowWheelFrame(benchmark::State &state)
{
    Window &w = Window::instance();
    if (!w.map) {
        state.SkipWithError("coastline missing: run bench/make-coastlines.sh");
        return;
    }
    MapWindow &m = *w.map;
    zoomWindowTo(m, int(state.range(0)));
    const QPointF pointer = m.projection().toSurface(kDover.y(), kDover.x());
    const int beeps = g_dialogs.beeps;
    for (auto _ : state) {
        // Each turn is followed by what the event loop does next: the chart shown on screen.
        wheel(m.surface(), pointer, 120);
        QApplication::processEvents();
        wheel(m.surface(), pointer, -120);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["frame_ms"] =
        benchmark::Counter(double(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["view_deg"] = std::abs(m.state().currentView.right - m.state().currentView.left);
    state.counters["beeps"] = g_dialogs.beeps - beeps;
    state.counters["load_ms"] = w.loadMs;
}
BENCHMARK(BM_WindowWheelFrame)->Arg(0)->Arg(6)->Arg(12)->Arg(19)->Arg(29)->Arg(39)->Unit(benchmark::kMillisecond);

// Panning frames in the window: the middle button held and moved 40 pixels and back.
void BM_WindowPanFrame(benchmark::State &state)
{
    Window &w = Window::instance();
    if (!w.map) {
        state.SkipWithError("coastline missing: run bench/make-coastlines.sh");
        return;
    }
    MapWindow &m = *w.map;
    zoomWindowTo(m, int(state.range(0)));
    QWidget *c = m.surface();
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, c->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::MiddleButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(c, &e);
    };
    const QPointF from(600, 400);
    send(QEvent::MouseButtonPress, from, Qt::MiddleButton);
    for (auto _ : state) {
        send(QEvent::MouseMove, from + QPointF(40, 25), Qt::MiddleButton);
        QApplication::processEvents();
        send(QEvent::MouseMove, from, Qt::MiddleButton);
        QApplication::processEvents();
    }
    send(QEvent::MouseButtonRelease, from, Qt::NoButton);
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["frame_ms"] =
        benchmark::Counter(double(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WindowPanFrame)->Arg(0)->Arg(12)->Arg(29)->Unit(benchmark::kMillisecond);

// The chart alone painted from the outline in memory at a zoom, grid and scale bar included.
void BM_PaintFromMemory(benchmark::State &state)
{
    if (!QFileInfo(coastFile("europe-full.txt")).isFile()) {
        state.SkipWithError("coastline missing: run bench/make-coastlines.sh");
        return;
    }
    MapOutline &outline = europeOutline();
    MapState s;
    s.currentView = s.homeView = zoomed(int(state.range(0)));
    MapOptions o;
    o.grid = o.scaleBar = true;
    const MapScene scene;
    QImage image(kSurface, QImage::Format_ARGB32_Premultiplied);
    const MapProjection projection(s.currentView, QSizeF(kSurface));
    for (auto _ : state) {
        QPainter p(&image);
        const RedrawResult r = PaintMap(p, QSizeF(kSurface), DrawMode::Show, s, scene, &outline, OutlineSource::Memory, o);
        benchmark::DoNotOptimize(r.errors);
    }
    const int level = outline.whole().levelFor(projection);
    state.counters["level"] = level;
    state.counters["level_points"] = double(outline.whole().pointsAt(level));
    state.counters["view_deg"] = std::abs(s.currentView.right - s.currentView.left);
}
BENCHMARK(BM_PaintFromMemory)->Arg(0)->Arg(6)->Arg(12)->Arg(19)->Arg(29)->Arg(39)->Unit(benchmark::kMillisecond);

// Making every simplified copy once, as the window does after its first drawing.
void BM_PrepareWholeEurope(benchmark::State &state)
{
    if (!QFileInfo(coastFile("europe-full.txt")).isFile()) {
        state.SkipWithError("coastline missing: run bench/make-coastlines.sh");
        return;
    }
    const QByteArray records = europeOutline().whole().records();
    for (auto _ : state) {
        OutlineMemory memory;
        memory.setRecords(records);
        memory.prepare();
        benchmark::DoNotOptimize(memory.recordCount());
    }
    OutlineMemory memory;
    memory.setRecords(records);
    memory.prepare();
    state.counters["records"] = double(records.size() / 8);
    state.counters["MB"] = double(records.size()) / 1e6;
    state.counters["copies_MB"] = double(memory.extraBytes()) / 1e6;
}
BENCHMARK(BM_PrepareWholeEurope)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunMapBenchmarks(argc, argv, g_dialogs);
}
