#pragma once
// The seam through which every message box, input box, beep, pointer change and clipboard
// write passes. The editor installs a Qt implementation; tests install a scripted one.
#include <QString>

namespace brisca {

// Message box flags and answers, as the mission editor has always spelled them.
namespace mb {
inline constexpr int OkOnly = 0;
inline constexpr int OkCancel = 1;
inline constexpr int YesNo = 4;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;

inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;
} // namespace mb

enum class Pointer { Normal, Busy, Crosshair };

// Whether a file dialog picks a file to read or names one to write.
enum class FileChoice { Open, Save };

class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // Returns one of the mb::Id* answers.
    virtual int message(const QString &text, int flags, const QString &title) = 0;
    // The same box with a second, smaller text under `text` saying what it is about (the
    // window, record and mission a "Save Changes ?" means). A Dialogs that shows no second
    // text asks the plain question.
    virtual int message(const QString &text, int flags, const QString &title, const QString &informative)
    {
        (void)informative;
        return message(text, flags, title);
    }
    // One-line input box; "" when the user cancels.
    virtual QString input(const QString &prompt, const QString &title, const QString &defaultText) = 0;
    virtual void beep() = 0;
    virtual void setPointer(Pointer pointer) = 0;
    virtual void setClipboardText(const QString &text) = 0;
    // The platform's file dialog, opened in `startFolder` (or, given a file's path, in its folder
    // with its name offered) and showing the files `filter` names ("Route files (*.gpx *.kml)");
    // the chosen file's full path, or "" when the user cancels. A Save dialog asks itself before
    // an existing file is chosen.
    // By default nothing is chosen.
    virtual QString chooseFile(const QString &title, const QString &startFolder, const QString &filter,
                               FileChoice choice)
    {
        (void)title, (void)startFolder, (void)filter, (void)choice;
        return {};
    }
};

// The installed implementation; without one, messages go to standard error and every
// question is answered with its cautious choice (No, Cancel, "").
Dialogs &dialogs();
// Installs `d` (not owned; nullptr restores the console one) and returns the previous one.
Dialogs *setDialogs(Dialogs *d);

// Installs a Dialogs for the lifetime of a scope.
class ScopedDialogs
{
public:
    explicit ScopedDialogs(Dialogs *d) : m_previous(setDialogs(d)) {}
    ~ScopedDialogs() { setDialogs(m_previous); }
    ScopedDialogs(const ScopedDialogs &) = delete;
    ScopedDialogs &operator=(const ScopedDialogs &) = delete;

private:
    Dialogs *m_previous;
};

} // namespace brisca
