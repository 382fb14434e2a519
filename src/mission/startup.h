#pragma once
// What runs before any window: the command line is recorded, Brisca.ini is located and the
// simulator's folder becomes the current directory. The program then shows the main window.
#include "base/refusal.h"
#include <QString>
#include <QStringList>

namespace brisca {

// The command line as one text, the way the editor has always seen it: every argument after
// the program's name, joined by single blanks ("" when there is none). An unquoted mission
// path with blanks in it thus arrives whole.
QString CommandArgumentFrom(const QStringList &arguments);

// This platform's counterpart of a drive's root ("C:\" elsewhere).
QString PlatformRoot();

// Joins a folder and a name with one "/" (none added when the folder already ends in one).
QString JoinPath(const QString &folder, const QString &name);

// What start-up met on its way; none of it stops start-up. The editor tells the user.
struct StartUpResult
{
    // The settings file could not be read (SettingsFile names it); the defaults were used.
    bool settingsUnreadable = false;
    // The simulator folder the settings name holds no file; the root became current instead.
    bool simulatorFolderMissing = false;
    QString simulatorFolder;
    // Whether the folder was made current, or the system's refusal (its reason is what the
    // user is told).
    Result<> currentFolder;
};

// The editor's own settings file may name any path for writing. A mission folder's own file (a
// pack unzipped from anywhere) may name only a path that lies, once ".." and links are
// resolved, inside that file's folder, so it can never make the editor write over another file
// of the user's. `path` is resolved as the editor opens it: relative to the current folder.
// Gives the path to write to as named ("" when none is named); refused, the refusal names the
// settings file and its reason is the status line's text, naming the file, key and why.
Result<QString> CheckSettingsWritePath(const QString &settingsFile, bool trusted, QStringView key,
                                       const QString &path);
// The same for the settings in use (SettingsFile, SettingsTrusted).
Result<QString> CheckSettingsWritePath(QStringView key, const QString &path);

// Whether settingsFile is the editor's own Brisca.ini, the one beside the program, however the
// path reaches it (the program's folder entered in the main window, or started in with a
// mission): that file is trusted wherever it is met.
bool IsProgramSettingsFile(const QString &settingsFile, const QString &programDirectory);
// The same with the program's folder as Qt reports it.
bool IsProgramSettingsFile(const QString &settingsFile);

// The settings of a mission folder the user enters, when it holds its own Brisca.ini (a drive's
// root never does): "" when it does not. Such a file is untrusted unless it is the program's.
QString FolderSettingsFile(const QString &folder);

// Done when the folder's entries can be listed; otherwise refused, the reason being the status
// line's text saying why not ("Cannot read folder /x: Permission denied"), so an unreadable
// folder is not taken for an empty one.
Result<> CheckFolderListable(const QString &folder);

// Sets CommandArgument and SettingsFile (with whether it is trusted) and changes the current
// directory.
StartUpResult StartUp(const QString &commandArgument, const QString &programDirectory);
// The same with the program's own command line and folder, as Qt reports them.
StartUpResult StartUp();

} // namespace brisca
