#pragma once
// The few things the program asks of the operating system itself, behind one interface with
// a POSIX and a Windows implementation: what identifies a file on disk, whether a folder takes
// new files, two clocks, pushing a written file to the disk, the current folder, and the
// file-size-limit signal. Everything else goes through Qt.
#include <QString>
#include <QtGlobal>

QT_BEGIN_NAMESPACE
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

// Pushes what was written to the open file down to the disk. False, with the system's reason
// in `why`, when the system reports it could not.
bool syncFile(QFileDevice &file, QString *why = nullptr);

// Makes folder the process's current folder; false with the system's reason in `why`.
bool setCurrentFolder(const QString &folder, QString *why = nullptr);

// Makes a write beyond the file-size limit fail with an error instead of ending the program
// (POSIX SIGXFSZ); nothing to do on Windows.
void ignoreFileSizeSignal();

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
};

// The installed probe, or the system's.
Probe &probe();
// Installs a probe (not owned); nullptr puts the system's back.
void setProbe(Probe *probe);

} // namespace brisca::platform
