/*
 * Registers the error log, check and progress windows, each with a factory that makes the window
 * when the registry calls it. It also fills the three callbacks of the progress link: show opens
 * the window through the registry, while the other two look it up again at each call.
 */
#include "mainwin/main_windows.h"

#include "mainwin/check_window.h"
#include "mainwin/error_log.h"
#include "mainwin/progress_window.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

namespace brisca {
namespace {

ProgressWindow *openProgress()
{
    // Null when nothing is found or the window is of another type; both callers then do nothing,
    // so a late width update never opens the window.
    return qobject_cast<ProgressWindow *>(WindowRegistry::instance().find(ProgressWindowName));
}

} // namespace

void RegisterMainWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.registerWindow(windows::ErrLog, [] { return new ErrorLogWindow; });
    registry.registerWindow(CheckWindowName,
                            [](const std::shared_ptr<MissionDocument> &d) { return new CheckWindow(d); });
    registry.registerWindow(ProgressWindowName, [] { return new ProgressWindow; });

    // The progress window lives in the registry, so closing the main window closes it too.
    ProgressLink &progress = progressLink();
    progress.show = [](const QString &caption) {
        if (auto *w = qobject_cast<ProgressWindow *>(WindowRegistry::instance().show(ProgressWindowName))) {
            w->setWindowTitle(caption);
            w->setBarWidth(0);
        }
    };
    progress.setBarWidth = [](int twipsWidth) {
        if (ProgressWindow *w = openProgress())
            w->setBarWidth(twipsWidth);
    };
    progress.hide = [] {
        if (ProgressWindow *w = openProgress())
            w->close();
    };
}

} // namespace brisca
