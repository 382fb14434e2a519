#include "ui/mission_events.h"

#include "base/app_state.h"
#include "base/platform.h"
#include "store/profile_notifier.h"
#include "store/profile_store.h"

#include <QFileSystemWatcher>

namespace brisca {

MissionEvents &MissionEvents::instance()
{
    static MissionEvents events;
    return events;
}

MissionEvents::MissionEvents() : m_watcher(new QFileSystemWatcher(this))
{
    // The store announces each change once: its own writes, undo and redo, and what another
    // program did as soon as a read or the watcher sees it.
    ProfileNotifier &store = ProfileNotifier::instance();
    connect(&store, &ProfileNotifier::fileChanged, this, [this](const QString &path) {
        NotifyMissionChanged(path);
        watch(appState().MissionFile);
    });
    connect(&store, &ProfileNotifier::historyDropped, this, &MissionEvents::historyDropped);
    // A save that had to give up the file's owner or group: done, but the user should know.
    connect(&store, &ProfileNotifier::writeNotice, this, [](const QString &, const QString &text) { PostStatus(text); });
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString &path) {
        CheckProfileFile(path);
        watch(appState().MissionFile);
    });
    connect(this, &MissionEvents::currentMissionChanged, this, &MissionEvents::watch);
}

void MissionEvents::watch(const QString &path)
{
    platform::FileIdentity now;
    const bool isFile = !path.isEmpty() && platform::fileIdentity(path, now) && now.isFile;
    const QStringList watched = m_watcher->files();
    if (isFile && watched.size() == 1 && watched.front() == path && now.device == m_device &&
        now.inode == m_inode)
        return;
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    m_device = m_inode = 0;
    if (isFile && m_watcher->addPath(path)) {
        m_device = now.device;
        m_inode = now.inode;
    }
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
