/*
 * Builds a small fixed-size window with a bar laid over a white base, and lets the code doing the
 * long work set the bar's width in twips. Each width set is stored, turned into pixels and applied
 * to the bar label straight away.
 */
#include "mainwin/progress_window.h"

#include "ui/twips.h"

#include "ui/window_geometry.h"

#include <QLabel>

#include <algorithm>

namespace brisca {

ProgressWindow::ProgressWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    setFixedSize(twips(5235), twips(465));

    m_base = new QLabel(this);
    m_base->setObjectName(QStringLiteral("prgBase"));
    m_base->setGeometry(twips(105), twips(105), twips(4995), twips(290));
    m_base->setAutoFillBackground(true);
    QPalette white = m_base->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_base->setPalette(white);

    // Created after m_base, so Qt stacks it above that sibling; the other way round, the white
    // base would cover it.
    m_bar = new QLabel(this);
    m_bar->setObjectName(QStringLiteral("prgBar"));
    m_bar->setAccessibleName(QStringLiteral("Progress"));
    m_bar->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_bar->setLineWidth(1);
    m_bar->setAutoFillBackground(true);
    QPalette face = m_bar->palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    m_bar->setPalette(face);
    setBarWidth(0);

    SetDefaultSpot(this, WindowSpot::Centre);
}

void ProgressWindow::setBarWidth(int twipsWidth)
{
    m_barTwips = twipsWidth;
    // A negative width counts as zero here, though m_barTwips keeps the value as given.
    const int px = std::max(0, twips(twipsWidth));
    m_bar->setGeometry(twips(120), twips(120), px, twips(255));
    m_bar->setVisible(px > 0);
    if (isVisible())
        repaint();
}

} // namespace brisca
