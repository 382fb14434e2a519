// The waypoint path window on a path of 100 and of 1,000 waypoints, offscreen: a key typed into
// the shown waypoint's Name and Settings boxes, with the waypoint table shown below them, and a
// step to the next waypoint. Goal: a keystroke within a frame (16 ms).
#include "base/app_state.h"
#include "editors/waypoint_path_editor.h"
#include "store/mission_document.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "window_bench_main.h"

#include <map>
#include <memory>

using namespace brisca;

namespace {

QByteArray longPath(int waypoints)
{
    return "[mission]\r\ntitle=Long path\r\n[waypoint_path.0]\r\nid=5000\r\n" + WaypointLines(waypoints);
}

struct Fixture
{
    QTemporaryDir dir;
    QString path;

    explicit Fixture(int waypoints)
    {
        path = dir.filePath(QStringLiteral("long.mis"));
        WriteAgedFile(path, longPath(waypoints));
        appState().SettingsFile = dir.filePath(QStringLiteral("Brisca.ini"));
        WriteAgedFile(appState().SettingsFile, "[Brisca]\r\n");
    }
};

// Makes the mission with a path of `waypoints` the current one.
void useMission(int waypoints)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto &f = fixtures[waypoints];
    if (!f)
        f = std::make_unique<Fixture>(waypoints);
    appState().SettingsFile = f->dir.filePath(QStringLiteral("Brisca.ini"));
    appState().MissionFile = f->path;
}

// Types a character into the box and takes it back with Backspace: two keystrokes, each of
// which the table follows. `fromEnd` places the cursor that many characters before the end.
void BM_TypeInto(benchmark::State &state, const char *box, int fromEnd = 0)
{
    const int waypoints = int(state.range(0));
    useMission(waypoints);
    WaypointPathEditor w(MissionDocument::open(appState().MissionFile));
    w.show();
    QApplication::processEvents();
    // A waypoint in the middle, so the rows after it change their running time.
    w.findChild<QLineEdit *>(QStringLiteral("WPIx"))->setText(QString::number(waypoints / 2));
    auto *edit = w.findChild<QLineEdit *>(QString::fromLatin1(box));
    edit->setFocus();
    edit->end(false);
    edit->cursorBackward(false, fromEnd);
    TypeAndTakeBack(state, edit, [] {});
    state.counters["rows"] = double(w.findChild<QTableWidget *>(QStringLiteral("WaypointTable"))->rowCount());
    w.hide();
}
void BM_TypeName(benchmark::State &state)
{
    BM_TypeInto(state, "WPName");
}
void BM_TypeSettings(benchmark::State &state)
{
    BM_TypeInto(state, "WPos");
}
// Into the speed, the last field but two: the leg times and the running time of every later
// waypoint change with it.
void BM_TypeSpeed(benchmark::State &state)
{
    BM_TypeInto(state, "WPos", 3);
}
BENCHMARK(BM_TypeName)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeSettings)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeSpeed)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Showing the next or the previous waypoint with VScroll2, which fills the table again.
void BM_StepWaypoint(benchmark::State &state)
{
    const int waypoints = int(state.range(0));
    useMission(waypoints);
    WaypointPathEditor w(MissionDocument::open(appState().MissionFile));
    w.show();
    QApplication::processEvents();
    auto *bar = w.findChild<QScrollBar *>(QStringLiteral("VScroll2"));
    bar->setValue(waypoints / 2);
    bool up = false;
    for (auto _ : state) {
        bar->setValue(bar->value() + (up ? -1 : 1));
        up = !up;
        QApplication::processEvents();
    }
    w.hide();
}
BENCHMARK(BM_StepWaypoint)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv);
}
