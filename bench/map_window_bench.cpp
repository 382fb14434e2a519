// The map window on a large mission, driven by the events a designer makes: 2,000 units and
// 200 waypoint paths of 8 or of 1,000 waypoints. Each figure is what one keystroke, mouse move
// or change costs before the window can answer the next one.
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "map/map_window.h"
#include "map/map_canvas.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <memory>

#include "map_bench_mission.h"
#include "map_bench_support.h"

using namespace brisca;
using namespace brisca::bench;

namespace {

SilentDialogs g_dialogs;

// The big mission with paths of `waypoints` waypoints, open in the map window at the
// benchmarks' surface size.
struct OpenMap
{
    BigMission mission;
    std::unique_ptr<MapWindow> map;
    explicit OpenMap(int waypoints) : mission(waypoints)
    {
        map = std::make_unique<MapWindow>(mission.document);
        map->show();
        map->resize(map->size() + kSurface - map->surface()->size());
        QApplication::processEvents();
    }
    QWidget *surface() const { return map->surface(); }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {})
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, at, surface()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      modifiers);
        QApplication::sendEvent(surface(), &e);
    }
    // Where the first unit is drawn.
    QPointF firstUnit() const
    {
        const SceneUnit &u = map->scene().units.front();
        return map->projection().toSurface(u.lat, u.lon);
    }
};

// Opening the window: reading the mission, gathering its scene and the first drawing.
void BM_OpenMap(benchmark::State &state)
{
    BigMission mission(int(state.range(0)));
    for (auto _ : state) {
        BeginAction();
        ProfileCache::instance().clear();
        MapWindow m(mission.document);
        m.show();
        m.resize(m.size() + kSurface - m.surface()->size());
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenMap)->Arg(8)->Arg(1000)->Unit(benchmark::kMillisecond);

// The pointer resting on a unit: its tooltip.
void BM_HoverTooltip(benchmark::State &state)
{
    OpenMap w(int(state.range(0)));
    const QPoint at = w.firstUnit().toPoint();
    for (auto _ : state) {
        BeginAction();
        QHelpEvent e(QEvent::ToolTip, at, w.surface()->mapToGlobal(at));
        QApplication::sendEvent(w.surface(), &e);
    }
}
BENCHMARK(BM_HoverTooltip)->Arg(8)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A mouse move with no button: the position read-out.
void BM_MouseMove(benchmark::State &state)
{
    OpenMap w(int(state.range(0)));
    double dx = 5;
    for (auto _ : state) {
        w.mouse(QEvent::MouseMove, QPointF(600 + dx, 400), Qt::NoButton);
        QApplication::processEvents();
        dx = -dx;
    }
}
BENCHMARK(BM_MouseMove)->Arg(8)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A frame of a Ctrl+drag of a unit: the move of the mouse while it is held.
void BM_CtrlDragFrame(benchmark::State &state)
{
    OpenMap w(int(state.range(0)));
    const QPointF from = w.firstUnit();
    w.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::ControlModifier);
    double dx = 20;
    for (auto _ : state) {
        w.mouse(QEvent::MouseMove, from + QPointF(dx, 0), Qt::LeftButton, Qt::ControlModifier);
        QApplication::processEvents();
        dx = -dx;
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w.surface(), &escape);
    w.mouse(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::ControlModifier);
}
BENCHMARK(BM_CtrlDragFrame)->Arg(8)->Arg(1000)->Unit(benchmark::kMillisecond);

// A Ctrl+drag dropped: the write of the two coordinates and the chart drawn again; each drop
// moves the unit 30 pixels across and the next one back.
void BM_Drop(benchmark::State &state)
{
    OpenMap w(int(state.range(0)));
    double dx = 30;
    for (auto _ : state) {
        const QPointF from = w.firstUnit();
        w.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::ControlModifier);
        w.mouse(QEvent::MouseMove, from + QPointF(dx, 0), Qt::LeftButton, Qt::ControlModifier);
        w.mouse(QEvent::MouseButtonRelease, from + QPointF(dx, 0), Qt::LeftButton, Qt::ControlModifier);
        QApplication::processEvents();
        dx = -dx;
    }
}
BENCHMARK(BM_Drop)->Arg(8)->Arg(1000)->Unit(benchmark::kMillisecond);

// A Ctrl+drag dropped: the write, the scene gathered again and the chart drawn; then the
// drop taken back with Ctrl+Z, which gathers and draws again.
void BM_DropAndUndo(benchmark::State &state)
{
    OpenMap w(int(state.range(0)));
    for (auto _ : state) {
        const QPointF from = w.firstUnit();
        w.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::ControlModifier);
        w.mouse(QEvent::MouseMove, from + QPointF(30, 0), Qt::LeftButton, Qt::ControlModifier);
        w.mouse(QEvent::MouseButtonRelease, from + QPointF(30, 0), Qt::LeftButton, Qt::ControlModifier);
        QApplication::processEvents();
        QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QApplication::sendEvent(w.map.get(), &undo);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_DropAndUndo)->Arg(8)->Arg(1000)->Unit(benchmark::kMillisecond);

// A wheel notch in and one out about the middle: two frames.
void BM_WheelFrames(benchmark::State &state)
{
    OpenMap w(int(state.range(0)));
    const QPointF at(600, 400);
    auto wheel = [&](int angle) {
        QWheelEvent e(at, w.surface()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.surface(), &e);
        QApplication::processEvents();
    };
    for (auto _ : state) {
        wheel(120);
        wheel(-120);
    }
}
BENCHMARK(BM_WheelFrames)->Arg(8)->Arg(1000)->Unit(benchmark::kMillisecond);

// A view option toggled from the View menu (Ground Unit details on and off): two redraws.
void BM_ToggleDetails(benchmark::State &state)
{
    OpenMap w(int(state.range(0)));
    auto *details = w.map->findChild<QAction *>(QStringLiteral("mGrDet"));
    for (auto _ : state) {
        details->trigger();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ToggleDetails)->Arg(8)->Arg(1000)->Unit(benchmark::kMillisecond);

// Another program saves the mission (a unit's name changed and back): the chart follows.
void BM_OutsideChange(benchmark::State &state)
{
    OpenMap w(int(state.range(0)));
    const QByteArray original = bigMission(int(state.range(0)));
    QByteArray changed = original;
    changed.replace("name=Ground unit 0\r\n", "name=Ground unit X\r\n");
    bool flip = false;
    for (auto _ : state) {
        WriteAgedFile(w.mission.path, flip ? original : changed);
        flip = !flip;
        // As the file watcher reports it: the store sees the new bytes and announces them.
        BeginAction();
        CheckProfileFile(w.mission.path);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OutsideChange)->Arg(8)->Arg(1000)->Unit(benchmark::kMillisecond);

// Coming back to the map window from another one: it checks whether the file changed.
void BM_Activation(benchmark::State &state)
{
    OpenMap w(int(state.range(0)));
    for (auto _ : state) {
        QEvent e(QEvent::ActivationChange);
        QApplication::sendEvent(w.map.get(), &e);
    }
}
BENCHMARK(BM_Activation)->Arg(8)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return RunMapBenchmarks(argc, argv, g_dialogs);
}
