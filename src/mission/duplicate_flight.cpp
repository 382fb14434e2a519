#include "mission/duplicate_flight.h"

#include "format/formats.h"
#include "store/profile_store.h"
#include "base/text.h"

#include <QHash>
#include <QSet>

#include <climits>
#include <cmath>
#include <map>
#include <optional>

namespace brisca {
namespace {

namespace f = fmt::formation;
namespace u = fmt::unit;
namespace wp = fmt::waypointPath;

// Formation rows name their unit by 4 characters, so the last band ends at 9999.
constexpr int kLastUnitId = 9999;

struct Band
{
    int first = 0;
    int last = 0;
};

std::optional<Band> bandOf(long long id)
{
    const auto &starts = u::idBandStarts;
    for (size_t i = starts.size(); i-- > 0;) {
        if (id >= starts[i] && id <= kLastUnitId)
            return Band{starts[i], i + 1 < starts.size() ? starts[i + 1] - 1 : kLastUnitId};
    }
    return std::nullopt;
}

long long idNumber(const QString &id)
{
    const double v = std::nearbyint(NumberFromText(id));
    return std::isfinite(v) && std::fabs(v) < 1e15 ? static_cast<long long>(v) : -1;
}

struct Write
{
    QString section, key, value;
};

class Duplicator
{
public:
    explicit Duplicator(const QString &mission) : m_mission(mission)
    {
        for (const QString &s : ProfileSectionNames(mission))
            m_sections.insert(FoldName(s));
    }

    QString read(const QString &section, QStringView key) const
    {
        return ReadMissionKeyAt(m_mission, section, key);
    }
    // The value as the file holds it: a %name% reference stays a reference.
    QString readRaw(const QString &section, QStringView key) const
    {
        return ReadProfileString(m_mission, section, key, u"", kMissionBuffer);
    }

    // The first record of a kind, enumerated up to the first gap, whose `key` is `value`.
    std::optional<int> find(QStringView prefix, QStringView presence, QStringView value) const
    {
        for (int i = 0;; ++i) {
            const QString v = read(fmt::sectionName(prefix, i), presence);
            if (v.isEmpty())
                return std::nullopt;
            if (v == value)
                return i;
        }
    }

    // Indices of every section of a kind the file holds, wherever they lie.
    std::vector<int> indicesOf(QStringView prefix) const
    {
        std::vector<int> out;
        for (const QString &s : m_sections) {
            const qint64 i = fmt::numberedIndex(s, prefix);
            if (i >= 0 && i <= INT_MAX)
                out.push_back(int(i));
        }
        return out;
    }

    // The first index whose presence key is empty and that no earlier copy took. Nothing is
    // written before the end, so each search goes on from where the last one of its kind ended:
    // twenty unit copies in a mission of 30,000 units look at each unit once, not twenty times.
    int freeIndex(QStringView prefix, QStringView presence)
    {
        int &next = m_nextFree[prefix.toString()];
        for (int i = next;; ++i) {
            if (read(fmt::sectionName(prefix, i), presence).isEmpty()) {
                next = i + 1;
                return i;
            }
        }
    }

    // Every key of `from` into `to` as the file holds it, with `replace` applied and `skip` left
    // out; keys `to` already holds that the copy does not write are emptied. A %name% reference
    // is copied as itself, so the copy shares the original's text as any other key would.
    void copy(const QString &from, const QString &to, const QHash<QString, QString> &replace,
              const QSet<QString> &skip)
    {
        QSet<QString> written;
        for (const QString &key : ProfileKeyNames(m_mission, from)) {
            const QString k = FoldName(key);
            if (IsKeyListRequest(key) || written.contains(k) || skip.contains(k))
                continue;
            written.insert(k);
            m_writes.push_back({to, key, replace.contains(k) ? replace.value(k) : readRaw(from, key)});
        }
        for (auto it = replace.begin(); it != replace.end(); ++it) {
            if (!written.contains(it.key())) {
                written.insert(it.key());
                m_writes.push_back({to, it.key(), it.value()});
            }
        }
        for (const QString &key : ProfileKeyNames(m_mission, to)) {
            const QString k = FoldName(key);
            if (!IsKeyListRequest(key) && !written.contains(k) && !readRaw(to, key).isEmpty()) {
                written.insert(k);
                m_writes.push_back({to, key, QString()});
            }
        }
    }

    QString m_mission;
    QSet<QString> m_sections; // folded as the readers compare names
    QHash<QString, int> m_nextFree; // per record kind, where the next search for a free index starts
    std::vector<Write> m_writes;
};

// "Duplicate Flight (4 units, path 5003)": what the step made, by the copies' own numbers.
QString undoLabel(int units, const QString &pathId)
{
    QString what = CountedText(units, u"unit", u"units");
    if (!pathId.isEmpty())
        what += QStringLiteral(", path ") + pathId;
    return QStringLiteral("Duplicate Flight (%1)").arg(what);
}

Refusal refused(const QString &mission, const QString &why)
{
    return Refusal{mission, why};
}

} // namespace

QStringList DuplicatedFlight::madeLines() const
{
    QStringList lines;
    for (const DuplicatedRecord &m : made)
        lines.append(
            QStringLiteral("%1 (id %2), a copy of %3 (id %4)").arg(m.section, m.id, m.from, m.fromId));
    return lines;
}

Result<DuplicatedFlight> DuplicateFlight(const QString &mission, int formationIndex)
{
    BeginAction();
    Duplicator d(mission);
    const QString formation = fmt::sectionName(f::prefix, formationIndex);
    if (formationIndex < 0 || !d.m_sections.contains(formation))
        return refused(mission, QStringLiteral("there is no %1 to duplicate").arg(formation));

    // The units the rows name, each once, in row order.
    struct UnitCopy
    {
        int from = 0;
        QString fromId;
        int to = 0;
        QString id;
    };
    std::vector<UnitCopy> units;
    std::map<int, int> copyOfRow; // row -> index into units
    QHash<QString, int> copyOfId;
    for (int row = 0; row < f::rowCount; ++row) {
        const QString text = d.read(formation, fmt::numberedKey(f::unitIdPosition, row));
        if (text.isEmpty())
            continue;
        const QString unitId = fmt::formationRowUnitId(text);
        if (!copyOfId.contains(unitId)) {
            const auto from = d.find(u::prefix, u::id, unitId);
            if (!from)
                return refused(mission,
                               QStringLiteral("row %1 of %2 names unit %3, which no unit up to the first "
                                              "gap has as its id")
                                   .arg(row)
                                   .arg(formation, unitId));
            copyOfId.insert(unitId, int(units.size()));
            units.push_back({*from, unitId, 0, {}});
        }
        copyOfRow[row] = copyOfId.value(unitId);
    }

    std::optional<int> pathFrom;
    const QString pathRef = d.read(formation, f::waypointPathId);
    if (!pathRef.isEmpty()) {
        pathFrom = d.find(wp::prefix, wp::id, fmt::referenceKey(fmt::RefMatch::FirstFour, pathRef));
        if (!pathFrom)
            return refused(mission,
                           QStringLiteral("%1 flies waypoint path %2, which no waypoint path up to the first "
                                          "gap has as its id")
                               .arg(formation, pathRef.left(fmt::reference::shortLength)));
    }

    // New unit ids: the highest of each band over every unit section, counting up per copy.
    std::map<int, long long> highest; // band start -> highest id in use
    for (int i : d.indicesOf(u::prefix)) {
        const long long n = idNumber(d.read(fmt::sectionName(u::prefix, i), u::id));
        if (const auto band = bandOf(n))
            highest[band->first] = std::max(highest[band->first], n);
    }
    for (UnitCopy &c : units) {
        const auto band = bandOf(idNumber(c.fromId));
        if (!band)
            return refused(mission,
                           QStringLiteral("unit %1 has an id in no id band (1000 to %2), so its copy could "
                                          "get none")
                               .arg(c.fromId)
                               .arg(kLastUnitId));
        const long long next = highest[band->first] + 1;
        if (next > band->last)
            return refused(mission,
                           QStringLiteral("the id band %1 to %2 is full (%2 is in use), so unit %3 cannot be "
                                          "copied")
                               .arg(band->first)
                               .arg(band->last)
                               .arg(c.fromId));
        highest[band->first] = next;
        c.id = QString::number(next);
        c.to = d.freeIndex(u::prefix, u::id);
    }

    const int formationTo = d.freeIndex(f::prefix, f::id);
    const QString formationId = QString::number(f::idBase + formationTo);
    int pathTo = -1;
    QString pathId;
    if (pathFrom) {
        pathTo = d.freeIndex(wp::prefix, wp::id);
        pathId = QString::number(wp::idBase + pathTo);
        // The copy's formation finds its path by the first 4 characters of the id.
        if (pathId.size() != fmt::reference::shortLength)
            return refused(mission,
                           QStringLiteral("the new path's id %1 is longer than the 4 characters a formation "
                                          "refers to")
                               .arg(pathId));
        for (int i : d.indicesOf(wp::prefix)) {
            if (d.read(fmt::sectionName(wp::prefix, i), wp::id).left(fmt::reference::shortLength) == pathId)
                return refused(mission, QStringLiteral("the new path's id %1 is already used by %2")
                                            .arg(pathId, fmt::sectionName(wp::prefix, i)));
        }
    }

    DuplicatedFlight result;
    QHash<QString, QString> formationReplace{{f::id.toString(), formationId}};
    for (const auto &[row, copy] : copyOfRow) {
        const QString key = fmt::numberedKey(f::unitIdPosition, row);
        formationReplace.insert(key, units[size_t(copy)].id +
                                         d.read(formation, key).mid(fmt::reference::shortLength));
    }
    if (pathFrom)
        formationReplace.insert(f::waypointPathId.toString(),
                                pathId + pathRef.mid(fmt::reference::shortLength));
    const QString formationCopy = fmt::sectionName(f::prefix, formationTo);
    d.copy(formation, formationCopy, formationReplace, {f::playersFormation.toString()});
    result.made.push_back({formation, formationCopy, d.read(formation, f::id), formationId});

    if (pathFrom) {
        const QString from = fmt::sectionName(wp::prefix, *pathFrom);
        const QString to = fmt::sectionName(wp::prefix, pathTo);
        d.copy(from, to, {{wp::id.toString(), pathId}}, {});
        result.made.push_back({from, to, d.read(from, wp::id), pathId});
    }
    for (const UnitCopy &c : units) {
        const QString from = fmt::sectionName(u::prefix, c.from);
        const QString to = fmt::sectionName(u::prefix, c.to);
        d.copy(from, to, {{u::id.toString(), c.id}}, {u::isPlayerAircraft.toString()});
        result.made.push_back({from, to, c.fromId, c.id});
    }

    if (const Result<> allowed = CanWriteProfile(mission); !allowed)
        return refused(mission, QStringLiteral("cannot be written: ") + allowed.reason());
    {
        // Every value was read from this file, yet a key can still be refused (a line "[x=1"
        // reads as key "[x", which no write makes): then the copies made so far go too.
        WriteBatch batch(undoLabel(int(units.size()), pathId));
        for (const Write &w : d.m_writes) {
            if (const Result<> written = WriteProfileKey(mission, w.section, w.key, w.value); !written) {
                batch.discard();
                return refused(mission, QStringLiteral("%1 of %2 was refused: %3")
                                            .arg(w.key, w.section, written.reason()));
            }
        }
        if (!batch.finish().empty())
            return refused(mission, QStringLiteral("the file could not be written"));
    }
    return result;
}

} // namespace brisca
