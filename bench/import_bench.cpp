// Import Mission at scale: a source of 1,000 units, 256 unit types and 100 runways merged
// into a mission that already holds 1,000 units, and a source of 32,000 sections (31,644
// units) merged into the same. Each run starts from the files on disk with an empty store
// cache, so both files are parsed, every key is read and written, and the mission file is
// written once. Goal: 0.5 s for the 32,000 sections. Beside it, in the same process, its plain
// reference: both files read and parsed from a cold cache and the destination written once,
// safely, with its old bytes and then all of the source's (a little more than the import
// adds, which copies only the keys it imports). On a busy machine compare the two (run with
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true).
#include "base/app_state.h"
#include "store/profile_cache.h"
#include "mission/mission_import.h"
#include "base/platform.h"
#include "store/profile_store.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace brisca;

namespace {

QByteArray line(const QByteArray &key, const QByteArray &value)
{
    return key + '=' + value + "\r\n";
}

// Unit ids spread over the four bands, `perBand` ids each from the band's start + offset.
QByteArray units(int count, int offset)
{
    QByteArray m;
    const int perBand = count / 4;
    for (int i = 0; i < count; ++i) {
        const int id = 1000 * (1 + i / perBand) + offset + i % perBand;
        m += "[unit." + QByteArray::number(i) + "]\r\n";
        m += line("id", QByteArray::number(id));
        m += line("type_id", QByteArray::number(1101 + i % 256));
        m += line("name", "Unit " + QByteArray::number(i));
        m += line("position_lat", "N51 " + QByteArray::number(i % 60) + ".500");
        m += line("position_lon", "E1 " + QByteArray::number(i % 60) + ".250");
        m += line("position_alt", "1500");
        m += line("position_pbh", "0,0,270");
        m += line("speed", "350");
        m += line("skill", "2");
        m += line("is_player_aircraft", "0");
        m += line("level", "0");
        m += line("points", "10");
        m += line("damage", "0");
    }
    return m;
}

QByteArray source(int unitCount)
{
    QByteArray m = "[mission]\r\ntitle=Source\r\n";
    for (int i = 0; i < 256; ++i) {
        m += "[unit_type." + QByteArray::number(i) + "]\r\n";
        m += line("type_id", QByteArray::number(1101 + i));
        m += line("name", "Type " + QByteArray::number(i));
        m += line("unit_family", QByteArray::number(1 + i % 4));
        m += line("allegiance", QByteArray::number(1 + i % 2));
        m += line("gun_ammo", "2400");
    }
    m += units(unitCount, 500);
    for (int i = 0; i < 100; ++i) {
        m += "[runway." + QByteArray::number(i) + "]\r\n";
        m += line("id", "R" + QByteArray::number(100 + i));
        for (const char *k : {"heading", "units_across", "takeoff_start_pos", "takeoff_stop_pos", "landing_start_pos",
                              "landing_touchdown_pos", "landing_stop_pos", "base_lat", "base_lon", "base_alt"})
            m += line(k, "12,0");
    }
    return m;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

void importMission(benchmark::State &state, int sourceUnits)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("source.mis"));
    const QString dest = dir.filePath(QStringLiteral("dest.mis"));
    const QByteArray destBytes = "[mission]\r\ntitle=Destination\r\n" + units(1000, 0);
    write(src, source(sourceUnits));

    ImportCounts counts;
    quint64 writes = 0;
    qint64 size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        write(dest, destBytes);
        ProfileCache::instance().clear();
        const quint64 before = ProfileCache::instance().counters().writes;
        state.ResumeTiming();

        counts = ImportMission(src, dest);

        state.PauseTiming();
        writes = ProfileCache::instance().counters().writes - before;
        size = QFile(dest).size();
        state.ResumeTiming();
    }
    if (counts.units != sourceUnits || counts.unitTypes != 256 || counts.runways != 100)
        state.SkipWithError("the import did not copy every record");
    state.counters["unit_types"] = counts.unitTypes;
    state.counters["units"] = counts.units;
    state.counters["runways"] = counts.runways;
    state.counters["file_writes"] = double(writes);
    state.counters["dest_KB"] = double(size) / 1024.0;
    state.counters["source_sections"] = double(1 + 256 + sourceUnits + 100);
}

void BM_ImportMission(benchmark::State &state)
{
    importMission(state, 1000);
}
BENCHMARK(BM_ImportMission)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ImportMission32000Sections(benchmark::State &state)
{
    importMission(state, 31643);
}
BENCHMARK(BM_ImportMission32000Sections)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The reference: what any import must at least do, with none of the merging.
void BM_CopyOnly32000Sections(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("source.mis"));
    const QString dest = dir.filePath(QStringLiteral("dest.mis"));
    const QByteArray destBytes = "[mission]\r\ntitle=Destination\r\n" + units(1000, 0);
    const QByteArray srcBytes = source(31643);
    write(src, srcBytes);
    qint64 size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        write(dest, destBytes);
        ProfileCache::instance().clear();
        state.ResumeTiming();

        const ProfileReader from(src); // each parses its file
        const ProfileReader to(dest);
        QSaveFile f(dest);
        if (!f.open(QIODevice::WriteOnly) || f.write(destBytes) != destBytes.size() ||
            f.write(srcBytes) != srcBytes.size() || !f.flush() || !platform::syncFile(f) || !f.commit())
            std::abort();

        state.PauseTiming();
        size = QFile(dest).size();
        state.ResumeTiming();
    }
    state.counters["dest_KB"] = double(size) / 1024.0;
}
BENCHMARK(BM_CopyOnly32000Sections)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
