// The tests' system faults on POSIX systems (Linux, the BSDs, macOS).
#include "support/system_faults.h"

#ifndef Q_OS_WIN

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#if defined(Q_OS_LINUX)
#include <sys/mount.h>
#endif

namespace brisca::test {

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit old{};
    if (getrlimit(RLIMIT_FSIZE, &old) != 0)
        return;
    m_oldSoft = quint64(old.rlim_cur);
    m_oldHard = quint64(old.rlim_max);
    // Ignored before the cap is set, because the signal's default action ends the process; once it
    // is ignored, the write fails with EFBIG instead.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    // Only the soft limit changes. The hard one stays, so the destructor can raise the soft limit
    // again without privilege.
    limit.rlim_cur = rlim_t(bytes);
    m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!m_ok)
        std::signal(SIGXFSZ, m_oldHandler);
}

FileSizeLimit::~FileSizeLimit()
{
    if (!m_ok)
        return;
    rlimit old{};
    old.rlim_cur = rlim_t(m_oldSoft);
    old.rlim_max = rlim_t(m_oldHard);
    // The cap goes before the old handler returns, so no write in between can meet the cap with
    // the default action in force.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, m_oldHandler);
}

bool mountSmallDisk(const QString &folder, qint64 bytes, QString *why)
{
#if defined(Q_OS_LINUX)
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0)
        return true;
    if (why)
        *why = qt_error_string(errno);
#else
    Q_UNUSED(folder);
    Q_UNUSED(bytes);
    if (why)
        *why = QStringLiteral("this system has no file system that lives in memory with a set size");
#endif
    return false;
}

void unmountSmallDisk(const QString &folder)
{
#if defined(Q_OS_LINUX)
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
#else
    Q_UNUSED(folder);
#endif
}

bool makeFifo(const QString &path, QString *why)
{
    // The umask still applies: 0644 under a umask of 027 gives 0640. A name already taken fails
    // with EEXIST.
    if (::mkfifo(QFile::encodeName(path).constData(), 0644) == 0)
        return true;
    if (why)
        *why = qt_error_string(errno);
    return false;
}

bool makeSocket(const QString &path, QString *why)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un addr{};
    // An equal length is refused too, which keeps room for the closing zero that addr{} has put
    // there: where sun_path has 108 bytes, as on Linux, 107 fit.
    if (size_t(name.size()) >= sizeof addr.sun_path) {
        if (why)
            *why = QStringLiteral("the path is too long for a socket");
        return false;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    // Kept now, since close may change errno before the reason is read.
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok && why)
        *why = qt_error_string(error);
    return ok;
}

ActAsUser::ActAsUser(uint uid, uint gid) : m_uid(::geteuid()), m_gid(::getegid())
{
    // The group first: once the user is not root, it may not change its group.
    if (::setegid(gid_t(gid)) != 0 || ::seteuid(uid_t(uid)) != 0) {
        // Read before the group is put back, as that call may overwrite errno.
        m_error = qt_error_string(errno);
        ::setegid(gid_t(m_gid));
        return;
    }
    m_ok = true;
}

ActAsUser::~ActAsUser()
{
    if (!m_ok)
        return;
    // The user first, the reverse of the constructor: with root's effective id back, setegid may
    // set any group. The return works because seteuid leaves the saved id alone.
    [[maybe_unused]] const int u = ::seteuid(uid_t(m_uid));
    [[maybe_unused]] const int g = ::setegid(gid_t(m_gid));
}

} // namespace brisca::test

#endif // !Q_OS_WIN
