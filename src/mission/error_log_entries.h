#pragma once
// What the simulator wrote about mission file errors into its log, as the error log window
// lists it: "key:value" items, the last entry of the log first, values cut to 63 characters.
#include <QString>
#include <QStringList>

namespace brisca {

// The folder the simulator installs into by default, on this platform's root.
QString DefaultSimulatorDirectory();

// Reads combatfs.cfg in `simulatorDirectory` for the log's name (error.log when it names
// none) and lists that log's "Mission file error" entries, newest first.
QStringList ErrorLogEntries(const QString &simulatorDirectory);

} // namespace brisca
