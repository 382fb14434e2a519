#pragma once
// What a path holds before the editor opens it, and the two safe forms that follow from it:
// reading only what is a file (a FIFO would block a read forever, a device can be endless),
// and writing an output without replacing what is not a file (a FIFO or a device is written
// into, as any Unix tool does). Also whether a path lies inside a folder after links and "..".
#include "base/refusal.h"

#include <QByteArray>
#include <QString>

namespace brisca {

enum class FileKind {
    Missing,    // nothing at the path (or a dangling link)
    Regular,    // a regular file, or a link to one
    NullDevice, // the system's null device: reads as an empty file, discards what is written
    Folder,
    Special,    // a FIFO, socket or device other than the null device
};

FileKind fileKind(const QString &path);

// Done when path may be opened for reading as a file (a regular file or the null device);
// otherwise refused with why not ("no such file", "a folder", "not a regular file (a FIFO,
// socket or device)").
Result<> checkInput(const QString &path);

// Reads the whole of path as an input: a regular file (or a link to one), or the null device,
// which reads as empty. Anything else is refused before it is opened, so a FIFO never blocks
// the read and a device never fills the memory.
Result<QByteArray> readInputFile(const QString &path);

// The path as the system resolves it when it opens it: links and ".." taken in the order they
// come, so "pack/link/../x" is beside the link's target, not in pack (tidying the text first
// would say pack). A missing last part is appended to its resolved folder; "" when even the
// folder cannot be resolved.
QString physicalPath(const QString &path);

// Where a write to path lands: physicalPath, with a link that leads to no file yet followed to
// the file the write would make; "" when that cannot be resolved (a missing folder, a loop).
QString writeTarget(const QString &path);

// Whether path, resolved as the system opens it (links and ".." in the order they come; a
// missing last part, or a link that leads nowhere yet, followed step by step), lies inside
// folder. A path that is the folder itself is not inside it.
bool pathInsideFolder(const QString &path, const QString &folder);

// Writes bytes to path as an output of a command or a window: a missing or regular file gets a
// new copy renamed over it (keeping its mode), a FIFO or device is written into directly, and a
// folder is refused. Refused, with the reason, also when the write fails.
Result<> writeOutputFile(const QString &path, const QByteArray &bytes);

} // namespace brisca
