#pragma once
// fErrLog: what the simulator wrote about mission file errors into its own log, newest entry
// first, read once when the window opens, wide enough to show them.
#include <QWidget>

class QListView;
class QStringListModel;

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
    // The width the window opens with: its entries' widest, within limits.
    int openingWidth() const;

    QStringListModel *m_entries = nullptr; // the rows of List1
    QListView *m_list = nullptr; // List1
};

} // namespace brisca
