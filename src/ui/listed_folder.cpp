/*
 * Keeps one folder for the whole process and resolves typed names against it; setting an empty
 * folder brings the fallbacks back.
 */
#include "ui/listed_folder.h"

#include "ui/window_registry.h"

#include <QDir>
#include <QFileInfo>

namespace brisca {
namespace {

QString &listed()
{
    static QString folder;
    return folder;
}

} // namespace

void SetListedFolder(const QString &folder)
{
    listed() = folder;
}

QString ListedFolder()
{
    if (!listed().isEmpty())
        return listed();
    const QString mission = WindowRegistry::instance().missionPath();
    return mission.isEmpty() ? QDir::currentPath() : QFileInfo(mission).absolutePath();
}

QString InListedFolder(const QString &typed)
{
    if (typed.isEmpty() || QDir::isAbsolutePath(typed))
        return typed;
    // With "/missions/a" listed, "../r.gpx" becomes "/missions/r.gpx"; the file need not exist.
    return QDir::cleanPath(QDir(ListedFolder()).absoluteFilePath(typed));
}

} // namespace brisca
