#pragma once
// The real editor windows on a mission in a temporary folder, with every click and key starting
// a user action as in the editor, so the store looks at the disk afresh.
#include "editors/editor_support.h"
#include "base/platform.h"
#include "ui/qt_dialogs.h"

#include <QFileInfo>

namespace brisca::test {

// What identifies a file on disk beyond its bytes: a rewrite changes the inode or the times.
struct DiskIdentity
{
    qulonglong inode = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    bool operator==(const DiskIdentity &) const = default;
};

// From the system itself, never from a probe a test installed.
inline DiskIdentity diskIdentity(const QString &path)
{
    platform::FileIdentity id;
    if (!platform::fileIdentity(path, id))
        return {};
    return {qulonglong(id.inode), id.mtimeNs, id.ctimeNs};
}

// Lets queued deletions of closed windows happen, as the event loop would between two clicks.
inline void settleWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class ReliabilityTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_watcher = new ActionWatcher(qApp);
        qApp->installEventFilter(m_watcher);
    }
    void TearDown() override
    {
        delete m_watcher;
        EditorTest::TearDown();
    }

    QLineEdit *box(QWidget *w, const char *name) { return child<QLineEdit>(w, QString::fromLatin1(name)); }

    // The message the store shows for a write it could not make, with the reason below it.
    static QString writeError(const QString &path, const char *reason)
    {
        return QStringLiteral("Error  0 Writing to ") + path + QStringLiteral("\r\n") +
               QString::fromUtf8(reason);
    }

private:
    ActionWatcher *m_watcher = nullptr;
};

} // namespace brisca::test
