#include "mainwin/error_log.h"

#include "foundation/formats.h"
#include "foundation/profile_store.h"
#include "foundation/startup.h"
#include "foundation/text.h"
#include "mainwin/twips.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace brisca {
namespace {

// Entry values are read into a buffer of 64 characters: at most 63 are shown.
constexpr int kEntryBuffer = 64;

} // namespace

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
    fill();
}

QString ErrorLogWindow::defaultSimulatorDirectory()
{
    // The folder the simulator installs into by default, on this platform's root.
    QString d = fmt::simulator::defaultDirectory.toString();
    d.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (d.size() >= 3 && d[1] == QLatin1Char(':') && d[2] == QLatin1Char('/'))
        d = JoinPath(PlatformRoot(), d.mid(3));
    return d;
}

void ErrorLogWindow::fill()
{
    const QString dir = ReadSetting(fmt::settings::section, fmt::settings::cfsdir, defaultSimulatorDirectory());
    QString name = ReadProfileString(JoinPath(dir, fmt::simulator::configFile.toString()),
                                     fmt::simulator::prefsSection, fmt::simulator::logFileKey, u"",
                                     kMissionBuffer);
    if (name.isEmpty())
        name = fmt::simulator::defaultLogFile.toString();
    const QString log = JoinPath(dir, name);
    const QStringView section = fmt::simulator::logSection;

    QString keys = ReadProfileString(log, section, u"", u"", kMissionBuffer);
    while (!keys.isEmpty()) {
        const QString key = NextToken(keys, fmt::keyListDelimiter);
        // A key named "" or "NULL" cannot be asked for by name (it would ask for the list).
        const QString value = IsKeyListRequest(key) ? QString()
                                                    : ReadProfileString(log, section, key, u"", kEntryBuffer);
        m_list->insertItem(0, key + QLatin1Char(':') + value);
    }
}

} // namespace brisca
