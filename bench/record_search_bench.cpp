// The Find box on a mission of 32,000 sections (25,037 units, 256 unit types, 3,348
// formations, 3,348 waypoint paths, 10 runways): reading its records, matching them, and a
// change of the box's text with the list filled, for a text that matches nothing, one that
// matches a few hundred records and one that matches most. Goals: a change of the text within
// a frame (16 ms) unless it lists thousands of lines; the read, once per change of the file
// and only while the box holds a text, under 100 ms.
#include "store/profile_cache.h"
#include "mission/record_search.h"
#include "mainwin/record_finder.h"
#include "store/mission_document.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QAbstractItemModel>
#include <QListView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "window_bench_main.h"

#include <memory>

using namespace brisca;

namespace {

QByteArray largeMission(int units, int paths, int formations)
{
    QByteArray m = "[mission]\r\ntitle=Large\r\nallegiance=1\r\n";
    for (int i = 0; i < 256; ++i)
        m += "[unit_type." + QByteArray::number(i) + "]\r\ntype_id=" + QByteArray::number(1100 + i) +
             "\r\nname=Type " + QByteArray::number(i) + "\r\nunit_family=1\r\nallegiance=1\r\n";
    for (int i = 0; i < units; ++i) {
        // Every tenth name is a shared text, as missions translated into several languages hold them.
        const QByteArray name = i % 10 == 0 ? "%n" + QByteArray::number(i % 100) + "%"
                                            : "Spitfire Mk " + QByteArray::number(i % 7);
        m += "[unit." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(1000 + i) +
             "\r\ntype_id=" + QByteArray::number(1100 + i % 256) + "\r\nname=" + name +
             "\r\nposition_lat=N51 " + QByteArray::number(i % 60) + ".500\r\nposition_lon=E1 " +
             QByteArray::number(i % 60) + ".250\r\nskill=2\r\nlevel=0\r\ndamage=0\r\n";
    }
    for (int i = 0; i < 10; ++i)
        m += "[runway." + QByteArray::number(i) + "]\r\nid=R" + QByteArray::number(100 + i) +
             "\r\nbase_lat=N51 10.000\r\nbase_lon=E1 0.000\r\n";
    for (int i = 0; i < paths; ++i) {
        m += "[waypoint_path." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(5000 + i) + "\r\n";
        for (int k = 0; k < 8; ++k)
            m += "waypoint." + QByteArray::number(k) + "=0,1,N51 0.000,E1 0.000,10000,,,,300,,0\r\n";
    }
    for (int i = 0; i < formations; ++i) {
        m += "[formation." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(6000 + i) +
             "\r\nname=Flight " + QByteArray::number(i) +
             "\r\nwaypoint_path_id=" + QByteArray::number(5000 + i) + "\r\n";
        for (int r = 0; r < 20; ++r)
            m += "unit_id_position." + QByteArray::number(r) + "=" +
                 QByteArray::number(1000 + (i * 20 + r) % units) + ",0,0,0,0\r\n";
    }
    m += "[strings]\r\n";
    for (int i = 0; i < 100; ++i)
        m += "\"n" + QByteArray::number(i) + "\"=Hurricane Mk " + QByteArray::number(i) + "\r\n";
    return m;
}

struct Fixture
{
    QTemporaryDir dir;
    QString path;
    int sections = 0;

    Fixture()
    {
        const QByteArray bytes = largeMission(25037, 3348, 3348);
        sections = int(bytes.count("\r\n[")) + 1;
        path = dir.filePath(QStringLiteral("large.mis"));
        WriteAgedFile(path, bytes);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

const char *const kTexts[] = {"zzz", "Hurricane Mk 40", "1"};

// Reading the records, as the box does once per change of the file: with the file already in
// the store's cache, and from a cold cache (read and parsed as well).
void BM_ReadRecords(benchmark::State &state, bool cold)
{
    size_t records = 0;
    for (auto _ : state) {
        if (cold)
            ProfileCache::instance().clear();
        records = SearchableRecords(fixture().path).size();
    }
    state.counters["records"] = double(records);
    state.counters["sections"] = double(fixture().sections);
}
void BM_ReadRecordsWarm(benchmark::State &state)
{
    BM_ReadRecords(state, false);
}
void BM_ReadRecordsCold(benchmark::State &state)
{
    BM_ReadRecords(state, true);
}
BENCHMARK(BM_ReadRecordsWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecordsCold)->Unit(benchmark::kMillisecond);

// Matching the records read, as each pause in typing does.
void BM_Match(benchmark::State &state)
{
    const std::vector<RecordMatch> records = SearchableRecords(fixture().path);
    const QString text = QString::fromLatin1(kTexts[state.range(0)]);
    size_t found = 0;
    for (auto _ : state)
        found = MatchRecords(records, text).size();
    state.SetLabel(kTexts[state.range(0)]);
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_Match)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A change of the box's text as the box handles it, lines and all, in a shown list; the
// records were read by the first search.
void BM_FindBox(benchmark::State &state)
{
    RecordFinder finder;
    finder.setDocument(MissionDocument::open(fixture().path));
    finder.setDelay(0);
    finder.show();
    auto *box = finder.findChild<QLineEdit *>(QStringLiteral("txtFind"));
    auto *list = finder.findChild<QListView *>(QStringLiteral("lstFind"));
    const QString text = QString::fromLatin1(kTexts[state.range(0)]);
    for (auto _ : state) {
        box->setText(text); // searches at once: the delay is 0
        QApplication::processEvents();
        state.PauseTiming();
        box->clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(kTexts[state.range(0)]);
    box->setText(text);
    state.counters["lines"] = double(list->model()->rowCount());
}
BENCHMARK(BM_FindBox)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv);
}
