// The main window and its tool windows, offscreen, on a folder of 500 missions and a mission
// of 32,000 sections: opening the window, a step to the next mission in the list, the Check
// window filled with the findings of the large mission, the error log window on a long log,
// and an undo and a redo from the main window. Goal: a step or a click within 50 ms, except
// what the checker itself costs on the large mission (see check_bench).
#include "base/app_state.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "mainwin/main_window.h"
#include "mainwin/check_window.h"
#include "mainwin/error_log.h"
#include "mainwin/main_windows.h"
#include "ui/reporting.h"
#include "store/mission_document.h"
#include "ui/window_registry.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "window_bench_main.h"

#include <memory>

using namespace brisca;

namespace {

constexpr int kMissions = 500;

QByteArray smallMission(int i)
{
    QByteArray m = "[mission]\r\ntitle=Mission " + QByteArray::number(i) + "\r\n";
    for (int u = 0; u < 40; ++u)
        m += "[unit." + QByteArray::number(u) + "]\r\nid=" + QByteArray::number(1000 + u) +
             "\r\ntype_id=1100\r\nname=Unit " + QByteArray::number(u) + "\r\n";
    return m;
}

// 25,037 units whose types are missing (a finding each), 3,348 formations and paths.
QByteArray largeMission()
{
    QByteArray m = "[mission]\r\ntitle=Large\r\nallegiance=1\r\n";
    for (int i = 0; i < 256; ++i)
        m += "[unit_type." + QByteArray::number(i) + "]\r\ntype_id=" + QByteArray::number(1100 + i) +
             "\r\nname=Type " + QByteArray::number(i) + "\r\nunit_family=1\r\nallegiance=1\r\n";
    for (int i = 0; i < 25037; ++i)
        m += "[unit." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(1000 + i) +
             "\r\ntype_id=" + QByteArray::number(900 + i % 256) + "\r\nname=Spitfire Mk " +
             QByteArray::number(i % 7) + "\r\nposition_lat=N51 " + QByteArray::number(i % 60) +
             ".500\r\nposition_lon=E1 " + QByteArray::number(i % 60) + ".250\r\n";
    for (int i = 0; i < 3348; ++i) {
        m += "[waypoint_path." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(5000 + i) + "\r\n";
        for (int k = 0; k < 8; ++k)
            m += "waypoint." + QByteArray::number(k) + "=0,1,N51 0.000,E1 0.000,10000,,,,300,,0\r\n";
    }
    for (int i = 0; i < 3348; ++i)
        m += "[formation." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(6000 + i) +
             "\r\nwaypoint_path_id=" + QByteArray::number(5000 + i) + "\r\nunit_id_position.0=" +
             QByteArray::number(1000 + i) + ",0,0,0,0\r\n";
    return m;
}

struct World
{
    QTemporaryDir dir;
    QString folder, large, cfs;

    World()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        folder = dir.filePath(QStringLiteral("missions"));
        cfs = dir.filePath(QStringLiteral("cfs"));
        QDir().mkpath(folder);
        QDir().mkpath(cfs);
        for (int i = 0; i < kMissions; ++i)
            WriteAgedFile(folder + QStringLiteral("/m%1.mis").arg(i, 3, 10, QLatin1Char('0')), smallMission(i));
        large = folder + QStringLiteral("/large.mis");
        WriteAgedFile(large, largeMission());
        const QString settings = dir.filePath(QStringLiteral("Brisca.ini"));
        WriteAgedFile(settings, "[Brisca]\r\ncfsdir=" + cfs.toUtf8() + "\r\nprintfile=" +
                                    dir.filePath(QStringLiteral("print.txt")).toUtf8() + "\r\n");
        QByteArray log = "[Mission file error]\r\n";
        for (int i = 0; i < 20000; ++i)
            log += "e" + QByteArray::number(i) + "=unit." + QByteArray::number(i) + " has no type\r\n";
        WriteAgedFile(cfs + QStringLiteral("/error.log"), log);
        appState().SettingsFile = settings;
        RegisterMainWindows();
    }
};

World &world()
{
    static World w;
    return w;
}

void key(QWidget *w, Qt::Key k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void BM_OpenMainWindow(benchmark::State &state)
{
    World &w = world();
    QDir::setCurrent(w.folder);
    for (auto _ : state) {
        MainWindow menu;
        menu.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenMainWindow)->Unit(benchmark::kMillisecond);

// Down and Up in the mission list: each step makes another mission current.
void BM_StepMission(benchmark::State &state)
{
    World &w = world();
    QDir::setCurrent(w.folder);
    MainWindow menu;
    menu.show();
    auto *files = menu.findChild<QListView *>(QStringLiteral("Files"));
    files->setFocus();
    files->setCurrentIndex(files->model()->index(100, files->modelColumn()));
    QApplication::processEvents();
    bool up = false;
    for (auto _ : state) {
        key(files, up ? Qt::Key_Up : Qt::Key_Down);
        up = !up;
        QApplication::processEvents();
    }
    state.counters["missions"] = files->model()->rowCount();
}
BENCHMARK(BM_StepMission)->Unit(benchmark::kMillisecond);

// The Check window checking the large mission again and listing its findings, beside the
// check alone.
void BM_CheckWindow(benchmark::State &state)
{
    World &w = world();
    WindowRegistry::instance().setDocument(MissionDocument::open(w.large));
    auto *check = qobject_cast<CheckWindow *>(WindowRegistry::instance().show(CheckWindowName));
    QApplication::processEvents();
    for (auto _ : state) {
        check->recheck();
        QApplication::processEvents();
    }
    state.counters["findings"] = double(check->findings().size());
    check->close();
    QApplication::processEvents();
}
BENCHMARK(BM_CheckWindow)->Unit(benchmark::kMillisecond);

void BM_CheckAlone(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckMission(w.large).size());
}
BENCHMARK(BM_CheckAlone)->Unit(benchmark::kMillisecond);

// Undo and Redo clicked in turn in the main window, the large mission current and one step
// in its history: each click rewrites the file and every open window follows it.
void BM_UndoRedo(benchmark::State &state)
{
    World &w = world();
    QDir::setCurrent(w.folder);
    MainWindow menu;
    menu.show();
    auto *files = menu.findChild<QListView *>(QStringLiteral("Files"));
    const QModelIndexList large = files->model()->match(files->model()->index(0, files->modelColumn()),
                                                        Qt::DisplayRole, QStringLiteral("large.mis"), 1,
                                                        Qt::MatchExactly);
    files->setCurrentIndex(large.front());
    WriteMissionKey(*WindowRegistry::instance().document(), QStringLiteral("unit.0"), QStringLiteral("name"),
                    QStringLiteral("Renamed"));
    auto *undo = menu.findChild<QPushButton *>(QStringLiteral("cUndo"));
    auto *redo = menu.findChild<QPushButton *>(QStringLiteral("cRedo"));
    QApplication::processEvents();
    bool back = true;
    for (auto _ : state) {
        (back ? undo : redo)->click();
        back = !back;
        QApplication::processEvents();
    }
    if (!back)
        undo->click();
}
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMillisecond);

void BM_ErrorLogWindow(benchmark::State &state)
{
    world();
    for (auto _ : state) {
        ErrorLogWindow log;
        log.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ErrorLogWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv);
}
