#include "ui/undo_keys.h"

#include "ui/reporting.h"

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
    QObject::connect(undoKeys, &QShortcut::activated, window, std::move(undo));
    auto *redoKeys = new QShortcut(window);
    redoKeys->setKeys(RedoKeys());
    QObject::connect(redoKeys, &QShortcut::activated, window, std::move(redo));
}

void AddMissionUndoRedoKeys(QWidget *window)
{
    AddUndoRedoKeys(window, [] { UndoMission(false); }, [] { UndoMission(true); });
}

} // namespace brisca
