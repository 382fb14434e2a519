#pragma once
// The folder a fuzz target writes its files in: on a memory file system when there is one, as
// the store syncs each file it writes, which on a disk would cost milliseconds per input.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace {
inline const QTemporaryDir &fuzzTempDir()
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/brisca-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/brisca-fuzz-XXXXXX"));
    return dir;
}
} // namespace
