// The record editors on a large mission, offscreen: opening each window, a step to the next
// record with the scroll bar, a key typed (and taken back) into each kind of field, and a
// Save of one edited field followed by the window's undo of it. Goal: each step or keystroke
// within a frame or two (16-50 ms); a Save within about the time the file takes to write.
#include "editors/formation_editor.h"
#include "editors/unit_editor.h"
#include "editors/unit_type_editor.h"
#include "base/app_state.h"
#include "store/mission_document.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "editors/mission_editor.h"
#include "editors/runway_editor.h"
#include "editors/waypoint_path_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "window_bench_main.h"

#include <functional>
#include <map>
#include <memory>

using namespace brisca;

namespace {

// 256 unit types, `units` units, 500 formations of 20 rows, 200 runways and 200 waypoint paths
// of 50 waypoints, paths 0 and 1 of 1,000.
// Unit ids spread over the nine id bands, none of them full.
QByteArray unitId(int i)
{
    return QByteArray::number((1 + i % 9) * 1000 + (i / 9) % 900);
}

QByteArray largeMission(int units)
{
    QByteArray m = "[mission]\r\nversion=1\r\ntitle=Large\r\nmap=STRT\r\nallegiance=1\r\ncloud=2\r\n";
    m.reserve(64 << 20);
    for (int i = 0; i < 256; ++i)
        m += "[unit_type." + QByteArray::number(i) + "]\r\ntype_id=" + QByteArray::number(1000 + i) +
             "\r\nname=Type " + QByteArray::number(i) + "\r\nunit_family=1\r\nallegiance=1\r\ngun_ammo=2400\r\n";
    for (int i = 0; i < units; ++i)
        m += "[unit." + QByteArray::number(i) + "]\r\nid=" + unitId(i) + "\r\ntype_id=" +
             QByteArray::number(1000 + i % 256) + "\r\nname=Type " + QByteArray::number(i % 256) +
             "\r\nposition_lat=N51 " + QByteArray::number(i % 60) + ".500\r\nposition_lon=E1 " +
             QByteArray::number(i % 60) + ".250\r\nposition_alt=1500\r\nspeed=300\r\nskill=2\r\nlevel=1\r\n"
             "points=25\r\ndamage=0\r\n";
    for (int i = 0; i < 500; ++i) {
        m += "[formation." + QByteArray::number(i) + "]\r\nname=Flight " + QByteArray::number(i) + "\r\nid=" +
             QByteArray::number(6000 + i) + "\r\ntype=air\r\nwaypoint_path_id=" + QByteArray::number(5000 + i % 200) +
             "\r\ndirective=1\r\n";
        for (int r = 0; r < 20; ++r)
            m += "unit_id_position." + QByteArray::number(r) + "=" + unitId((i * 4 + r) % units) +
                 ",1,0,0,0\r\n";
    }
    for (int i = 0; i < 200; ++i)
        m += "[runway." + QByteArray::number(i) + "]\r\nid=R" + QByteArray::number(100 + i) +
             "\r\nheading=210\r\nunits_across=2\r\nbase_lat=N51 19.848\r\nbase_lon=E0 1.950\r\nbase_alt=600\r\n";
    for (int p = 0; p < 200; ++p) {
        m += "[waypoint_path." + QByteArray::number(p) + "]\r\nid=" + QByteArray::number(5000 + p) + "\r\n";
        const int waypoints = p < 2 ? 1000 : 50;
        m += WaypointLines(waypoints);
    }
    return m;
}

QByteArray settings()
{
    QByteArray s = "[Brisca]\r\ncfsdir=.\r\n[unit_types]\r\n";
    for (int i = 0; i < 300; ++i)
        s += QByteArray::number(1000 + i) + "=1,Type " + QByteArray::number(i) + ",1,2400,0,0,0,\r\n";
    s += "[runways]\r\n";
    for (int i = 0; i < 100; ++i)
        s += "R" + QByteArray::number(100 + i) + "=Field " + QByteArray::number(i) +
             ",,N51 19.848,E0 1.950,600,210\r\n";
    s += "[formation_patterns]\r\n0101=Vic\r\n0101.0=0,0,0\r\n0101.1=-50,-50,0\r\n";
    s += "[maps]\r\nSTRT=N51 45.000,W1 0.000,N50 20.000,E2 40.000\r\n";
    return s;
}

struct Fixture
{
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;

    explicit Fixture(int units)
    {
        path = dir.filePath(QStringLiteral("large.mis"));
        bytes = largeMission(units);
        WriteAgedFile(path, bytes);
        appState().SettingsFile = dir.filePath(QStringLiteral("Brisca.ini"));
        WriteAgedFile(appState().SettingsFile, settings());
    }
};

std::shared_ptr<MissionDocument> &document()
{
    static std::shared_ptr<MissionDocument> d;
    return d;
}

Fixture &useMission(int units)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto &f = fixtures[units];
    if (!f)
        f = std::make_unique<Fixture>(units);
    // Each case starts from the mission as it was made, an hour old.
    WriteAgedFile(f->path, f->bytes);
    ProfileCache::instance().clear();
    appState().SettingsFile = f->dir.filePath(QStringLiteral("Brisca.ini"));
    // The editors are made for this document, as the window registry makes them for the current one.
    document() = MissionDocument::open(f->path);
    return *f;
}

// A key as the application takes it: its watcher marks the start of an action first.
void key(QWidget *w, Qt::Key k, const QString &text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    BeginAction();
    SendKey(w, k, text, mods);
}

using Make = std::function<QWidget *()>;

struct Window
{
    const char *name;
    Make make;
};

const Window kWindows[] = {
    {"Mission", [] { return new MissionEditor(document()); }},
    {"Unit", [] { return new UnitEditor(document()); }},
    {"UnitTypes", [] { return new UnitTypeEditor(document()); }},
    {"Formation", [] { return new FormationEditor(document()); }},
    {"Runway", [] { return new RunwayEditor(document()); }},
    {"WyptPath", [] { return new WaypointPathEditor(document()); }},
};

std::unique_ptr<QWidget> openWindow(int window, const QString &record = QStringLiteral("1"))
{
    std::unique_ptr<QWidget> w(kWindows[window].make());
    w->show();
    QApplication::processEvents();
    if (auto *ix = w->findChild<QLineEdit *>(QStringLiteral("UnitIx")))
        ix->setText(record);
    QApplication::processEvents();
    return w;
}

void BM_Open(benchmark::State &state)
{
    useMission(int(state.range(1)));
    for (auto _ : state) {
        BeginAction();
        auto w = openWindow(int(state.range(0)));
        state.PauseTiming();
        w.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(kWindows[state.range(0)].name);
}

// A step to the next record and back with the scroll bar, as a click on its arrow.
void BM_Step(benchmark::State &state)
{
    useMission(int(state.range(1)));
    auto w = openWindow(int(state.range(0)), QStringLiteral("100"));
    auto *bar = w->findChild<QScrollBar *>(QStringLiteral("VScroll1"));
    bool up = false;
    for (auto _ : state) {
        BeginAction();
        bar->setValue(bar->value() + (up ? -1 : 1));
        up = !up;
        QApplication::processEvents();
    }
    state.SetLabel(kWindows[state.range(0)].name);
}

// A key typed into a field and taken back with Backspace.
void typeInto(benchmark::State &state, int window, const char *field)
{
    useMission(int(state.range(0)));
    auto w = openWindow(window);
    QWidget *target = w->findChild<QWidget *>(QString::fromLatin1(field));
    QLineEdit *edit = qobject_cast<QLineEdit *>(target);
    if (auto *combo = qobject_cast<QComboBox *>(target))
        edit = combo->lineEdit();
    if (!edit) {
        state.SkipWithError("no such box");
        return;
    }
    edit->setFocus();
    edit->end(false);
    TypeAndTakeBack(state, edit, [] { BeginAction(); });
}

// Save of one typed digit, then Ctrl+Z in the window, which undoes the save.
void saveAndUndo(benchmark::State &state, int window, const char *field)
{
    useMission(int(state.range(0)));
    auto w = openWindow(window);
    auto *edit = w->findChild<QLineEdit *>(QString::fromLatin1(field));
    auto *save = w->findChild<QPushButton *>(QStringLiteral("cSave"));
    edit->setFocus();
    edit->end(false);
    for (auto _ : state) {
        key(edit, Qt::Key_5, QStringLiteral("5"));
        BeginAction();
        save->click();
        QApplication::processEvents();
        key(edit, Qt::Key_Z, QString(QChar(0x1a)), Qt::ControlModifier);
        QApplication::processEvents();
    }
}

// The fields typed into, one of each kind a window has, and the fields saved.
const struct
{
    int window;
    const char *field;
} kTyped[] = {{0, "MTitle"}, {0, "Map1"},   {0, "Cloud"},  {1, "Points"}, {1, "PLat"},
              {1, "UName"},  {1, "Skill"},  {2, "TypeId"}, {2, "GAmmo"},  {3, "UPos_5"},
              {3, "FTypes"}, {4, "Id"},     {4, "BLat"},   {5, "Id"}},
  kSaved[] = {{0, "MVersion"}, {1, "Points"}, {3, "Id"}, {5, "Id"}};

int registerFieldCases()
{
    for (const auto &c : kTyped) {
        const std::string name = std::string("BM_Type/") + kWindows[c.window].name + "." + c.field;
        benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State &state) { typeInto(state, c.window, c.field); })
            ->Arg(2000)->Arg(30000)->Unit(benchmark::kMillisecond);
    }
    for (const auto &c : kSaved) {
        const std::string name = std::string("BM_SaveUndo/") + kWindows[c.window].name + "." + c.field;
        benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State &state) { saveAndUndo(state, c.window, c.field); })
            ->Arg(2000)->Arg(30000)->Unit(benchmark::kMillisecond);
    }
    return 0;
}
const int kFieldCases = registerFieldCases();

void windowArgs(benchmark::internal::Benchmark *b)
{
    for (int units : {2000, 30000})
        for (int w = 0; w < int(std::size(kWindows)); ++w)
            b->Args({w, units});
}

void stepArgs(benchmark::internal::Benchmark *b)
{
    for (int units : {2000, 30000})
        for (int w = 1; w < int(std::size(kWindows)); ++w)
            b->Args({w, units});
}

// The waypoint path window on path 0, 1,000 waypoints long, showing waypoint `shown`.
std::unique_ptr<QWidget> openLongPath(int shown)
{
    auto w = openWindow(5, QStringLiteral("0"));
    w->findChild<QLineEdit *>(QStringLiteral("WPIx"))->setText(QString::number(shown));
    QApplication::processEvents();
    return w;
}

// A step between the two long paths with VScroll1 (0 and 1), or between a long and a short one
// (1 and 2).
void BM_StepLongPath(benchmark::State &state)
{
    useMission(2000);
    const int from = int(state.range(0));
    auto w = openLongPath(0);
    auto *bar = w->findChild<QScrollBar *>(QStringLiteral("VScroll1"));
    bar->setValue(from);
    QApplication::processEvents();
    bool up = false;
    for (auto _ : state) {
        BeginAction();
        bar->setValue(up ? from : from + 1);
        up = !up;
        QApplication::processEvents();
    }
}
BENCHMARK(BM_StepLongPath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Insert at the middle waypoint, then Delete of it: each moves 500 waypoints in the file.
void BM_InsertDeleteWaypoint(benchmark::State &state)
{
    useMission(int(state.range(0)));
    auto w = openLongPath(500);
    auto *ins = w->findChild<QPushButton *>(QStringLiteral("cInsWPt"));
    auto *del = w->findChild<QPushButton *>(QStringLiteral("cDelWpt"));
    for (auto _ : state) {
        BeginAction();
        ins->click();
        QApplication::processEvents();
        BeginAction();
        del->click();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_InsertDeleteWaypoint)->Arg(2000)->Unit(benchmark::kMillisecond);

// A key typed into the settings of the last waypoint but one, and taken back.
void BM_TypeLateWaypoint(benchmark::State &state)
{
    useMission(int(state.range(0)));
    auto w = openLongPath(998);
    auto *edit = w->findChild<QLineEdit *>(QStringLiteral("WPos"));
    edit->setFocus();
    edit->end(false);
    edit->cursorBackward(false, 3);
    TypeAndTakeBack(state, edit, [] { BeginAction(); });
}
BENCHMARK(BM_TypeLateWaypoint)->Arg(2000)->Unit(benchmark::kMillisecond);

// Another program changes the file while a window is open: the window shows it again.
void BM_OutsideChange(benchmark::State &state)
{
    Fixture &f = useMission(int(state.range(1)));
    auto w = state.range(0) == 5 ? openLongPath(500) : openWindow(int(state.range(0)));
    QByteArray other = f.bytes;
    other.replace("title=Large", "title=Other");
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        WriteAgedFile(f.path, flip ? f.bytes : other);
        flip = !flip;
        state.ResumeTiming();
        CheckProfileFile(f.path);
        QApplication::processEvents();
    }
    state.SetLabel(kWindows[state.range(0)].name);
}
BENCHMARK(BM_OutsideChange)->Apply(windowArgs)->Unit(benchmark::kMillisecond);

// Duplicate Flight of a formation of 20 units with its path, answered, then undone.
void BM_DuplicateFlight(benchmark::State &state)
{
    useMission(int(state.range(0)));
    auto w = openWindow(3, QStringLiteral("3"));
    auto *dup = w->findChild<QPushButton *>(QStringLiteral("cDupFlight"));
    for (auto _ : state) {
        BeginAction();
        dup->click(); // the message of what was made goes to the status line
        QApplication::processEvents();
        state.PauseTiming();
        (void)UndoProfile(document()->path());
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DuplicateFlight)->Arg(2000)->Arg(30000)->Unit(benchmark::kMillisecond);

// A double-click on a formation row naming a unit no unit has: every unit is looked at.
void BM_RowNamesNoUnit(benchmark::State &state)
{
    useMission(int(state.range(0)));
    auto w = openWindow(3, QStringLiteral("3"));
    auto *row = w->findChild<QLineEdit *>(QStringLiteral("UPos_19"));
    row->setText(QStringLiteral("9999,1,0,0,0"));
    for (auto _ : state) {
        BeginAction();
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), row->mapToGlobal(QPointF(2, 2)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &click);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RowNamesNoUnit)->Arg(2000)->Arg(30000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Open)->Apply(windowArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step)->Apply(stepArgs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv);
}
