/*
 * Reads and writes keys and name lists of profile files through the one ProfileCache instance,
 * turning text into the document's bytes and back on the way. Reads that take a buffer size return
 * no more than such a buffer would hold, while the two QStringList functions return names uncut.
 * The mission functions work on the current mission file and follow a %name% value one step into
 * section "strings", for reading and writing alike. Refused mission writes, and files a WriteBatch
 * could not write, are shown through ShowInfo.
 */
#include "foundation/profile_store.h"

#include "foundation/profile_cache.h"
#include "foundation/text.h"

#include <QFileInfo>

namespace brisca {
namespace {

// Strips tabs, line breaks, blanks and 0x1A from the end only; leading ones stay. It is applied to
// default values, not to values found in the file.
QString trimTrailingBlanks(QStringView v)
{
    qsizetype e = v.size();
    auto blank = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x09 && u <= 0x0D) || u == 0x1A || u == 0x20;
    };
    while (e > 0 && blank(v[e - 1]))
        --e;
    return v.first(e).toString();
}

// Names each followed by a NUL; when they do not fit, the result is cut to bufferSize - 2
// characters, as the platform leaves two NULs at the end of a full buffer. Names that fill
// the buffer exactly, closing NUL included, count as not fitting, as they do there.
QString joinNames(const std::vector<QByteArray> &names, const ProfileDocument &doc, int bufferSize)
{
    QString out;
    for (const QByteArray &n : names) {
        out += doc.decode(n);
        out += QChar(u'\0');
        // With bufferSize 10, "abc" and "defg" make 9 characters with their NULs; 9 + 1 reaches
        // 10, so the result is cut to 8 and loses its last NUL. Stopping here merely saves work,
        // since the same test after the loop does the cutting.
        if (out.size() + 1 >= bufferSize)
            break;
    }
    if (out.size() + 1 >= bufferSize)
        out.truncate(qMax(0, bufferSize - 2));
    return out;
}

QString cut(QString v, int bufferSize)
{
    if (v.size() > bufferSize - 1)
        v.truncate(qMax(0, bufferSize - 1));
    return v;
}

QString sectionIndexName(QStringView prefix, int i)
{
    return prefix.toString() + QLatin1Char('.') + QString::number(i);
}

} // namespace

bool IsKeyListRequest(QStringView key)
{
    return key.isEmpty() || key == u"NULL";
}

QString ReadProfileString(const QString &path, QStringView section, QStringView key,
                          QStringView defaultValue, int bufferSize)
{
    const ProfileDocument &doc = ProfileCache::instance().document(path);
    QByteArray s;
    // Stays -1 when the name cannot be encoded, so that case ends in the default just like a
    // missing section.
    int si = -1;
    if (doc.encodeName(section, s))
        si = doc.findSection(s);
    if (IsKeyListRequest(key)) {
        if (si < 0)
            return cut(trimTrailingBlanks(defaultValue), bufferSize);
        return joinNames(doc.keyNames(si), doc, bufferSize);
    }
    QByteArray k;
    bool found = false;
    QByteArray v;
    if (si >= 0 && doc.encodeName(key, k))
        v = doc.value(si, k, &found);
    // Tests found rather than an empty v: a key that is there without a value must return "" and
    // not the default.
    if (!found)
        return cut(trimTrailingBlanks(defaultValue), bufferSize);
    return cut(doc.decode(v), bufferSize);
}

QString ReadProfileSectionNames(const QString &path, int bufferSize)
{
    const ProfileDocument &doc = ProfileCache::instance().document(path);
    return joinNames(doc.sectionNames(), doc, bufferSize);
}

QStringList ProfileKeyNames(const QString &path, QStringView section)
{
    const ProfileDocument &doc = ProfileCache::instance().document(path);
    QStringList out;
    QByteArray s;
    if (!doc.encodeName(section, s))
        return out;
    for (const QByteArray &n : doc.keyNames(doc.findSection(s)))
        out.append(doc.decode(n));
    return out;
}

QStringList ProfileSectionNames(const QString &path)
{
    const ProfileDocument &doc = ProfileCache::instance().document(path);
    QStringList out;
    for (const QByteArray &n : doc.sectionNames())
        out.append(doc.decode(n));
    return out;
}

int WriteProfileString(const QString &path, QStringView section, QStringView key, QStringView value,
                       QString *why)
{
    return ProfileCache::instance().write(path, section, key, value, why) ? 1 : 0;
}

bool CanWriteProfile(const QString &path, QString *why)
{
    return ProfileCache::instance().writable(path, why);
}

QString ReadMissionKeyRaw(QStringView section, QStringView key, QStringView defaultValue)
{
    return ReadProfileString(appState().MissionFile, section, key, defaultValue, kMissionBuffer);
}

namespace {
// The key of section "strings" a %name% reference stands for: the text between its first
// and last character, in double quotes.
QString stringsKeyOf(const QString &reference)
{
    return QLatin1Char('"') + reference.sliced(1, reference.size() - 2) + QLatin1Char('"');
}

// Needs three characters so that stringsKeyOf has a name left: "%%" is plain text.
bool isReference(const QString &v)
{
    return v.size() > 2 && v.front() == QLatin1Char('%');
}

const QString kStrings = QStringLiteral("strings");
} // namespace

// Resolves one level only: "%tip%" reads the key "tip", quotes included, in section strings, and a
// text found there that starts with "%" again comes back as it is. A missing text gives "", not
// the reference.
QString ReadMissionKeyAt(const QString &path, QStringView section, QStringView key)
{
    QString v = ReadProfileString(path, section, key, u"", kMissionBuffer);
    // A key list is never a reference, even when its first name starts with "%".
    if (!IsKeyListRequest(key) && isReference(v))
        v = ReadProfileString(path, kStrings, stringsKeyOf(v), u"", kMissionBuffer);
    return v;
}

QString ReadMissionKey(QStringView section, QStringView key)
{
    return ReadMissionKeyAt(appState().MissionFile, section, key);
}

QString WriteErrorText(int status, const QString &path)
{
    return QStringLiteral("Error ") + SignedNumberAsText(static_cast<long long>(quint16(status))) +
           QStringLiteral(" Writing to ") + path;
}

int WriteMissionKey(QStringView section, QStringView key, QStringView value)
{
    const QString &file = appState().MissionFile;
    // Read raw, since ReadMissionKey would already have replaced the reference by its text. The
    // default "?" does not start with "%", so a missing key is written to its own section.
    const QString cur = ReadMissionKeyRaw(section, key, u"?");
    int status = 0;
    if (isReference(cur))
        status = WriteProfileString(file, kStrings, stringsKeyOf(cur), value);
    else
        status = WriteProfileString(file, section, key, value);
    if (quint16(status) != 1)
        ShowInfo(WriteErrorText(status, file));
    return status;
}

QString ReadSetting(QStringView section, QStringView key, QStringView defaultValue)
{
    const QString &file = appState().SettingsFile;
    if (!QFileInfo(file).isFile()) {
        dialogs().message(QStringLiteral("Cannot read ") + file, mb::Critical | mb::OkOnly, AppTitle);
        return defaultValue.toString();
    }
    return ReadProfileString(file, section, key, defaultValue, kSettingsBuffer);
}

QString FindSectionIndex(QStringView prefix, QStringView key, QStringView value)
{
    // Tries indices up to 255 even across gaps in the numbering. A missing key reads as "", so an
    // empty value matches the first index whose key is missing or empty.
    for (int i = 0; i <= 255; ++i)
        if (ReadMissionKey(sectionIndexName(prefix, i), key) == value)
            return QString::number(i);
    return {};
}

QString FindSectionIndexContaining(QStringView prefix, QStringView key, QStringView fragment)
{
    for (int i = 0; i <= 255; ++i)
        if (ReadMissionKey(sectionIndexName(prefix, i), key).contains(fragment))
            return QString::number(i);
    return {};
}

void ShowInfo(const QString &message)
{
    dialogs().message(message, mb::Information | mb::OkOnly, AppTitle);
}

WriteBatch::WriteBatch()
{
    ProfileCache::instance().beginBatch();
}

WriteBatch::~WriteBatch()
{
    finish();
}

bool WriteBatch::finish()
{
    if (!m_open)
        return true;
    // Cleared before the files are written, so the destructor's call after an explicit finish()
    // does nothing. A repeated call returns true even when the first one returned false.
    m_open = false;
    const QStringList failed = ProfileCache::instance().endBatch();
    for (const QString &path : failed)
        ShowInfo(WriteErrorText(0, path));
    return failed.isEmpty();
}

void BeginAction()
{
    ProfileCache::instance().beginAction();
}

} // namespace brisca
