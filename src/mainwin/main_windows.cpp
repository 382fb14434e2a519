#include "mainwin/main_windows.h"

#include "mainwin/check_window.h"
#include "mainwin/error_log.h"
#include "mainwin/progress_window.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace brisca {
namespace {

QWidget *makeStandIn(const QString &name)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    w->setWindowTitle(name);
    auto *layout = new QVBoxLayout(w);
    auto *label = new QLabel(QStringLiteral("The %1 window is not available in this build.").arg(name), w);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    w->resize(320, 120);
    return w;
}

ProgressWindow *openProgress()
{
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

    static bool standInsRegistered = false;
    if (standInsRegistered)
        return;
    standInsRegistered = true;
    for (const QString &name : {windows::Mission, windows::Unit, windows::UnitTypes, windows::WyptPath,
                                windows::Formation, windows::Runway, windows::Map2})
        registry.registerWindow(name, [name] { return makeStandIn(name); });
}

} // namespace brisca
