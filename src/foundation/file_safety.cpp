/*
 * Sorts paths by what they lead to, and reads or writes them accordingly. Reading and writing both
 * start from fileKind, so a folder, FIFO or device is recognised before anything is opened; a
 * failure returns false with a reason in the optional why. pathInsideFolder compares places after
 * links are resolved.
 */
#include "foundation/file_safety.h"

#include "foundation/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace brisca {
namespace {

bool isNullDevice(const platform::FileIdentity &id)
{
#ifdef Q_OS_WIN
    Q_UNUSED(id);
    return false;
#else
    // Looked up once, on first use. An inode of 0 counts as no identity, and then nothing matches.
    static const platform::FileIdentity null = [] {
        platform::FileIdentity n;
        platform::fileIdentity(QStringLiteral("/dev/null"), n);
        return n;
    }();
    return null.inode != 0 && id.device == null.device && id.inode == null.inode;
#endif
}

// The path with its links and ".." resolved as far as it exists; a missing last part is
// appended to its resolved folder.
QString resolved(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // Only the last part may be missing: with /a/link leading to /b, a new /a/link/x becomes /b/x,
    // while a missing folder gives an empty result.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return {};
    return QDir::cleanPath(folder + QLatin1Char('/') + info.fileName());
}

} // namespace

FileKind fileKind(const QString &path)
{
    platform::FileIdentity id;
    if (!platform::fileIdentity(path, id))
        return FileKind::Missing;
    if (id.isFile)
        return FileKind::Regular;
    if (id.isFolder)
        return FileKind::Folder;
    return isNullDevice(id) ? FileKind::NullDevice : FileKind::Special;
}

QString inputRefusal(const QString &path)
{
    switch (fileKind(path)) {
    case FileKind::Regular:
    case FileKind::NullDevice:
        return {};
    case FileKind::Missing:
        return QStringLiteral("no such file");
    case FileKind::Folder:
        return QStringLiteral("a folder, not a file");
    case FileKind::Special:
        break;
    }
    return QStringLiteral("not a regular file (a FIFO, socket or device)");
}

bool readInputFile(const QString &path, QByteArray &bytes, QString *why)
{
    bytes.clear();
    const FileKind kind = fileKind(path);
    // Succeeds with the empty array, without opening the device.
    if (kind == FileKind::NullDevice)
        return true;
    if (kind != FileKind::Regular) {
        if (why)
            *why = inputRefusal(path);
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = f.errorString();
        return false;
    }
    bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (why)
            *why = f.errorString();
        // Drops a partial read, so a failure leaves no bytes.
        bytes.clear();
        return false;
    }
    return true;
}

bool pathInsideFolder(const QString &path, const QString &folder)
{
    const QString p = resolved(path);
    const QString f = resolved(folder);
    if (p.isEmpty() || f.isEmpty())
        return false;
    // The closing slash keeps /a/bc out of /a/b; the size test keeps the root folder from lying
    // inside itself.
    const QString prefix = f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
#ifdef Q_OS_WIN
    return p.startsWith(prefix, Qt::CaseInsensitive) && p.size() > prefix.size();
#else
    return p.startsWith(prefix) && p.size() > prefix.size();
#endif
}

bool writeOutputFile(const QString &path, const QByteArray &bytes, QString *why)
{
    auto fail = [&](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    switch (fileKind(path)) {
    case FileKind::Folder:
        return fail(QStringLiteral("%1 is a folder").arg(path));
    case FileKind::NullDevice:
    case FileKind::Special: {
        // Written into, never replaced: a device node or a FIFO stays what it is.
        QFile out(path);
        // Unbuffered, so a device's refusal shows in the result of write itself.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return fail(out.errorString());
        if (out.write(bytes) != bytes.size())
            return fail(out.errorString());
        return true;
    }
    case FileKind::Missing:
    case FileKind::Regular:
        break;
    }
    // QSaveFile fills a temporary file and puts it in the place of path on commit, so a failure
    // before that leaves the old file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    if (out.write(bytes) != bytes.size()) {
        // Taken before cancelWriting, which sets an error text of its own.
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(reason);
    }
    QString reason;
    // Must come before commit, while a failure can still be answered by keeping the old file.
    if (!platform::syncFile(out, &reason)) {
        out.cancelWriting();
        return fail(reason);
    }
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

} // namespace brisca
