#include "mission/mission_check.h"

#include "format/coordinate_input.h"
#include "format/formats.h"
#include "store/profile_store.h"
#include "format/simulator_number.h"
#include "base/text.h"
#include "format/waypoint_line.h"

#include <QHash>
#include <QSet>

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <span>

namespace brisca {
namespace {

using Severity = Finding::Severity;

// One numbered section of a kind: its index, its name as the readers ask for it ("unit.5",
// whatever the file's spelling), the value of the kind's presence key, and the places in the
// section list of the names that are this section for the readers.
struct Record
{
    int index = 0;
    QString section;
    QString presence;
    QVarLengthArray<qsizetype, 2> places;
};

// The records of one kind present in the file, by index, and where the readers stop.
struct Records
{
    std::vector<Record> list; // every numbered section of the kind, by rising index, each once
    int firstGap = 0;         // first index whose presence key is empty
};

struct Area
{
    double top = 0, left = 0, bottom = 0, right = 0;
};

// The keys read of each record, and their places in what readSection gives.
enum { UnitLat, UnitLon, UnitSkill, UnitLevel, UnitDamage, UnitPlayer, UnitType, UnitAlt, UnitSpeed, UnitPoints };
constexpr QStringView kUnitKeys[] = {fmt::unit::positionLat, fmt::unit::positionLon, fmt::unit::skill,
                                     fmt::unit::level,       fmt::unit::damage,      fmt::unit::isPlayerAircraft,
                                     fmt::unit::typeId,      fmt::unit::positionAlt, fmt::unit::speed,
                                     fmt::unit::points};
enum { TypeFamily, TypeAllegiance };
constexpr QStringView kTypeKeys[] = {fmt::unitType::unitFamily, fmt::unitType::allegiance};
enum { RunwayLat, RunwayLon, RunwayHeading, RunwayAlt };
constexpr QStringView kRunwayKeys[] = {fmt::runway::baseLat, fmt::runway::baseLon, fmt::runway::heading,
                                       fmt::runway::baseAlt};

class Checker
{
public:
    explicit Checker(const QString &path) : m_reader(path) {}
    std::vector<Finding> run();

private:
    // Every read goes to the file as it was when the check began, without a look at the disk.
    QString read(const QString &section, QStringView key) const
    {
        return m_reader.readMission(section, key);
    }
    void add(Severity s, const QString &section, QStringView key, const QString &message)
    {
        m_findings.push_back({s, section, key.toString(), message});
    }
    Records records(QStringView prefix, QStringView presenceKey);
    void readRecord(const Record &record, std::span<const QStringView> keys, QString *values,
                    std::vector<QString> *waypoints = nullptr);
    void checkGaps(QStringView prefix, QStringView presenceKey, const Records &r, const QString &what);
    void checkDuplicates(QStringView prefix, QStringView key, const Records &r, const QString &what, bool firstFour,
                         Severity severity);
    std::optional<double> coordinate(const QString &section, QStringView key, QStringView text, bool latitude);
    const QString &waypointKey(int k);
    bool readSection(const QString &section, std::span<const QStringView> keys, QString *values,
                     std::vector<QString> *waypoints = nullptr) const;
    void checkCode(const QString &section, QStringView key, fmt::CodeList list);
    void checkCode(const QString &section, QStringView key, fmt::CodeList list, const QString &value);
    void checkInside(const QString &section, QStringView key, std::optional<double> lat, std::optional<double> lon);
    void checkNumbers(const QString &section, QStringView prefix, const QString *values, size_t firstNumberKey,
                      std::span<const QStringView> keys);
    void checkWaypointNumbers(const QString &section, const QString &key, const std::array<QStringView, 11> &fields);
    void checkReferences();
    void checkStringsReferences();
    void checkByteOrderMark();

    ProfileReader m_reader;
    std::vector<Finding> m_findings;
    QStringList m_sections;
    // The sections (by place in m_sections) read whole already and found to hold no value that
    // starts with the reference marker: the check for references has nothing to find there.
    std::vector<bool> m_noMarker;
    std::optional<Area> m_area;
    Records m_units, m_types, m_runways, m_paths;
    std::vector<QString> m_unitTypeIds; // type_id of each of m_units, read with its other keys
    std::vector<QString> m_waypointKeys; // "waypoint.0", "waypoint.1", ... as far as any path goes
};

// The number k of a name that numberedKey(prefix, k) makes, of up to nine digits, or -1.
int numberedKeyIndex(QByteArrayView name, QStringView prefix)
{
    const qint64 k = fmt::numberedIndex(name, prefix);
    return k <= 999'999'999 ? int(k) : -1;
}

QString indexName(QStringView prefix, int i)
{
    return fmt::sectionName(prefix, i);
}

// Whether section name `s` starts with `head` as the readers compare names: ASCII letters in
// either case, every other character only itself (no Unicode folding, which would take a long
// s for an s).
bool startsWithPrefix(const QString &s, const QString &head)
{
    return !head.isEmpty() && s.size() >= head.size() && SameName(QStringView(s).first(head.size()), head);
}

Records Checker::records(QStringView prefix, QStringView presenceKey)
{
    Records r;
    std::vector<std::pair<int, qsizetype>> indices; // index, place in m_sections
    for (qsizetype at = 0; at < m_sections.size(); ++at) {
        const qint64 i = fmt::numberedIndex(m_sections[at], prefix);
        if (i >= 0 && i <= INT_MAX)
            indices.emplace_back(int(i), at);
    }
    // A name spelt twice ("unit.5", "UNIT.5") is one record: the readers find the first.
    std::sort(indices.begin(), indices.end());
    for (size_t n = 0; n < indices.size();) {
        Record e;
        e.index = indices[n].first;
        e.section = indexName(prefix, e.index);
        for (; n < indices.size() && indices[n].first == e.index; ++n)
            if (SameName(m_sections[indices[n].second], e.section))
                e.places.append(indices[n].second);
        e.presence = read(e.section, presenceKey);
        r.list.push_back(std::move(e));
    }
    for (const Record &e : r.list) {
        if (e.index != r.firstGap || e.presence.isEmpty())
            break;
        ++r.firstGap;
    }
    return r;
}

// What readMission gives for each of `keys` of the section, from one walk over its keys rather
// than a look-up per key: the first key of a name, its text cut as a read cuts it, and a
// %name% value read again through readMission, which looks it up in section strings. With
// `waypoints`, also the values of waypoint.0, waypoint.1, ... up to the first that reads as
// empty. True when a value of the section starts with the reference marker.
bool Checker::readSection(const QString &section, std::span<const QStringView> keys, QString *values,
                          std::vector<QString> *waypoints) const
{
    const QStringView prefix = fmt::waypointPath::waypoint;
    const char marker = char(fmt::strings::referenceMarker.unicode());
    bool markerSeen = false;
    // Each key's length and last character (lower case), which tell most names apart at once:
    // numbered keys share everything but their ends.
    QVarLengthArray<bool, 32> found(qsizetype(keys.size()), false);
    QVarLengthArray<std::pair<qsizetype, char16_t>, 32> shapes(qsizetype(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) {
        values[i].clear();
        shapes[qsizetype(i)] = {keys[i].size(), keys[i].isEmpty() ? u'\0' : foldedChar(keys[i].back().unicode())};
    }
    std::vector<std::pair<int, QString>> numbered; // the first waypoint key of each number
    QVarLengthArray<int, 32> seen;
    m_reader.forEachKey(section, [&](QByteArrayView name, QByteArrayView value) {
        markerSeen = markerSeen || (!value.isEmpty() && value.front() == marker);
        const std::pair<qsizetype, char16_t> shape{
            name.size(), name.isEmpty() ? u'\0' : foldedChar(char16_t(static_cast<unsigned char>(name.back())))};
        for (size_t i = 0; i < keys.size(); ++i) {
            if (shapes[qsizetype(i)] == shape && !found[qsizetype(i)] && SameName(name, keys[i])) {
                found[qsizetype(i)] = true;
                values[i] = m_reader.decode(value);
                return;
            }
        }
        if (!waypoints)
            return;
        const int k = numberedKeyIndex(name, prefix);
        if (k < 0 || std::find(seen.cbegin(), seen.cend(), k) != seen.cend())
            return;
        seen.append(k);
        numbered.emplace_back(k, m_reader.decode(value));
    });
    for (size_t i = 0; i < keys.size(); ++i)
        if (isReference(values[i]))
            values[i] = m_reader.readMission(section, keys[i]);
    if (waypoints) {
        // A number is only reached when every one below it is present, so none beyond the count.
        std::vector<QString> byNumber(numbered.size());
        for (auto &[k, v] : numbered)
            if (size_t(k) < byNumber.size())
                byNumber[size_t(k)] = std::move(v);
        waypoints->clear();
        for (size_t k = 0; k < byNumber.size(); ++k) {
            QString v = std::move(byNumber[k]);
            if (isReference(v))
                v = m_reader.readMission(section, fmt::numberedKey(prefix, int(k)));
            if (v.isEmpty())
                break;
            waypoints->push_back(std::move(v));
        }
    }
    return markerSeen;
}

// readSection on a record; what it finds of the reference marker counts for every name of the
// section in the list.
void Checker::readRecord(const Record &record, std::span<const QStringView> keys, QString *values,
                         std::vector<QString> *waypoints)
{
    if (!readSection(record.section, keys, values, waypoints))
        for (qsizetype at : record.places)
            m_noMarker[size_t(at)] = true;
}

const QString &Checker::waypointKey(int k)
{
    while (int(m_waypointKeys.size()) <= k)
        m_waypointKeys.push_back(fmt::numberedKey(fmt::waypointPath::waypoint, int(m_waypointKeys.size())));
    return m_waypointKeys[size_t(k)];
}

void Checker::checkGaps(QStringView prefix, QStringView presenceKey, const Records &r, const QString &what)
{
    for (const Record &e : r.list) {
        if (e.index <= r.firstGap || e.presence.isEmpty())
            continue;
        add(Severity::Warning, e.section, presenceKey,
            QStringLiteral("%1 comes after the gap at %2 (no %3 there): %4")
                .arg(e.section, indexName(prefix, r.firstGap), presenceKey.toString(), what));
    }
}

void Checker::checkDuplicates(QStringView prefix, QStringView key, const Records &r, const QString &what,
                              bool firstFour, Severity severity)
{
    // Views into the records' own values, which outlive the table.
    QHash<QStringView, int> seen;
    seen.reserve(qsizetype(r.list.size()));
    for (const Record &e : r.list) {
        if (e.presence.isEmpty())
            continue;
        const QStringView id = firstFour ? QStringView(e.presence).left(fmt::reference::shortLength)
                                         : QStringView(e.presence);
        const auto it = seen.constFind(id);
        if (it == seen.constEnd()) {
            seen.insert(id, e.index);
            continue;
        }
        add(severity, e.section, key,
            QStringLiteral("%1 has the same %2 %3 as %4; %5")
                .arg(e.section, what, id.toString(), indexName(prefix, it.value()),
                     QStringLiteral("look-ups only ever find the first")));
    }
}

CoordinateForm classifyCoordinate(QStringView text, bool latitude, float &signedDegrees)
{
    if (text.isEmpty())
        return CoordinateForm::Empty;
    const std::optional<FileFormParts> parts =
        ScanFileForm(text, latitude ? CoordinateAxis::Latitude : CoordinateAxis::Longitude);
    if (!parts)
        return CoordinateForm::Malformed;
    const double value = parts->degrees + parts->minutes / 60;
    if (parts->minutes >= 60 || value > (latitude ? 90 : 180))
        return CoordinateForm::OutOfRange;
    // What ParseLatitude and ParseLongitude make of the text, without reading it again.
    signedDegrees = parts->negative ? float(-value) : float(value);
    return CoordinateForm::Readable;
}

// The text readers expect: the hemisphere letter, whole degrees, and optionally a blank and
// minutes. Anything else is read as some other place without a word.
std::optional<double> Checker::coordinate(const QString &section, QStringView key, QStringView text,
                                          bool latitude)
{
    float degrees = 0;
    const CoordinateForm form = classifyCoordinate(text, latitude, degrees);
    if (form == CoordinateForm::Empty)
        return std::nullopt;
    if (form == CoordinateForm::Malformed) {
        const QChar first = text.front();
        QString why = QStringLiteral("it is not a %1 such as %2")
                          .arg(latitude ? QStringLiteral("latitude") : QStringLiteral("longitude"),
                               latitude ? QStringLiteral("N51 30.500") : QStringLiteral("W1 0.250"));
        if (QStringLiteral("nsew").contains(first))
            why = QStringLiteral("the hemisphere letter must be a capital: a lower-case letter reads as %1")
                      .arg(latitude ? QStringLiteral("south") : QStringLiteral("west"));
        add(Severity::Error, section, key, QStringLiteral("\"%1\" cannot be read as a coordinate: %2").arg(text, why));
        return std::nullopt;
    }
    if (form == CoordinateForm::OutOfRange) {
        add(Severity::Error, section, key, QStringLiteral("\"%1\" is beyond %2 degrees or has 60 minutes or more")
                                               .arg(text)
                                               .arg(latitude ? 90 : 180));
        return std::nullopt;
    }
    return double(degrees);
}

} // namespace

CoordinateForm ClassifyCoordinate(const QString &text, bool latitude)
{
    float degrees;
    return classifyCoordinate(text, latitude, degrees);
}

CoordinateForm ClassifyCoordinate(const QString &text, bool latitude, float &signedDegrees)
{
    return classifyCoordinate(text, latitude, signedDegrees);
}

namespace {

void Checker::checkCode(const QString &section, QStringView key, fmt::CodeList list)
{
    checkCode(section, key, list, read(section, key));
}

void Checker::checkCode(const QString &section, QStringView key, fmt::CodeList list, const QString &v)
{
    if (v.isEmpty() || fmt::codeIndex(list, v) >= 0)
        return;
    QStringList codes;
    for (const fmt::CodeItem &c : list)
        codes.append(c.code.toString());
    add(Severity::Error, section, key,
        QStringLiteral("\"%1\" is not one of the codes %2").arg(v, codes.join(QStringLiteral(", "))));
}

void Checker::checkInside(const QString &section, QStringView key, std::optional<double> lat,
                          std::optional<double> lon)
{
    if (!m_area || !lat || !lon)
        return;
    const Area &a = *m_area;
    if (*lat > a.top || *lat < a.bottom || *lon < a.left || *lon > a.right)
        add(Severity::Warning, section, key,
            QStringLiteral("%1 %2 lies outside the mission's map area").arg(FormatLatitude(float(*lat)),
                                                                              FormatLongitude(float(*lon))));
}

// The values the simulator takes as numbers: a warning, since the editor itself reads
// anything, and the simulator may read another number than the designer meant, or none.
// `values[firstNumberKey...]` are the record's values of `keys[firstNumberKey...]`.
void Checker::checkNumbers(const QString &section, QStringView prefix, const QString *values, size_t firstNumberKey,
                           std::span<const QStringView> keys)
{
    for (size_t i = firstNumberKey; i < keys.size(); ++i) {
        if (!IsSimulatorNumber(values[i]) && IsNumberKey(prefix, keys[i]))
            add(Severity::Warning, section, keys[i], NotSimulatorNumberText(values[i]));
    }
}

void Checker::checkWaypointNumbers(const QString &section, const QString &key,
                                   const std::array<QStringView, 11> &fields)
{
    for (const NumberField &f : WaypointNumberFields()) {
        const QStringView text = fields[size_t(f.waypointField)];
        if (!IsSimulatorNumber(text))
            add(Severity::Warning, section, key,
                QStringLiteral("%1 (field %2): %3")
                    .arg(f.caption)
                    .arg(f.waypointField + 1)
                    .arg(NotSimulatorNumberText(text)));
    }
}

void Checker::checkStringsReferences()
{
    const QString strings = fmt::strings::section.toString();
    for (qsizetype at = 0; at < m_sections.size(); ++at) {
        const QString &s = m_sections[at];
        if (m_noMarker[size_t(at)] || SameName(s, strings))
            continue;
        m_reader.forEachKey(s, [&](QByteArrayView keyBytes, QByteArrayView valueBytes) {
            // Only a value that starts with the marker (an ASCII byte in every encoding) can be a
            // reference; the rest are not turned into text at all.
            if (valueBytes.isEmpty() || valueBytes.front() != char(fmt::strings::referenceMarker.unicode()))
                return;
            const QString v = m_reader.decode(valueBytes);
            if (!isReference(v))
                return;
            const QString k = m_reader.decode(keyBytes, INT_MAX);
            const QString quoted = stringsKeyOf(v);
            if (m_reader.read(strings, quoted, u"\x01") == QStringView(u"\x01"))
                add(Severity::Error, s, k,
                    QStringLiteral("%1 refers to the text %2, which section strings does not hold; it reads as empty")
                        .arg(v, quoted));
        });
    }
}

void Checker::checkReferences()
{
    // The ids the look-ups find: those of the records before the first gap, as views into the
    // records' values (whole, or their first four characters).
    auto seenBefore = [](const Records &r, bool firstFour) {
        QSet<QStringView> ids;
        ids.reserve(r.firstGap);
        for (const Record &e : r.list) {
            if (e.index >= r.firstGap)
                break;
            ids.insert(firstFour ? QStringView(e.presence).left(fmt::reference::shortLength)
                                 : QStringView(e.presence));
        }
        return ids;
    };
    auto hiddenAt = [](const Records &r, const QString &id, bool firstFour) -> int {
        for (const Record &e : r.list)
            if (e.index > r.firstGap && (firstFour ? QStringView(e.presence).left(4) == id : e.presence == id))
                return e.index;
        return -1;
    };
    const QSet<QStringView> typeIds = seenBefore(m_types, false);
    const QSet<QStringView> unitIds = seenBefore(m_units, true);
    const QSet<QStringView> pathIds = seenBefore(m_paths, true);
    const QSet<QStringView> runwayIds = seenBefore(m_runways, false);

    auto missing = [&](const QString &section, QStringView key, const QString &ref, const Records &target,
                       QStringView prefix, const QString &what, bool firstFour) {
        QString msg = QStringLiteral("%1 %2 matches no %3").arg(what, ref, prefix.toString());
        const int hidden = hiddenAt(target, ref, firstFour);
        if (hidden >= 0)
            msg += QStringLiteral(": %1 holds it, but after the gap at %2 where look-ups stop")
                       .arg(indexName(prefix, hidden), indexName(prefix, target.firstGap));
        add(Severity::Error, section, key, msg);
    };

    for (size_t u = 0; u < m_units.list.size(); ++u) {
        const Record &e = m_units.list[u];
        if (e.presence.isEmpty())
            continue;
        const QString &s = e.section;
        const QString &type = m_unitTypeIds[u];
        if (type.isEmpty())
            add(Severity::Error, s, fmt::unit::typeId,
                QStringLiteral("the unit has no type_id: the map stops listing units here"));
        else if (!typeIds.contains(type))
            missing(s, fmt::unit::typeId, type, m_types, fmt::unitType::prefix, QStringLiteral("unit type"), false);
    }
    const QString mission = fmt::mission::section.toString();
    const QString player = read(mission, fmt::mission::playerAircraft);
    if (!player.isEmpty() && !typeIds.contains(player))
        missing(mission, fmt::mission::playerAircraft, player, m_types, fmt::unitType::prefix,
                QStringLiteral("player aircraft"), false);

    const QString head = fmt::formation::prefix.toString() + QLatin1Char('.');
    // The keys read from each formation: the rows, then the others.
    std::array<QString, fmt::formation::rowCount> rowKeys;
    enum { Id = fmt::formation::rowCount, PathId, TakeoffRunway, LandingRunway, Directive, TakeoffLand, KeyCount };
    std::array<QStringView, KeyCount> keys;
    for (int r = 0; r < fmt::formation::rowCount; ++r) {
        rowKeys[size_t(r)] = fmt::numberedKey(fmt::formation::unitIdPosition, r);
        keys[size_t(r)] = rowKeys[size_t(r)];
    }
    keys[Id] = fmt::formation::id;
    keys[PathId] = fmt::formation::waypointPathId;
    keys[TakeoffRunway] = fmt::formation::takeoffRunwayId;
    keys[LandingRunway] = fmt::formation::landingRunwayId;
    keys[Directive] = fmt::formation::directive;
    keys[TakeoffLand] = fmt::formation::takeoffLandFlag;
    std::array<QString, KeyCount> values;
    QHash<QString, int> formationIds;
    for (qsizetype at = 0; at < m_sections.size(); ++at) {
        const QString &s = m_sections[at];
        if (!startsWithPrefix(s, head))
            continue;
        if (!readSection(s, keys, values.data()))
            m_noMarker[size_t(at)] = true;
        const QString &id = values[Id];
        if (!id.isEmpty()) {
            if (formationIds.contains(id))
                add(Severity::Error, s, fmt::formation::id,
                    QStringLiteral("%1 has the same id %2 as formation.%3; look-ups only ever find the first")
                        .arg(s, id).arg(formationIds.value(id)));
            else
                formationIds.insert(id, QStringView(s).sliced(head.size()).toInt());
        }
        for (int r = 0; r < fmt::formation::rowCount; ++r) {
            const QString &key = rowKeys[size_t(r)];
            const QString &row = values[size_t(r)];
            if (row.isEmpty())
                continue;
            const QStringView unitId = QStringView(row).left(fmt::reference::shortLength);
            if (!unitIds.contains(unitId))
                missing(s, key, unitId.toString(), m_units, fmt::unit::prefix, QStringLiteral("unit"), true);
        }
        const QString &path = values[PathId];
        if (!path.isEmpty() && !pathIds.contains(QStringView(path).left(fmt::reference::shortLength)))
            missing(s, fmt::formation::waypointPathId, path.left(fmt::reference::shortLength), m_paths,
                    fmt::waypointPath::prefix, QStringLiteral("waypoint path"), true);
        for (int k : {TakeoffRunway, LandingRunway}) {
            const QString &rw = values[size_t(k)];
            if (!rw.isEmpty() && !runwayIds.contains(rw))
                missing(s, keys[size_t(k)], rw, m_runways, fmt::runway::prefix, QStringLiteral("runway"), false);
        }
        checkCode(s, fmt::formation::directive, fmt::codes::directive, values[Directive]);
        checkCode(s, fmt::formation::takeoffLandFlag, fmt::codes::takeoffLand, values[TakeoffLand]);
    }
}

// The editor reads past a UTF-8 byte-order mark; the simulator's profile functions on
// Windows 10 do not, so for them the first line begins with three odd bytes.
void Checker::checkByteOrderMark()
{
    // The bytes the rest of the check reads, not the disk again; only the first 64 KiB count.
    const QByteArrayView bytes = m_reader.fileBytes();
    const QByteArrayView head = bytes.first(std::min<qsizetype>(bytes.size(), 64 * 1024));
    const QByteArrayView mark("\xEF\xBB\xBF");
    if (!head.startsWith(mark))
        return;
    // The first line, up to its line break, with the blanks the reader trims left out.
    QByteArrayView line = head.sliced(mark.size());
    qsizetype end = 0;
    while (end < line.size() && line[end] != '\r' && line[end] != '\n')
        ++end;
    line = line.first(end);
    while (!line.isEmpty() && isBlank(line.front()))
        line = line.sliced(1);
    const bool header = line.startsWith('[') && line.contains(']');
    const QString first = m_sections.value(0);
    const QString what = QStringLiteral("the file starts with a UTF-8 byte-order mark, which the simulator's "
                                        "profile functions on Windows 10 do not skip: ");
    if (header && !m_sections.isEmpty())
        add(Severity::Warning, first, u"",
            what + QStringLiteral("they never find section %1, whose header is the first line").arg(first));
    else
        add(Severity::Warning, first, u"", what + QStringLiteral("they read it as part of the first line"));
}

std::vector<Finding> Checker::run()
{
    m_sections = m_reader.sectionNames();
    m_noMarker.assign(size_t(m_sections.size()), false);
    const QString mission = fmt::mission::section.toString();
    checkByteOrderMark();

    // The map area first: later checks place units and waypoints in it.
    const auto top = coordinate(mission, fmt::mission::mapTop, read(mission, fmt::mission::mapTop), true);
    const auto left = coordinate(mission, fmt::mission::mapLeft, read(mission, fmt::mission::mapLeft), false);
    const auto bottom = coordinate(mission, fmt::mission::mapBottom, read(mission, fmt::mission::mapBottom), true);
    const auto right = coordinate(mission, fmt::mission::mapRight, read(mission, fmt::mission::mapRight), false);
    if (top && left && bottom && right) {
        if (*top == *bottom || *left == *right)
            add(Severity::Error, mission, *top == *bottom ? fmt::mission::mapBottom : fmt::mission::mapRight,
                QStringLiteral("the map area has no %1: nothing can be drawn on it")
                    .arg(*top == *bottom ? QStringLiteral("height") : QStringLiteral("width")));
        else if (*top < *bottom || *right < *left)
            add(Severity::Error, mission, *top < *bottom ? fmt::mission::mapTop : fmt::mission::mapLeft,
                *top < *bottom ? QStringLiteral("the map's top edge lies south of its bottom edge")
                               : QStringLiteral("the map's left edge lies east of its right edge"));
        else
            m_area = Area{*top, *left, *bottom, *right};
    }
    checkCode(mission, fmt::mission::allegiance, fmt::codes::allegiance);
    checkCode(mission, fmt::mission::cloud, fmt::codes::cloud);
    checkCode(mission, fmt::mission::visibility, fmt::codes::visibility);
    checkCode(mission, fmt::mission::wind, fmt::codes::wind);

    m_units = records(fmt::unit::prefix, fmt::unit::id);
    m_types = records(fmt::unitType::prefix, fmt::unitType::typeId);
    m_runways = records(fmt::runway::prefix, fmt::runway::id);
    m_paths = records(fmt::waypointPath::prefix, fmt::waypointPath::id);

    const QString readers = QStringLiteral("the map, the import and the look-ups never see it");
    checkGaps(fmt::unit::prefix, fmt::unit::id, m_units, readers);
    checkGaps(fmt::unitType::prefix, fmt::unitType::typeId, m_types,
              QStringLiteral("the import and the look-ups never see it"));
    checkGaps(fmt::runway::prefix, fmt::runway::id, m_runways, readers);
    checkGaps(fmt::waypointPath::prefix, fmt::waypointPath::id, m_paths, QStringLiteral("the look-ups never see it"));
    for (const Record &e : m_types.list)
        if (e.index > 255 && !e.presence.isEmpty())
            add(Severity::Warning, e.section, fmt::unitType::typeId,
                QStringLiteral("the unit editor's type list only shows unit_type.0 to unit_type.255"));

    // A second unit or path of one id makes references ambiguous; a second unit type or runway
    // of one id (an import brings them) is only never used.
    checkDuplicates(fmt::unit::prefix, fmt::unit::id, m_units, QStringLiteral("id"), false, Severity::Error);
    checkDuplicates(fmt::unitType::prefix, fmt::unitType::typeId, m_types, QStringLiteral("type_id"), false,
                    Severity::Warning);
    checkDuplicates(fmt::runway::prefix, fmt::runway::id, m_runways, QStringLiteral("id"), false, Severity::Warning);
    checkDuplicates(fmt::waypointPath::prefix, fmt::waypointPath::id, m_paths, QStringLiteral("id"), true,
                    Severity::Error);

    QStringList players;
    m_unitTypeIds.reserve(m_units.list.size());
    std::array<QString, std::size(kUnitKeys)> unit;
    for (const Record &e : m_units.list) {
        const QString &s = e.section;
        readRecord(e, kUnitKeys, unit.data());
        const auto lat = coordinate(s, fmt::unit::positionLat, unit[UnitLat], true);
        const auto lon = coordinate(s, fmt::unit::positionLon, unit[UnitLon], false);
        checkInside(s, fmt::unit::positionLat, lat, lon);
        checkCode(s, fmt::unit::skill, fmt::codes::skill, unit[UnitSkill]);
        checkCode(s, fmt::unit::level, fmt::codes::level, unit[UnitLevel]);
        checkCode(s, fmt::unit::damage, fmt::codes::damage, unit[UnitDamage]);
        checkNumbers(s, fmt::unit::prefix, unit.data(), UnitAlt, kUnitKeys);
        if (fmt::flag::isSet(unit[UnitPlayer]))
            players.append(s);
        m_unitTypeIds.push_back(std::move(unit[UnitType])); // for the references, later
    }
    if (players.size() > 1)
        for (const QString &s : players.sliced(1))
            add(Severity::Error, s, fmt::unit::isPlayerAircraft,
                QStringLiteral("%1 is marked as the player's aircraft, and so is %2").arg(s, players.front()));

    std::array<QString, std::size(kTypeKeys)> type;
    for (const Record &e : m_types.list) {
        const QString &s = e.section;
        readRecord(e, kTypeKeys, type.data());
        checkCode(s, fmt::unitType::unitFamily, fmt::codes::unitFamily, type[TypeFamily]);
        checkCode(s, fmt::unitType::allegiance, fmt::codes::allegiance, type[TypeAllegiance]);
    }
    std::array<QString, std::size(kRunwayKeys)> runway;
    for (const Record &e : m_runways.list) {
        const QString &s = e.section;
        readRecord(e, kRunwayKeys, runway.data());
        const auto lat = coordinate(s, fmt::runway::baseLat, runway[RunwayLat], true);
        const auto lon = coordinate(s, fmt::runway::baseLon, runway[RunwayLon], false);
        checkInside(s, fmt::runway::baseLat, lat, lon);
        checkNumbers(s, fmt::runway::prefix, runway.data(), RunwayHeading, kRunwayKeys);
    }
    std::vector<QString> waypoints;
    for (const Record &e : m_paths.list) {
        const QString &s = e.section;
        readRecord(e, {}, nullptr, &waypoints);
        for (int k = 0; k < int(waypoints.size()); ++k) {
            const QString &key = waypointKey(k);
            const QString &v = waypoints[size_t(k)];
            const int fields = int(v.count(fmt::waypoint::fieldDelimiter)) + 1;
            if (fields != fmt::waypoint::fieldCount) {
                add(Severity::Error, s, key,
                    QStringLiteral("the waypoint has %1 fields instead of %2 (%3)")
                        .arg(fields).arg(fmt::waypoint::fieldCount).arg(fmt::waypoint::fieldCaption));
                continue;
            }
            // The fields split as parseWaypoint splits them. Without quotes that is at each
            // delimiter, with the blanks around a field left out.
            std::array<QStringView, fmt::waypoint::fieldCount> parts;
            std::array<QString, fmt::waypoint::fieldCount> quoted;
            if (!v.contains(QLatin1Char('"'))) {
                const QChar delimiter = fmt::waypoint::fieldDelimiter;
                qsizetype begin = 0;
                for (size_t f = 0; f < parts.size(); ++f) {
                    qsizetype end = v.indexOf(delimiter, begin);
                    if (end < 0)
                        end = v.size();
                    parts[f] = trimBlanks(QStringView(v).sliced(begin, end - begin));
                    begin = end + 1;
                }
            } else {
                QString rest = v;
                for (size_t f = 0; f < parts.size(); ++f) {
                    quoted[f] = NextToken(rest, fmt::waypoint::fieldDelimiter);
                    parts[f] = quoted[f];
                }
            }
            const QStringView lat3 = parts[size_t(WaypointField::Latitude)];
            const QStringView lon4 = parts[size_t(WaypointField::Longitude)];
            const auto lat = coordinate(s, key, lat3, true);
            const auto lon = coordinate(s, key, lon4, false);
            checkInside(s, key, lat, lon);
            checkWaypointNumbers(s, key, parts);
        }
    }
    checkReferences();
    checkStringsReferences();
    return std::move(m_findings);
}

} // namespace

QString SeverityText(Finding::Severity severity)
{
    return severity == Finding::Severity::Error ? QStringLiteral("error") : QStringLiteral("warning");
}

std::vector<Finding> CheckMission(const QString &path)
{
    return Checker(path).run();
}

QString FindingLine(const QString &file, const Finding &f)
{
    return QStringLiteral("%1:%2:%3: %4: %5").arg(file, f.section, f.key, SeverityText(f.severity), f.message);
}

} // namespace brisca
