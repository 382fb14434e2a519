/*
 * Runs the store's reads, writes, imports and undo steps and shows what went wrong through
 * dialogs(), while callers get back a plain bool, status, text or result. Refused writes share one
 * path: WriteReasonText words the reason, WriteErrorMessage puts it under the store's error text,
 * and ReportWrite or ReportWrites shows the box. The settings and print file paths come from
 * appState() at the time of the call, so they must be set by then.
 */
#include "ui/reporting.h"

#include "base/app_state.h"
#include "base/file_safety.h"
#include "base/text.h"

#include <QDir>
#include <QFileInfo>

namespace brisca {
namespace {

// Start-up's own boxes carry the short product name.
const QString kStartUpTitle = QStringLiteral("Brisca");

} // namespace

void ShowInfo(const QString &message)
{
    dialogs().message(message, mb::Information | mb::OkOnly, AppTitle);
}

// The reason is trimmed and compared without regard to case, so " No Key Name" still finds its
// sentence. One not in the table is capitalised and closed with a full stop: "the disk is full"
// becomes "The disk is full." An empty reason gives an empty string, which WriteErrorMessage takes
// as a sign to add no second line.
QString WriteReasonText(const QString &reason)
{
    // The store's reasons that need other words; the rest ("the disk is full") and the
    // system's own texts become a sentence as they are.
    static const struct
    {
        const char *reason;
        const char *sentence;
    } known[] = {
        {"no file name", "No mission file is chosen."},
        {"not a file", "The name is not that of a file."},
        {"the folder cannot be written", "The folder cannot be written to."},
        {"a character the file cannot hold", "The text holds a character the file cannot store."},
        {"a line break or NUL in the text", "The text holds a line break or a NUL character."},
        {"a key name the file cannot hold", "The file cannot hold that key name."},
        {"no key name", "The key has no name."},
    };
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        return {};
    for (const auto &k : known)
        if (trimmed.compare(QLatin1String(k.reason), Qt::CaseInsensitive) == 0)
            return QLatin1String(k.sentence);
    QString sentence = trimmed;
    // Index 0 exists here, since an empty reason has already returned.
    sentence[0] = sentence[0].toUpper();
    if (!sentence.endsWith(u'.') && !sentence.endsWith(u'!') && !sentence.endsWith(u'?'))
        sentence += QLatin1Char('.');
    return sentence;
}

QString WriteErrorMessage(const Refusal &refusal)
{
    const QString why = WriteReasonText(refusal.reason);
    return why.isEmpty() ? WriteErrorText(refusal) : WriteErrorText(refusal) + LineBreak + why;
}

bool ReportWrite(const Result<Written> &result)
{
    if (result.ok())
        return true;
    dialogs().message(WriteErrorMessage(result.refusal()), mb::Exclamation | mb::OkOnly, AppTitle);
    return false;
}

bool ReportWrites(const std::vector<Refusal> &refusals)
{
    for (const Refusal &r : refusals)
        dialogs().message(WriteErrorMessage(r), mb::Exclamation | mb::OkOnly, AppTitle);
    return refusals.empty();
}

int WriteMissionKey(MissionDocument &document, QStringView section, QStringView key, QStringView value)
{
    const Result<Written> r = document.write(section, key, value);
    ReportWrite(r);
    return r.ok() ? 1 : 0;
}

int WriteMissionKey(MissionDocument *document, QStringView section, QStringView key, QStringView value)
{
    if (document)
        return WriteMissionKey(*document, section, key, value);
    // The write is still attempted with an empty path, so that the refusal and its wording come
    // from the store as for other writes.
    return ReportWrite(WriteMissionKeyAt(QString(), section, key, value)) ? 1 : 0;
}

ReportingWriteBatch::ReportingWriteBatch() = default;

// The destructor calls this too but drops the result, so a caller that must know whether the files
// were written calls it before the batch goes out of scope.
bool ReportingWriteBatch::finish()
{
    // A second call finds nothing more to write, so shows nothing.
    return ReportWrites(m_batch.finish());
}

QString ReadSetting(QStringView section, QStringView key, QStringView defaultValue)
{
    const QString &file = appState().SettingsFile;
    const Result<QString> r = ReadSettingAt(file, section, key, defaultValue);
    // Each failed call shows its own box, so reading three keys from an unreadable file shows
    // three.
    if (!r)
        dialogs().message(QStringLiteral("Cannot read ") + file, mb::Critical | mb::OkOnly, AppTitle);
    return r.valueOr(defaultValue.toString());
}

QString AskImportSource(const QString &folder)
{
    // A bare name is a mission of the listed folder, so the box says so instead of asking for a
    // full path.
    const QString prompt =
        QStringLiteral("Import from") + LineBreak + QStringLiteral("[a mission of the listed folder, or a full path]");
    for (;;) {
        // No title of its own: the box shows the program's name.
        const QString answer = dialogs().input(prompt, QString(), QString());
        if (answer.isEmpty())
            return answer;
        // A bare name means a mission of the folder the user sees listed, not of wherever the
        // program happens to run.
        const QString path = QDir::isAbsolutePath(answer) || folder.isEmpty()
                                 ? answer
                                 : QDir::cleanPath(QDir(folder).absoluteFilePath(answer));
        // With "/m" as the folder, "x.mis" has become "/m/x.mis" by now and "../x.mis" has become
        // "/x.mis". With no folder a relative answer is still relative, and absoluteFilePath
        // resolves it against the working directory.
        if (IsImportSource(path))
            return QFileInfo(path).absoluteFilePath();
        dialogs().beep();
    }
}

ImportResult RunImportMission(MissionDocument *document, const QString &source)
{
    dialogs().setPointer(Pointer::Busy);
    const ImportResult r = ImportMission(source, document ? document->path() : QString());
    // The pointer goes back to normal before the refusals are shown, so that the user does not
    // answer those boxes under a busy pointer.
    dialogs().setPointer(Pointer::Normal);
    ReportWrites(r.failures);
    return r;
}

QString ImportStatusText(const ImportResult &result, const QString &source)
{
    const QString from = QDir::toNativeSeparators(source);
    // The test is on written, not on the counts: an import that wrote the file but counted no
    // units still takes the long form below.
    if (!result.written)
        return QStringLiteral("Nothing was imported from ") + from;
    return QStringLiteral("Imported ") + CountedText(result.units, u"unit", u"units") + QStringLiteral(", ") +
           CountedText(result.unitTypes, u"unit type", u"unit types") + QStringLiteral(", ") +
           CountedText(result.runways, u"runway", u"runways") + QStringLiteral(" from ") + from;
}

bool AppendToPrintFile(const QStringList &lines)
{
    const PrintResult r = AppendToPrintFileAt(appState().PrintFile, lines);
    // Both failing cases dereference r.refusal for the file name, so a result with either status
    // must carry a refusal; the Appended case does not touch it.
    switch (r.status) {
    case PrintResult::Status::Appended:
        return true;
    case PrintResult::Status::Unencodable:
        dialogs().message(QStringLiteral("Cannot print: the text holds characters the Print File ") + r.refusal->file +
                              QStringLiteral(" cannot store"),
                          mb::Exclamation | mb::OkOnly, AppTitle);
        return false;
    case PrintResult::Status::NotWritten:
        dialogs().message(QStringLiteral("Cannot write to Print File ") + r.refusal->file,
                          mb::Exclamation | mb::OkOnly, AppTitle);
        return false;
    }
    // Reached only with a status outside the cases above, which counts as not printed.
    return false;
}

bool MayReplaceFile(const QString &file)
{
    // The question comes second in the ||, so it is asked only for a regular file; an answer other
    // than Yes keeps the file.
    return fileKind(file) != FileKind::Regular ||
           dialogs().message(file + QStringLiteral(" already exists. Replace it?"), mb::Question | mb::YesNo,
                             AppTitle) == mb::IdYes;
}

void ReportStartUp(const StartUpResult &result)
{
    // The three checks are independent, so one start-up can show up to three boxes, one after
    // another.
    if (result.settingsUnreadable)
        dialogs().message(QStringLiteral("Cannot read ") + appState().SettingsFile, mb::Critical | mb::OkOnly,
                          AppTitle);
    if (result.simulatorFolderMissing)
        dialogs().message(QStringLiteral("CFS Directory ") + result.simulatorFolder +
                              QStringLiteral(" not found!"),
                          mb::Exclamation | mb::OkOnly, kStartUpTitle);
    // This reason is shown as it stands, without the rewording that WriteReasonText gives to
    // refused writes.
    if (!result.currentFolder)
        dialogs().message(result.currentFolder.reason(), mb::Exclamation | mb::OkOnly, kStartUpTitle);
}

} // namespace brisca

namespace brisca {

bool UndoMission(MissionDocument &document, bool redo, const QObject *origin)
{
    // Nothing to take back is no error: the buttons are greyed out then, and the keys do nothing.
    if (redo ? !document.canRedo() : !document.canUndo())
        return false;
    // Named so that it lives until the function returns and spans the redo or undo below; an
    // unnamed temporary would be gone before the step ran.
    const MissionDocument::Writer writer(document, origin);
    const Result<> done = redo ? document.redo() : document.undo();
    // A failure without a reason shows no box, but the caller still gets false.
    if (!done && !done.reason().isEmpty())
        dialogs().message((redo ? QStringLiteral("Cannot redo: ") : QStringLiteral("Cannot undo: ")) + done.reason(),
                          mb::Exclamation | mb::OkOnly, AppTitle);
    return done.ok();
}

} // namespace brisca
