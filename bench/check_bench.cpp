// The mission checker on a large mission: 2,000 units, 256 unit types, 300 formations of
// 20 rows and 300 waypoint paths of 8 waypoints, read from disk through the store.
#include "foundation/mission_check.h"
#include "foundation/profile_cache.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace brisca;

namespace {

QByteArray largeMission()
{
    QByteArray m = "[mission]\r\ntitle=Large\r\nallegiance=1\r\ncloud=1\r\nvisibility=2\r\nwind=4\r\nplayer_aircraft=1100\r\n"
                   "map_1=N52 0.000\r\nmap_left=W2 0.000\r\nmap_bottom=N50 0.000\r\nmap_right=E3 0.000\r\n";
    for (int i = 0; i < 256; ++i)
        m += "[unit_type." + QByteArray::number(i) + "]\r\ntype_id=" + QByteArray::number(1100 + i) +
             "\r\nname=Type\r\nunit_family=1\r\nallegiance=1\r\n";
    for (int i = 0; i < 2000; ++i)
        m += "[unit." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(1000 + i) + "\r\ntype_id=" +
             QByteArray::number(1100 + i % 256) + "\r\nposition_lat=N51 " + QByteArray::number(i % 60) +
             ".500\r\nposition_lon=E1 " + QByteArray::number(i % 60) +
             ".250\r\nskill=2\r\nlevel=0\r\ndamage=0\r\nis_player_aircraft=" + (i == 0 ? "1" : "0") + "\r\n";
    for (int i = 0; i < 10; ++i)
        m += "[runway." + QByteArray::number(i) + "]\r\nid=R" + QByteArray::number(100 + i) +
             "\r\nbase_lat=N51 10.000\r\nbase_lon=E1 0.000\r\n";
    for (int i = 0; i < 300; ++i) {
        m += "[waypoint_path." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(5000 + i) + "\r\n";
        for (int k = 0; k < 8; ++k)
            m += "waypoint." + QByteArray::number(k) + "=0,1,N51 " + QByteArray::number(k * 5) + ".000,E1 " +
                 QByteArray::number(k * 5) + ".000,10000,,,,300,,0\r\n";
    }
    for (int i = 0; i < 300; ++i) {
        m += "[formation." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(6000 + i) +
             "\r\nwaypoint_path_id=" + QByteArray::number(5000 + i) + "\r\ntakeoff_runway_id=R10" +
             QByteArray::number(i % 10) + "\r\ndirective=1\r\ntakeoff_land_flag=3\r\n";
        for (int r = 0; r < 20; ++r)
            m += "unit_id_position." + QByteArray::number(r) + "=" + QByteArray::number(1000 + (i * 20 + r) % 2000) +
                 ",0,0,0,0\r\n";
    }
    return m;
}

void BM_CheckLargeMission(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.mis"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(largeMission());
    f.close();
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    f.close();
    size_t findings = 0;
    for (auto _ : state) {
        // From a cold cache each time: the file is read and parsed as well as checked.
        ProfileCache::instance().clear();
        findings = CheckMission(path).size();
    }
    state.counters["findings"] = double(findings);
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_CheckLargeMission)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
