// The editor program: installs the real dialogs, runs start-up, registers every window and
// shows the main window.
#include "editors/record_editors.h"
#include "base/platform.h"
#include "map/map_window.h"
#include "editors/mission_editors.h"
#include "mainwin/main_window.h"
#include "mainwin/main_windows.h"
#include "ui/qt_dialogs.h"
#include "ui/reporting.h"

#include <QApplication>


int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A file-size limit must fail a save with its message (the old file stays), not kill the
    // editor with the user's unsaved work.
    brisca::platform::ignoreFileSizeSignal();
    // Boxes without a title of their own show the program's name.
    QApplication::setApplicationName(QStringLiteral("Brisca"));
    brisca::QtDialogs dialogs;
    brisca::ScopedDialogs scoped(&dialogs);
    app.installEventFilter(new brisca::ActionWatcher(&app));

    brisca::ReportStartUp(brisca::StartUp());

    // Every window, by the name the edit buttons and the links between windows open it by.
    brisca::RegisterMainWindows();
    brisca::RegisterRecordEditors();
    brisca::RegisterMissionEditors();
    brisca::RegisterMapWindow();

    brisca::MainWindow menu;
    QObject::connect(&menu, &brisca::MainWindow::closed, &app, &QCoreApplication::quit);
    menu.show();
    return app.exec();
}
