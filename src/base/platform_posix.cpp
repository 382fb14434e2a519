// The platform unit on POSIX systems (Linux, the BSDs, macOS).
#include "base/platform.h"

#ifndef Q_OS_WIN

#include <QFile>
#include <QFileDevice>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace brisca::platform {
namespace {

// The seconds are widened before the multiplication, so a 32-bit time_t cannot overflow: 2 s and 5
// ns give 2000000005.
qint64 ns(const timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

bool fileIdentity(const QString &path, FileIdentity &out)
{
    struct stat st;
    // stat() follows links, so a dangling link counts as nothing there. On failure out keeps what
    // it held before.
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
    // Just the mode bit: it can be set on a file this process may not write, for instance one
    // owned by another user.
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

Result<> syncFile(QFileDevice &file)
{
    const int fd = file.handle();
    if (fd >= 0 && ::fsync(fd) == 0)
        return {};
    // errno means something here only if fsync ran; a file without a descriptor never reached it,
    // so EBADF is given instead.
    return Refusal{file.fileName(), qt_error_string(fd >= 0 ? errno : EBADF)};
}

Result<> openForReading(QFile &file, const QString &path)
{
    auto fail = [&path](int error) { return Result<>(Refusal{path, qt_error_string(error)}); };
    // Opening a FIFO for reading waits for a writer: never wait, then look at what opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    struct stat st;
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular && S_ISCHR(st.st_mode)) {
        struct stat null;
        // The null device is recognised by its device number, not its path, so a link to it or
        // another node with the same number passes too.
        regular = ::stat("/dev/null", &null) == 0 && null.st_rdev == st.st_rdev && S_ISCHR(null.st_mode);
    }
    if (!regular) {
        ::close(fd);
        // A folder opens read-only without error, so its refusal has to be worded here; a FIFO
        // gets EINVAL.
        return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // AutoCloseHandle hands the descriptor over: once this succeeds, closing the QFile closes it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(EIO);
    }
    return {};
}

bool keepOwnerAndMode(QFileDevice &copy, const QString &original, QString *notice)
{
    struct stat was, now;
    const int fd = copy.handle();
    if (::stat(QFile::encodeName(original).constData(), &was) != 0 || !S_ISREG(was.st_mode))
        return true; // a new file: the system's defaults
    if (fd < 0 || ::fstat(fd, &now) != 0)
        return true;
    // Owner first: a change of owner clears the set-id bits, which the mode then puts back.
    int error = 0;
    // Ids that already match count as kept, so a user saving their own file normally needs no
    // fchown at all.
    bool ownerKept = now.st_uid == was.st_uid;
    bool groupKept = now.st_gid == was.st_gid;
    if ((!ownerKept || !groupKept) && ::fchown(fd, was.st_uid, was.st_gid) == 0) {
        ownerKept = groupKept = true;
    } else if (!ownerKept || !groupKept) {
        // Saved before the second fchown, whose own failure would overwrite it.
        error = errno;
        // A user may still give the copy the group, when it is one of theirs.
        if (!groupKept && ::fchown(fd, uid_t(-1), was.st_gid) == 0)
            groupKept = true;
    }
    // Set-id bits go with the owner and group they name: a copy that now belongs to the saver
    // does not get them.
    mode_t mode = was.st_mode & 07777;
    // Owner and group are judged separately: with the owner lost and the group kept, 06755 becomes
    // 02755.
    if (!ownerKept)
        mode &= ~mode_t(S_ISUID);
    if (!groupKept)
        mode &= ~mode_t(S_ISGID);
    const bool modeKept = ::fchmod(fd, mode) == 0 || (now.st_mode & 07777) == mode;
    // The first failure wins: an error from changing the owner is not replaced by a later one from
    // the mode.
    if (!modeKept && error == 0)
        error = errno;
    if (ownerKept && groupKept && modeKept)
        return true;
    if (notice) {
        QStringList lost;
        if (!ownerKept)
            lost << QStringLiteral("owner (user %1)").arg(was.st_uid);
        if (!groupKept)
            lost << QStringLiteral("group (group %1)").arg(was.st_gid);
        // Octal, padded to four digits, so the bits 644 read as 0644.
        if (!modeKept)
            lost << QStringLiteral("mode (%1)").arg(mode, 4, 8, QLatin1Char('0'));
        *notice = QStringLiteral("could not keep its %1: %2")
                      .arg(lost.join(QStringLiteral(" and ")), qt_error_string(error));
    }
    return false;
}

Result<> setCurrentFolder(const QString &folder)
{
    if (::chdir(QFile::encodeName(folder).constData()) == 0)
        return {};
    return Refusal{folder, qt_error_string(errno)};
}

int systemError()
{
    return errno;
}

void clearSystemError()
{
    errno = 0;
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}

bool isDiskFull(int error, const QString &reason)
{
    return error == ENOSPC || error == EDQUOT || reason.contains(QLatin1String("No space left"));
}

void ignoreFileSizeSignal()
{
    // The setting covers the whole process; a write past the limit then returns EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
}

BrokenPipeGuard::BrokenPipeGuard()
{
    sigset_t pipe, old, pending;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // Remembers a SIGPIPE that was waiting before this guard, so the destructor does not swallow a
    // signal the guarded writes did not raise.
    m_wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    // True only if this guard did the blocking. A nested guard finds SIGPIPE blocked already,
    // stays false, and leaves both the signal and the mask to the outer one.
    m_blocked = pthread_sigmask(SIG_BLOCK, &pipe, &old) == 0 && sigismember(&old, SIGPIPE) == 0;
}

// Must run on the thread that built the guard, because the signal mask belongs to a thread.
BrokenPipeGuard::~BrokenPipeGuard()
{
    if (!m_blocked)
        return;
    sigset_t pipe, pending;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // The signal a failed write raised meanwhile is taken here, not delivered once unblocked.
    if (!m_wasPending && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
        // A zero timeout makes sigtimedwait take the pending signal or return at once, never wait.
        const timespec none{0, 0};
        sigtimedwait(&pipe, nullptr, &none);
    }
    // Comes last: unblocking while the signal is still pending would deliver it, and its default
    // action ends the program.
    pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}

} // namespace brisca::platform

#endif // !Q_OS_WIN
