#pragma once
// The editor's real dialogs: Qt message boxes, input boxes, the beep, pointers, clipboard.
#include "ui/dialogs.h"

#include <QObject>

namespace brisca {

class QtDialogs final : public Dialogs
{
public:
    int message(const QString &text, int flags, const QString &title) override;
    int message(const QString &text, int flags, const QString &title, const QString &informative) override;
    QString input(const QString &prompt, const QString &title, const QString &defaultText) override;
    void beep() override;
    void setPointer(Pointer pointer) override;
    void setClipboardText(const QString &text) override;
    QString chooseFile(const QString &title, const QString &startFolder, const QString &filter,
                       FileChoice choice) override;

private:
    int m_overrides = 0;
};

// Marks every keyboard and mouse input as the start of a new user action, so the profile
// store looks at the files on disk again before the action's first read.
class ActionWatcher final : public QObject
{
    Q_OBJECT
public:
    explicit ActionWatcher(QObject *parent = nullptr) : QObject(parent) {}
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace brisca
