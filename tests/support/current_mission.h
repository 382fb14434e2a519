#pragma once
// The tests make a mission current as the main window does: its document goes to the window
// registry, which gives it to every window that shows the current mission.
#include "base/app_state.h"
#include "store/mission_document.h"
#include "store/profile_store.h"
#include "store/profile_notifier.h"
#include "ui/reporting.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

#include <QString>
#include <QStringList>
#include <QWidget>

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

// A key of the current mission as the windows read it (%name% resolved), and as stored.
inline QString ReadMissionKey(QStringView section, QStringView key)
{
    return ReadMissionKeyAt(CurrentMission(), section, key);
}
inline QString ReadMissionKeyRaw(QStringView section, QStringView key, QStringView defaultValue)
{
    return ReadProfileString(CurrentMission(), section, key, defaultValue, kMissionBuffer);
}

// A key written to the current mission as a window writes it, the refusal shown.
inline int WriteMissionKey(QStringView section, QStringView key, QStringView value)
{
    return WriteMissionKey(WindowRegistry::instance().document().get(), section, key, value);
}

// The current mission's newest step undone (or redone) as a window that is not the main window
// does it.
inline bool UndoMission(bool redo)
{
    const std::shared_ptr<MissionDocument> &document = WindowRegistry::instance().document();
    return document && UndoMission(*document, redo);
}

// Records each mission the registry makes current, as a window that follows it is told ("" for
// none).
class CurrentMissionSpy final : public QWidget, public DocumentWindow
{
public:
    CurrentMissionSpy() { WindowRegistry::instance().follow(this); }
    void setDocument(const std::shared_ptr<MissionDocument> &document) override
    {
        paths.append(document ? document->path() : QString());
    }
    QStringList paths;
};

// Settings and current mission as at start-up.
inline void ResetAppState()
{
    appState() = AppState{};
    MakeCurrent(QString());
}

} // namespace brisca
