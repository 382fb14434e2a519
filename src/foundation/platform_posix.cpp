// The platform unit on POSIX systems (Linux, the BSDs, macOS).
#include "foundation/platform.h"

#ifndef Q_OS_WIN

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace brisca::platform {
namespace {

// The cast to qint64 comes before the multiplication, so the product is 64 bits wide whatever the
// width of time_t. 2 s and 5 ns give 2'000'000'005.
qint64 ns(const timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

bool fileIdentity(const QString &path, FileIdentity &out)
{
    struct stat st;
    // stat follows symbolic links, so the identity is the target's. On failure `out` is left as
    // the caller set it.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    out.device = quint64(st.st_dev);
    out.inode = quint64(st.st_ino);
    out.size = qint64(st.st_size);
#if defined(Q_OS_DARWIN)
    out.mtimeNs = ns(st.st_mtimespec);
    out.ctimeNs = ns(st.st_ctimespec);
#else
    out.mtimeNs = ns(st.st_mtim);
    out.ctimeNs = ns(st.st_ctim);
#endif
    out.isFile = S_ISREG(st.st_mode);
    out.isFolder = S_ISDIR(st.st_mode);
    // Only the owner's permission bit counts here, whoever runs the program.
    out.ownerWritable = (st.st_mode & S_IWUSR) != 0;
    return true;
}

bool folderWritable(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

qint64 monotonicNs()
{
    timespec ts;
#ifdef CLOCK_MONOTONIC_COARSE
    // Cheaper to read, but it advances only with the kernel tick, so short spans can measure as
    // zero.
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
#else
    clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
    return ns(ts);
}

qint64 wallNs()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ns(ts);
}

bool syncFile(QFileDevice &file, QString *why)
{
    const int fd = file.handle();
    // fsync covers only what has left Qt's own buffer, so callers flush first. An unopened file
    // has handle -1 and reports EBADF.
    if (fd >= 0 && ::fsync(fd) == 0)
        return true;
    if (why)
        *why = qt_error_string(fd >= 0 ? errno : EBADF);
    return false;
}

bool setCurrentFolder(const QString &folder, QString *why)
{
    if (::chdir(QFile::encodeName(folder).constData()) == 0)
        return true;
    if (why)
        *why = qt_error_string(errno);
    return false;
}

void ignoreFileSizeSignal()
{
    // By default this signal ends the process; when ignored, a write past the size limit fails
    // with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace brisca::platform

#endif // !Q_OS_WIN
