#pragma once
// The few things the program asks of the operating system itself, behind one interface with
// a POSIX and a Windows implementation: what identifies a file on disk, whether a folder takes
// new files, two clocks, pushing a written file to the disk, what a failed write's error was,
// the current folder, and the file-size-limit signal. Everything else goes through Qt.
#include "base/refusal.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QFile;
class QFileDevice;
QT_END_NAMESPACE

namespace brisca::platform {

// What the system reports about the file at a path (links followed). A rewrite through a
// temporary file and a rename changes the inode; a write in place changes the times.
struct FileIdentity
{
    quint64 device = 0;  // POSIX st_dev; Windows: the volume's serial number
    quint64 inode = 0;   // POSIX st_ino; Windows: the file index
    qint64 size = -1;
    qint64 mtimeNs = 0;  // last modification, nanoseconds since 1970 UTC
    qint64 ctimeNs = 0;  // last change of content or attributes, nanoseconds since 1970 UTC
    bool isFile = false;        // a regular file (not a folder, FIFO or device)
    bool isFolder = false;
    bool ownerWritable = false; // POSIX: the owner's write bit; Windows: no read-only attribute
    bool operator==(const FileIdentity &) const = default;
};

// False when nothing is at path (or the system cannot say what is).
bool fileIdentity(const QString &path, FileIdentity &out);

// Whether this process may create a file in folder (an existing folder is assumed).
bool folderWritable(const QString &folder);

// A monotonic clock of a few milliseconds' resolution or better, in nanoseconds; cheap to read.
qint64 monotonicNs();
// The wall clock, nanoseconds since 1970 UTC, on the scale of the file times above.
qint64 wallNs();

// Pushes what was written to the open file down to the disk. Refused, with the system's
// reason, when the system reports it could not.
Result<> syncFile(QFileDevice &file);

// Opens path for reading without ever blocking: only a regular file (or the null device) is
// opened, checked on the open handle itself, so a FIFO or device put in the file's place after
// a look at it is still never read. Refused, with the system's reason, otherwise.
Result<> openForReading(QFile &file, const QString &path);

// Gives the open new copy of `original` (not yet renamed over it) the original's mode, and its
// owner and group where this process may set them (root may; a user may set a group it
// belongs to). True when all were kept or there is no original; false with `notice` saying
// what could not be kept, for the user: the copy is still fit to be saved.
// Called once the bytes are written (a write takes set-id bits off); set-id bits whose owner
// or group could not be kept are left off.
bool keepOwnerAndMode(QFileDevice &copy, const QString &original, QString *notice = nullptr);

// Makes folder the process's current folder; refused with the system's reason.
Result<> setCurrentFolder(const QString &folder);

// The calling thread's last system error (POSIX errno, Windows GetLastError()), read after a
// run of calls so a failure among them can be told apart; clearSystemError() sets it to none
// before the run.
int systemError();
void clearSystemError();
// The system's words for such an error; for 0, its words for an input or output that failed
// without saying why.
QString systemErrorText(int error);
// Whether a write failed for want of room on the disk (or in the user's quota): by the
// system's error, or by the reason's words where only the text of it was kept.
bool isDiskFull(int error, const QString &reason);

// Makes a write beyond the file-size limit fail with an error instead of ending the program
// (POSIX SIGXFSZ); nothing to do on Windows.
void ignoreFileSizeSignal();

// While one lives, a write of this thread into a pipe whose reader has gone fails with an
// error instead of ending the program (POSIX SIGPIPE), so a window writing into a FIFO cannot
// take the editor and its unsaved edits with it; nothing to do on Windows.
class BrokenPipeGuard
{
public:
    BrokenPipeGuard();
    ~BrokenPipeGuard();
    BrokenPipeGuard(const BrokenPipeGuard &) = delete;
    BrokenPipeGuard &operator=(const BrokenPipeGuard &) = delete;

private:
    bool m_blocked = false;
    bool m_wasPending = false;
};

// What the profile cache asks about files and time. The default answers from the system;
// tests install their own to drive the freshness rules (a file whose identity stays the same
// while its content changes, a clock that stands still) without waiting for real time.
class Probe
{
public:
    virtual ~Probe() = default;
    virtual bool fileIdentity(const QString &path, FileIdentity &out);
    virtual qint64 monotonicNs();
    virtual qint64 wallNs();
    // platform::syncFile for the store's saves; tests make it fail to see a failed save.
    virtual Result<> syncFile(QFileDevice &file);
};

// The installed probe, or the system's.
Probe &probe();
// Installs a probe (not owned); nullptr puts the system's back.
void setProbe(Probe *probe);

} // namespace brisca::platform
