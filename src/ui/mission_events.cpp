#include "ui/mission_events.h"

#include "store/profile_notifier.h"

namespace brisca {

MissionEvents &MissionEvents::instance()
{
    static MissionEvents events;
    return events;
}

MissionEvents::MissionEvents()
{
    // A save that had to give up the file's owner or group: done, but the user should know.
    connect(&ProfileNotifier::instance(), &ProfileNotifier::writeNotice, this,
            [](const QString &, const QString &text) { PostStatus(text); });
}

void PostStatus(const QString &text)
{
    emit MissionEvents::instance().statusMessage(text);
}

} // namespace brisca
