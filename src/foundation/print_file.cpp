/*
 * Encodes all the lines into one block before opening the file, so text that cannot be encoded
 * leaves the disk untouched.
 */
#include "foundation/print_file.h"

#include "foundation/ansi.h"
#include "foundation/app_state.h"

#include <QFile>

namespace brisca {

PrintResult AppendToPrintFileAt(const QString &path, const QStringList &lines)
{
    PrintResult result;
    result.file = path;
    if (path.isEmpty())
        return result;
    QString text;
    for (const QString &line : lines)
        text += line + LineBreak;
    QByteArray bytes;
    if (!TextToAnsi(text, bytes)) {
        // Dropping or replacing characters would print something other than the mission holds.
        result.status = PrintResult::Status::Unencodable;
        return result;
    }
    QFile file(path);
    // With no lines this still creates a missing file, and 0 bytes written of 0 counts as success.
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Append);
    if (ok) {
        ok = file.write(bytes) == bytes.size();
        // Flush stands first so that it runs even after a short write.
        ok = file.flush() && ok;
        file.close();
        // Closing can fail too, so the error is read afterwards.
        ok = ok && file.error() == QFileDevice::NoError;
    }
    if (!ok) {
        result.status = PrintResult::Status::NotWritten;
        result.reason = file.errorString();
    }
    return result;
}

} // namespace brisca
