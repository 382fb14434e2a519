#pragma once
// The folder the main window lists, for the windows that ask for a file: their file dialogs
// open there and a typed name without a folder is read there, not in whatever folder the
// program runs in.
#include <QString>

namespace brisca {

// The main window says which folder it lists, each time it lists another.
void SetListedFolder(const QString &folder);
// The listed folder; before the main window lists one (a window shown on its own), the current
// mission's folder, else the current folder.
QString ListedFolder();
// A typed name read in the listed folder; "" and absolute paths stay as they are.
QString InListedFolder(const QString &typed);

} // namespace brisca
