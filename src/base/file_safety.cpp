#include "base/file_safety.h"

#include "base/platform.h"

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
    static const platform::FileIdentity null = [] {
        platform::FileIdentity n;
        platform::fileIdentity(QStringLiteral("/dev/null"), n);
        return n;
    }();
    return null.inode != 0 && id.device == null.device && id.inode == null.inode;
#endif
}

// Whether a resolved path lies inside a resolved folder (not the folder itself).
bool resolvedInside(const QString &p, const QString &canonicalFolder)
{
    if (p.isEmpty() || canonicalFolder.isEmpty())
        return false;
    const QString prefix =
        canonicalFolder.endsWith(QLatin1Char('/')) ? canonicalFolder : canonicalFolder + QLatin1Char('/');
#ifdef Q_OS_WIN
    return p.startsWith(prefix, Qt::CaseInsensitive) && p.size() > prefix.size();
#else
    return p.startsWith(prefix) && p.size() > prefix.size();
#endif
}

} // namespace

QString physicalPath(const QString &path)
{
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    const QString whole = QFileInfo(absolute).canonicalFilePath();
    if (!whole.isEmpty())
        return whole;
    const qsizetype cut = absolute.lastIndexOf(QLatin1Char('/'));
    const QString name = absolute.mid(cut + 1);
    if (cut < 0 || name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return {};
    const QString folder = QFileInfo(cut == 0 ? QStringLiteral("/") : absolute.left(cut)).canonicalFilePath();
    if (folder.isEmpty())
        return {};
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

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

namespace {

QString inputRefusalOf(FileKind kind)
{
    switch (kind) {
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

} // namespace

Result<> checkInput(const QString &path)
{
    if (const QString why = inputRefusalOf(fileKind(path)); !why.isEmpty())
        return Refusal{path, why};
    return {};
}

Result<QByteArray> readInputFile(const QString &path)
{
    const FileKind kind = fileKind(path);
    if (kind == FileKind::NullDevice)
        return QByteArray();
    if (kind != FileKind::Regular)
        return Refusal{path, inputRefusalOf(kind)};
    // What opens is looked at again: a FIFO put in the file's place after the look above is
    // refused instead of waited on.
    QFile f;
    if (const Result<> opened = platform::openForReading(f, path); !opened)
        return opened.refusal();
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return Refusal{path, f.errorString()};
    return bytes;
}

QString writeTarget(const QString &path)
{
    // A link that leads nowhere yet is left as it is by the system's resolution, and a write
    // through it makes its target: such links are followed to their end.
    QString at = physicalPath(path);
    for (int hops = 0; !at.isEmpty() && hops < 40; ++hops) {
        const QFileInfo info(at);
        if (!info.isSymLink())
            return at;
        const QString next = info.symLinkTarget();
        if (next.isEmpty())
            return {};
        at = physicalPath(next);
    }
    return {}; // a loop of links: nothing sensible is written through it
}

bool pathInsideFolder(const QString &path, const QString &folder)
{
    return resolvedInside(writeTarget(path), QFileInfo(folder).canonicalFilePath());
}

Result<> writeOutputFile(const QString &path, const QByteArray &bytes)
{
    auto fail = [&](const QString &reason) { return Result<>(Refusal{path, reason}); };
    switch (fileKind(path)) {
    case FileKind::Folder:
        return fail(QStringLiteral("%1 is a folder").arg(path));
    case FileKind::NullDevice:
    case FileKind::Special: {
        // Written into, never replaced: a device node or a FIFO stays what it is. A FIFO whose
        // reader goes away fails the write rather than ending the program.
        const platform::BrokenPipeGuard guard;
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return fail(out.errorString());
        if (out.write(bytes) != bytes.size())
            return fail(out.errorString());
        return {};
    }
    case FileKind::Missing:
    case FileKind::Regular:
        break;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    if (out.write(bytes) != bytes.size()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(reason);
    }
    if (const Result<> synced = platform::probe().syncFile(out); !synced) {
        out.cancelWriting();
        return fail(synced.reason());
    }
    if (!out.commit())
        return fail(out.errorString());
    return {};
}

} // namespace brisca
