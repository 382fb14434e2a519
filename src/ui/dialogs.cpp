#include "ui/dialogs.h"

#include <cstdio>

namespace brisca {
namespace {

class ConsoleDialogs final : public Dialogs
{
public:
    int message(const QString &text, int flags, const QString &title) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        // The low three bits hold the button set, the higher ones the icon: YesNo with Question is
        // 36, and 36 & 7 is 4.
        if ((flags & 7) == mb::YesNo)
            return mb::IdNo;
        if ((flags & 7) == mb::OkCancel)
            return mb::IdCancel;
        return mb::IdOk;
    }
    int message(const QString &text, int flags, const QString &title, const QString &informative) override
    {
        if (!informative.isEmpty())
            std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(informative));
        return message(text, flags, title);
    }
    QString input(const QString &, const QString &, const QString &) override { return {}; }
    void beep() override {}
    void setPointer(Pointer) override {}
    void setClipboardText(const QString &) override {}
};

ConsoleDialogs g_console;
Dialogs *g_current = &g_console;

} // namespace

Dialogs &dialogs()
{
    return *g_current;
}

Dialogs *setDialogs(Dialogs *d)
{
    Dialogs *previous = g_current;
    g_current = d ? d : &g_console;
    // The console is reported as nullptr, which setDialogs turns back into the console when a
    // scope restores it.
    return previous == &g_console ? nullptr : previous;
}

} // namespace brisca
