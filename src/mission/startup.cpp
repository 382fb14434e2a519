#include "mission/startup.h"

#include "base/platform.h"

#include "base/app_state.h"
#include "base/file_safety.h"
#include "format/formats.h"
#include "store/profile_store.h"
#include "base/text.h"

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

} // namespace

Result<QString> CheckSettingsWritePath(const QString &settingsFile, bool trusted, QStringView key,
                                       const QString &path)
{
    if (path.isEmpty() || trusted)
        return path;
    const QString folder = QFileInfo(settingsFile).absolutePath();
    const QString named = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // In a folder that does not exist nothing can be written: the write fails as it always
    // did, with its own message. The folder is looked up as the system opens it (a link, then
    // ".."), not as tidied text, which may name a missing folder where the system finds one.
    const bool nowhere = physicalPath(path).isEmpty();
    if (nowhere || pathInsideFolder(path, folder))
        return path;
    // Said of the path as named; where only a link takes it out, that is said too.
    const bool byLink = named.startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
    return Refusal{settingsFile, QStringLiteral("Settings key ") + key.toString() + QStringLiteral(" in ") +
                                     QDir::toNativeSeparators(settingsFile) + QStringLiteral(" refused: ") +
                                     QDir::toNativeSeparators(named) +
                                     (byLink ? QStringLiteral(" leads through a link outside that file's folder")
                                             : QStringLiteral(" lies outside that file's folder"))};
}

Result<QString> CheckSettingsWritePath(QStringView key, const QString &path)
{
    const AppState &state = appState();
    return CheckSettingsWritePath(state.SettingsFile, state.SettingsTrusted, key, path);
}

bool IsProgramSettingsFile(const QString &settingsFile, const QString &programDirectory)
{
    platform::FileIdentity a, b;
    if (!platform::fileIdentity(settingsFile, a) ||
        !platform::fileIdentity(JoinPath(programDirectory, fmt::settings::fileName.toString()), b))
        return false;
    return a.device == b.device && a.inode == b.inode;
}

bool IsProgramSettingsFile(const QString &settingsFile)
{
    return IsProgramSettingsFile(settingsFile, QCoreApplication::applicationDirPath());
}

QString FolderSettingsFile(const QString &folder)
{
    const QString settings = JoinPath(folder, fmt::settings::fileName.toString());
    return QFileInfo(settings).isFile() ? settings : QString();
}

Result<> CheckFolderListable(const QString &folder)
{
    const QFileInfo info(folder);
    QString why;
    if (!info.exists())
        why = QStringLiteral("No such folder");
    else if (!info.isDir())
        why = QStringLiteral("Not a folder");
    else if (!info.isReadable())
        why = QStringLiteral("Permission denied");
#ifndef Q_OS_WIN
    // Listing the files needs the right to look at what the folder holds as well.
    else if (!info.isExecutable())
        why = QStringLiteral("Permission denied");
#endif
    if (why.isEmpty())
        return {};
    return Refusal{folder,
                   QStringLiteral("Cannot read folder ") + QDir::toNativeSeparators(folder) + QStringLiteral(": ") + why};
}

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
        SetSettingsFile(JoinPath(programDirectory, settingsName), true);
        const Result<QString> setting =
            ReadSettingAt(state.SettingsFile, fmt::settings::section, fmt::settings::cfsdir, programDirectory);
        result.settingsUnreadable = !setting;
        QString dir = ShortPathName(setting.valueOr(programDirectory));
        if (!holdsAFile(dir)) {
            result.simulatorFolderMissing = true;
            result.simulatorFolder = dir;
            dir = PlatformRoot();
        }
        // There are no drive letters here: making the folder current is all there is to do.
        result.currentFolder = platform::setCurrentFolder(dir);
    } else {
        // The mission's "drive" is the one file tree; its current directory is ours.
        // A folder's own file is the folder's, not the editor's; the one beside the program is
        // the editor's, also when the editor was started in the program's folder.
        const QString here = JoinPath(QDir::currentPath(), settingsName);
        if (QFileInfo(here).isFile())
            SetSettingsFile(here, IsProgramSettingsFile(here, programDirectory));
        else
            SetSettingsFile(JoinPath(programDirectory, settingsName), true);
    }
    return result;
}

StartUpResult StartUp()
{
    return StartUp(CommandArgumentFrom(QCoreApplication::arguments()), QCoreApplication::applicationDirPath());
}

} // namespace brisca
