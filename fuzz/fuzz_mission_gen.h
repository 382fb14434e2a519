#pragma once
// Random valid missions and random sequences of store operations on them, drawn from fuzz
// input bytes (or from a seed, for tests that need the same case in two processes). The
// missions have what real files have and the store must keep byte for byte: CR LF, LF, CR-only
// and mixed line ends, no final line break, a UTF-8 byte-order mark, lines before the first
// section, comments, odd lines, duplicate sections and keys, quotes, NUL and Windows-1252
// bytes. The operations go through the store only: key writes (WriteProfileString), batches
// (WriteBatch), new keys and new sections, key and section deletions (DeleteProfileKey,
// DeleteProfileSection), and writes the store must refuse.
//
// ApplySteps records the file's bytes after every step, which is what an undo or redo must
// give back.
#include "store/profile_store.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace brisca::fuzzgen {

// Draws numbers from fuzz input; an exhausted input gives zeros, so every input makes a case.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size)
        : m_bytes(reinterpret_cast<const char *>(data), qsizetype(size))
    {
    }
    explicit FuzzInput(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    // `size` bytes from a seeded generator: the same seed gives the same case everywhere.
    static FuzzInput fromSeed(uint32_t seed, qsizetype size = 4096)
    {
        std::mt19937 rng(seed);
        QByteArray b(size, '\0');
        for (char &c : b)
            c = char(rng() & 0xFF);
        return FuzzInput(std::move(b));
    }

    bool exhausted() const { return m_pos >= m_bytes.size(); }
    uint8_t byte() { return exhausted() ? 0 : uint8_t(m_bytes[m_pos++]); }
    // 0 .. n-1 (0 when n is 0).
    uint32_t below(uint32_t n)
    {
        if (n <= 1)
            return 0;
        uint32_t v = byte();
        if (n > 256)
            v = v << 8 | byte();
        return v % n;
    }
    bool chance(uint32_t inHowMany) { return below(inHowMany) == 0; }
    template <typename T> const T &pick(const std::vector<T> &from)
    {
        return from[below(uint32_t(from.size()))];
    }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

enum class LineEnds { CrLf, Lf, Cr, Mixed };

// What a generated mission is made of, so a target can tell which shapes it covered.
struct MissionShape
{
    LineEnds lineEnds = LineEnds::CrLf;
    bool finalBreak = true;
    bool byteOrderMark = false;
    bool duplicateSection = false;
};

struct GeneratedMission
{
    QByteArray bytes;
    MissionShape shape;
    // The section names as written (duplicates and letter-case variants included) and, for
    // each, the key names of its key lines: what the operations aim at.
    QStringList sections;
    std::vector<QStringList> keys;
};

namespace detail {

// Section names of missions; "Unit.0" and "unit.0" are the same section to the store.
inline const std::vector<QByteArray> &sectionPool()
{
    static const std::vector<QByteArray> pool{
        "MAIN",    "mission",  "unit.0", "Unit.0",     "unit.1", "waypoint_path.0", "WAYPOINT_PATH.0",
        "strings", "runway.0", "",       "formation.0"};
    return pool;
}

inline const std::vector<QByteArray> &keyPool()
{
    static const std::vector<QByteArray> pool{
        "id",         "ID",         "name",           "position_lat", "position_lon", "speed",
        "waypoint.0", "waypoint.1", "waypointname.0", "#x",           "\"wp1\"",      "MAP",
        "title",      "a b"};
    return pool;
}

// Bytes of values as files hold them: blanks, quotes, separators, Windows-1252 letters.
inline QByteArray valueBytes(FuzzInput &in, int maxLength)
{
    static const char alphabet[] = "abcXYZ0189 .,;:=[]%\"'-\t\xE9\x80\xA0";
    const int length = int(in.below(uint32_t(maxLength + 1)));
    QByteArray v;
    for (int i = 0; i < length; ++i)
        v += alphabet[in.below(sizeof alphabet - 1)];
    return v;
}

inline QByteArray lineEnd(FuzzInput &in, LineEnds ends)
{
    switch (ends) {
    case LineEnds::CrLf:
        return "\r\n";
    case LineEnds::Lf:
        return "\n";
    case LineEnds::Cr:
        return "\r";
    case LineEnds::Mixed:
        break;
    }
    static const std::vector<QByteArray> any{"\r\n", "\n", "\r"};
    return in.pick(any);
}

// A line that is no key: blank, comment, text without "=", an unclosed "[".
inline QByteArray oddLine(FuzzInput &in)
{
    static const std::vector<QByteArray> lines{
        "",   "   ", "; a comment", ";key=in a comment", "no equals sign here", "[unclosed section",
        "\t", "\x1A"};
    return in.pick(lines);
}

// A key line in one of the spellings files have.
inline QByteArray keyLine(FuzzInput &in, const QByteArray &key)
{
    QByteArray value = valueBytes(in, 12);
    switch (in.below(8)) {
    case 0:
        return key + " = " + value;
    case 1:
        return "  " + key + "=\t" + value + "  ";
    case 2:
        return key + "=\"" + value + "\"";
    case 3:
        return key + "=";
    case 4:
        return key + "=" + value + QByteArray("\0x", 2); // a NUL the store must keep
    default:
        return key + "=" + value;
    }
}

inline QByteArray headerLine(FuzzInput &in, const QByteArray &name)
{
    switch (in.below(6)) {
    case 0:
        return "[ " + name + " ]";
    case 1:
        return "  [" + name + "]  ";
    case 2:
        return "[" + name + "] ; what follows the ] is ignored";
    default:
        return "[" + name + "]";
    }
}

} // namespace detail

inline GeneratedMission GenerateMission(FuzzInput &in)
{
    GeneratedMission m;
    static const std::vector<LineEnds> ends{LineEnds::CrLf, LineEnds::Lf, LineEnds::Cr, LineEnds::Mixed};
    m.shape.lineEnds = in.pick(ends);
    m.shape.finalBreak = !in.chance(3);
    m.shape.byteOrderMark = in.chance(4);

    std::vector<QByteArray> lines;
    // Lines before the first section belong to none and are kept as they are.
    for (uint32_t i = in.below(3); i > 0; --i)
        lines.push_back(in.chance(2) ? detail::oddLine(in) : detail::keyLine(in, "stray"));

    const uint32_t sectionCount = 1 + in.below(6);
    for (uint32_t s = 0; s < sectionCount; ++s) {
        // Now and then the same section again, as simulator files sometimes have.
        QByteArray name;
        if (s > 0 && in.chance(4)) {
            name = m.sections[int(in.below(uint32_t(m.sections.size())))].toLatin1();
            m.shape.duplicateSection = true;
        } else {
            name = in.pick(detail::sectionPool());
        }
        for (const QString &earlier : m.sections)
            if (earlier.compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0)
                m.shape.duplicateSection = true;
        lines.push_back(detail::headerLine(in, name));
        m.sections.append(QString::fromLatin1(name));
        QStringList keys;
        for (uint32_t k = in.below(7); k > 0; --k) {
            if (in.chance(4)) {
                lines.push_back(detail::oddLine(in));
                continue;
            }
            // A key twice in a section: the first one is read and written.
            const QByteArray key =
                !keys.isEmpty() && in.chance(6) ? keys.back().toLatin1() : in.pick(detail::keyPool());
            lines.push_back(detail::keyLine(in, key));
            keys.append(QString::fromLatin1(key));
        }
        m.keys.push_back(keys);
    }

    if (m.shape.byteOrderMark)
        m.bytes = "\xEF\xBB\xBF";
    for (size_t i = 0; i < lines.size(); ++i) {
        m.bytes += lines[i];
        if (i + 1 < lines.size() || m.shape.finalBreak)
            m.bytes += detail::lineEnd(in, m.shape.lineEnds);
    }
    return m;
}

// Makes every write of the mission take long enough to be interrupted part-way (for a kill
// test): `lines` comment lines before everything else, after the byte-order mark, so the
// mission's shape (line ends, final break, sections) stays what it was. Call before the steps
// are generated or applied.
inline void AddPadding(GeneratedMission &m, int lines)
{
    const qsizetype at = m.shape.byteOrderMark ? 3 : 0;
    // The file's first line break, which the store gives new lines, stays its first.
    QByteArray end = "\r\n";
    for (qsizetype i = 0; i < m.bytes.size(); ++i) {
        if (m.bytes[i] == '\n' || m.bytes[i] == '\r') {
            end = m.bytes.mid(i, m.bytes.mid(i, 2) == "\r\n" ? 2 : 1);
            break;
        }
    }
    QByteArray padding;
    for (int i = 0; i < lines; ++i)
        padding += "; padding " + QByteArray::number(i) + " takes room on the disk" + end;
    m.bytes.insert(at, padding);
}

// One key write (`value` as WriteProfileString takes it), or the removal of a key or of a
// whole section.
struct KeyWrite
{
    enum class Op { Write, DeleteKey, DeleteSection };
    QString section;
    QString key;
    QString value;
    Op op = Op::Write;
};

struct StoreStep
{
    enum class Kind {
        WriteKey,   // a key the section holds, a new value
        NewKey,     // a key the section does not hold
        NewSection, // a section the file does not hold, with one key
        Batch,      // several of the above in one WriteBatch: one file write
        Refused,    // a value holding CR, LF or NUL: the store refuses it, the file stays
        DeleteKey,     // the line of a key, which may not be there
        DeleteSection, // a section from its header to the next one
    };
    Kind kind = Kind::WriteKey;
    std::vector<KeyWrite> writes;
};

namespace detail {

// A name as callers spell it: any letter case, blanks around (the store ignores both).
inline QString spelled(FuzzInput &in, const QString &name)
{
    QString s = name;
    if (in.chance(3))
        s = in.chance(2) ? s.toUpper() : s.toLower();
    if (in.chance(5))
        s = QStringLiteral(" ") + s + QStringLiteral("\t");
    return s;
}

inline QString textValue(FuzzInput &in)
{
    // Mostly short; sometimes the longest value a mission reads back.
    if (in.chance(40))
        return QString(1023, QLatin1Char('v'));
    QByteArray v = valueBytes(in, 16);
    return QString::fromLatin1(v).replace(QChar(0x80), QChar(0x20AC)); // the euro sign's byte
}

inline KeyWrite keyWrite(FuzzInput &in, const GeneratedMission &m, StoreStep::Kind kind, int serial)
{
    KeyWrite w;
    w.value = textValue(in);
    const int s = int(in.below(uint32_t(m.sections.size())));
    switch (kind) {
    case StoreStep::Kind::NewSection:
        w.section = QStringLiteral("new_section.%1").arg(serial);
        w.key = spelled(in, QString::fromLatin1(in.pick(keyPool())));
        break;
    case StoreStep::Kind::NewKey:
        w.section = spelled(in, m.sections[s]);
        w.key = QStringLiteral("new_key.%1").arg(serial);
        break;
    case StoreStep::Kind::DeleteSection:
        w.op = KeyWrite::Op::DeleteSection;
        w.section = spelled(in, m.sections[s]);
        break;
    default:
        if (kind == StoreStep::Kind::DeleteKey)
            w.op = KeyWrite::Op::DeleteKey;
        w.section = spelled(in, m.sections[s]);
        w.key = m.keys[size_t(s)].isEmpty()
                    ? QString::fromLatin1(in.pick(keyPool()))
                    : spelled(in, m.keys[size_t(s)][int(in.below(uint32_t(m.keys[size_t(s)].size())))]);
        break;
    }
    return w;
}

} // namespace detail

// Up to `maxSteps` steps on mission `m` (fewer when the input runs out).
inline std::vector<StoreStep> GenerateSteps(FuzzInput &in, const GeneratedMission &m, int maxSteps)
{
    using Kind = StoreStep::Kind;
    std::vector<StoreStep> steps;
    int serial = 0;
    while (int(steps.size()) < maxSteps && !in.exhausted()) {
        StoreStep step;
        const uint32_t roll = in.below(20);
        step.kind = roll < 7    ? Kind::WriteKey
                    : roll < 10 ? Kind::NewKey
                    : roll < 12 ? Kind::NewSection
                    : roll < 15 ? Kind::Batch
                    : roll < 16 ? Kind::Refused
                    : roll < 19 ? Kind::DeleteKey
                                : Kind::DeleteSection;
        if (step.kind == Kind::Batch) {
            static const std::vector<Kind> inBatch{Kind::WriteKey,   Kind::WriteKey,  Kind::NewKey,
                                                   Kind::NewSection, Kind::DeleteKey, Kind::DeleteSection};
            for (uint32_t n = 2 + in.below(4); n > 0; --n)
                step.writes.push_back(detail::keyWrite(in, m, in.pick(inBatch), ++serial));
        } else if (step.kind == Kind::Refused) {
            KeyWrite w = detail::keyWrite(in, m, Kind::WriteKey, ++serial);
            static const std::vector<QString> breakers{QStringLiteral("\r"), QStringLiteral("\n"),
                                                       QString(QChar(u'\0'))};
            w.value.insert(qsizetype(in.below(uint32_t(w.value.size() + 1))), in.pick(breakers));
            if (in.chance(2))
                w.value += QStringLiteral("[MAIN]\r\nMAP=Elsewhere");
            step.writes.push_back(w);
        } else {
            step.writes.push_back(detail::keyWrite(in, m, step.kind, ++serial));
        }
        steps.push_back(step);
    }
    return steps;
}

struct AppliedStep
{
    bool accepted = false; // every write of the step had status 1 and the batch was written
    bool changed = false;  // the file's bytes differ from before the step
    QByteArray after;      // the file's bytes after the step
    QString why;           // the first refusal's reason
};

// Applies one step through the store, as one user action.
inline AppliedStep ApplyStep(const QString &path, const StoreStep &step, const QByteArray &before)
{
    AppliedStep r;
    r.accepted = true;
    BeginAction();
    auto write = [&](const KeyWrite &w) {
        const Result<> done = w.op == KeyWrite::Op::DeleteKey       ? RemoveProfileKey(path, w.section, w.key)
                              : w.op == KeyWrite::Op::DeleteSection ? RemoveProfileSection(path, w.section)
                                                                    : WriteProfileKey(path, w.section, w.key, w.value);
        if (!done && r.accepted) {
            r.accepted = false;
            r.why = done.reason();
        }
    };
    if (step.kind == StoreStep::Kind::Batch) {
        WriteBatch batch;
        for (const KeyWrite &w : step.writes)
            write(w);
        if (!batch.finish().empty() && r.accepted) {
            r.accepted = false;
            r.why = QStringLiteral("the batch could not be written");
        }
    } else {
        for (const KeyWrite &w : step.writes)
            write(w);
    }
    QFile f(path);
    r.after = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    r.changed = r.after != before;
    return r;
}

// Writes `mission` to `path` and applies the steps one by one. Element 0 holds the mission as
// written (accepted, unchanged); element i the result of step i.
inline std::vector<AppliedStep> ApplySteps(const QString &path, const GeneratedMission &mission,
                                           const std::vector<StoreStep> &steps)
{
    std::vector<AppliedStep> states;
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(mission.bytes) != mission.bytes.size())
            return states;
    }
    AppliedStep start;
    start.accepted = true;
    start.after = mission.bytes;
    states.push_back(start);
    for (const StoreStep &step : steps)
        states.push_back(ApplyStep(path, step, states.back().after));
    return states;
}

} // namespace brisca::fuzzgen
