// Saves records into a mission over and over until it is killed: round i sets all thirteen
// keys of unit.0 to i through one batch. Used by the crash-safety test.
#include "store/profile_store.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString mission = QString::fromLocal8Bit(argv[1]);
    const QStringList keys = {QStringLiteral("id"), QStringLiteral("type_id"), QStringLiteral("name"),
                              QStringLiteral("position_lat"), QStringLiteral("position_lon"),
                              QStringLiteral("position_alt"), QStringLiteral("position_pbh"), QStringLiteral("speed"),
                              QStringLiteral("skill"), QStringLiteral("is_player_aircraft"), QStringLiteral("level"),
                              QStringLiteral("points"), QStringLiteral("damage")};
    for (long i = 1;; ++i) {
        brisca::BeginAction();
        brisca::WriteBatch batch;
        for (const QString &k : keys)
            (void)brisca::WriteMissionKeyAt(mission, u"unit.0", k, QString::number(i));
        if (!batch.finish().empty())
            return 1;
        if (i == 1) {
            std::puts("started");
            std::fflush(stdout);
        }
    }
}
