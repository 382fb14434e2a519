#pragma once
// The store's and the foundation's operations as the windows use them: the same work, with
// each refusal, missing file and busy spell shown through the dialog seam in the words the
// user knows ("Error  0 Writing to ...", "Cannot read ...").
#include "mission/mission_import.h"
#include "mission/print_file.h"
#include "store/mission_document.h"
#include "store/profile_store.h"
#include "mission/startup.h"
#include "ui/dialogs.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace brisca {

// An information box with the program's title.
void ShowInfo(const QString &message);

// The reason of a refused write as a sentence for the user ("The file is read-only."); the
// system's own text, as a sentence, for reasons the store does not name itself.
QString WriteReasonText(const QString &reason);
// "Error  0 Writing to <file>", and the reason on a second line.
QString WriteErrorMessage(const Refusal &refusal);

// Shows the write-error box (exclamation icon) for a refused write; returns whether the write
// was done.
bool ReportWrite(const Result<Written> &result);
// Shows the write-error box once for each refused write, in order; true when there was none.
bool ReportWrites(const std::vector<Refusal> &refusals);

// Writes a key of the mission (MissionDocument::write) and shows the write-error box when it
// is refused. Returns the status: 1 written, 0 refused.
int WriteMissionKey(MissionDocument &document, QStringView section, QStringView key, QStringView value);
// The same where no mission may be current (nullptr): that write is refused as a write to no
// file is, with its one box.
int WriteMissionKey(MissionDocument *document, QStringView section, QStringView key, QStringView value);

// A key of the settings file (SettingsFile); when the file is not there, shows "Cannot read"
// and gives the default.
QString ReadSetting(QStringView section, QStringView key, QStringView defaultValue);

// A WriteBatch whose end shows the write-error box once for each file it could not write.
// The store announces each file it changed once, when the outermost batch ends.
class ReportingWriteBatch
{
public:
    ReportingWriteBatch();
    // The undo step the batch makes is named `label` ("Save unit.12").
    explicit ReportingWriteBatch(const QString &label) : ReportingWriteBatch() { m_batch.setLabel(label); }
    // The batch's change of `document` is announced as made by `origin` (the window writing),
    // so that window does not hear its own write as another's.
    ReportingWriteBatch(MissionDocument &document, const QObject *origin, const QString &label = QString())
        : m_writer(std::in_place, document, origin)
    {
        if (!label.isEmpty())
            m_batch.setLabel(label);
    }
    void setLabel(const QString &label) { m_batch.setLabel(label); }
    ~ReportingWriteBatch() { finish(); }
    // Writes the files now; false when any could not be written (the boxes are then shown).
    bool finish();
    ReportingWriteBatch(const ReportingWriteBatch &) = delete;
    ReportingWriteBatch &operator=(const ReportingWriteBatch &) = delete;

private:
    // Declared first, so it outlives the batch's end in the destructor.
    std::optional<MissionDocument::Writer> m_writer;
    WriteBatch m_batch;
};

// Asks for the mission to import from until the answer is "" (returned as "") or names an
// existing file; every other answer beeps and asks again. A name that is not a full path is
// taken in `folder` (the listed folder); the full path is returned.
QString AskImportSource(const QString &folder = QString());

// Imports `source` into the mission with the busy pointer, then shows each refused write as
// WriteMissionKey shows it; the store announces the change of the mission. nullptr (no mission
// is current) refuses the import as a write to no file is refused, with its one box.
ImportResult RunImportMission(MissionDocument *document, const QString &source);
// What an import did, for the status line: "Imported 28 units, 9 unit types, 2 runways from
// <full path>", or that nothing was imported when the mission's file was not written.
QString ImportStatusText(const ImportResult &result, const QString &source);

// Appends lines to the print file (PrintFile) and tells the user when that cannot be done.
bool AppendToPrintFile(const QStringList &lines);

// Whether an output may be written to `file`: true where no file stands there (a FIFO or a
// device is written into, not replaced) or the user answers "... already exists. Replace it?"
// with Yes.
bool MayReplaceFile(const QString &file);

// Undoes (or with `redo`, redoes) the newest step of the mission; a refusal is shown with the
// store's reason. The change is announced as made by `origin`.
bool UndoMission(MissionDocument &document, bool redo = false, const QObject *origin = nullptr);

// Shows what start-up met, in the order it met it.
void ReportStartUp(const StartUpResult &result);

} // namespace brisca
