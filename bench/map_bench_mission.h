#pragma once
// The large mission of the map benchmarks, written to disk as the current mission.
#include "base/app_state.h"
#include "store/mission_document.h"
#include "store/profile_cache.h"
#include "map/map_model.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "bench_files.h"

namespace brisca::bench {

// 2,000 ground units of four types on both sides and 200 waypoint paths of `waypoints`
// waypoints, each flown by a formation whose leader is one of the first 200 units.
inline QByteArray bigMission(int waypoints = 8)
{
    QByteArray m = "[mission]\r\ntitle=Bench\r\nallegiance=1\r\nmap=Channel\r\nmap_1=N51 40.000\r\n"
                   "map_left=W1 0.000\r\nmap_bottom=N50 20.000\r\nmap_right=E2 40.000\r\n";
    const char *types[] = {"3101", "3201", "4101", "4201"};
    for (int i = 0; i < 4; ++i)
        m += QStringLiteral(
                 "[unit_type.%1]\r\ntype_id=%2\r\nname=Type %1\r\nunit_family=%3\r\nallegiance=%4\r\n")
                 .arg(i)
                 .arg(QLatin1String(types[i]))
                 .arg(i < 2 ? 3 : 4)
                 .arg(i % 2 + 1)
                 .toLatin1();
    for (int i = 0; i < 2000; ++i)
        m += QStringLiteral(
                 "[unit.%1]\r\nid=%2\r\ntype_id=%3\r\nname=Ground unit %1\r\nposition_lat=N50 %4.%5\r\n"
                 "position_lon=E%6 %7.250\r\nposition_alt=0\r\nposition_pbh=0,0,0\r\nspeed=0\r\nskill=2\r\n")
                 .arg(i)
                 .arg(3000 + i)
                 .arg(QLatin1String(types[i % 4]))
                 .arg(21 + i % 78)
                 .arg(i % 1000, 3, 10, QLatin1Char('0'))
                 .arg(i % 2)
                 .arg(i % 60)
                 .toLatin1();
    for (int p = 0; p < 200; ++p) {
        m += QStringLiteral("[waypoint_path.%1]\r\nid=%2\r\n").arg(p).arg(5000 + p).toLatin1();
        for (int k = 0; k < waypoints; ++k)
            m += QStringLiteral("waypoint.%1=1,1,N51 %2.000,E0 %3.500,3000,,,,400,,0\r\n")
                     .arg(k)
                     .arg((p + k * 7) % 60)
                     .arg((p * 3 + k * 11) % 60)
                     .toLatin1();
        m += QStringLiteral(
                 "[formation.%1]\r\nname=F%1\r\nid=%2\r\nwaypoint_path_id=%3\r\nplayers_formation=%4\r\n"
                 "unit_id_position.0=%5,0,0,0,0\r\n")
                 .arg(p)
                 .arg(6000 + p)
                 .arg(5000 + p)
                 .arg(p == 0 ? 1 : 0)
                 .arg(3000 + p)
                 .toLatin1();
    }
    return m;
}

// The big mission on disk, open as a document, its view read from its header.
struct BigMission
{
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<MissionDocument> document;
    MapState map;
    explicit BigMission(int waypoints = 8)
    {
        path = dir.filePath(QStringLiteral("big.mis"));
        WriteAgedFile(path, bigMission(waypoints));
        document = MissionDocument::open(path);
        ProfileCache::instance().clear();
        ReadMissionMap(map, *document);
        map.homeView = map.currentView;
    }
};

} // namespace brisca::bench
