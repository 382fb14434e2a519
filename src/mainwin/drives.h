#pragma once
// The "drives" of this platform: the roots of the mounted volumes, as Qt reports them, which
// the main window offers in its drive list and never treats as mission folders of their own.
#include <QString>
#include <QStringList>

#include <functional>

namespace brisca {

// "/" first, then every other mounted volume's root, in name order.
QStringList DriveRoots();
// The root in `roots` that holds `path` (the longest that is a prefix of it); "/" otherwise.
QString DriveOf(const QString &path, const QStringList &roots);
// True when `path` is one of `roots` (a trailing "/" does not matter).
bool IsDriveRoot(const QString &path, const QStringList &roots);

// Replaces the volume list (tests stand in a folder of their own for a volume); an empty
// function restores Qt's list.
void SetDriveRootsSource(std::function<QStringList()> source);

} // namespace brisca
