/*
 * Keeps the program's shared values in one function-local static, built by the first call.
 */
#include "base/app_state.h"

namespace brisca {

AppState &appState()
{
    static AppState state;
    return state;
}

void SetSettingsFile(const QString &path, bool trusted)
{
    AppState &state = appState();
    state.SettingsFile = path;
    state.SettingsTrusted = trusted;
}

} // namespace brisca
