#pragma once
// Creates each window at most once, brings an open one forward, and closes windows in the
// orders the main window needs (editors before a mission change, everything at the end).
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace brisca {

class WindowRegistry
{
public:
    using Factory = std::function<QWidget *()>;

    static WindowRegistry &instance();

    void registerWindow(const QString &name, Factory factory);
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
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_open;
    std::vector<QString> m_openOrder;
};

} // namespace brisca
