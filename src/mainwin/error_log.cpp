/*
 * Fills a plain list with the simulator's mission file errors, once, from the constructor; no
 * later call refreshes it.
 */
#include "mainwin/error_log.h"

#include "foundation/error_log_entries.h"
#include "foundation/formats.h"
#include "foundation/profile_store.h"
#include "ui/reporting.h"
#include "ui/twips.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace brisca {

ErrorLogWindow::ErrorLogWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fErrLog"));
    setWindowTitle(QStringLiteral("Error Log"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setAccessibleName(QStringLiteral("Mission file errors"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    resize(twips(3885), twips(1620));
    // Comes after m_list is created, because fill() adds to it directly.
    fill();
}

QString ErrorLogWindow::defaultSimulatorDirectory()
{
    return DefaultSimulatorDirectory();
}

void ErrorLogWindow::fill()
{
    // The default folder is handed to ReadSetting() as the fallback for a missing setting.
    const QString dir = ReadSetting(fmt::settings::section, fmt::settings::cfsdir, defaultSimulatorDirectory());
    m_list->addItems(ErrorLogEntries(dir));
}

} // namespace brisca
