#pragma once
// A Dialogs for tests: every prompt must have been announced with expect...(); it records
// what was shown, answers from its queue, and fails the test on anything unexpected.
#include "ui/dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>

namespace brisca::test {

class ScriptedDialogs final : public Dialogs
{
public:
    struct Call {
        enum Kind { Message, Input, File } kind;
        QString text; // a file dialog's title
        int flags = 0;
        QString title;
        QString informative = {}; // a message box's second text
        QString startFolder = {}; // where a file dialog opened
        QString filter = {};
        FileChoice choice = FileChoice::Open;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override; // fails the test when an expected prompt never came

    // The next message box must show exactly `text` with `flags`; it is answered `answer`.
    ScriptedDialogs &expectMessage(const QString &text, int flags, int answer = mb::IdOk);
    // The next input box must ask `prompt`; it is answered `answer` ("" = cancelled).
    ScriptedDialogs &expectInput(const QString &prompt, const QString &answer);
    // The next prompt must be a file dialog of that kind; it is answered `path` ("" = cancelled).
    ScriptedDialogs &expectFile(FileChoice choice, const QString &path);

    int message(const QString &text, int flags, const QString &title) override;
    int message(const QString &text, int flags, const QString &title, const QString &informative) override;
    QString input(const QString &prompt, const QString &title, const QString &defaultText) override;
    void beep() override { ++beeps; }
    void setPointer(Pointer p) override { pointers.append(p); }
    void setClipboardText(const QString &text) override { clipboard = text; }
    QString chooseFile(const QString &title, const QString &startFolder, const QString &filter,
                       FileChoice choice) override;

    bool allAnswered() const { return m_queue.empty(); }

    // How long each message box stays up before it is answered. Events keep running meanwhile,
    // as under a real modal box (timers fire, queued calls run); the box's own keyboard and
    // mouse are not simulated, so a mouse release made meanwhile never reaches the window.
    int answerDelayMs = 0;

    QList<Call> calls;        // every prompt shown, in order
    QStringList titles;       // the title of each prompt
    int beeps = 0;
    QList<Pointer> pointers;
    QString clipboard;

private:
    struct Expected { Call::Kind kind; QString text; int flags; int answer; QString reply; FileChoice choice = {}; };
    std::deque<Expected> m_queue;
    Dialogs *m_previous = nullptr;
};

} // namespace brisca::test
