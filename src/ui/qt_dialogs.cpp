/*
 * Turns the program's dialog calls into Qt widgets, mapping one int of mb flags onto a QMessageBox
 * and the button pressed back onto an mb id. Boxes take the active window as parent, so they
 * belong to the window in use. The pointer call counts the override cursors it has pushed, and the
 * event filter marks where a new user action starts.
 */
#include "ui/qt_dialogs.h"

#include "store/profile_store.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace brisca {

int QtDialogs::message(const QString &text, int flags, const QString &title)
{
    return message(text, flags, title, QString());
}

int QtDialogs::message(const QString &text, int flags, const QString &title, const QString &informative)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    // Bits 4 to 6 choose the icon and bits 0 to 2 the buttons, so the two switches read the same
    // int independently. An icon value not listed shows none, and a button value not listed gets a
    // single OK.
    switch (flags & 0x70) {
    case mb::Critical: box.setIcon(QMessageBox::Critical); break;
    case mb::Question: box.setIcon(QMessageBox::Question); break;
    case mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case mb::Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    switch (flags & 7) {
    case mb::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? mb::IdYes : mb::IdNo;
    case mb::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok ? mb::IdOk : mb::IdCancel;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return mb::IdOk;
    }
}

QString QtDialogs::input(const QString &prompt, const QString &title, const QString &defaultText)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                                 QLineEdit::Normal, defaultText, &ok);
    // Cancel gives a null string and OK on an empty line an empty one; isEmpty() is true for both.
    return ok ? answer : QString();
}

QString QtDialogs::chooseFile(const QString &title, const QString &startFolder, const QString &filter,
                              FileChoice choice)
{
    QWidget *parent = QApplication::activeWindow();
    return choice == FileChoice::Save ? QFileDialog::getSaveFileName(parent, title, startFolder, filter)
                                      : QFileDialog::getOpenFileName(parent, title, startFolder, filter);
}

void QtDialogs::beep()
{
    QApplication::beep();
}

void QtDialogs::setPointer(Pointer pointer)
{
    // Qt stacks override cursors, so the earlier one is popped before another is pushed: Busy
    // twice leaves the count at 1, and Normal after that brings it to 0.
    while (m_overrides > 0) {
        QApplication::restoreOverrideCursor();
        --m_overrides;
    }
    if (pointer == Pointer::Normal)
        return;
    QApplication::setOverrideCursor(pointer == Pointer::Busy ? Qt::WaitCursor : Qt::CrossCursor);
    ++m_overrides;
}

void QtDialogs::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

bool ActionWatcher::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Shortcut:
        BeginAction();
        break;
    default:
        break;
    }
    // The base filter returns false, so the event still reaches its target, after BeginAction has
    // run.
    return QObject::eventFilter(watched, event);
}

} // namespace brisca
