#include "ui/status_events.h"

#include "store/profile_notifier.h"

namespace brisca {

StatusEvents &StatusEvents::instance()
{
    static StatusEvents events;
    return events;
}

StatusEvents::StatusEvents()
{
    // A save that had to give up the file's owner or group: done, but the user should know.
    connect(&ProfileNotifier::instance(), &ProfileNotifier::writeNotice, this,
            [](const QString &, const QString &text) { PostStatus(text); });
}

void PostStatus(const QString &text)
{
    emit StatusEvents::instance().statusMessage(text);
}

} // namespace brisca
