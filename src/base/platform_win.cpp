// The platform unit on Windows.
#include "base/platform.h"

#ifdef Q_OS_WIN

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <string>

#include <io.h>
#include <windows.h>

namespace brisca::platform {
namespace {

// An absolute native path; long ones get the prefix that lifts the MAX_PATH limit.
std::wstring nativePath(const QString &path)
{
    QString p = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (p.size() >= MAX_PATH - 12 && !p.startsWith(QLatin1String("\\\\?\\"))) {
        if (p.startsWith(QLatin1String("\\\\")))
            p = QLatin1String("\\\\?\\UNC\\") + p.mid(2);
        else
            p = QLatin1String("\\\\?\\") + p;
    }
    return p.toStdWString();
}

// FILETIME and the times of FILE_BASIC_INFO count 100 ns steps from 1601.
constexpr qint64 kEpochDifference = 116'444'736'000'000'000; // 1601 to 1970 in 100 ns steps

qint64 ticksToNs(qint64 ticks)
{
    return (ticks - kEpochDifference) * 100;
}

qint64 fileTimeToNs(const FILETIME &t)
{
    return ticksToNs((qint64(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

QString lastError()
{
    return qt_error_string(int(GetLastError()));
}

} // namespace

bool fileIdentity(const QString &path, FileIdentity &out)
{
    if (path.isEmpty())
        return false;
    // Attributes only: no read access is needed, and other programs may hold the file open.
    HANDLE h = CreateFileW(nativePath(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    const bool haveBasic = GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) != 0;
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    if (!ok)
        return false;
    out.device = info.dwVolumeSerialNumber;
    out.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    out.size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    out.mtimeNs = fileTimeToNs(info.ftLastWriteTime);
    // The change time also moves when only the attributes change, as POSIX ctime does.
    out.ctimeNs = haveBasic ? ticksToNs(basic.ChangeTime.QuadPart) : out.mtimeNs;
    out.isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    out.isFile = !out.isFolder && type == FILE_TYPE_DISK && !(info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE);
    out.ownerWritable = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
    return true;
}

bool folderWritable(const QString &folder)
{
    // Access rights on Windows come from lists that only trying tells apart: create a file
    // that the system removes again when it is closed.
    const QString probeName = folder + QStringLiteral("/.brisca-write-test-%1-%2")
                                           .arg(GetCurrentProcessId())
                                           .arg(GetTickCount64());
    HANDLE h = CreateFileW(nativePath(probeName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS; // another probe of ours: the folder takes files
    CloseHandle(h);
    return true;
}

qint64 monotonicNs()
{
    // Milliseconds, at the resolution of the system tick (10 to 16 ms): coarse and cheap.
    return qint64(GetTickCount64()) * 1'000'000;
}

qint64 wallNs()
{
    FILETIME t;
    GetSystemTimePreciseAsFileTime(&t);
    return fileTimeToNs(t);
}

Result<> syncFile(QFileDevice &file)
{
    // Qt hands out a C runtime descriptor; the system handle lies behind it.
    const int fd = file.handle();
    const HANDLE h = fd >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(fd)) : INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE)
        return Refusal{file.fileName(), qt_error_string(int(ERROR_INVALID_HANDLE))};
    if (FlushFileBuffers(h))
        return {};
    return Refusal{file.fileName(), lastError()};
}

Result<> openForReading(QFile &file, const QString &path)
{
    // Pipes and devices have no name among a folder's files here, so what opens is a file.
    if (file.open(QIODevice::ReadOnly))
        return {};
    return Refusal{path, file.errorString()};
}

bool keepOwnerAndMode(QFileDevice &copy, const QString &original, QString *notice)
{
    // A new copy takes the folder's access lists; the read-only attribute is all a mode is.
    Q_UNUSED(copy);
    Q_UNUSED(original);
    Q_UNUSED(notice);
    return true;
}

Result<> setCurrentFolder(const QString &folder)
{
    if (SetCurrentDirectoryW(nativePath(folder).c_str()))
        return {};
    return Refusal{folder, lastError()};
}

int systemError()
{
    return int(GetLastError());
}

void clearSystemError()
{
    SetLastError(ERROR_SUCCESS);
}

QString systemErrorText(int error)
{
    return qt_error_string(error != 0 ? error : int(ERROR_WRITE_FAULT));
}

bool isDiskFull(int error, const QString &reason)
{
    if (error == int(ERROR_DISK_FULL) || error == int(ERROR_HANDLE_DISK_FULL))
        return true;
    // Qt keeps a failed write's reason as the system's text of its error, in the user's language.
    return !reason.isEmpty() && (reason.contains(qt_error_string(int(ERROR_DISK_FULL))) ||
                                 reason.contains(qt_error_string(int(ERROR_HANDLE_DISK_FULL))));
}

void ignoreFileSizeSignal()
{
    // Windows has no such signal: a write beyond a limit simply fails.
}

// Windows has no such signal: a write into a pipe whose reader has gone simply fails.
BrokenPipeGuard::BrokenPipeGuard() = default;
BrokenPipeGuard::~BrokenPipeGuard() = default;

} // namespace brisca::platform

#endif // Q_OS_WIN
