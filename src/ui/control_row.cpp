/*
 * Turns one table row into a widget: the row's slot creates it and fills the window's member, then
 * the row's non-empty texts are applied.
 */
#include "ui/control_row.h"

#include <QAbstractButton>
#include <QLabel>

namespace brisca {

BuiltControl BuildControl(const ControlRow &row, QWidget *parent)
{
    BuiltControl built;
    built.control = row.slot.make(parent);
    // An empty slot ends here with both pointers null, so a label never stands without its
    // control.
    if (!built.control)
        return built;
    QWidget *c = built.control;
    c->setObjectName(row.name);
    if (!row.tip.isEmpty())
        c->setToolTip(row.tip);
    if (!row.accessibleName.isEmpty())
        c->setAccessibleName(row.accessibleName);
    if (!row.caption.isEmpty())
        if (auto *button = qobject_cast<QAbstractButton *>(c))
            button->setText(row.caption);
    if (!row.label.isEmpty()) {
        built.label = new QLabel(row.label, parent);
        built.label->setBuddy(c);
        built.label->setToolTip(row.tip);
    }
    return built;
}

} // namespace brisca
