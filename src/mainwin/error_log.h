#pragma once
// fErrLog: what the simulator wrote about mission file errors into its own log, newest entry
// first, read once when the window opens.
#include <QWidget>

class QListWidget;

namespace brisca {

class ErrorLogWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorLogWindow(QWidget *parent = nullptr);

    // The simulator folder used when the settings name none.
    static QString defaultSimulatorDirectory();

private:
    void fill();

    QListWidget *m_list = nullptr; // List1
};

} // namespace brisca
