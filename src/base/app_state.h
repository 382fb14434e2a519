#pragma once
// The few values the whole program shares: where the settings and the print file are, and what
// the command line said. Which mission is current is the main window's choice, held by the
// window registry as that mission's document.
#include <QString>

namespace brisca {

struct AppState
{
    QString SettingsFile;    // path of Brisca.ini
    // Whether SettingsFile is the editor's own (beside the program) rather than one a mission
    // folder brought: paths a folder's file names for writing must stay inside that folder.
    bool SettingsTrusted = true;
    QString PrintFile;       // "" when there is none
    QString CommandArgument; // "" when the editor was started without one
};

AppState &appState();

// Makes `path` the settings file, trusted or not; every change of SettingsFile goes through here
// so the two never disagree.
void SetSettingsFile(const QString &path, bool trusted);

inline const QString AppTitle = QStringLiteral("Brisca Mission Editor");
inline const QString LineBreak = QStringLiteral("\r\n");

} // namespace brisca
