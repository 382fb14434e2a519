/*
 * Passes requests between windows, through the one shared main-window link or the registry, and
 * drops those nobody can take.
 */
#include "ui/window_links.h"

#include "ui/window_registry.h"

namespace brisca {

MainWindowLink &mainWindowLink()
{
    static MainWindowLink link;
    return link;
}

QString MainWindowFileName()
{
    return mainWindowLink().fileName ? mainWindowLink().fileName() : QString();
}

void SetMainWindowTitle(const QString &title)
{
    if (mainWindowLink().setTitle)
        mainWindowLink().setTitle(title);
}

void ShowRecord(const QString &window, const QString &index)
{
    // The cast also gives null for a null window, so an unknown name is ignored.
    if (auto *target = dynamic_cast<RecordIndexTarget *>(WindowRegistry::instance().show(window)))
        target->setRecordIndex(index);
}

} // namespace brisca
