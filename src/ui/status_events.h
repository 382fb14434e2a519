#pragma once
// The main window's status line as every window reaches it. A mission's changes reach its
// windows through its MissionDocument, which also watches the file for other programs.
#include <QObject>
#include <QString>

namespace brisca {

class StatusEvents final : public QObject
{
    Q_OBJECT
public:
    static StatusEvents &instance();

signals:
    // A line for the main window's status line: something done or refused that the user
    // should know of without a box (a settings key refused, a save that could not keep the
    // file's owner).
    void statusMessage(const QString &text);

private:
    StatusEvents();
};

// Shows text on the main window's status line.
void PostStatus(const QString &text);

} // namespace brisca
