/*
 * Hands out one shared object per mission file and passes its reads, writes and undo calls to the
 * profile store by path, holding no file content itself. News comes back the other way: the
 * store's notifier signals for whichever file changed, and a document picks out its own, counts
 * the change and emits it with the current origin. The file watcher only prompts a store check, so
 * another program's change takes that same route.
 */
#include "store/mission_document.h"

#include "base/platform.h"
#include "store/profile_notifier.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>

#include <vector>

namespace brisca {

namespace {

// Works on the path's text alone: "/m/./a/../x.ini" becomes "/m/x.ini", but a link and its target
// keep different keys.
QString documentKey(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#ifdef Q_OS_WIN
    return clean.toCaseFolded();
#else
    return clean;
#endif
}

// The open documents by file; a document leaves when its last holder lets it go.
QHash<QString, std::weak_ptr<MissionDocument>> &openDocuments()
{
    static QHash<QString, std::weak_ptr<MissionDocument>> documents;
    return documents;
}

} // namespace

bool SameMissionFile(const QString &a, const QString &b)
{
    // Two empty paths would otherwise get equal keys and pass for one file.
    if (a.isEmpty() || b.isEmpty())
        return false;
    return documentKey(a) == documentKey(b);
}

std::shared_ptr<MissionDocument> MissionDocument::open(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    const QString key = documentKey(path);
    // The same file named another way (another letter case where the system ignores it) is the
    // same document, under the name it was first opened by.
    if (std::shared_ptr<MissionDocument> d = openDocuments().value(key).lock())
        return d;
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<MissionDocument> d(new MissionDocument(path));
    openDocuments().insert(key, d);
    return d;
}

MissionDocument::MissionDocument(const QString &path) : m_path(path), m_watcher(new QFileSystemWatcher(this))
{
    ProfileNotifier &store = ProfileNotifier::instance();
    connect(&store, &ProfileNotifier::fileChanged, this, &MissionDocument::onStoreChanged);
    connect(&store, &ProfileNotifier::historyDropped, this, [this](const QString &p) {
        if (isFile(p))
            emit historyDropped();
    });
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        checkFile();
        // Needed even after the check: a file replaced by one with the same bytes brings no change
        // signal, yet the watch must move to it.
        watch();
    });
    watch();
}

MissionDocument::~MissionDocument()
{
    const QString key = documentKey(m_path);
    auto &documents = openDocuments();
    const auto it = documents.find(key);
    // The last holder is gone, so this document's own entry has expired; a live one belongs to a
    // newer document and stays.
    if (it != documents.end() && it.value().expired())
        documents.erase(it);
}

void MissionDocument::onStoreChanged(const QString &path)
{
    if (!isFile(path))
        return;
    // The windows read the file afresh, not what the store last saw of it.
    BeginAction();
    ++m_changes;
    emit changed(m_origin);
    watch();
}

void MissionDocument::watch()
{
    platform::FileIdentity now;
    const bool isFile = platform::fileIdentity(m_path, now) && now.isFile;
    const QStringList watched = m_watcher->files();
    // The path alone is not enough: after a save by rename from inode 41 to 57 the list still
    // matches, but the inode differs and the watch is made anew.
    if (isFile && watched.size() == 1 && watched.front() == m_path && now.device == m_device &&
        now.inode == m_inode)
        return;
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    m_device = m_inode = 0;
    // With no file there, nothing is watched until the store next announces a change to it.
    if (isFile && m_watcher->addPath(m_path)) {
        m_device = now.device;
        m_inode = now.inode;
    }
}

QString MissionDocument::readRaw(QStringView section, QStringView key, QStringView defaultValue) const
{
    return ReadProfileString(m_path, section, key, defaultValue, kMissionBuffer);
}

QString MissionDocument::read(QStringView section, QStringView key) const
{
    return ReadMissionKeyAt(m_path, section, key);
}

ProfileReader MissionDocument::reader() const
{
    return ProfileReader(m_path);
}

Result<Written> MissionDocument::write(QStringView section, QStringView key, QStringView value)
{
    return WriteMissionKeyAt(m_path, section, key, value);
}

bool MissionDocument::canUndo() const
{
    return CanUndoProfile(m_path);
}

bool MissionDocument::canRedo() const
{
    return CanRedoProfile(m_path);
}

QString MissionDocument::undoText() const
{
    return UndoProfileText(m_path);
}

QString MissionDocument::redoText() const
{
    return RedoProfileText(m_path);
}

Result<> MissionDocument::undo()
{
    return UndoProfile(m_path);
}

Result<> MissionDocument::redo()
{
    return RedoProfile(m_path);
}

void MissionDocument::checkFile()
{
    CheckProfileFile(m_path);
}

bool MissionDocument::changesDuring(const std::function<void()> &step)
{
    // Counts announcements, not writes: an edit inside a still open batch is announced only when
    // the outermost batch ends, so it does not show here.
    const quint64 before = m_changes;
    step();
    return m_changes != before;
}

MissionDocument::Writer::Writer(MissionDocument &document, const QObject *origin)
    : m_document(document), m_previous(document.m_origin)
{
    // The origin is read when the change is announced, so a Writer around a batch must outlive it.
    m_document.m_origin = origin;
}

MissionDocument::Writer::~Writer()
{
    // With A outside and B inside, B's end makes A the origin again; this needs Writers to end in
    // reverse order.
    m_document.m_origin = m_previous;
}

} // namespace brisca
