#pragma once
// Temporary folders and files for tests that touch the disk.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QFileDevice>
#include <QTemporaryDir>

#include <ostream>

QT_BEGIN_NAMESPACE
void PrintTo(const QString &s, std::ostream *os);
QT_END_NAMESPACE

namespace brisca::test {

class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Writes `bytes` to name and returns the full path.
    QString write(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
};

QByteArray readBytes(const QString &path);
// Sets the file's modification time into the past, as files on disk normally are, so the
// store trusts its times instead of comparing content.
void ageFile(const QString &path, int seconds = 3600);

// r--r--r--: the file is read-only for everyone.
inline constexpr QFileDevice::Permissions kModeReadOnly =
    QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
// rwxrwxrwx: the mode bits, without what Qt adds for the user running the test.
inline constexpr QFileDevice::Permissions kModeBits =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
    QFileDevice::ExeOther;

// What a command of the tool said when run in-process: its status and its two streams.
struct CommandRun
{
    int status = -1;
    QString out, err;
};
template <typename Command>
CommandRun RunCommand(Command command, const QStringList &args)
{
    CommandRun r;
    QTextStream out(&r.out), err(&r.err);
    r.status = command(args, out, err);
    out.flush();
    err.flush();
    return r;
}

} // namespace brisca::test
