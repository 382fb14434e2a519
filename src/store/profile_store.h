#pragma once
// The operations through which every window reaches the mission file and the settings
// file: single keys read and written by path, the %name% texts of section "strings" and
// the two section searches of the map. Nothing here shows a message: a refusal comes back
// as a value, and the windows (src/ui/reporting.h) tell the user.
#include "base/app_state.h"
#include "base/refusal.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>
#include <functional>
#include <memory>

namespace brisca {

class ProfileDocument;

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
// Stores value under section/key; refused with a short reason ("the file is read-only", ...),
// the file then unchanged. No message is shown. Every write of the store (these, the batches'
// flushes, undo and redo) takes the lock `<file>.lock` beside the file for its look at the
// disk and its write, so writers in several processes never lose each other's changes; a
// write that finds the lock held by another program for 2 s is refused, naming the file and
// the lock.
Result<> WriteProfileKey(const QString &path, QStringView section, QStringView key, QStringView value);
// The same with the status the platform's profile function gives: 1 written, 0 refused.
int WriteProfileString(const QString &path, QStringView section, QStringView key, QStringView value);

// Whether WriteProfileKey to path would be allowed now, or the reason it would be refused.
Result<> CanWriteProfile(const QString &path);

// What a write that was done still has to tell: one that saved the file but could not keep
// its owner, group or mode says so in `notice` ("Saved <file>, but could not keep its owner
// (user 1000): Operation not permitted"), for the user to be told; every such notice, of
// batches and undo too, is also announced by ProfileNotifier::writeNotice.
struct Written
{
    QString notice;
};

// Remove the line of a key (the first of its name in the first section of its name), or every
// line of a section from its header up to the next one; every other byte stays. Done also when
// there is nothing to remove (the file is then untouched); refused for the reasons
// WriteProfileKey refuses. To empty a key instead, write "" (it stays as `key=`).
Result<> RemoveProfileKey(const QString &path, QStringView section, QStringView key);
Result<> RemoveProfileSection(const QString &path, QStringView section);
// The same with the platform's status: 1 done, 0 refused.
int DeleteProfileKey(const QString &path, QStringView section, QStringView key);
int DeleteProfileSection(const QString &path, QStringView section);

// Undo and redo, one history per file for the run. A step is everything one file received in
// one outermost WriteBatch (named by the batch), or one write outside a batch ("Change").
// Undo makes the file byte for byte what it was before the step (a file the step created is
// removed), redo what it was after. When another program changes the file, its steps are
// dropped (ProfileNotifier::historyDropped). Refused, with the reason, when there is
// nothing to undo or redo, the file changed meanwhile, a batch is open, or the write is refused
// or fails: the file and the history are then as they were. Each success writes the file once
// and is announced by ProfileNotifier::fileChanged.
bool CanUndoProfile(const QString &path);
bool CanRedoProfile(const QString &path);
// The name of the step undo or redo would apply ("Save unit.12"), "" when none.
QString UndoProfileText(const QString &path);
QString RedoProfileText(const QString &path);
Result<> UndoProfile(const QString &path);
Result<> RedoProfile(const QString &path);

// Looks at path on the disk now and announces a change another program made
// (ProfileNotifier::fileChanged, and historyDropped when its steps no longer apply). For the
// signal of a QFileSystemWatcher; the store's own writes are not announced again.
void CheckProfileFile(const QString &path);

// Many reads of one file in a row, as a check of a whole mission makes them: the file is
// looked at once, when the reader is made, and every read then goes straight to what was
// parsed. Reads give what ReadProfileString and ReadMissionKeyAt give on the file as it was
// then; use it where nothing writes the file while it lives.
class ProfileReader
{
public:
    explicit ProfileReader(const QString &path);
    // ReadProfileString(path, section, key, defaultValue, bufferSize).
    QString read(QStringView section, QStringView key, QStringView defaultValue = {},
                 int bufferSize = kMissionBuffer) const;
    // ReadMissionKeyAt(path, section, key): a %name% value gives its text in section strings.
    QString readMission(QStringView section, QStringView key) const;
    // ProfileSectionNames(path).
    QStringList sectionNames() const;
    // Each key of the section in file order with the value a read of its name gives (the
    // first key of a name wins), as the file's bytes: valid during the call only.
    void forEachKey(QStringView section,
                    const std::function<void(QByteArrayView name, QByteArrayView value)> &f) const;
    // The text of bytes handed out above, cut as a read with that buffer would cut it.
    QString decode(QByteArrayView bytes, int bufferSize = kMissionBuffer) const;
    // The file's bytes as they were read, byte-order mark included; valid while the reader is.
    QByteArrayView fileBytes() const;

private:
    std::shared_ptr<const ProfileDocument> m_doc;
};

// A key of a mission file; a %name% value gives its text in section strings.
QString ReadMissionKeyAt(const QString &path, QStringView section, QStringView key);
// Writes a key of a mission file; when the key holds a %name% reference, the referenced text
// in section strings is written instead. Shows nothing: the windows' WriteMissionKey does.
Result<Written> WriteMissionKeyAt(const QString &path, QStringView section, QStringView key, QStringView value);
// A key of a settings file (4095 characters at most); refused when the file is not there (the
// caller then reads the default).
Result<QString> ReadSettingAt(const QString &path, QStringView section, QStringView key, QStringView defaultValue);

// The first index 0-255 of `prefix` whose `key` reads as `value` in mission `path` (or, for
// the second, contains `fragment`); "" when none does.
QString FindSectionIndex(const QString &path, QStringView prefix, QStringView key, QStringView value);
QString FindSectionIndexContaining(const QString &path, QStringView prefix, QStringView key, QStringView fragment);

// The text the editor shows for a refused write: the profile function's status, and the file.
QString WriteErrorText(int status, const QString &path);
QString WriteErrorText(const Refusal &refusal);

// Groups the writes of one bulk operation (a record Save, an import) so each file is
// written once at the end. Each write still answers with its own status at once. The
// windows use ReportingWriteBatch, which shows the files finish() returns.
class WriteBatch
{
public:
    WriteBatch();
    // The batch's undo steps are named `label` ("Save unit.12"); without one, "Change". A
    // batch inside another takes the outer one's name unless that has none.
    explicit WriteBatch(const QString &label);
    // Writes what neither finish() nor discard() was called for; a failure is then known to
    // nobody.
    ~WriteBatch();
    void setLabel(const QString &label);
    // Consecutive steps of one id that rewrite the same bytes (a drag that moves one object
    // again and again) become one step. -1, the default, never merges.
    void setMergeId(int id);
    // Writes the files now; returns one refusal per file that could not be written (empty
    // when all were). A second call returns nothing.
    std::vector<Refusal> finish();
    // Drops the batch's writes instead, for an operation that must be whole or not at all:
    // every file a write of this batch changed is read again from the disk, nothing is written
    // and no undo step is made. Inside another batch, what that one wrote to the same files
    // goes too (a file's pending writes are one); its other files stay pending. finish()
    // afterwards returns nothing.
    void discard();
    WriteBatch(const WriteBatch &) = delete;
    WriteBatch &operator=(const WriteBatch &) = delete;

private:
    bool m_open = true;
};

// Marks the start of a user action, so the next reads look at the disk again.
void BeginAction();

} // namespace brisca
