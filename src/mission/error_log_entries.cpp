#include "mission/error_log_entries.h"

#include "format/formats.h"
#include "store/profile_store.h"
#include "mission/startup.h"
#include "base/text.h"

namespace brisca {
namespace {

// Entry values are read into a buffer of 64 characters: at most 63 are shown.
constexpr int kEntryBuffer = 64;

} // namespace

QString DefaultSimulatorDirectory()
{
    QString d = fmt::simulator::defaultDirectory.toString();
    d.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (d.size() >= 3 && d[1] == QLatin1Char(':') && d[2] == QLatin1Char('/'))
        d = JoinPath(PlatformRoot(), d.mid(3));
    return d;
}

QStringList ErrorLogEntries(const QString &dir)
{
    QString name = ReadProfileString(JoinPath(dir, fmt::simulator::configFile.toString()),
                                     fmt::simulator::prefsSection, fmt::simulator::logFileKey, u"",
                                     kMissionBuffer);
    if (name.isEmpty())
        name = fmt::simulator::defaultLogFile.toString();
    const QString log = JoinPath(dir, name);
    const QStringView section = fmt::simulator::logSection;

    QStringList items;
    QString keys = ReadProfileString(log, section, u"", u"", kMissionBuffer);
    while (!keys.isEmpty()) {
        const QString key = NextToken(keys, fmt::keyListDelimiter);
        // A key named "" or "NULL" cannot be asked for by name (it would ask for the list).
        const QString value = IsKeyListRequest(key) ? QString()
                                                    : ReadProfileString(log, section, key, u"", kEntryBuffer);
        items.prepend(key + QLatin1Char(':') + value);
    }
    return items;
}

} // namespace brisca
