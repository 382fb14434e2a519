#pragma once
// fProgress: a bare progress bar for long reads. Its user sets the caption and the bar's
// width (0 at the start, 5000 twips when complete) and hides it at the end.
#include <QWidget>

class QLabel;

namespace brisca {

class ProgressWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFullWidthTwips = 5000;

    explicit ProgressWindow(QWidget *parent = nullptr);

    // Width of prgBar in twips; painted at once, since the reader does not return to the
    // event loop while it works.
    void setBarWidth(int twipsWidth);
    int barWidth() const { return m_barTwips; }

private:
    QLabel *m_base = nullptr; // prgBase
    QLabel *m_bar = nullptr;  // prgBar
    int m_barTwips = 0;
};

} // namespace brisca
