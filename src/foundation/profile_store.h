#pragma once
// The operations through which every window reaches the mission file and the settings
// file: single keys read and written by path, the %name% texts of section "strings" and
// the two section searches of the map. Nothing here shows a message: a refusal comes back
// as a value, and the windows (src/ui/reporting.h) tell the user.
#include "foundation/app_state.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace brisca {

inline constexpr int kMissionBuffer = 1024;
inline constexpr int kSettingsBuffer = 4096;

// A key of "" or "NULL" asks for the section's key names, each followed by a NUL.
bool IsKeyListRequest(QStringView key);

// Reads any profile file the way the platform's profile functions do, with a buffer of
// `bufferSize` characters: at most bufferSize - 1 characters come back.
QString ReadProfileString(const QString &path, QStringView section, QStringView key,
                          QStringView defaultValue, int bufferSize);
// The section names of a file in file order, each followed by a NUL, cut like a key list.
QString ReadProfileSectionNames(const QString &path, int bufferSize);
// Every key or section name, uncut (for scripting, where no buffer applies).
QStringList ProfileKeyNames(const QString &path, QStringView section);
QStringList ProfileSectionNames(const QString &path);
// 1 when written, 0 when refused (the file is then unchanged). No message is shown.
int WriteProfileString(const QString &path, QStringView section, QStringView key, QStringView value,
                       QString *why = nullptr);

// Whether WriteProfileString to path would be allowed now; `why` gets the reason when not.
bool CanWriteProfile(const QString &path, QString *why = nullptr);

// What a write did: the status the profile functions give (1 written, 0 refused) and, when
// refused, the file and a short reason ("a read-only file", ...).
struct WriteResult
{
    int status = 1;
    QString file;
    QString reason;
    bool ok() const { return quint16(status) == 1; }
};

// What a read of a file that must be there found: the value, or the default with the reason
// the file could not be read.
struct ReadResult
{
    QString value;
    bool ok = true;
    QString reason;
};

QString ReadMissionKeyRaw(QStringView section, QStringView key, QStringView defaultValue);
QString ReadMissionKey(QStringView section, QStringView key);
// ReadMissionKey on a named mission file instead of the current one.
QString ReadMissionKeyAt(const QString &path, QStringView section, QStringView key);
// Writes a key of a mission file; when the key holds a %name% reference, the referenced text
// in section strings is written instead. Shows nothing: the windows' WriteMissionKey does.
WriteResult WriteMissionKeyAt(const QString &path, QStringView section, QStringView key, QStringView value);
// A key of a settings file (4095 characters at most); a file that is not there reads as the
// default and is reported in the result.
ReadResult ReadSettingAt(const QString &path, QStringView section, QStringView key, QStringView defaultValue);

QString FindSectionIndex(QStringView prefix, QStringView key, QStringView value);
QString FindSectionIndexContaining(QStringView prefix, QStringView key, QStringView fragment);

// The text the editor shows for a refused write.
QString WriteErrorText(int status, const QString &path);
QString WriteErrorText(const WriteResult &result);

// Groups the writes of one bulk operation (a record Save, an import) so each file is
// written once at the end. Each write still answers with its own status at once. The
// windows use ReportingWriteBatch, which shows the files finish() returns.
class WriteBatch
{
public:
    WriteBatch();
    // Writes what finish() was not called for; a failure is then known to nobody.
    ~WriteBatch();
    // Writes the files now; returns one refused result per file that could not be written
    // (empty when all were). A second call returns nothing.
    std::vector<WriteResult> finish();
    WriteBatch(const WriteBatch &) = delete;
    WriteBatch &operator=(const WriteBatch &) = delete;

private:
    bool m_open = true;
};

// Marks the start of a user action, so the next reads look at the disk again.
void BeginAction();

} // namespace brisca
