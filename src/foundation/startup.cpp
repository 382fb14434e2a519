#include "foundation/startup.h"

#include "foundation/platform.h"

#include "foundation/app_state.h"
#include "foundation/formats.h"
#include "foundation/profile_store.h"
#include "foundation/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace brisca {
namespace {

// True when the folder holds at least one ordinary file (sub-folders do not count).
bool holdsAFile(const QString &folder)
{
    // The search is for folder + "/*.*": an empty folder name searches the root, as it did.
    const QDir dir(folder.isEmpty() ? PlatformRoot() : folder);
    if (!dir.exists())
        return false;
    return !dir.entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
}

// Makes `folder` the current directory; on failure returns the system's error text.
QString changeDirectory(const QString &folder)
{
    QString why;
    if (platform::setCurrentFolder(folder, &why))
        return {};
    return why;
}

} // namespace

QString CommandArgumentFrom(const QStringList &arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

QString PlatformRoot()
{
    return QDir::rootPath();
}

QString JoinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

StartUpResult StartUp(const QString &commandArgument, const QString &programDirectory)
{
    AppState &state = appState();
    state.CommandArgument = commandArgument;
    const QString settingsName = fmt::settings::fileName.toString();
    StartUpResult result;

    if (state.CommandArgument.isEmpty()) {
        state.SettingsFile = JoinPath(programDirectory, settingsName);
        const ReadResult setting =
            ReadSettingAt(state.SettingsFile, fmt::settings::section, fmt::settings::cfsdir, programDirectory);
        result.settingsUnreadable = !setting.ok;
        QString dir = ShortPathName(setting.value);
        if (!holdsAFile(dir)) {
            result.simulatorFolderMissing = true;
            result.simulatorFolder = dir;
            dir = PlatformRoot();
        }
        // There are no drive letters here: making the folder current is all there is to do.
        result.changeDirectoryError = changeDirectory(dir);
    } else {
        // The mission's "drive" is the one file tree; its current directory is ours.
        const QString here = JoinPath(QDir::currentPath(), settingsName);
        state.SettingsFile = QFileInfo(here).isFile() ? here : JoinPath(programDirectory, settingsName);
    }
    return result;
}

StartUpResult StartUp()
{
    return StartUp(CommandArgumentFrom(QCoreApplication::arguments()), QCoreApplication::applicationDirPath());
}

} // namespace brisca
