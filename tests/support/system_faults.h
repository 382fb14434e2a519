#pragma once
// Faults of the system that tests bring about on purpose: a file-size cap, a small disk and a
// FIFO where a file should be. A POSIX and a Windows implementation, as the platform unit has;
// where the system cannot do one, it says so and the test skips or fails with the reason.
#include <QString>
#include <QtGlobal>

namespace brisca::test {

// Caps the size of every file this process writes, as a nearly full disk does: a write past the
// cap fails (POSIX EFBIG) instead of ending the process. The cap and the signal's handling
// before it come back when the object goes. Windows has no such cap: ok() is false there.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool ok() const { return m_ok; }

private:
    quint64 m_oldSoft = 0;
    quint64 m_oldHard = 0;
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// Mounts an empty file system of `bytes` on folder (which must exist), as a small disk: a write
// past its size fails for lack of room. Needs the right to mount (root on Linux); false with
// the system's reason otherwise, and always off Linux, where there is no such file system.
bool mountSmallDisk(const QString &folder, qint64 bytes, QString *why = nullptr);
// Takes it away again, even while files on it are open.
void unmountSmallDisk(const QString &folder);

// Makes a FIFO (a named pipe in the file system) at path, readable and writable by its owner
// and readable by others; false with the system's reason where it cannot, and always on
// Windows, whose pipes are not files.
bool makeFifo(const QString &path, QString *why = nullptr);
// Makes a Unix-domain socket at path (bound, then closed: the name stays); false with the
// system's reason where it cannot, and always on Windows.
bool makeSocket(const QString &path, QString *why = nullptr);

// While it lives, this process acts on files as the user and group given (its effective
// ids), as an ordinary user would; the ids come back when it goes. Only root may do this:
// ok() is false with the reason otherwise, and always on Windows.
class ActAsUser
{
public:
    ActAsUser(uint uid, uint gid);
    ~ActAsUser();
    ActAsUser(const ActAsUser &) = delete;
    ActAsUser &operator=(const ActAsUser &) = delete;
    bool ok() const { return m_ok; }
    const QString &error() const { return m_error; }

private:
    uint m_uid = 0;
    uint m_gid = 0;
    bool m_ok = false;
    QString m_error;
};

} // namespace brisca::test
