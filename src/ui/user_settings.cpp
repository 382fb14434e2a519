#include "ui/user_settings.h"

#include <QStandardPaths>

namespace brisca {

QString UserSettingsPath()
{
    // Looked up each time, so a test that points the configuration folder elsewhere is obeyed.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Brisca/editor.ini");
}

UserSettings::UserSettings() : QSettings(UserSettingsPath(), QSettings::IniFormat) {}

} // namespace brisca
