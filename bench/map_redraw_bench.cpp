// RedrawMap as the map window calls it: a redraw of about 30,000 outline points from the
// cache with everything around it, and a mission of 2,000 ground units and 200 waypoint paths.
//
// The coastline is made by bench/make-coastlines.sh into /tmp/brisca-coast (or the folder
// named by BRISCA_COAST_DIR); without it the cached redraw reports an error and is skipped.
#include "foundation/app_state.h"
#include "foundation/outline.h"
#include "foundation/profile_cache.h"
#include "foundation/profile_store.h"
#include "map/map_drawing.h"
#include "map/map_model.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "map_bench_support.h"

using namespace brisca;
using namespace brisca::bench;

namespace {

SilentDialogs g_dialogs;

// A mission over the view with nothing but its header, so RedrawMap draws the outline alone.
struct EmptyMission
{
    QTemporaryDir dir;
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
        appState().MissionFile = path;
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
        RedrawMap(p, QSizeF(kSurface), DrawMode::Show, map, &outline, {});
    }
    for (auto _ : state) {
        BeginAction();
        QPainter p(&image);
        const RedrawResult r = RedrawMap(p, QSizeF(kSurface), DrawMode::Show, map, &outline, {});
        benchmark::DoNotOptimize(r.errors);
    }
    state.counters["cache_entries"] = outline.cache().count;
}
BENCHMARK(BM_CachedRedrawMap30k)->Unit(benchmark::kMillisecond);

// 2,000 ground units of four types on both sides and 200 waypoint paths of 8 waypoints, each
// flown by a formation whose leader is one of the first 200 units.
QByteArray bigMission()
{
    QByteArray m = "[mission]\r\ntitle=Bench\r\nallegiance=1\r\nmap=Channel\r\nmap_1=N51 40.000\r\n"
                   "map_left=W1 0.000\r\nmap_bottom=N50 20.000\r\nmap_right=E2 40.000\r\n";
    const char *types[] = {"3101", "3201", "4101", "4201"};
    for (int i = 0; i < 4; ++i)
        m += QStringLiteral(
                 "[unit_type.%1]\r\ntype_id=%2\r\nname=Type %1\r\nunit_family=%3\r\nallegiance=%4\r\n")
                 .arg(i)
                 .arg(QLatin1String(types[i]))
                 .arg(i < 2 ? 3 : 4)
                 .arg(i % 2 + 1)
                 .toLatin1();
    for (int i = 0; i < 2000; ++i)
        m += QStringLiteral(
                 "[unit.%1]\r\nid=%2\r\ntype_id=%3\r\nname=Ground unit %1\r\nposition_lat=N50 %4.%5\r\n"
                 "position_lon=E%6 %7.250\r\nposition_alt=0\r\nposition_pbh=0,0,0\r\nspeed=0\r\nskill=2\r\n")
                 .arg(i)
                 .arg(3000 + i)
                 .arg(QLatin1String(types[i % 4]))
                 .arg(21 + i % 78)
                 .arg(i % 1000, 3, 10, QLatin1Char('0'))
                 .arg(i % 2)
                 .arg(i % 60)
                 .toLatin1();
    for (int p = 0; p < 200; ++p) {
        m += QStringLiteral("[waypoint_path.%1]\r\nid=%2\r\n").arg(p).arg(5000 + p).toLatin1();
        for (int k = 0; k < 8; ++k)
            m += QStringLiteral("waypoint.%1=1,1,N51 %2.000,E0 %3.500,3000,,,,400,,0\r\n")
                     .arg(k)
                     .arg((p + k * 7) % 60)
                     .arg((p * 3 + k * 11) % 60)
                     .toLatin1();
        m += QStringLiteral(
                 "[formation.%1]\r\nname=F%1\r\nid=%2\r\nwaypoint_path_id=%3\r\nplayers_formation=%4\r\n"
                 "unit_id_position.0=%5,0,0,0,0\r\n")
                 .arg(p)
                 .arg(6000 + p)
                 .arg(5000 + p)
                 .arg(p == 0 ? 1 : 0)
                 .arg(3000 + p)
                 .toLatin1();
    }
    return m;
}

void redrawMission(benchmark::State &state, const MapOptions &options)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.mis"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bigMission());
    f.close();
    appState().MissionFile = path;
    ProfileCache::instance().clear();
    MapState map;
    ReadMissionMap(map);
    map.homeView = map.currentView;
    QImage image(kSurface, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        BeginAction();
        QPainter p(&image);
        const RedrawResult r = RedrawMap(p, QSizeF(kSurface), DrawMode::Show, map, nullptr, options);
        benchmark::DoNotOptimize(r.errors);
    }
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}

void BM_Redraw2000Units200Paths(benchmark::State &state)
{
    MapOptions o;
    o.groundColour = true; // every unit looks up its type's side
    o.seeEnemy = true;     // every path is drawn, after the ownership test
    redrawMission(state, o);
}
void BM_Redraw2000UnitsWithDetails(benchmark::State &state)
{
    MapOptions o;
    o.groundColour = true;
    o.groundDetails = true; // and a label per unit
    o.seeEnemy = true;
    o.seeId = true;
    o.runways = true;
    redrawMission(state, o);
}
BENCHMARK(BM_Redraw2000Units200Paths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw2000UnitsWithDetails)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunMapBenchmarks(argc, argv, g_dialogs);
}
