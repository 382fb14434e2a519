#pragma once
// What runs before any window: the command line is recorded, Brisca.ini is located and the
// simulator's folder becomes the current directory. The program then shows the main window.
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
    // The system's reason when the folder could not be made current ("" when it was).
    QString changeDirectoryError;
};

// Sets CommandArgument and SettingsFile and changes the current directory.
StartUpResult StartUp(const QString &commandArgument, const QString &programDirectory);
// The same with the program's own command line and folder, as Qt reports them.
StartUpResult StartUp();

} // namespace brisca
