#pragma once
// The print file: plain text lines appended by the mission header editor and the flight plan.
#include <QString>
#include <QStringList>

namespace brisca {

// What an append to the print file did.
struct PrintResult
{
    enum class Status {
        Appended,    // written, or nothing to do because no print file is set
        Unencodable, // the text holds characters the code page cannot store; nothing appended
        NotWritten,  // the file could not be opened or written; `reason` says why
    };
    Status status = Status::Appended;
    QString file;
    QString reason;
    bool ok() const { return status == Status::Appended; }
};

// Appends `lines`, each ended by CR LF, to the print file `path` in one write, as
// Windows-1252 text. An empty path does nothing and succeeds.
PrintResult AppendToPrintFileAt(const QString &path, const QStringList &lines);

} // namespace brisca
