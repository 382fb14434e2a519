#pragma once
// The print file: plain text lines appended by the mission header editor and the flight plan.
#include "base/refusal.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace brisca {

// What an append to the print file did.
struct PrintResult
{
    enum class Status {
        Appended,    // written, or nothing to do because no print file is set
        Unencodable, // the text holds characters the code page cannot store; nothing appended
        NotWritten,  // the file could not be opened or written
    };
    Status status = Status::Appended;
    // Set unless Appended: the print file and why. The status, not the reason, picks the box.
    std::optional<Refusal> refusal;
    bool ok() const { return status == Status::Appended; }
};

// Appends `lines`, each ended by CR LF, to the print file `path` in one write, as
// Windows-1252 text. An empty path does nothing and succeeds. A write that fails part-way is
// cut back, so the file holds what it held before (a retry then starts clean), unless it grew by
// more than the print's own part meanwhile: another program's append is never cut; a path that
// is not a regular file (a FIFO, a device, a folder) is not opened.
PrintResult AppendToPrintFileAt(const QString &path, const QStringList &lines);

// What start-up made of the printfile setting.
struct PrintFileSetUp
{
    enum class Status {
        Ready,      // `file` is the print file; it exists now (created empty if it was missing)
        NotDefined, // the setting is empty
        NotFound,   // neither form of the path is, or could be made, a regular file
        Refused,    // an untrusted settings file named a path outside its folder; `refusal` says so
    };
    Status status = Status::NotDefined;
    QString file;
    std::optional<Refusal> refusal; // set when Refused; its reason is the sentence shown
};

// Start-up's print file from the setting as read: the path as named, else its short form, each
// used when it is a regular file or can be created empty. Something there that is not a regular
// file (a FIFO, a device, /dev/null, a folder) counts as missing and is never opened, since
// opening a FIFO blocks until a reader comes. The settings file the setting came from decides
// whether the path may lie outside that file's folder; a refused path is not created.
PrintFileSetUp SetUpPrintFileAt(const QString &setting, const QString &settingsFile, bool trusted);

} // namespace brisca
