#pragma once
// The few values the whole program shares: which mission is current, where the settings
// and the print file are, and what the command line said.
#include <QString>

namespace brisca {

struct AppState
{
    QString MissionFile;     // "" until a mission is chosen
    QString SettingsFile;    // path of Brisca.ini
    QString PrintFile;       // "" when there is none
    QString CommandArgument; // "" when the editor was started without one
};

AppState &appState();

inline const QString AppTitle = QStringLiteral("Brisca Mission Editor");
inline const QString LineBreak = QStringLiteral("\r\n");

} // namespace brisca
