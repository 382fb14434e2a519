// Peak memory over a mission of about 100 MB, each figure beside the file's size and beside
// the same program on a tiny mission: brisca-tool reading and writing it, and the Units window
// opening it, browsing, editing one key, saving, then undoing and redoing the save. Every
// figure comes from a process of its own (its peak resident size as the system counts it).
#include "store/mission_document.h"
#include "editors/record_editors.h"
#include "base/app_state.h"
#include "measure/process_measure.h"
#include "store/profile_store.h"
#include "editors/mission_editors.h"
#include "ui/dialogs.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace brisca;

namespace {

// Units of thirteen short keys each, as a large real mission holds them: lines of about
// 17 bytes, the case where what the store keeps per line weighs most against the file.
void writeUnits(const QString &path, qint64 target)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    QByteArray chunk = "[mission]\r\ntitle=Memory\r\n";
    qint64 written = 0;
    for (int i = 0; written + chunk.size() < target; ++i) {
        chunk += "[unit." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(1000 + i % 4000) +
                 "\r\ntype_id=1101\r\nname=Spitfire Mk I\r\nposition_lat=N51 30.000\r\nposition_lon=E1 0.000\r\n"
                 "position_alt=12000\r\nposition_pbh=0,0,90\r\nspeed=300\r\nskill=2\r\nlevel=0\r\npoints=25\r\n"
                 "damage=0\r\nis_player_aircraft=0\r\n";
        if (chunk.size() > (1 << 20)) {
            written += f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
}

struct Files
{
    QTemporaryDir dir;
    QString large, tiny;
    qint64 largeSize = 0;
};

Files &files()
{
    static Files f = [] {
        Files f;
        f.large = f.dir.filePath(QStringLiteral("large.mis"));
        f.tiny = f.dir.filePath(QStringLiteral("tiny.mis"));
        writeUnits(f.large, 100'000'000);
        writeUnits(f.tiny, 2'000);
        f.largeSize = QFileInfo(f.large).size();
        return f;
    }();
    return f;
}

QString binDir()
{
    return QCoreApplication::applicationDirPath();
}

// Runs a program in a process of its own, its output dropped; its peak resident size in bytes.
double peakOf(const QStringList &args, bool *ok)
{
    const measure::MeasuredRun run = measure::runMeasured(args.first(), args.mid(1), QProcess::nullDevice(),
                                                          measure::ChildErrors::Inherited);
    *ok = run.ran && run.exitCode == 0 && run.peakBytes >= 0;
    return double(run.peakBytes);
}

void report(benchmark::State &state, double peak, double reference, qint64 fileSize, bool ok)
{
    if (!ok)
        state.SkipWithError("the program failed");
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["tiny_file_peak_MB"] = reference / 1e6;
    state.counters["file_MB"] = double(fileSize) / 1e6;
    state.counters["x_file"] = peak / double(fileSize);
    state.counters["x_file_above_tiny"] = (peak - reference) / double(fileSize);
}

void toolCase(benchmark::State &state, const QStringList &afterFile)
{
    Files &f = files();
    const QString tool = binDir() + QStringLiteral("/brisca-tool");
    bool ok = true, okRef = true;
    double peak = 0, ref = 0;
    for (auto _ : state) {
        peak = peakOf(QStringList{tool, afterFile[0], f.large} + afterFile.mid(1), &ok);
        ref = peakOf(QStringList{tool, afterFile[0], f.tiny} + afterFile.mid(1), &okRef);
    }
    report(state, peak, ref, f.largeSize, ok && okRef);
}

void BM_ToolGet(benchmark::State &state)
{
    toolCase(state, {QStringLiteral("get"), QStringLiteral("unit.100"), QStringLiteral("name")});
}
BENCHMARK(BM_ToolGet)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ToolKeys(benchmark::State &state)
{
    toolCase(state, {QStringLiteral("keys"), QStringLiteral("unit.100")});
}
BENCHMARK(BM_ToolKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ToolSet(benchmark::State &state)
{
    toolCase(state, {QStringLiteral("set"), QStringLiteral("unit.100"), QStringLiteral("points"),
                     QString::number(QDateTime::currentMSecsSinceEpoch() % 1000)});
}
BENCHMARK(BM_ToolSet)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_UnitsWindowOpenEditSaveUndoRedo(benchmark::State &state)
{
    Files &f = files();
    const QString self = binDir() + QStringLiteral("/memory_bench");
    bool ok = true, okRef = true;
    double peak = 0, ref = 0;
    for (auto _ : state) {
        peak = peakOf({self, QStringLiteral("--units-window"), f.large}, &ok);
        ref = peakOf({self, QStringLiteral("--units-window"), f.tiny}, &okRef);
    }
    report(state, peak, ref, f.largeSize, ok && okRef);
}
BENCHMARK(BM_UnitsWindowOpenEditSaveUndoRedo)->Iterations(1)->Unit(benchmark::kMillisecond);

// Answers every box with its default and shows nothing.
class SilentDialogs final : public Dialogs
{
public:
    int message(const QString &text, int, const QString &) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return mb::IdOk;
    }
    QString input(const QString &, const QString &, const QString &) override { return {}; }
    void beep() override {}
    void setPointer(Pointer) override {}
    void setClipboardText(const QString &) override {}
};

void type(QWidget *w, const QString &digits)
{
    w->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
    for (QChar c : digits) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// The child: the editor's pattern on one mission. Exits 0 when the save wrote what was typed
// and undo and redo took it away and back.
int unitsWindow(int argc, char **argv, const QString &path)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentDialogs silent;
    ScopedDialogs scoped(&silent);
    QTemporaryDir dir;
    WindowRegistry::instance().setDocument(MissionDocument::open(path));
    appState().SettingsFile = dir.filePath(QStringLiteral("Brisca.ini"));
    QFile(appState().SettingsFile).open(QIODevice::WriteOnly);
    RegisterRecordEditors();
    RegisterMissionEditors();

    BeginAction();
    QWidget *w = WindowRegistry::instance().show(windows::Unit);
    auto *ix = w->findChild<QLineEdit *>(QStringLiteral("UnitIx"));
    for (const char *n : {"2", "99", "1"}) {
        BeginAction();
        type(ix, QString::fromLatin1(n));
    }
    BeginAction();
    const QString before = ReadMissionKeyAt(path, u"unit.1", u"points");
    const QString typed = before == QStringLiteral("7") ? QStringLiteral("8") : QStringLiteral("7");
    type(w->findChild<QLineEdit *>(QStringLiteral("Points")), typed);
    BeginAction();
    w->findChild<QPushButton *>(QStringLiteral("cSave"))->click();
    BeginAction();
    if (ReadMissionKeyAt(path, u"unit.1", u"points") != typed)
        return 1;
    // Undo and redo of the Save, as the main window's buttons make them.
    if (!UndoProfile(path))
        return 2;
    BeginAction();
    if (ReadMissionKeyAt(path, u"unit.1", u"points") != before)
        return 3;
    if (!RedoProfile(path))
        return 4;
    BeginAction();
    return ReadMissionKeyAt(path, u"unit.1", u"points") == typed ? 0 : 5;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--units-window") == 0)
        return unitsWindow(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
