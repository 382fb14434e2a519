#include "mission/print_file.h"

#include "base/ansi.h"
#include "base/app_state.h"
#include "base/file_safety.h"
#include "format/formats.h"
#include "mission/startup.h"
#include "base/text.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace brisca {

PrintResult AppendToPrintFileAt(const QString &path, const QStringList &lines)
{
    PrintResult result;
    const auto refuse = [&](PrintResult::Status status, const QString &why) {
        result.status = status;
        result.refusal = Refusal{path, why};
        return result;
    };
    if (path.isEmpty())
        return result;
    QString text;
    for (const QString &line : lines)
        text += line + LineBreak;
    QByteArray bytes;
    if (!TextToAnsi(text, bytes)) {
        // Dropping or replacing characters would print something other than the mission holds.
        return refuse(PrintResult::Status::Unencodable,
                      QStringLiteral("the text holds characters the code page cannot store"));
    }
    const FileKind kind = fileKind(path);
    if (kind != FileKind::Regular && kind != FileKind::Missing) {
        // Another program may have put a FIFO or a device there since start-up.
        return refuse(PrintResult::Status::NotWritten, checkInput(path).reason());
    }
    // Unbuffered, so nothing of a failed write is left in a buffer to be written at close,
    // after the file was cut back.
    QFile file(path);
    QString why;
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    if (ok) {
        const qint64 before = file.size();
        const qint64 wrote = file.write(bytes);
        ok = wrote == bytes.size();
        // Another program may append to the same file meanwhile: the cut takes the print's own
        // part only, which is known to be all that came after `before` when the file grew by
        // exactly that much. Otherwise the file is left as it is (a torn print beats a lost line
        // of someone else's).
        const bool onlyOurs = !ok && QFileInfo(path).size() == before + std::max<qint64>(wrote, 0);
        if (!ok) {
            // A full disk takes part of the text: cut it back to what it held, so the file
            // never holds a torn print and a retry does not append after one.
            why = file.errorString();
            // A file that was missing is removed only if it still holds nothing but this print.
            if (onlyOurs && kind == FileKind::Missing && before == 0) {
                file.close();
                file.remove();
            } else if (onlyOurs) {
                file.resize(before);
            }
        }
        file.close();
    } else {
        why = file.errorString();
    }
    if (!ok)
        return refuse(PrintResult::Status::NotWritten, why);
    return result;
}

PrintFileSetUp SetUpPrintFileAt(const QString &setting, const QString &settingsFile, bool trusted)
{
    PrintFileSetUp out;
    if (setting.isEmpty())
        return out;
    for (const QString &candidate : {setting, ShortPathName(setting)}) {
        const Result<QString> allowed =
            CheckSettingsWritePath(settingsFile, trusted, fmt::settings::printfile, candidate);
        if (!allowed) {
            out.status = PrintFileSetUp::Status::Refused;
            out.refusal = allowed.refusal();
            return out;
        }
        bool ready = false;
        switch (fileKind(candidate)) {
        case FileKind::Regular:
            ready = true;
            break;
        case FileKind::Missing: {
            // Created only where nothing is, so a FIFO that appears meanwhile is never opened.
            QFile f(candidate);
            ready = f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
            break;
        }
        case FileKind::NullDevice:
        case FileKind::Folder:
        case FileKind::Special:
            break;
        }
        if (ready) {
            out.status = PrintFileSetUp::Status::Ready;
            out.file = candidate;
            return out;
        }
    }
    out.status = PrintFileSetUp::Status::NotFound;
    return out;
}

} // namespace brisca
