#include "mainwin/error_log.h"

#include "mission/error_log_entries.h"
#include "format/formats.h"
#include "store/profile_store.h"
#include "ui/reporting.h"
#include "ui/twips.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace brisca {

ErrorLogWindow::ErrorLogWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fErrLog"));
    setWindowTitle(QStringLiteral("Error Log"));
    m_entries = new QStringListModel(this);
    m_list = new QListView(this);
    // A read-out of the simulator's log: its rows are not to be edited.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setModel(m_entries);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setAccessibleName(QStringLiteral("Mission file errors"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    fill();
    resize(openingWidth(), twips(1620));
}

int ErrorLogWindow::openingWidth() const
{
    // Wide enough for the widest entry beside the list's frame, item margins and a vertical
    // scroll bar; never narrower than the window always was, nor wider than most of the screen
    // (a longer entry is reached with the horizontal scroll bar).
    const QFontMetrics fm = m_list->fontMetrics();
    int widest = 0;
    for (const QString &entry : m_entries->stringList())
        widest = std::max(widest, fm.horizontalAdvance(entry));
    const int margins = 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width() +
                        2 * m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) +
                        2 * fm.averageCharWidth();
    const QScreen *screen = m_list->screen() ? m_list->screen() : QGuiApplication::primaryScreen();
    const int most = screen ? screen->availableGeometry().width() * 9 / 10 : widest + margins;
    return std::max(twips(3885), std::min(widest + margins, most));
}

QString ErrorLogWindow::defaultSimulatorDirectory()
{
    return DefaultSimulatorDirectory();
}

void ErrorLogWindow::fill()
{
    const QString dir = ReadSetting(fmt::settings::section, fmt::settings::cfsdir, defaultSimulatorDirectory());
    m_entries->setStringList(ErrorLogEntries(dir));
}

} // namespace brisca
