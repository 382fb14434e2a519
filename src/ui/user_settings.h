#pragma once
// The user's own preferences of the editor (where each window was, the recent missions), kept
// in the user's configuration folder: never in Brisca.ini, which belongs to the simulator
// folder, nor in a mission.
#include <QSettings>
#include <QString>

namespace brisca {

// The file of the user's preferences: "Brisca/editor.ini" in the user's configuration folder.
QString UserSettingsPath();

// QSettings on that file. Each one reads the file afresh, so several may be made one after
// another; what one writes is on the disk when it goes.
class UserSettings : public QSettings
{
public:
    UserSettings();
};

} // namespace brisca
