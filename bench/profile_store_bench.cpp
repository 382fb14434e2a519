// The profile store on a mission of 2,000 sections (about 1 MB): runs of single-key reads
// as the map makes them, section searches that find nothing, record saves, and one large
// batch, beside an in-memory INI library (one parse, then look-ups) and a store that
// re-parses the file on every read.
#include "base/app_state.h"
#include "store/profile_cache.h"
#include "store/profile_document.h"
#include "store/profile_store.h"

#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <chrono>
#include <string>
#include <vector>

using namespace brisca;

namespace {

// One mission file shared by the whole run. dir owns the temporary folder and removes it with the
// file when destroyed, so path is usable only while the Fixture lives.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    // Bytes as first generated; the cases that write to the file later don't update it.
    qint64 size = 0;
    // The map's order: for each unit its type, latitude and longitude, then the next unit.
    std::vector<std::pair<QString, QString>> reads;
    // The same pairs in the same order as reads, in narrow strings, so the SimpleIni loops spend
    // no time converting text.
    std::vector<std::pair<std::string, std::string>> readsA;
};

QByteArray makeMission()
{
    QByteArray m = "[mission]\r\ntitle=Benchmark\r\nmap=Channel\r\nmap_1=N51 40.000\r\nmap_left=W1 0.000\r\n"
                   "map_bottom=N50 20.000\r\nmap_right=E2 40.000\r\n";
    // Starts at 1 because the [mission] section is already in m; add keeps the count in step from
    // here on.
    int sections = 1;
    auto add = [&](const QByteArray &s) { m += s; ++sections; };
    for (int i = 0; i < 1300; ++i)
        add(QStringLiteral("[unit.%1]\r\nid=%2\r\ntype_id=1101\r\nname=Spitfire Mk I\r\nposition_lat=N51 %3.250\r\n"
                           "position_lon=E1 %4.500\r\nposition_alt=12000\r\nposition_pbh=0,0,90\r\nspeed=300\r\n"
                           "skill=2\r\nis_player_aircraft=0\r\nlevel=0\r\npoints=10\r\ndamage=0\r\n")
                .arg(i).arg(1000 + i).arg(i % 60).arg(i % 60).toLatin1());
    for (int i = 0; i < 256; ++i)
        add(QStringLiteral("[unit_type.%1]\r\ntype_id=%2\r\nname=Type %1\r\nunit_family=1\r\nallegiance=1\r\n"
                           "gun_ammo=2400\r\ncannon_ammo=0\r\nrocket_load=0\r\nbomb_load=0\r\n"
                           "addons=0000000000000000000000000000000\r\n").arg(i).arg(1100 + i).toLatin1());
    // Ids are padded to three digits, R000 to R099, so a search for ZZZZ matches none of them.
    for (int i = 0; i < 100; ++i)
        add(QStringLiteral("[runway.%1]\r\nid=R%2\r\nheading=270\r\nunits_across=3\r\ntakeoff_start_pos=0,0\r\n"
                           "takeoff_stop_pos=0,900\r\nlanding_start_pos=0,0\r\nlanding_touchdown_pos=0,100\r\n"
                           "landing_stop_pos=0,800\r\nbase_lat=N51 10.000\r\nbase_lon=E1 0.000\r\nbase_alt=400\r\n")
                .arg(i).arg(i, 3, 10, QLatin1Char('0')).toLatin1());
    // Fills up to the total instead of using a fixed count: 1 + 1300 + 256 + 100 is 1657 sections,
    // so 343 paths follow. The loop ends only because add raises sections.
    for (int i = 0; sections < 2000; ++i) {
        QByteArray s = QStringLiteral("[waypoint_path.%1]\r\nid=%2\r\n").arg(i).arg(5000 + i).toLatin1();
        for (int k = 0; k < 8; ++k)
            s += QStringLiteral("waypoint.%1=0,1,N51 %2.000,E1 %2.000,10000,,,,300,,0\r\nwaypointname.%1=Turn point %1\r\n"
                                "waypointtip.%1=Climb to angels ten and watch for bandits up sun, Heading %2 deg\r\n")
                     .arg(k).arg(k * 7).toLatin1();
        add(s);
    }
    return m;
}

Fixture &fixture()
{
    // Built on the first call and then reused, so changes made to the file by one benchmark are
    // still there for the next.
    static Fixture f = [] {
        Fixture f;
        f.path = f.dir.filePath(QStringLiteral("bench.mis"));
        const QByteArray bytes = makeMission();
        WriteAgedFile(f.path, bytes);
        f.size = bytes.size();
        const char *keys[] = {"type_id", "position_lat", "position_lon"};
        // Goes round the 1300 units, three reads each, until the list is long enough. 33,334
        // visits give 100,002 pairs; the resize below drops the last two, leaving type_id of
        // unit.833 as the final read.
        for (int i = 0; f.reads.size() < 100000; i = (i + 1) % 1300)
            for (const char *k : keys) {
                f.reads.emplace_back(QStringLiteral("unit.%1").arg(i), QString::fromLatin1(k));
                f.readsA.emplace_back("unit." + std::to_string(i), k);
            }
        f.reads.resize(100000);
        f.readsA.resize(100000);
        return f;
    }();
    return f;
}

void BM_StoreReads100k(benchmark::State &state)
{
    Fixture &f = fixture();
        // An untimed read first, so that the first access to the file stays out of the measured
        // loop.
        ReadMissionKeyAt(f.path, u"mission", u"title");
    // Summing the lengths, and handing the sum to DoNotOptimize, keeps the compiler from dropping
    // the reads.
    size_t total = 0;
    for (auto _ : state) {
        BeginAction();
        for (const auto &[section, key] : f.reads)
            total += ReadMissionKeyAt(f.path, section, key).size();
    }
    benchmark::DoNotOptimize(total);
    // Reads per iteration times iterations, divided by time and then inverted, gives seconds per
    // read. An iteration of 20 ms over 100,000 reads yields 2e-7, which the console shows as 200n.
    state.counters["ns_per_read"] =
        benchmark::Counter(double(f.reads.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["file_bytes"] = double(f.size);
}
BENCHMARK(BM_StoreReads100k)->Unit(benchmark::kMillisecond);

void BM_SimpleIniReads100k(benchmark::State &state)
{
    Fixture &f = fixture();
    // Parsed once, before timing, so the loop measures look-ups in memory and nothing else.
    CSimpleIniCaseA ini;
    // With multi-key off, a key repeated within a section keeps a single value, the last one.
    ini.SetMultiKey(false);
    ini.LoadFile(QFile::encodeName(f.path).constData());
    size_t total = 0;
    for (auto _ : state)
        for (const auto &[section, key] : f.readsA) {
            // The pointer belongs to ini and isn't copied. A missing key gives the empty default,
            // so the length call never sees null.
            const char *v = ini.GetValue(section.c_str(), key.c_str(), "");
            total += std::char_traits<char>::length(v);
        }
    benchmark::DoNotOptimize(total);
    state.counters["ns_per_read"] =
        benchmark::Counter(double(f.readsA.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SimpleIniReads100k)->Unit(benchmark::kMillisecond);

// The two above in turns within each iteration, so both see the same machine: on a shared,
// busy machine separate runs differ by more than the two do. ratio = store / SimpleIni.
void BM_StoreVsSimpleIniInTurns(benchmark::State &state)
{
    Fixture &f = fixture();
        ReadMissionKeyAt(f.path, u"mission", u"title");
    CSimpleIniCaseA ini;
    ini.SetMultiKey(false);
    ini.LoadFile(QFile::encodeName(f.path).constData());
    size_t total = 0;
    double storeNs = 0, iniNs = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Inside the store's timed share, so the store's figure includes the cost of starting an
        // action.
        BeginAction();
        for (const auto &[section, key] : f.reads)
            total += ReadMissionKeyAt(f.path, section, key).size();
        // One reading of the clock ends the store's share and starts SimpleIni's, leaving no gap
        // between them.
        const auto t1 = Clock::now();
        for (const auto &[section, key] : f.readsA)
            total += std::char_traits<char>::length(ini.GetValue(section.c_str(), key.c_str(), ""));
        const auto t2 = Clock::now();
        storeNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        iniNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(total);
    // These are sums of nanoseconds kept by hand, so dividing by the reads gives plain
    // nanoseconds, unlike the inverted rate counters of the separate cases.
    const double reads = double(state.iterations()) * double(f.reads.size());
    state.counters["store_ns_per_read"] = storeNs / reads;
    state.counters["simpleini_ns_per_read"] = iniNs / reads;
    // Taken from the totals over all iterations: 30 ms against 20 ms gives 1.5, and above 1 the
    // store is the slower.
    state.counters["ratio"] = storeNs / iniNs;
}
BENCHMARK(BM_StoreVsSimpleIniInTurns)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A store without a cache: every read opens and parses the whole file.
void BM_ReparseEveryRead(benchmark::State &state)
{
    Fixture &f = fixture();
    size_t total = 0;
    size_t i = 0;
    for (auto _ : state) {
        // One read per iteration, moving on through the list and wrapping at its end, so the time
        // covers different units and keys.
        const auto &[section, key] = f.reads[i++ % f.reads.size()];
        QFile file(f.path);
        file.open(QIODevice::ReadOnly);
        ProfileDocument doc(file.readAll());
        QByteArray s, k;
        // The document looks names up as bytes, so section and key are encoded first, into s and
        // k.
        doc.encodeName(section, s);
        doc.encodeName(key, k);
        total += doc.value(doc.findSection(s), k).size();
    }
    benchmark::DoNotOptimize(total);
    state.counters["ns_per_read"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReparseEveryRead)->Unit(benchmark::kMillisecond);

void BM_FindSectionIndexMiss(benchmark::State &state)
{
    Fixture &f = fixture();
        for (auto _ : state) {
        BeginAction();
        benchmark::DoNotOptimize(FindSectionIndex(f.path, u"runway", u"id", u"ZZZZ"));
    }
}
BENCHMARK(BM_FindSectionIndexMiss)->Unit(benchmark::kMicrosecond);

// A unit editor Save of all thirteen keys: one batch, one write of the file.
void BM_Save13Keys(benchmark::State &state)
{
    Fixture &f = fixture();
        // The thirteen keys makeMission gives each unit, so each write replaces an existing value
        // and adds no line.
        static const char *keys[] = {"id", "type_id", "name", "position_lat", "position_lon", "position_alt",
                                 "position_pbh", "speed", "skill", "is_player_aircraft", "level", "points", "damage"};
    // Both the value written and the number of saves: consecutive saves within a run never write
    // the same value.
    int round = 0;
    // The counter runs on across benchmarks, so only its growth from here belongs to this run.
    const auto writesBefore = ProfileCache::instance().counters().writes;
    for (auto _ : state) {
        BeginAction();
        WriteBatch batch;
        for (const char *k : keys)
            (void)WriteMissionKeyAt(f.path, u"unit.600", QString::fromLatin1(k), QString::number(round));
        // Finished inside the loop so that the file write is part of the measured time.
        batch.finish();
        ++round;
    }
    state.counters["file_writes_per_save"] =
        double(ProfileCache::instance().counters().writes - writesBefore) / double(round);
}
BENCHMARK(BM_Save13Keys)->Unit(benchmark::kMillisecond);

void BM_Batch12000Writes(benchmark::State &state)
{
    Fixture &f = fixture();
        int round = 0;
    const auto writesBefore = ProfileCache::instance().counters().writes;
    for (auto _ : state) {
        BeginAction();
        WriteBatch batch;
        // The first 11,700 writes go nine times round the 1300 units' points; the last 300 set
        // note on unit.0 to unit.299. The generated mission has no note, so the first batch adds
        // those keys and later ones replace them.
        for (int i = 0; i < 12000; ++i)
            (void)WriteMissionKeyAt(f.path, QStringLiteral("unit.%1").arg(i % 1300), i < 1300 * 9 ? QStringLiteral("points") : QStringLiteral("note"),
                            QString::number(round * 100000 + i));
        batch.finish();
        // Since i stays below 100,000, values built from a new round can't repeat those of an
        // earlier one in the run.
        ++round;
    }
    state.counters["file_writes_per_batch"] =
        double(ProfileCache::instance().counters().writes - writesBefore) / double(round);
}
BENCHMARK(BM_Batch12000Writes)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main and by default runs the cases in the order registered. The two that write come
// last, so the reading cases measure the mission as generated.
BENCHMARK_MAIN();
