#pragma once
// A one-line status text at the foot of a window: what the last bulk change did. A text too
// long for the line is cut in the middle on screen (a path keeps its start and its file
// name); the tooltip and the accessible description always hold the whole text.
#include <QLabel>
#include <QString>

namespace brisca {

class StatusLine : public QLabel
{
public:
    explicit StatusLine(QWidget *parent = nullptr);

    void setStatus(const QString &text);
    // The whole text, however much of it fits on screen.
    const QString &status() const { return m_status; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    QString m_status;
};

} // namespace brisca
