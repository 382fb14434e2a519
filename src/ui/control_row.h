#pragma once
// One control of a window, declared once: the member that keeps it, its object name, the
// label that names it and the tooltip that explains it. A window's table of such rows is the
// only place where a control's name and texts are spelled; BuildControl makes it from its row.
#include <QString>
#include <QWidget>

#include <concepts>
#include <functional>

class QLabel;

namespace brisca {

// Where a row's control is made and kept: the window's member of the control's own type,
// whose type picks the widget made (a QLineEdit member gets a QLineEdit).
class ControlSlot
{
public:
    ControlSlot() = default;
    template <std::derived_from<QWidget> W>
    ControlSlot(W **member) // NOLINT: a member address reads as the slot in a table row
        : m_make([member](QWidget *parent) -> QWidget * {
              *member = new W(parent);
              return *member;
          })
    {
    }

    bool isNull() const { return !m_make; }
    QWidget *make(QWidget *parent) const { return m_make ? m_make(parent) : nullptr; }

private:
    std::function<QWidget *(QWidget *)> m_make;
};

struct ControlRow
{
    ControlSlot slot;
    QString name;                // objectName: how tests and the other windows know the control
    QString label = {};          // text of its buddy label; "" for a control without one
    QString tip = {};            // tooltip: what the value means, with its unit where it has one
    QString caption = {};        // a check box's or radio button's own text
    QString accessibleName = {}; // what assistive technology reads where no label names it
};

struct BuiltControl
{
    QWidget *control = nullptr;
    QLabel *label = nullptr; // null when the row has no label
};

// Makes the row's control as a child of `parent` with its object name, tooltip, caption and
// accessible name, and its buddy label (also a child of `parent`, with the same tooltip).
// The caller lays both out.
BuiltControl BuildControl(const ControlRow &row, QWidget *parent);

} // namespace brisca
