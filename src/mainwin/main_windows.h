#pragma once
// Registers the windows of the main window's subsystem with the window registry: the error
// log, the progress window (behind the progress link the map uses), and a plain stand-in for
// every editor window not yet built, so each edit button always opens something.
#include <QString>

namespace brisca {

inline const QString ProgressWindowName = QStringLiteral("fProgress");

// Call before the other window folders register theirs: a later registration replaces a
// stand-in. Calling it again never replaces another folder's window.
void RegisterMainWindows();

} // namespace brisca
