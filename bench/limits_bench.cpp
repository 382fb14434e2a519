// Files at the edge of what a desktop meets: each is opened, browsed and saved through the
// store once, with the time of each step and the peak memory printed.
#include "base/app_state.h"
#include "measure/process_measure.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

using namespace brisca;

namespace {

// Every case runs in this one process, so the peak printed for one case can come from an earlier,
// larger one. The division drops the fraction of a megabyte.
long peakRssMb()
{
    return long(measure::peakResidentBytes() / (1024 * 1024));
}

// The bytes come from a function, so each file's content is built only when its case runs and the
// large ones are not all in memory at once.
struct Case {
    const char *name;
    std::function<QByteArray()> make;
    QString section, key; // what is browsed and edited
};

// Adds records until there are at least `count` of them and the text has reached `padTo` bytes. So
// units(0, 100000000) is sized by bytes alone and units(10000, 0) by records alone, ending with
// unit.9999.
QByteArray units(int count, int padTo)
{
    QByteArray m = "[mission]\r\ntitle=Limits\r\n";
    // The extra 1,024 bytes leave room for the last record, which may start just below `padTo` and
    // end past it.
    m.reserve(qsizetype(padTo) + 1024);
    for (int i = 0; i < count || m.size() < padTo; ++i)
        m += "[unit." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(1000 + i) +
             "\r\ntype_id=1101\r\nname=Spitfire Mk I\r\nposition_lat=N51 30.000\r\nposition_lon=E1 0.000\r\n"
             "position_alt=12000\r\nposition_pbh=0,0,90\r\nspeed=300\r\nskill=2\r\nlevel=0\r\npoints=10\r\ndamage=0\r\n";
    return m;
}

void run(const QString &dir, const Case &c)
{
    const QString path = dir + QStringLiteral("/limits.mis");
    {
        // The inner scope closes the file, so its size and the store's first read see all the
        // bytes.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(c.make());
    }
    const qint64 size = QFileInfo(path).size();
    ProfileCache::instance().clear();
    QElapsedTimer t;
    t.start();
    // The first read after the cache is emptied, so loading the file counts as opening; the reads
    // below are timed apart from it.
    const QString title = ReadMissionKeyAt(path, u"mission", u"title");
    const double openMs = t.nsecsElapsed() / 1e6;
    t.restart();
    const QString keys = ReadMissionKeyAt(path, c.section, u"");
    const QString before = ReadMissionKeyAt(path, c.section, c.key);
    const double browseMs = t.nsecsElapsed() / 1e6;
    t.restart();
    {
        // The batch is finished and destroyed before the time is taken, so the figure holds the
        // whole save.
        WriteBatch batch;
        (void)WriteMissionKeyAt(path, c.section, c.key, QStringLiteral("edited"));
        batch.finish();
    }
    const double saveMs = t.nsecsElapsed() / 1e6;
    // Emptied again so that the edited value has to come from the disk, not from what the store
    // kept in memory.
    ProfileCache::instance().clear();
    const bool ok = ReadMissionKeyAt(path, c.section, c.key) == QStringLiteral("edited") && !title.isNull();
    std::printf("%-34s %9.1f MB  open %8.1f ms  browse %7.2f ms  save %8.1f ms  peak RSS %5ld MB  %s\n", c.name,
                size / 1e6, openMs, browseMs, saveMs, peakRssMb(), ok ? "ok" : "FAILED");
    (void)keys;
    (void)before;
    // Each folder's file has the same name and may take 100 MB, so it goes before the next case.
    QFile::remove(path);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const Case cases[] = {
        {"100 MB mission", [] { return units(0, 100 * 1000 * 1000); }, QStringLiteral("unit.200000"), QStringLiteral("name")},
        {"section with 100,000 keys", [] {
             QByteArray m = "[mission]\r\ntitle=x\r\n[strings]\r\n";
             // The quotes are part of the key, so the last one is looked up as "s99999" with its
             // quotes.
             for (int i = 0; i < 100000; ++i)
                 m += "\"s" + QByteArray::number(i) + "\"=text number " + QByteArray::number(i) + "\r\n";
             return m;
         }, QStringLiteral("strings"), QStringLiteral("\"s99999\"")},
        {"value of 1 MB", [] { return "[mission]\r\ntitle=x\r\nsummary=" + QByteArray(1 << 20, 'v') + "\r\n"; },
         QStringLiteral("mission"), QStringLiteral("summary")},
        {"line of 50 MB", [] { return "[mission]\r\ntitle=x\r\n[junk]\r\n" + QByteArray(50 << 20, 'j') + "\r\n"; },
         QStringLiteral("mission"), QStringLiteral("title")},
        {"10,000 sections of one prefix", [] { return units(10000, 0); }, QStringLiteral("unit.9999"), QStringLiteral("name")},
    };
    for (const Case &c : cases)
        run(tmp.path(), c);

    // A path of 4,000 characters: nested folders of 200 characters each.
    QString deep = tmp.path();
    // Each turn adds 201 characters, a slash and 200 letters, so the folder's path ends between
    // 4,000 and 4,200 characters long.
    while (deep.size() < 4000) {
        deep += QLatin1Char('/') + QString(200, QLatin1Char('d'));
        // mkdir makes one level only, so each folder must exist before the next is added.
        QDir().mkdir(deep);
    }
    // Ten small records, so that the path and not the file's size is what is tried.
    run(deep, {"path of 4,000 characters", [] { return units(10, 0); }, QStringLiteral("unit.3"), QStringLiteral("name")});
    const QString nonAscii = tmp.path() + QStringLiteral("/Missions \u00e9t\u00e9 \u65e5\u672c");
    QDir().mkdir(nonAscii);
    run(nonAscii, {"non-ASCII folder name", [] { return units(10, 0); }, QStringLiteral("unit.3"), QStringLiteral("name")});
    return 0;
}
