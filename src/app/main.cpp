// The editor program: installs the real dialogs and starts the editor.
#include "foundation/app_state.h"
#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    brisca::QtDialogs dialogs;
    brisca::ScopedDialogs scoped(&dialogs);
    app.installEventFilter(new brisca::ActionWatcher(&app));

    QMainWindow window;
    window.setWindowTitle(brisca::AppTitle);
    window.show();
    return app.exec();
}
