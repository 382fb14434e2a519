#pragma once
// The print file: plain text lines appended by the mission header editor and the flight plan.
#include <QStringList>

namespace brisca {

// Appends `lines`, each ended by CR LF, to the print file in one write, as Windows-1252 text.
// With no print file set it does nothing and returns true. A file that cannot be opened or
// written, or text the code page cannot hold, is reported in a message box; nothing is then
// appended and the result is false.
bool AppendToPrintFile(const QStringList &lines);

} // namespace brisca
