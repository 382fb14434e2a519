#include "foundation/profile_store.h"

#include "foundation/profile_cache.h"
#include "foundation/text.h"

#include <QFileInfo>

namespace brisca {
namespace {

QString trimTrailingBlanks(QStringView v)
{
    qsizetype e = v.size();
    while (e > 0 && isBlank(v[e - 1]))
        --e;
    return v.first(e).toString();
}

// Names each followed by a NUL; when they do not fit, the result is cut to bufferSize - 2
// characters, as the platform leaves two NULs at the end of a full buffer.
QString joinNames(const std::vector<QByteArray> &names, const ProfileDocument &doc, int bufferSize)
{
    QString out;
    for (const QByteArray &n : names) {
        out += doc.decode(n);
        out += QChar(u'\0');
        if (out.size() + 1 > bufferSize)
            break;
    }
    if (out.size() + 1 > bufferSize)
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
const QString kStrings = QStringLiteral("strings");
} // namespace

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

QString WriteErrorText(const WriteResult &result)
{
    return WriteErrorText(result.status, result.file);
}

WriteResult WriteMissionKeyAt(const QString &path, QStringView section, QStringView key, QStringView value)
{
    const QString cur = ReadProfileString(path, section, key, u"?", kMissionBuffer);
    WriteResult r;
    r.file = path;
    if (isReference(cur))
        r.status = WriteProfileString(path, kStrings, stringsKeyOf(cur), value, &r.reason);
    else
        r.status = WriteProfileString(path, section, key, value, &r.reason);
    if (r.ok())
        r.reason.clear();
    return r;
}

ReadResult ReadSettingAt(const QString &path, QStringView section, QStringView key, QStringView defaultValue)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {defaultValue.toString(), false,
                info.exists() ? QStringLiteral("not a file") : QStringLiteral("no such file")};
    return {ReadProfileString(path, section, key, defaultValue, kSettingsBuffer), true, {}};
}

QString FindSectionIndex(QStringView prefix, QStringView key, QStringView value)
{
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

WriteBatch::WriteBatch()
{
    ProfileCache::instance().beginBatch();
}

WriteBatch::~WriteBatch()
{
    finish();
}

std::vector<WriteResult> WriteBatch::finish()
{
    std::vector<WriteResult> failed;
    if (!m_open)
        return failed;
    m_open = false;
    QStringList reasons;
    const QStringList paths = ProfileCache::instance().endBatch(&reasons);
    for (qsizetype i = 0; i < paths.size(); ++i)
        failed.push_back({0, paths[i], reasons.value(i, QStringLiteral("the file could not be written"))});
    return failed;
}

void BeginAction()
{
    ProfileCache::instance().beginAction();
}

} // namespace brisca
