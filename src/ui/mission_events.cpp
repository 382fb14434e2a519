#include "ui/mission_events.h"

#include "store/profile_notifier.h"
#include "store/profile_store.h"

namespace brisca {

MissionEvents &MissionEvents::instance()
{
    static MissionEvents events;
    return events;
}

MissionEvents::MissionEvents()
{
    // The store announces each change once: its own writes, undo and redo, and what another
    // program did as soon as a read or a document's watch sees it.
    ProfileNotifier &store = ProfileNotifier::instance();
    connect(&store, &ProfileNotifier::fileChanged, this, [](const QString &path) { NotifyMissionChanged(path); });
    connect(&store, &ProfileNotifier::historyDropped, this, &MissionEvents::historyDropped);
    // A save that had to give up the file's owner or group: done, but the user should know.
    connect(&store, &ProfileNotifier::writeNotice, this, [](const QString &, const QString &text) { PostStatus(text); });
}

void NotifyMissionChanged(const QString &path)
{
    // The windows read the file afresh, not what the store last saw of it.
    BeginAction();
    emit MissionEvents::instance().missionFileChanged(path);
}

void NotifyCurrentMissionChanged(const QString &path)
{
    emit MissionEvents::instance().currentMissionChanged(path);
}

void PostStatus(const QString &text)
{
    emit MissionEvents::instance().statusMessage(text);
}

} // namespace brisca
