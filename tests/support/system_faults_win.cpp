// The tests' system faults on Windows, which can bring about none of them.
#include "support/system_faults.h"

#ifdef Q_OS_WIN

namespace brisca::test {

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    // Windows caps no file's size per process.
    Q_UNUSED(bytes);
}

FileSizeLimit::~FileSizeLimit() = default;

bool mountSmallDisk(const QString &folder, qint64 bytes, QString *why)
{
    Q_UNUSED(folder);
    Q_UNUSED(bytes);
    if (why)
        *why = QStringLiteral("this system has no file system that lives in memory with a set size");
    return false;
}

void unmountSmallDisk(const QString &folder)
{
    Q_UNUSED(folder);
}

bool makeFifo(const QString &path, QString *why)
{
    Q_UNUSED(path);
    if (why)
        *why = QStringLiteral("pipes are not files on this system");
    return false;
}

bool makeSocket(const QString &path, QString *why)
{
    Q_UNUSED(path);
    if (why)
        *why = QStringLiteral("sockets are not files on this system");
    return false;
}

ActAsUser::ActAsUser(uint uid, uint gid)
{
    Q_UNUSED(uid);
    Q_UNUSED(gid);
    m_error = QStringLiteral("this system has no user ids to act as");
}

ActAsUser::~ActAsUser() = default;

} // namespace brisca::test

#endif // Q_OS_WIN
