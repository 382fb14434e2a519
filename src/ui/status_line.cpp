#include "ui/status_line.h"

#include <QFontMetrics>

namespace brisca {

StatusLine::StatusLine(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("StatusLine"));
    setAccessibleName(QStringLiteral("Status"));
    setTextFormat(Qt::PlainText); // file names are never markup
    // Never widens the window: the text is cut to the line instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void StatusLine::setStatus(const QString &text)
{
    m_status = text;
    setToolTip(text);
    setAccessibleDescription(text);
    fit();
}

void StatusLine::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void StatusLine::fit()
{
    const int room = contentsRect().width();
    setText(room > 0 ? fontMetrics().elidedText(m_status, Qt::ElideMiddle, room) : m_status);
}

} // namespace brisca
