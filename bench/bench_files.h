#pragma once
// A mission written for a benchmark, an hour old: missions on disk are normally older than a
// few seconds, and the store compares a just-written file by content at every check until its
// time stamp can be trusted.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

inline void WriteAgedFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    f.close();
}

// The waypoints of a path of `count` waypoints, 0 to count - 1: settings that move a little from
// one to the next, a name and a tip each.
inline QByteArray WaypointLines(int count)
{
    QByteArray m;
    for (int k = 0; k < count; ++k) {
        const QByteArray i = QByteArray::number(k);
        m += "waypoint." + i + "=1,0,N5" + QByteArray::number(k % 3) + " " + QByteArray::number(k % 60) +
             ".500,E1 " + QByteArray::number((k * 7) % 60) + ".250,1500,,,,300,,0\r\nwaypointname." + i +
             "=Point " + i + "\r\nwaypointtip." + i + "=Tip " + i + "\r\n";
    }
    return m;
}
