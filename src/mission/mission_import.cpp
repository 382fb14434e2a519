#include "mission/mission_import.h"

#include "base/app_state.h"
#include "format/formats.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "base/text.h"

#include <QFileInfo>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace brisca {
namespace {

// The first source index searched for a record; a source whose records start later than
// this is read from here on (and then has none).
constexpr int kLastFirstIndex = 999;
// Room for the values of most records at once.
constexpr qsizetype kRecordCharacters = 160;

// The values of a kind's import keys, in their order: the first (the presence key's) on its
// own, since the import may give it a new value, the others one after another in one buffer,
// so that tens of thousands of records cost one allocation each rather than one a value.
class Record
{
public:
    void append(QString value)
    {
        if (m_count++ == 0) {
            m_first = std::move(value);
            return;
        }
        m_rest += value;
        m_ends.append(m_rest.size());
    }
    QStringView value(qsizetype k) const
    {
        if (k == 0)
            return m_first;
        const qsizetype begin = k == 1 ? 0 : m_ends[k - 2];
        return QStringView(m_rest).sliced(begin, m_ends[k - 1] - begin);
    }
    const QString &first() const { return m_first; }
    void setFirst(QString value) { m_first = std::move(value); }
    void reserve(qsizetype characters) { m_rest.reserve(characters); }

private:
    qsizetype m_count = 0;
    QString m_first;
    QString m_rest;
    QVarLengthArray<qsizetype, 16> m_ends; // where each value after the first ends in m_rest
};

// A unit id as a whole number: the number read from its text, rounded half to even; text
// that is no number counts as 0. Kept within a range where adding 1 is always exact.
qint64 idNumber(QStringView text)
{
    constexpr double kLimit = 1e15;
    const double v = NumberFromText(text);
    if (std::isnan(v))
        return 0;
    return qint64(std::nearbyint(std::clamp(v, -kLimit, kLimit)));
}

// The consecutive run of records from the first present index of the source (searched from 0
// to 999) to its first gap, read in full before anything is written. The reader holds the
// source as it was when the import began.
std::vector<Record> readRun(const ProfileReader &source, const fmt::RecordKind &kind)
{
    int j = 0;
    while (j < kLastFirstIndex && source.readMission(fmt::sectionName(kind.prefix, j), kind.presenceKey).isEmpty())
        ++j;
    std::vector<Record> run;
    for (;; ++j) {
        const QString section = fmt::sectionName(kind.prefix, j);
        const QString present = source.readMission(section, kind.presenceKey);
        if (present.isEmpty())
            break;
        Record r;
        r.reserve(kRecordCharacters);
        for (QStringView key : kind.importKeys)
            r.append(key == kind.presenceKey ? present : source.readMission(section, key));
        run.push_back(std::move(r));
    }
    return run;
}

// Writes the imported records into the destination and keeps what was refused.
class Writer
{
public:
    Writer(const QString &dest, std::vector<Refusal> &failures) : m_dest(dest), m_failures(failures) {}

    // The first index from `i` on whose presence key reads "". Records the destination holds
    // after a gap are stepped over rather than overwritten: writing an imported record's keys
    // into one would leave a mix of two records.
    int nextFreeIndex(const fmt::RecordKind &kind, int i) const
    {
        while (!read(fmt::sectionName(kind.prefix, i), kind.presenceKey).isEmpty())
            ++i;
        return i;
    }

    QString read(const QString &section, QStringView key) const
    {
        return ReadMissionKeyAt(m_dest, section, key);
    }

    void writeRecord(const fmt::RecordKind &kind, int index, const Record &values)
    {
        const QString section = fmt::sectionName(kind.prefix, index);
        // A section the destination does not hold yet has no %name% value to write through:
        // its keys are written as they are, without reading each one first.
        const QStringView absent = u"\x01";
        const bool fresh = ReadProfileString(m_dest, section, u"", absent, kMissionBuffer) == absent;
        for (size_t k = 0; k < kind.importKeys.size(); ++k) {
            const QStringView key = kind.importKeys[k];
            const QStringView value = values.value(qsizetype(k));
            if (fresh) {
                if (const Result<> r = WriteProfileKey(m_dest, section, key, value); !r)
                    m_failures.push_back(Refusal{m_dest, r.reason()});
            } else if (const Result<Written> r = WriteMissionKeyAt(m_dest, section, key, value); !r) {
                m_failures.push_back(r.refusal());
            }
        }
    }

    // Writes records in order from the first free index of the destination on.
    int appendRun(const fmt::RecordKind &kind, const std::vector<Record> &run)
    {
        int i = 0;
        for (const Record &r : run) {
            i = nextFreeIndex(kind, i);
            writeRecord(kind, i++, r);
        }
        return int(run.size());
    }

private:
    QString m_dest;
    std::vector<Refusal> &m_failures;
};

// The highest unit id in use per band of the destination (each at least its band's
// start) and the first free unit index.
struct Bands
{
    std::array<qint64, 4> counter{};
    int firstFree = 0;
};

Bands scanUnitBands(const Writer &dest)
{
    const auto &starts = fmt::unit::idBandStarts;
    Bands b;
    for (size_t k = 0; k < starts.size(); ++k)
        b.counter[k] = starts[k];
    const fmt::RecordKind &kind = fmt::unit::record;
    for (int i = 0;; ++i) {
        const QString id = dest.read(fmt::sectionName(kind.prefix, i), kind.presenceKey);
        if (id.isEmpty()) {
            b.firstFree = i;
            break;
        }
        const qint64 n = idNumber(id);
        if (n > b.counter[3])
            b.counter[3] = n;
        else if (n < starts[3] && n > b.counter[2])
            b.counter[2] = n;
        else if (n < starts[2] && n > b.counter[1])
            b.counter[1] = n;
        else if (n < starts[1] && n > b.counter[0])
            b.counter[0] = n;
    }
    return b;
}

// The id an imported unit gets: the next free one of its band; ids below the first band
// are kept.
QString importedUnitId(const QString &sourceId, Bands &b)
{
    const auto &starts = fmt::unit::idBandStarts;
    const qint64 n = idNumber(sourceId);
    for (int k = 3; k >= 0; --k) {
        if (n >= starts[size_t(k)])
            return QString::number(++b.counter[size_t(k)]);
    }
    return trimBlanks(sourceId).toString();
}

} // namespace

QString MissionFileName(const QString &typed)
{
    if (typed.right(4).toUpper() == QStringLiteral(".MIS"))
        return typed;
    return typed + QStringLiteral(".mis");
}

bool IsImportSource(const QString &path)
{
    return QFileInfo(path).isFile();
}

ImportResult ImportMission(const QString &source, const QString &dest)
{
    ImportResult result;
    // A mission that cannot be written at all (none chosen, read-only, no such folder) is
    // one refusal, rather than one for each of thousands of keys.
    if (const Result<> allowed = CanWriteProfile(dest); !allowed) {
        result.failures.push_back(Refusal{dest, allowed.reason()});
        return result;
    }

    // Everything is read from the source first: importing a mission into itself then copies
    // what it held when the import began, instead of finding its own fresh copies forever.
    std::vector<Record> unitTypes, units, runways;
    {
        const ProfileReader from(source);
        unitTypes = readRun(from, fmt::unitType::record);
        units = readRun(from, fmt::unit::record);
        runways = readRun(from, fmt::runway::record);
    }

    Writer writer(dest, result.failures);
    WriteBatch batch(QStringLiteral("Import Mission"));
    result.unitTypes = writer.appendRun(fmt::unitType::record, unitTypes);

    Bands bands = scanUnitBands(writer);
    int i = bands.firstFree;
    for (Record &u : units) {
        u.setFirst(importedUnitId(u.first(), bands));
        i = writer.nextFreeIndex(fmt::unit::record, i);
        writer.writeRecord(fmt::unit::record, i++, u);
    }
    result.units = int(units.size());

    result.runways = writer.appendRun(fmt::runway::record, runways);
    batch.setLabel(QStringLiteral("Import Mission (") + CountedText(result.units, u"unit", u"units") +
                   QStringLiteral(", ") + CountedText(result.unitTypes, u"unit type", u"unit types") +
                   QStringLiteral(", ") + CountedText(result.runways, u"runway", u"runways") +
                   QLatin1Char(')'));
    // The batch's end is the import's one write of the file, if it makes one.
    const quint64 writesBefore = ProfileCache::instance().counters().writes;
    for (Refusal &r : batch.finish())
        result.failures.push_back(std::move(r));
    result.written = ProfileCache::instance().counters().writes != writesBefore;
    return result;
}

} // namespace brisca
