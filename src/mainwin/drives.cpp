/*
 * Produces the list of volume roots and matches paths against it purely as text. Paths are cleaned
 * and lose their trailing slash before they are compared, so two spellings of one folder agree.
 */
#include "mainwin/drives.h"

#include <QDir>
#include <QStorageInfo>

namespace brisca {
namespace {

std::function<QStringList()> &source()
{
    static std::function<QStringList()> s;
    return s;
}

QString withoutTrailingSlash(QString p)
{
    // The size test keeps "/" itself from becoming an empty string.
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

QStringList mountedRoots()
{
    QStringList roots;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        if (v.isValid() && v.isReady())
            roots.append(v.rootPath());
    }
    return roots;
}

} // namespace

QStringList DriveRoots()
{
    QStringList roots = source() ? source()() : mountedRoots();
    for (QString &r : roots)
        r = withoutTrailingSlash(QDir::cleanPath(r));
    // "/" is taken out before the sort and put back in front, so it is there exactly once and
    // first, whatever the source returned.
    roots.removeAll(QDir::rootPath());
    roots.removeAll(QString());
    roots.removeDuplicates();
    roots.sort();
    roots.prepend(QDir::rootPath());
    return roots;
}

QString DriveOf(const QString &path, const QStringList &roots)
{
    const QString p = withoutTrailingSlash(QDir::cleanPath(path));
    QString best = QDir::rootPath();
    for (const QString &r : roots) {
        const QString root = withoutTrailingSlash(r);
        // The added slash stops "/mnt/a" from claiming "/mnt/ab". "/" needs its own case, as "//"
        // would match no cleaned path.
        const bool holds = p == root || (root == QDir::rootPath() ? p.startsWith(root)
                                                                    : p.startsWith(root + QLatin1Char('/')));
        if (holds && root.size() > best.size())
            best = root;
    }
    return best;
}

bool IsDriveRoot(const QString &path, const QStringList &roots)
{
    const QString p = withoutTrailingSlash(QDir::cleanPath(path));
    for (const QString &r : roots)
        if (withoutTrailingSlash(r) == p)
            return true;
    return p == QDir::rootPath();
}

void SetDriveRootsSource(std::function<QStringList()> s)
{
    source() = std::move(s);
}

} // namespace brisca
