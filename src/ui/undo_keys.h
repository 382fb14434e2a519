#pragma once
// The keys that take back and do again a step, the same in every window: the platform's Undo
// key (Ctrl+Z) undoes; Ctrl+Shift+Z and Ctrl+Y redo.
#include <QtGlobal>

#include <QKeySequence>
#include <QList>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace brisca {

// The keys that redo.
QList<QKeySequence> RedoKeys();

// Shortcuts of `window` (while it or one of its children has the keys) that call undo and redo.
void AddUndoRedoKeys(QWidget *window, std::function<void()> undo, std::function<void()> redo);
// The same for the newest step of the current mission (the window registry's document),
// whichever window made it; the change is announced as made by `window`.
void AddMissionUndoRedoKeys(QWidget *window);

} // namespace brisca
