// The mission checker on large missions, read from disk through the store: 2,000 units,
// 256 unit types, 300 formations of 20 rows and 300 waypoint paths of 8 waypoints; and one of
// 32,000 sections in about the same proportions (25,037 units, 3,348 formations and 3,348
// waypoint paths). Goal for the second: 150 ms. Beside it, in the same process, its plain
// reference: the same file read from disk and parsed into the store with its sections listed,
// the part of the work no check can skip. On a busy machine compare the two (run with
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true).
#include "mission/mission_check.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_files.h"

using namespace brisca;

namespace {

// Waypoint path ids are told apart by their first four characters: past 4999 paths they are
// four letters and digits.
QByteArray pathId(int i)
{
    return i < 5000 ? QByteArray::number(5000 + i) : QByteArray::number(36 * 36 * 36 + i, 36);
}

QByteArray largeMission(int units, int paths, int formations)
{
    QByteArray m = "[mission]\r\ntitle=Large\r\nallegiance=1\r\ncloud=1\r\nvisibility=2\r\nwind=4\r\nplayer_aircraft=1100\r\n"
                   "map_1=N52 0.000\r\nmap_left=W2 0.000\r\nmap_bottom=N50 0.000\r\nmap_right=E3 0.000\r\n";
    for (int i = 0; i < 256; ++i)
        m += "[unit_type." + QByteArray::number(i) + "]\r\ntype_id=" + QByteArray::number(1100 + i) +
             "\r\nname=Type\r\nunit_family=1\r\nallegiance=1\r\n";
    for (int i = 0; i < units; ++i)
        m += "[unit." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(1000 + i) + "\r\ntype_id=" +
             QByteArray::number(1100 + i % 256) + "\r\nposition_lat=N51 " + QByteArray::number(i % 60) +
             ".500\r\nposition_lon=E1 " + QByteArray::number(i % 60) +
             ".250\r\nskill=2\r\nlevel=0\r\ndamage=0\r\nis_player_aircraft=" + (i == 0 ? "1" : "0") + "\r\n";
    for (int i = 0; i < 10; ++i)
        m += "[runway." + QByteArray::number(i) + "]\r\nid=R" + QByteArray::number(100 + i) +
             "\r\nbase_lat=N51 10.000\r\nbase_lon=E1 0.000\r\n";
    for (int i = 0; i < paths; ++i) {
        m += "[waypoint_path." + QByteArray::number(i) + "]\r\nid=" + pathId(i) + "\r\n";
        for (int k = 0; k < 8; ++k)
            m += "waypoint." + QByteArray::number(k) + "=0,1,N51 " + QByteArray::number(k * 5) + ".000,E1 " +
                 QByteArray::number(k * 5) + ".000,10000,,,,300,,0\r\n";
    }
    for (int i = 0; i < formations; ++i) {
        m += "[formation." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(6000 + i) +
             "\r\nwaypoint_path_id=" + pathId(i % paths) + "\r\ntakeoff_runway_id=R10" +
             QByteArray::number(i % 10) + "\r\ndirective=1\r\ntakeoff_land_flag=3\r\n";
        for (int r = 0; r < 20; ++r)
            m += "unit_id_position." + QByteArray::number(r) + "=" + QByteArray::number(1000 + (i * 20 + r) % units) +
                 ",0,0,0,0\r\n";
    }
    return m;
}

// The mission on disk, an hour old so the store trusts its time stamp.
QString writeMission(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("large.mis"));
    WriteAgedFile(path, bytes);
    return path;
}

void checkMission(benchmark::State &state, const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = writeMission(dir, bytes);
    size_t findings = 0;
    for (auto _ : state) {
        // From a cold cache each time: the file is read and parsed as well as checked.
        ProfileCache::instance().clear();
        findings = CheckMission(path).size();
    }
    state.counters["findings"] = double(findings);
    state.counters["file_bytes"] = double(QFileInfo(path).size());
    state.counters["sections"] = double(1 + bytes.count("\r\n["));
}

void BM_CheckLargeMission(benchmark::State &state)
{
    checkMission(state, largeMission(2000, 300, 300));
}
BENCHMARK(BM_CheckLargeMission)->Unit(benchmark::kMillisecond);

void BM_Check32000Sections(benchmark::State &state)
{
    checkMission(state, largeMission(25037, 3348, 3348));
}
BENCHMARK(BM_Check32000Sections)->Unit(benchmark::kMillisecond);

// The reference: read and parse from a cold cache, list the sections, check nothing.
void BM_ParseOnly32000Sections(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeMission(dir, largeMission(25037, 3348, 3348));
    qsizetype sections = 0;
    for (auto _ : state) {
        ProfileCache::instance().clear();
        const ProfileReader reader(path);
        sections = reader.sectionNames().size();
        benchmark::DoNotOptimize(sections);
    }
    state.counters["sections"] = double(sections);
}
BENCHMARK(BM_ParseOnly32000Sections)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
