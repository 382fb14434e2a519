// RedrawMap as the map window calls it: a redraw of about 30,000 outline points from the
// cache with everything around it, and a mission of 2,000 ground units and 200 waypoint paths:
// gathered from the file once (as after each change), painted for a view (as at every redraw),
// and beside it the same marks drawn by bare QPainter calls from positions computed beforehand.
//
// The coastline is made by bench/make-coastlines.sh into /tmp/brisca-coast (or the folder
// named by BRISCA_COAST_DIR); without it the cached redraw reports an error and is skipped.
#include "base/app_state.h"
#include "geo/outline.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "map/map_window.h"
#include "map/map_canvas.h"
#include "map/map_drawing.h"
#include "map/map_model.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

#include "map_bench_mission.h"
#include "map_bench_support.h"

using namespace brisca;
using namespace brisca::bench;

namespace {

SilentDialogs g_dialogs;

// A mission over the view with nothing but its header, so RedrawMap draws the outline alone.
struct EmptyMission
{
    QTemporaryDir dir;
    std::shared_ptr<MissionDocument> document;
    explicit EmptyMission(const MapBounds &v)
    {
        const QString path = dir.filePath(QStringLiteral("empty.mis"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[mission]\r\ntitle=Bench\r\nallegiance=1\r\nmap_1=%1\r\nmap_left=%2\r\n"
                               "map_bottom=%3\r\nmap_right=%4\r\n")
                    .arg(v.top)
                    .arg(v.left)
                    .arg(v.bottom)
                    .arg(v.right)
                    .toLatin1());
        f.close();
        document = MissionDocument::open(path);
        ProfileCache::instance().clear();
    }
};

void BM_CachedRedrawMap30k(benchmark::State &state)
{
    const QString file = coastFile("europe-full.txt");
    if (!QFileInfo(file).isFile()) {
        state.SkipWithError("coastline missing: run bench/make-coastlines.sh");
        return;
    }
    EmptyMission mission(kChannel);
    MapState map;
    map.currentView = map.homeView = kChannel;
    MapOutline outline(file, QString());
    QImage image(kSurface, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&image);
        RedrawMap(p, QSizeF(kSurface), DrawMode::Show, map, *mission.document, &outline, {});
    }
    for (auto _ : state) {
        BeginAction();
        QPainter p(&image);
        const RedrawResult r = RedrawMap(p, QSizeF(kSurface), DrawMode::Show, map, *mission.document, &outline, {});
        benchmark::DoNotOptimize(r.errors);
    }
    state.counters["cache_entries"] = outline.cache().count;
}
BENCHMARK(BM_CachedRedrawMap30k)->Unit(benchmark::kMillisecond);

MapOptions allDrawn()
{
    MapOptions o;
    o.groundColour = true; // every unit in its side's colour
    o.seeEnemy = true;     // every path drawn, after the ownership test
    return o;
}

// Gathering the scene: what happens once after each change of the mission.
void BM_GatherScene2000Units200Paths(benchmark::State &state)
{
    BigMission mission;
    MapScene scene;
    for (auto _ : state) {
        BeginAction();
        scene = GatherScene(*mission.document);
        benchmark::DoNotOptimize(scene.units.data());
    }
    state.counters["units"] = double(scene.units.size());
    state.counters["paths"] = double(scene.paths.size());
}
BENCHMARK(BM_GatherScene2000Units200Paths)->Unit(benchmark::kMillisecond);

// The same with paths of 1,000 waypoints: 200,000 waypoint lines to read.
void BM_GatherScene2000Units200LongPaths(benchmark::State &state)
{
    BigMission mission(1000);
    MapScene scene;
    for (auto _ : state) {
        BeginAction();
        scene = GatherScene(*mission.document);
        benchmark::DoNotOptimize(scene.units.data());
    }
    state.counters["waypoints"] = double(scene.paths.size() * scene.paths.front().waypoints.size());
}
BENCHMARK(BM_GatherScene2000Units200LongPaths)->Unit(benchmark::kMillisecond);

// A redraw of the gathered scene, as at every view change.
void paintScene(benchmark::State &state, const MapOptions &options)
{
    BigMission mission;
    const MapScene scene = GatherScene(*mission.document);
    QImage image(kSurface, QImage::Format_ARGB32_Premultiplied);
    RedrawResult r;
    for (auto _ : state) {
        QPainter p(&image);
        r = PaintMap(p, QSizeF(kSurface), DrawMode::Show, mission.map, scene, nullptr, OutlineSource::Memory, options);
        benchmark::DoNotOptimize(r.errors);
    }
    state.counters["symbols"] = double(r.targets.size());
    state.counters["labels"] = double(r.labels.size());
}

void BM_Redraw2000Units200Paths(benchmark::State &state)
{
    paintScene(state, allDrawn());
}
void BM_Redraw2000UnitsWithDetails(benchmark::State &state)
{
    MapOptions o = allDrawn();
    o.groundDetails = true; // and a label per unit, placed where it overlaps no other
    o.seeId = true;
    o.runways = true;
    paintScene(state, o);
}
BENCHMARK(BM_Redraw2000Units200Paths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw2000UnitsWithDetails)->Unit(benchmark::kMillisecond);

// The same marks by bare QPainter calls: pens, circles and lines at surface positions computed
// beforehand, as the plain reference for the redraw.
void BM_BareQPainter2000Units200Paths(benchmark::State &state)
{
    BigMission mission;
    const MapScene scene = GatherScene(*mission.document);
    const MapProjection projection(mission.map.currentView, QSizeF(kSurface));
    QImage image(kSurface, QImage::Format_ARGB32_Premultiplied);
    struct Mark
    {
        QPointF at;
        QRgb colour;
    };
    struct Leg
    {
        QRgb colour;
        double width;
        std::vector<QPointF> points;
    };
    std::vector<Mark> units;
    for (const SceneUnit &u : scene.units)
        if (mission.map.currentView.contains(u.lat, u.lon))
            units.push_back({projection.toSurface(u.lat, u.lon), u.enemy ? mapcolour::enemy : mapcolour::friendly});
    std::vector<Leg> paths;
    for (const ScenePath &p : scene.paths) {
        Leg leg{p.owner == ScenePath::Owner::Player  ? mapcolour::playerPath
                : p.owner == ScenePath::Owner::Enemy ? mapcolour::enemy
                                                     : mapcolour::path,
                p.owner == ScenePath::Owner::Player ? 2.0 : 1.0,
                {}};
        for (const SceneWaypoint &w : p.waypoints)
            if (mission.map.currentView.contains(w.lat, w.lon))
                leg.points.push_back(projection.toSurface(w.lat, w.lon));
        paths.push_back(std::move(leg));
    }
    auto pen = [](QRgb c, double width) {
        QPen p{QColor(c)};
        p.setWidthF(width);
        p.setCosmetic(true);
        return p;
    };
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(kSurface)), Qt::white);
        const double h = QFontMetricsF(p.font(), p.device()).height();
        for (const Mark &m : units) {
            p.setPen(pen(m.colour, 1));
            const double r = std::max(h / 16, 1.5);
            p.drawEllipse(m.at, r, r);
        }
        for (const Leg &leg : paths) {
            p.setPen(pen(leg.colour, leg.width));
            const double r = std::max(h / 8, 1.5);
            for (size_t i = 0; i < leg.points.size(); ++i) {
                if (i > 0)
                    p.drawLine(leg.points[i - 1], leg.points[i]);
                p.drawEllipse(leg.points[i], r, r);
            }
        }
    }
    state.counters["units"] = double(units.size());
}
BENCHMARK(BM_BareQPainter2000Units200Paths)->Unit(benchmark::kMillisecond);

// The whole of it as before the scene existed: gathering and painting in one redraw.
void BM_GatherAndRedraw2000Units200Paths(benchmark::State &state)
{
    BigMission mission;
    QImage image(kSurface, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        BeginAction();
        QPainter p(&image);
        const RedrawResult r = RedrawMap(p, QSizeF(kSurface), DrawMode::Show, mission.map, *mission.document,
                                         nullptr, allDrawn());
        benchmark::DoNotOptimize(r.errors);
    }
}
BENCHMARK(BM_GatherAndRedraw2000Units200Paths)->Unit(benchmark::kMillisecond);

// A unit dragged with Ctrl held and dropped in the map window: the write of its two
// coordinates, and the chart gathered and drawn again after it. Each drop moves the unit under
// the press 30 pixels across and the next one back.
void BM_WindowDrop2000Units200Paths(benchmark::State &state)
{
    BigMission mission;
    MapWindow m(mission.document);
    m.show();
    m.resize(m.size() + kSurface - m.surface()->size());
    QApplication::processEvents();
    QWidget *c = m.surface();
    auto send = [&](QEvent::Type type, QPointF at) {
        QMouseEvent e(type, at, c->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(c, &e);
    };
    const quint64 writes = ProfileCache::instance().counters().writes;
    double dx = 30;
    for (auto _ : state) {
        const SceneUnit &u = m.scene().units.front();
        const QPointF from = m.projection().toSurface(u.lat, u.lon);
        const QPointF to = from + QPointF(dx, 0);
        send(QEvent::MouseButtonPress, from);
        send(QEvent::MouseMove, to);
        send(QEvent::MouseButtonRelease, to);
        QApplication::processEvents();
        dx = -dx;
    }
    // One write per drop, or the drops were not written.
    state.counters["writes"] = benchmark::Counter(double(ProfileCache::instance().counters().writes - writes),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowDrop2000Units200Paths)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunMapBenchmarks(argc, argv, g_dialogs);
}
