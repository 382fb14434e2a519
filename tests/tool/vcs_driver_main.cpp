// The diff and merge commands as a program of their own, so the tests can hand them to a real
// git as its diff and merge drivers.
#include "foundation/mission_diff.h"
#include "foundation/mission_merge.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream out(stdout), err(stderr);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("diff"))
        return brisca::RunDiffCommand(args, out, err);
    if (command == QLatin1String("merge"))
        return brisca::RunMergeCommand(args, out, err);
    err << "usage: brisca-vcs-test-driver diff|merge ARGS...\n";
    return 2;
}
