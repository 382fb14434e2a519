/*
 * Opens, finds and closes windows by name and hands the current mission to those that show one. A
 * factory must be registered under a name before show can build that window; show reuses a visible
 * window and otherwise builds one with the current document. A later setDocument reaches both the
 * followers and the windows opened here. Lookup goes through guarded pointers in m_open, while
 * m_openOrder remembers the order of opening for closeAll.
 */
#include "ui/window_registry.h"

#include "base/app_state.h"
#include "store/mission_document.h"
#include "ui/status_events.h"
#include "ui/window_geometry.h"
#include "ui/window_links.h"

#include <algorithm>

namespace brisca {

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::registerWindow(const QString &name, Factory factory)
{
    // The wrapper drops the document, so both kinds of factory fit one map; registering a name
    // again replaces its factory.
    m_factories.insert(name, [factory = std::move(factory)](const std::shared_ptr<MissionDocument> &) {
        return factory();
    });
}

void WindowRegistry::registerWindow(const QString &name, DocumentFactory factory)
{
    m_factories.insert(name, std::move(factory));
}

void WindowRegistry::setDocument(std::shared_ptr<MissionDocument> document)
{
    // Stored before any window is told, so one that calls missionPath() from its setDocument gets
    // the new path.
    m_document = std::move(document);
    // A QPointer turns null when its widget is destroyed; those entries are dropped here.
    m_followers.erase(std::remove(m_followers.begin(), m_followers.end(), nullptr), m_followers.end());
    // A copy: a window given the document may open or close others.
    const std::vector<QPointer<QWidget>> followers = m_followers;
    for (const QPointer<QWidget> &w : followers)
        if (auto *view = dynamic_cast<DocumentWindow *>(w.data()))
            view->setDocument(m_document);
    for (const QPointer<QWidget> &w : std::as_const(m_open))
        if (auto *view = dynamic_cast<DocumentWindow *>(w.data()))
            view->setDocument(m_document);
}

void WindowRegistry::follow(QWidget *window)
{
    Q_ASSERT(dynamic_cast<DocumentWindow *>(window));
    if (window && std::find(m_followers.begin(), m_followers.end(), window) == m_followers.end())
        m_followers.emplace_back(window);
}

QString WindowRegistry::missionPath() const
{
    return m_document ? m_document->path() : QString();
}

QWidget *WindowRegistry::find(const QString &name) const
{
    const auto it = m_open.constFind(name);
    if (it == m_open.constEnd() || !it.value())
        return nullptr;
    // A closed window waits for its deferred deletion hidden; it is no longer open.
    QWidget *w = it.value().data();
    return w->isVisible() ? w : nullptr;
}

QWidget *WindowRegistry::show(const QString &name, bool restore)
{
    QWidget *w = find(name);
    if (!w) {
        const auto f = m_factories.constFind(name);
        if (f == m_factories.constEnd())
            return nullptr;
        w = f.value()(m_document);
        if (!w)
            return nullptr;
        w->setAttribute(Qt::WA_DeleteOnClose);
        // Placed before its first show, so the platform puts its frame where it is asked to.
        KeepWindowGeometry(w);
        m_open.insert(name, w);
        // A reopened name moves to the end: opening A, B and then A again leaves B, A.
        m_openOrder.erase(std::remove(m_openOrder.begin(), m_openOrder.end(), name), m_openOrder.end());
        m_openOrder.push_back(name);
    }
    if (restore && w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
    return w;
}

bool WindowRegistry::close(const std::vector<QString> &names)
{
    for (const QString &name : names) {
        QWidget *w = find(name);
        // The first window that refuses ends the loop; the ones before it are already closed.
        if (w && !w->close())
            return false;
    }
    return true;
}

bool WindowRegistry::closeAll()
{
    // The window opened last closes first. A refusal leaves m_openOrder whole, so a later call
    // goes through it again.
    for (auto it = m_openOrder.rbegin(); it != m_openOrder.rend(); ++it) {
        QWidget *w = find(*it);
        if (w && !w->close())
            return false;
    }
    m_openOrder.clear();
    return true;
}

void WindowRegistry::forgetAll()
{
    // Closes nothing: windows still on screen stay there, but find no longer returns them.
    // Factories, followers and the document are kept.
    m_open.clear();
    m_openOrder.clear();
}

} // namespace brisca
