/*
 * Ties the undo and redo keys to a window; the mission variant sends both to UndoMission,
 * differing only in the redo flag.
 */
#include "ui/undo_keys.h"

#include "ui/reporting.h"
#include "ui/window_registry.h"

#include <QShortcut>
#include <QWidget>

namespace brisca {

QList<QKeySequence> RedoKeys()
{
    return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)};
}

void AddUndoRedoKeys(QWidget *window, std::function<void()> undo, std::function<void()> redo)
{
    auto *undoKeys = new QShortcut(QKeySequence::Undo, window);
    // The window is the connection's context as well as the shortcut's parent, so the callback
    // ends with it.
    QObject::connect(undoKeys, &QShortcut::activated, window, std::move(undo));
    auto *redoKeys = new QShortcut(window);
    redoKeys->setKeys(RedoKeys());
    QObject::connect(redoKeys, &QShortcut::activated, window, std::move(redo));
}

void AddMissionUndoRedoKeys(QWidget *window)
{
    const auto undo = [window](bool redo) {
        // Looked up at each key press, so the keys follow a change of mission.
        if (const std::shared_ptr<MissionDocument> &document = WindowRegistry::instance().document())
            UndoMission(*document, redo, window);
    };
    AddUndoRedoKeys(window, [undo] { undo(false); }, [undo] { undo(true); });
}

} // namespace brisca
