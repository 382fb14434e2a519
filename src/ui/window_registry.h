#pragma once
// Creates each window at most once, brings an open one forward, and closes windows in the
// orders the main window needs (editors before a mission change, everything at the end).
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace brisca {

class MissionDocument;

class WindowRegistry
{
public:
    using Factory = std::function<QWidget *()>;
    // A window made for the document it shows (nullptr when no mission is current).
    using DocumentFactory = std::function<QWidget *(const std::shared_ptr<MissionDocument> &)>;

    static WindowRegistry &instance();

    void registerWindow(const QString &name, Factory factory);
    void registerWindow(const QString &name, DocumentFactory factory);

    // The current mission, which the main window chooses: windows opened from now on are made
    // for it, and each open DocumentWindow is given it. nullptr: no mission is current.
    void setDocument(std::shared_ptr<MissionDocument> document);
    const std::shared_ptr<MissionDocument> &document() const { return m_document; }
    // A window the registry did not make (the main window) that follows the current mission as
    // the open DocumentWindows do; `window` must be a DocumentWindow. It is forgotten when it
    // is destroyed.
    void follow(QWidget *window);
    // The current mission's path, "" when none is.
    QString missionPath() const;
    // Creates the window on first use and places it (KeepWindowGeometry); shows it and brings
    // it forward. With `restore`, a minimised window is shown at its normal size again.
    QWidget *show(const QString &name, bool restore = false);
    // The open window of that name, or nullptr.
    QWidget *find(const QString &name) const;
    // Closes the named windows in the given order. Returns false as soon as one refuses to
    // close (its user cancelled), leaving the rest open.
    bool close(const std::vector<QString> &names);
    // Closes every open window, the most recently opened first.
    bool closeAll();
    void forgetAll();

private:
    QHash<QString, DocumentFactory> m_factories;
    std::shared_ptr<MissionDocument> m_document;
    QHash<QString, QPointer<QWidget>> m_open;
    std::vector<QString> m_openOrder;
    std::vector<QPointer<QWidget>> m_followers;
};

} // namespace brisca
