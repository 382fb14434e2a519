/*
 * Puts itself in place of the program's dialogs for as long as it lives, then puts the previous
 * ones back. The three kinds of prompt share one queue, so their order across kinds counts. A
 * prompt is recorded first, then held against the front entry: a wrong kind leaves that entry
 * waiting, while a wrong text or wrong flags fail the test but still use the entry up and give its
 * answer.
 */
#include "support/scripted_dialogs.h"

#include <QTest>

#include <gtest/gtest.h>

namespace brisca::test {

ScriptedDialogs::ScriptedDialogs()
{
    m_previous = setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Objects whose lives overlap must go in reverse order of their making, or a stale pointer is
    // installed again.
    setDialogs(m_previous);
    for (const Expected &e : m_queue)
        ADD_FAILURE() << "expected prompt never shown: " << qPrintable(e.text);
}

ScriptedDialogs &ScriptedDialogs::expectMessage(const QString &text, int flags, int answer)
{
    m_queue.push_back({Call::Message, text, flags, answer, {}});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectInput(const QString &prompt, const QString &answer)
{
    m_queue.push_back({Call::Input, prompt, 0, 0, answer});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectFile(FileChoice choice, const QString &path)
{
    // The text stays empty, since chooseFile compares only the choice and not the title.
    m_queue.push_back({Call::File, {}, 0, 0, path, choice});
    return *this;
}

int ScriptedDialogs::message(const QString &text, int flags, const QString &title)
{
    return message(text, flags, title, QString());
}

int ScriptedDialogs::message(const QString &text, int flags, const QString &title, const QString &informative)
{
    calls.append({Call::Message, text, flags, title, informative});
    titles.append(title);
    if (answerDelayMs > 0)
        QTest::qWait(answerDelayMs);
    // Looked at only after the wait: a prompt raised by an event meanwhile takes its entry first.
    if (m_queue.empty() || m_queue.front().kind != Call::Message) {
        ADD_FAILURE() << "unexpected message box: \"" << qPrintable(text) << "\" flags " << flags;
        // An unannounced box gets the declining answer, No or Cancel, and OK for other button
        // sets.
        return (flags & 7) == mb::YesNo ? mb::IdNo : (flags & 7) == mb::OkCancel ? mb::IdCancel : mb::IdOk;
    }
    const Expected e = m_queue.front();
    m_queue.pop_front();
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning int cannot do.
    EXPECT_EQ(e.text, text);
    EXPECT_EQ(e.flags, flags) << "for message \"" << qPrintable(text) << "\"";
    return e.answer;
}

QString ScriptedDialogs::input(const QString &prompt, const QString &title, const QString &)
{
    calls.append({Call::Input, prompt, 0, title});
    titles.append(title);
    if (m_queue.empty() || m_queue.front().kind != Call::Input) {
        ADD_FAILURE() << "unexpected input box: \"" << qPrintable(prompt) << "\"";
        return {};
    }
    const Expected e = m_queue.front();
    m_queue.pop_front();
    EXPECT_EQ(e.text, prompt);
    return e.reply;
}

QString ScriptedDialogs::chooseFile(const QString &title, const QString &startFolder, const QString &filter,
                                    FileChoice choice)
{
    calls.append({.kind = Call::File, .text = title, .title = title, .startFolder = startFolder, .filter = filter,
                  .choice = choice});
    titles.append(title);
    if (m_queue.empty() || m_queue.front().kind != Call::File) {
        ADD_FAILURE() << "unexpected file dialog: \"" << qPrintable(title) << "\"";
        return {};
    }
    const Expected e = m_queue.front();
    m_queue.pop_front();
    EXPECT_EQ(int(e.choice), int(choice)) << "for file dialog \"" << qPrintable(title) << "\"";
    return e.reply;
}

} // namespace brisca::test

// Make QString readable in gtest failure messages.
QT_BEGIN_NAMESPACE
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
