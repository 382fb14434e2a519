#pragma once
// The tests make a mission current as the main window does: its document goes to the window
// registry, which gives it to every window that shows the current mission.
#include "base/app_state.h"
#include "store/mission_document.h"
#include "store/profile_notifier.h"
#include "ui/window_registry.h"

#include <QString>

namespace brisca {

inline void MakeCurrent(const QString &path)
{
    WindowRegistry::instance().setDocument(MissionDocument::open(path));
}

// The current mission's path, "" when none is.
inline QString CurrentMission()
{
    return WindowRegistry::instance().missionPath();
}

// Tells every window showing the file that it changed, as the store tells them when it sees
// another program's change.
inline void AnnounceMissionChange(const QString &path)
{
    emit ProfileNotifier::instance().fileChanged(path);
}

// Settings and current mission as at start-up.
inline void ResetAppState()
{
    appState() = AppState{};
    MakeCurrent(QString());
}

} // namespace brisca
