/*
 * Reads and writes the keys of profile files by path, leaving storage, undo and batching to the
 * one ProfileCache. A read puts the names into the document's byte form, finds the section, then
 * decodes the value or falls back to the default. Mission reads and writes follow a value that is
 * a reference one step into the "strings" section. ProfileReader makes the same reads on a
 * snapshot taken when it is built, while the free functions ask the cache on each call. WriteBatch
 * opens a batch in the cache when built and closes it once, by finish, discard or its destructor.
 */
#include "store/profile_store.h"

#include "store/profile_cache.h"
#include "base/text.h"
#include "format/formats.h"

#include <QFileInfo>

#include <functional>

namespace brisca {
namespace {

QString trimTrailingBlanks(QStringView v)
{
    qsizetype e = v.size();
    while (e > 0 && isBlank(v[e - 1]))
        --e;
    return v.first(e).toString();
}

// Keeps at most bufferSize - 1 characters, leaving one for the closing NUL: a size of 4 turns
// "abcdef" into "abc". A size of 1 or less gives an empty string.
QString cut(QString v, int bufferSize)
{
    if (v.size() > bufferSize - 1)
        v.truncate(qMax(0, bufferSize - 1));
    return v;
}

// The default as the reader returns it: trailing blanks removed, cut to the buffer.
QString defaultOf(QStringView defaultValue, int bufferSize)
{
    return cut(trimTrailingBlanks(defaultValue), bufferSize);
}

// Names each followed by a NUL; when they do not fit, the result is cut to bufferSize - 2
// characters, as the platform leaves two NULs at the end of a full buffer. Names that fill
// the buffer exactly, closing NUL included, count as not fitting, as they do there.
template <class ForEach>
QString joinNames(const ProfileDocument &doc, int bufferSize, ForEach forEach)
{
    QString out;
    bool full = false;
    // The callback cannot stop the walk, so once the buffer is full the remaining names are passed
    // over without being decoded.
    forEach([&](QByteArrayView n) {
        if (full)
            return;
        out += doc.decode(n);
        out += QChar(u'\0');
        full = out.size() + 1 >= bufferSize;
    });
    // The names "ab" and "cd" make 6 characters with their NULs: a buffer of 8 keeps them all, a
    // buffer of 7 cuts them to 5, which drops the last NUL.
    if (out.size() + 1 >= bufferSize)
        out.truncate(qMax(0, bufferSize - 2));
    return out;
}

QStringList allNames(const ProfileDocument &doc, const std::function<void(const std::function<void(QByteArrayView)> &)> &forEach)
{
    QStringList out;
    forEach([&](QByteArrayView n) { out.append(doc.decode(n)); });
    return out;
}

// A name that cannot be encoded gives -1, so callers handle it like a section that is not there.
int sectionOf(const ProfileDocument &doc, QStringView section)
{
    ProfileDocument::NameBuffer s;
    if (!doc.encodeName(section, s))
        return -1;
    return doc.findSection(QByteArrayView(s.constData(), s.size()));
}

QString sectionIndexName(QStringView prefix, int i)
{
    return prefix.toString() + QLatin1Char('.') + QString::number(i);
}

} // namespace

// Besides an empty key, the text "NULL" in capitals asks for the list, so a key of that very name
// cannot be read by name. "null" is an ordinary key.
bool IsKeyListRequest(QStringView key)
{
    return key.isEmpty() || (key.size() == 4 && key == u"NULL");
}

namespace {

// ReadProfileString on a document at hand.
QString readFrom(const ProfileDocument &doc, QStringView section, QStringView key, QStringView defaultValue,
                 int bufferSize)
{
    const int si = sectionOf(doc, section);
    // A missing section gives the default here, but a section without keys gives an empty string.
    if (IsKeyListRequest(key)) {
        if (si < 0)
            return defaultOf(defaultValue, bufferSize);
        return joinNames(doc, bufferSize, [&](const auto &f) { doc.forEachKeyName(si, f); });
    }
    // Names on the stack and the value read in place: the result is the only allocation.
    ProfileDocument::NameBuffer k;
    QByteArrayView v;
    // The tests run in this order because valueView needs a found section and the name already
    // encoded in k. The default is for a failed lookup only; a value that is found is decoded even
    // when it is empty.
    if (si < 0 || !doc.encodeName(key, k) || !doc.valueView(si, QByteArrayView(k.constData(), k.size()), v))
        return defaultOf(defaultValue, bufferSize);
    return doc.decode(v, bufferSize - 1);
}

} // namespace

QString ReadProfileString(const QString &path, QStringView section, QStringView key,
                          QStringView defaultValue, int bufferSize)
{
    return readFrom(ProfileCache::instance().document(path), section, key, defaultValue, bufferSize);
}

QString ReadProfileSectionNames(const QString &path, int bufferSize)
{
    const ProfileDocument &doc = ProfileCache::instance().document(path);
    return joinNames(doc, bufferSize, [&](const auto &f) { doc.forEachSectionName(f); });
}

// No buffer size applies here, so the list is never cut as the joined form can be.
QStringList ProfileKeyNames(const QString &path, QStringView section)
{
    const ProfileDocument &doc = ProfileCache::instance().document(path);
    const int si = sectionOf(doc, section);
    return allNames(doc, [&](const auto &f) { doc.forEachKeyName(si, f); });
}

QStringList ProfileSectionNames(const QString &path)
{
    const ProfileDocument &doc = ProfileCache::instance().document(path);
    return allNames(doc, [&](const auto &f) { doc.forEachSectionName(f); });
}

Result<> WriteProfileKey(const QString &path, QStringView section, QStringView key, QStringView value)
{
    return ProfileCache::instance().write(path, section, key, value);
}

// Reduces the result to 1 or 0; callers who need the reason for a refusal use WriteProfileKey.
int WriteProfileString(const QString &path, QStringView section, QStringView key, QStringView value)
{
    return WriteProfileKey(path, section, key, value) ? 1 : 0;
}

Result<> CanWriteProfile(const QString &path)
{
    return ProfileCache::instance().writable(path);
}

Result<> RemoveProfileKey(const QString &path, QStringView section, QStringView key)
{
    return ProfileCache::instance().removeKey(path, section, key);
}

Result<> RemoveProfileSection(const QString &path, QStringView section)
{
    return ProfileCache::instance().removeSection(path, section);
}

int DeleteProfileKey(const QString &path, QStringView section, QStringView key)
{
    return RemoveProfileKey(path, section, key) ? 1 : 0;
}

int DeleteProfileSection(const QString &path, QStringView section)
{
    return RemoveProfileSection(path, section) ? 1 : 0;
}

bool CanUndoProfile(const QString &path)
{
    return ProfileCache::instance().history(path).canUndo();
}

bool CanRedoProfile(const QString &path)
{
    return ProfileCache::instance().history(path).canRedo();
}

QString UndoProfileText(const QString &path)
{
    return ProfileCache::instance().history(path).undoText();
}

QString RedoProfileText(const QString &path)
{
    return ProfileCache::instance().history(path).redoText();
}

Result<> UndoProfile(const QString &path)
{
    return ProfileCache::instance().undo(path);
}

Result<> RedoProfile(const QString &path)
{
    return ProfileCache::instance().redo(path);
}

void CheckProfileFile(const QString &path)
{
    ProfileCache::instance().checkNow(path);
}

namespace {
const QString kStrings = QStringLiteral("strings");
} // namespace

ProfileReader::ProfileReader(const QString &path)
    : m_doc(ProfileCache::instance().snapshot(path))
{
}

QString ProfileReader::read(QStringView section, QStringView key, QStringView defaultValue, int bufferSize) const
{
    return readFrom(*m_doc, section, key, defaultValue, bufferSize);
}

// The step through "strings" is taken once: an entry there that looks like a reference itself is
// returned as it stands.
QString ProfileReader::readMission(QStringView section, QStringView key) const
{
    QString v = read(section, key);
    if (!IsKeyListRequest(key) && isReference(v))
        v = read(kStrings, stringsKeyOf(v));
    return v;
}

QStringList ProfileReader::sectionNames() const
{
    return allNames(*m_doc, [&](const auto &f) { m_doc->forEachSectionName(f); });
}

// f gets the document's own bytes, not text; decode turns the ones that are needed into strings.
void ProfileReader::forEachKey(QStringView section,
                               const std::function<void(QByteArrayView name, QByteArrayView value)> &f) const
{
    m_doc->forEachKey(sectionOf(*m_doc, section), f);
}

QString ProfileReader::decode(QByteArrayView bytes, int bufferSize) const
{
    return m_doc->decode(bytes, bufferSize - 1);
}

QByteArrayView ProfileReader::fileBytes() const
{
    return m_doc->fileBytes();
}

// When the "strings" entry is missing the result is empty, not the text of the reference.
QString ReadMissionKeyAt(const QString &path, QStringView section, QStringView key)
{
    QString v = ReadProfileString(path, section, key, u"", kMissionBuffer);
    // A key list is never a reference, even when its first name starts with "%".
    if (!IsKeyListRequest(key) && isReference(v))
        v = ReadProfileString(path, kStrings, stringsKeyOf(v), u"", kMissionBuffer);
    return v;
}

// Only the low 16 bits of status are used, so -1 is passed on as 65535.
QString WriteErrorText(int status, const QString &path)
{
    return QStringLiteral("Error ") + SignedNumberAsText(static_cast<long long>(quint16(status))) +
           QStringLiteral(" Writing to ") + path;
}

QString WriteErrorText(const Refusal &refusal)
{
    // A refusal is the profile function's 0.
    return WriteErrorText(0, refusal.file);
}

// Writes where ReadMissionKeyAt would read: if the key holds a reference, the "strings" entry
// changes and the key keeps its reference, so other keys with the same reference see the new value
// too.
Result<Written> WriteMissionKeyAt(const QString &path, QStringView section, QStringView key, QStringView value)
{
    const QString cur = ReadProfileString(path, section, key, u"?", kMissionBuffer);
    const Result<> done = isReference(cur) ? WriteProfileKey(path, kStrings, stringsKeyOf(cur), value)
                                           : WriteProfileKey(path, section, key, value);
    if (!done)
        return Refusal{path, done.reason()};
    // Fetched straight after the write, because the notice is held by the shared cache and not by
    // done.
    return Written{ProfileCache::instance().lastNotice()};
}

// Tells a missing file from a missing key: the first is a Refusal, the second gives the default.
Result<QString> ReadSettingAt(const QString &path, QStringView section, QStringView key, QStringView defaultValue)
{
    // Catalogues are read a key at a time: the cache knows whether the file is there.
    if (!ProfileCache::instance().isFile(path))
        return Refusal{path, QFileInfo::exists(path) ? QStringLiteral("not a file") : QStringLiteral("no such file")};
    return ReadProfileString(path, section, key, defaultValue, kSettingsBuffer);
}

// Tries prefix.0 to prefix.255 and returns the first match, with references followed; gaps in the
// numbering do not end the search. A missing key reads as empty, so an empty value matches the
// first section that lacks the key. No match gives an empty string.
QString FindSectionIndex(const QString &path, QStringView prefix, QStringView key, QStringView value)
{
    for (int i = 0; i <= 255; ++i)
        if (ReadMissionKeyAt(path, sectionIndexName(prefix, i), key) == value)
            return QString::number(i);
    return {};
}

// Searches as FindSectionIndex does, but a part of the value is enough, with case respected. An
// empty fragment is contained in every value, so it gives "0".
QString FindSectionIndexContaining(const QString &path, QStringView prefix, QStringView key, QStringView fragment)
{
    for (int i = 0; i <= 255; ++i)
        if (ReadMissionKeyAt(path, sectionIndexName(prefix, i), key).contains(fragment))
            return QString::number(i);
    return {};
}

WriteBatch::WriteBatch()
{
    ProfileCache::instance().beginBatch();
}

WriteBatch::WriteBatch(const QString &label)
{
    ProfileCache::instance().beginBatch(label);
}

void WriteBatch::setLabel(const QString &label)
{
    // Once this batch is closed the label is ignored, so it cannot reach a batch opened by someone
    // else.
    if (m_open)
        ProfileCache::instance().setBatchLabel(label);
}

void WriteBatch::setMergeId(int id)
{
    if (m_open)
        ProfileCache::instance().setBatchMergeId(id);
}

// The refusals are lost when the batch ends here; call finish first to see them.
WriteBatch::~WriteBatch()
{
    finish();
}

std::vector<Refusal> WriteBatch::finish()
{
    if (!m_open)
        return {};
    // Cleared before endBatch, so that neither a call made while it runs nor the destructor ends
    // the batch a second time.
    m_open = false;
    return ProfileCache::instance().endBatch();
}

// Must come before finish to have an effect; afterwards the destructor finds the batch closed and
// does nothing.
void WriteBatch::discard()
{
    if (!m_open)
        return;
    m_open = false;
    ProfileCache::instance().discardBatch();
}

void BeginAction()
{
    ProfileCache::instance().beginAction();
}

} // namespace brisca
