#pragma once
// Registers the windows of the main window's subsystem with the window registry: the error
// log, the check window and the progress window (behind the progress link the map uses).
#include <QString>

namespace brisca {

inline const QString ProgressWindowName = QStringLiteral("fProgress");

// Registers only these, so calling it again, or after another folder has registered its own,
// never replaces another folder's window.
void RegisterMainWindows();

} // namespace brisca
