#include "vcs/mission_merge.h"

#include "base/ansi.h"
#include "base/file_safety.h"
#include "format/formats.h"
#include "store/profile_document.h"
#include "base/text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>

namespace brisca {
namespace {

using Section = MissionRecords::Section;
using Key = MissionRecords::Key;
using Value = std::optional<QStringView>;

// Fresh ids stay four digits: formation rows and path references name a record by the first
// four characters of the reference.
constexpr qint64 kIdLimit = 10000;

Value valueOf(const Section *s, QStringView key)
{
    return s ? s->value(key) : std::nullopt;
}

// An id as a number: decimal digits only, else none.
std::optional<qint64> idNumber(QStringView id)
{
    if (id.isEmpty() || id.size() > 9)
        return std::nullopt;
    qint64 n = 0;
    for (QChar c : id) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// The id band a record of `kind` with id n belongs to, as [first, end); nullopt when the kind
// has no bands or n lies in none.
std::optional<std::pair<qint64, qint64>> idBand(QStringView kind, qint64 n)
{
    if (kind == fmt::unit::prefix) {
        const auto &starts = fmt::unit::idBandStarts;
        for (size_t i = starts.size(); i-- > 0;)
            if (n >= starts[i])
                return std::pair<qint64, qint64>(starts[i], i + 1 < starts.size() ? starts[i + 1] : kIdLimit);
        return std::nullopt;
    }
    const qint64 base = kind == fmt::waypointPath::prefix ? fmt::waypointPath::idBase
                        : kind == fmt::formation::prefix  ? fmt::formation::idBase
                                                          : -1;
    if (base < 0 || n < base)
        return std::nullopt;
    return std::pair<qint64, qint64>(base, kIdLimit);
}

bool hasIdBands(QStringView kind)
{
    return kind == fmt::unit::prefix || kind == fmt::waypointPath::prefix || kind == fmt::formation::prefix;
}

// The record kind a formation key refers to: its member rows name units, its path id a path.
QStringView referredKind(const Section &formation, QStringView key)
{
    if (formation.kind != fmt::formation::prefix)
        return {};
    if (SameName(key, fmt::formation::waypointPathId))
        return fmt::waypointPath::prefix;
    if (fmt::numberedIndex(key, fmt::formation::unitIdPosition) >= 0)
        return fmt::unit::prefix;
    return {};
}

// Whether a reference names the record with this id: the first four characters of the
// reference are compared with the id.
bool refersTo(QStringView reference, QStringView id)
{
    return !id.isEmpty() && reference.left(4) == id;
}

// The record each id of a kind finds, as the look-ups search: from number 0 up to the first
// record whose id is empty, the first record holding the id.
QHash<QString, int> lookUpTable(const MissionRecords &m, QStringView kind)
{
    QHash<QString, int> found;
    for (int i = 0;; ++i) {
        const Section *s = m.find(fmt::sectionName(kind, i));
        const Value id = valueOf(s, fmt::unit::id);
        if (!id || id->isEmpty())
            break;
        if (!found.contains(id->toString()))
            found.insert(id->toString(), i);
    }
    return found;
}

// The form a value is written in so that it reads back as itself: blanks at its ends or an
// outer quote pair would otherwise be lost on reading, so such a value gets quotes.
QString storedForm(QStringView v)
{
    const bool quoted = v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
    if (v.isEmpty() || (!isBlank(v.front()) && !isBlank(v.back()) && !quoted))
        return v.toString();
    return QStringLiteral("\"%1\"").arg(v);
}

QString shownSide(const MissionRecords &m, const Value &v)
{
    return v ? ShownValue(m, *v) : QStringLiteral("absent");
}

QString shownRecord(const MissionRecords &m, const Section *s)
{
    if (!s)
        return QStringLiteral("absent");
    const QString desc = RecordDescription(m, *s);
    return desc.isEmpty() ? QStringLiteral("present") : QStringLiteral("(%1)").arg(desc);
}

QString shownPath(const Section *s, const Section *base)
{
    if (!s)
        return QStringLiteral("absent");
    const auto &p = s->path;
    QString text =
        p.size() == 1 ? QStringLiteral("1 waypoint") : QStringLiteral("%1 waypoints").arg(p.size());
    if (base && base != s) {
        const auto &bp = base->path;
        size_t k = 0;
        while (k < p.size() && k < bp.size() && p[k] == bp[k])
            ++k;
        if (k < p.size() || k < bp.size())
            text += QStringLiteral(" (changed from %1)")
                        .arg(fmt::numberedKey(fmt::waypointPath::waypoint, int(k)));
    }
    return text;
}

// A record added on both sides under one number: THEIRS's copy goes to the first free
// number of its kind, with a fresh id where the kind has id bands.
struct Move
{
    QStringView kind;
    QString name;    // the number both sides use, as THEIRS spells it
    QString newName; // where THEIRS's copy goes
    QString oldId, newId;
    // THEIRS's references to oldId find this record, so they follow it to its new id.
    bool followReferences = false;
    QString reason; // why it cannot be done; the record is then a conflict
};

class Merger
{
public:
    Merger(const MissionRecords &base, const MissionRecords &ours, const MissionRecords &theirs,
           MergeFavour favour)
        : m_base(base), m_ours(ours), m_theirs(theirs), m_favour(favour)
    {
    }
    MissionMergeResult run();

private:
    void planMoves();
    void generate();
    void mergeSection(const Section *b, const Section &o, const Section &t);
    void mergePath(const Section *b, const Section &o, const Section &t);
    void takeTheirs(const Section &o, const Section &t, const Key *ok, const Key *tk);
    void replaceWithTheirs(const Section &o, const Section &t);
    void addTheirs(const Section &t, QStringView name, const Move *move);
    QString fromTheirs(const Section &in, QStringView key, QStringView value);
    void shared(const Section &o, const Key &k);
    void conflict(const QString &line);
    bool takesTheirs() const { return m_favour == MergeFavour::Theirs; }
    void set(QStringView section, QStringView key, const QString &value, const Key *current);

    const MissionRecords &m_base;
    const MissionRecords &m_ours;
    const MissionRecords &m_theirs;
    MergeFavour m_favour;
    std::vector<Move> m_moves;
    QHash<QString, int> m_moveOf; // folded section name -> m_moves index
    // Per kind: THEIRS's moved records whose references follow them, by old id.
    QHash<QStringView, QHash<QString, int>> m_follow;
    QHash<QStringView, QHash<QString, int>> m_oursLookUp;
    bool m_checking = false; // a first pass that only finds ambiguous references
    MissionMergeResult m_result;
};

void Merger::conflict(const QString &line)
{
    if (m_favour == MergeFavour::None)
        m_result.conflicts.append(line);
    else
        m_result.notes.append(
            line + (takesTheirs() ? QStringLiteral(" (took theirs)") : QStringLiteral(" (took ours)")));
}

// Sets a key of OURS, unless `current`, OURS's key, already holds the value.
void Merger::set(QStringView section, QStringView key, const QString &value, const Key *current)
{
    if (current && current->value == QStringView(value))
        return;
    MergeOperation op;
    op.kind = MergeOperation::Kind::SetKey;
    op.section = section.toString();
    op.key = key.toString();
    op.value = value;
    m_result.operations.push_back(std::move(op));
}

void Merger::planMoves()
{
    QHash<QStringView, QSet<int>> usedNumbers;
    QHash<QStringView, std::vector<qint64>> usedIds;
    for (const MissionRecords *m : {&m_base, &m_ours, &m_theirs}) {
        for (const Section &s : m->sections()) {
            if (!IsRecordKind(s.kind))
                continue;
            usedNumbers[s.kind].insert(s.index);
            if (const auto n = idNumber(s.value(RecordIdKey(s.kind)).value_or(QStringView())))
                usedIds[s.kind].push_back(*n);
        }
    }
    QHash<QStringView, QHash<QString, int>> theirsLookUp;
    size_t inBase = 0, inOurs = 0;
    for (const Section &t : m_theirs.sections()) {
        if (!IsRecordKind(t.kind) || m_base.find(t.name, inBase))
            continue;
        const Section *o = m_ours.find(t.name, inOurs);
        if (!o || SameContent(*o, t))
            continue;
        Move mv;
        mv.kind = t.kind;
        mv.name = t.name.toString();
        const QStringView idKey = RecordIdKey(t.kind);
        mv.oldId = t.value(idKey).value_or(QStringView()).toString();
        if (hasIdBands(t.kind)) {
            const auto n = idNumber(mv.oldId);
            const auto band = n ? idBand(t.kind, *n) : std::nullopt;
            if (!band) {
                mv.reason = QStringLiteral("theirs's %1 %2 lies in no id band, so it cannot get a fresh one")
                                .arg(idKey, mv.oldId.isEmpty() ? QStringLiteral("\"\"") : mv.oldId);
            } else {
                qint64 highest = band->first;
                for (qint64 id : usedIds[t.kind])
                    if (id >= band->first && id < band->second)
                        highest = std::max(highest, id);
                if (highest + 1 >= band->second) {
                    mv.reason = QStringLiteral("no id is left in the band %1 to %2")
                                    .arg(band->first)
                                    .arg(band->second - 1);
                } else {
                    mv.newId = QString::number(highest + 1);
                    usedIds[t.kind].push_back(highest + 1);
                }
            }
        } else if (o->value(idKey) == t.value(idKey)) {
            // Unit types and runways are known by a catalogue key, which cannot be renumbered.
            mv.reason = QStringLiteral("both hold %1 %2").arg(idKey, mv.oldId);
        }
        if (mv.reason.isEmpty()) {
            int free = 0;
            while (usedNumbers[t.kind].contains(free))
                ++free;
            usedNumbers[t.kind].insert(free);
            mv.newName = fmt::sectionName(t.kind, free);
            if (!mv.newId.isEmpty()) {
                auto table = theirsLookUp.find(t.kind);
                if (table == theirsLookUp.end())
                    table = theirsLookUp.insert(t.kind, lookUpTable(m_theirs, t.kind));
                mv.followReferences = table->value(mv.oldId, -1) == t.index;
            }
        }
        m_moveOf.insert(FoldName(t.name), int(m_moves.size()));
        m_moves.push_back(std::move(mv));
    }
}

// A value THEIRS brings: its references to a record THEIRS moved follow the record.
QString Merger::fromTheirs(const Section &in, QStringView key, QStringView value)
{
    if (m_follow.isEmpty() || in.kind != fmt::formation::prefix)
        return value.toString();
    const QStringView kind = referredKind(in, key);
    if (kind.isEmpty())
        return value.toString();
    const auto follow = m_follow.constFind(kind);
    if (follow == m_follow.constEnd())
        return value.toString();
    for (auto it = follow->constBegin(); it != follow->constEnd(); ++it) {
        if (!refersTo(value, it.key()))
            continue;
        const Move &mv = m_moves[size_t(*it)];
        const QString rewritten = mv.newId + value.sliced(mv.oldId.size()).toString();
        if (!m_checking)
            m_result.notes.append(QStringLiteral("%1 %2: %3 -> %4 (follows theirs's %5 to %6)")
                                      .arg(in.name, key, value, rewritten, mv.name, mv.newName));
        return rewritten;
    }
    return value.toString();
}

// A reference both sides hold: when it names a record THEIRS moved and OURS's look-up finds
// a record of that id too, it is unclear which one it means.
void Merger::shared(const Section &o, const Key &k)
{
    if (m_follow.isEmpty() || o.kind != fmt::formation::prefix)
        return;
    const QStringView kind = referredKind(o, k.name);
    if (kind.isEmpty())
        return;
    const auto follow = m_follow.constFind(kind);
    if (follow == m_follow.constEnd())
        return;
    for (auto it = follow->constBegin(); it != follow->constEnd(); ++it) {
        if (!refersTo(k.value, it.key()))
            continue;
        Move &mv = m_moves[size_t(*it)];
        auto table = m_oursLookUp.find(kind);
        if (table == m_oursLookUp.end())
            table = m_oursLookUp.insert(kind, lookUpTable(m_ours, kind));
        if (table->contains(mv.oldId)) {
            if (m_checking)
                mv.reason = QStringLiteral("%1 %2 refers to %3 on both sides, which may mean either record")
                                .arg(o.name, k.name, k.value);
        } else {
            // Only THEIRS's record answers to it: it follows that record.
            set(o.name, k.name, fromTheirs(o, k.name, k.value), &k);
        }
        return;
    }
}

// Makes OURS's key `ok` (absent when null) what THEIRS's `tk` is (removed when null).
void Merger::takeTheirs(const Section &o, const Section &t, const Key *ok, const Key *tk)
{
    if (tk) {
        set(o.name, tk->name, fromTheirs(t, tk->name, tk->value), ok);
    } else if (ok) {
        MergeOperation op;
        op.kind = MergeOperation::Kind::DeleteKey;
        op.section = o.name.toString();
        op.key = ok->name.toString();
        m_result.operations.push_back(std::move(op));
    }
}

void Merger::replaceWithTheirs(const Section &o, const Section &t)
{
    for (size_t i = 0; i < o.keys.size(); ++i)
        if (!t.find(o.keys[i].name, i))
            takeTheirs(o, t, &o.keys[i], nullptr);
    for (size_t i = 0; i < t.keys.size(); ++i)
        takeTheirs(o, t, o.find(t.keys[i].name, i), &t.keys[i]);
}

void Merger::addTheirs(const Section &t, QStringView name, const Move *move)
{
    MergeOperation op;
    op.kind = MergeOperation::Kind::AddSection;
    op.section = name.toString();
    const QStringView idKey = RecordIdKey(t.kind);
    for (const Key &k : t.keys) {
        if (move && !move->newId.isEmpty() && SameName(k.name, idKey))
            op.keys.emplace_back(k.name.toString(), move->newId);
        else
            op.keys.emplace_back(k.name.toString(), fromTheirs(t, k.name, k.value));
    }
    m_result.operations.push_back(std::move(op));
}

void Merger::mergePath(const Section *b, const Section &o, const Section &t)
{
    static const std::vector<MissionRecords::Waypoint> none;
    const auto &pb = b ? b->path : none;
    if (o.path == t.path || t.path == pb)
        return;
    if (o.path != pb) {
        conflict(QStringLiteral("%1 waypoints: ours %2, theirs %3, base %4")
                     .arg(o.name, shownPath(&o, b), shownPath(&t, b), shownPath(b, nullptr)));
        if (!takesTheirs())
            return;
    }
    // The path is taken whole: THEIRS's waypoint keys, and none of OURS's others.
    for (size_t i = 0; i < o.keys.size(); ++i)
        if (o.keys[i].pathKey && !t.find(o.keys[i].name, i))
            takeTheirs(o, t, &o.keys[i], nullptr);
    for (size_t i = 0; i < t.keys.size(); ++i)
        if (t.keys[i].pathKey)
            takeTheirs(o, t, o.find(t.keys[i].name, i), &t.keys[i]);
}

void Merger::mergeSection(const Section *b, const Section &o, const Section &t)
{
    auto merge = [&](QStringView name, size_t hint) {
        const Key *ok = o.find(name, hint);
        const Key *tk = t.find(name, hint);
        if ((ok && ok->pathKey) || (tk && tk->pathKey))
            return;
        const Key *bk = b ? b->find(name, hint) : nullptr;
        const Value bv = bk ? Value(bk->value) : std::nullopt;
        const Value ov = ok ? Value(ok->value) : std::nullopt;
        const Value tv = tk ? Value(tk->value) : std::nullopt;
        if (ov == tv) {
            if (ok)
                shared(o, *ok);
            return;
        }
        if (tv == bv)
            return;
        if (ov != bv) {
            conflict(QStringLiteral("%1 %2: ours %3, theirs %4, base %5")
                         .arg(o.name,
                              tk   ? tk->name
                              : ok ? ok->name
                                   : name,
                              shownSide(m_ours, ov), shownSide(m_theirs, tv), shownSide(m_base, bv)));
            if (!takesTheirs())
                return;
        }
        takeTheirs(o, t, ok, tk);
    };
    for (size_t i = 0; i < o.keys.size(); ++i)
        merge(o.keys[i].name, i);
    for (size_t i = 0; i < t.keys.size(); ++i)
        if (!o.find(t.keys[i].name, i))
            merge(t.keys[i].name, i);
    if (b)
        for (size_t i = 0; i < b->keys.size(); ++i)
            if (!o.find(b->keys[i].name, i) && !t.find(b->keys[i].name, i))
                merge(b->keys[i].name, i);
    if (o.isPath())
        mergePath(b, o, t);
}

void Merger::generate()
{
    m_result = MissionMergeResult{};
    m_follow.clear();
    for (size_t i = 0; i < m_moves.size(); ++i)
        if (m_moves[i].reason.isEmpty() && m_moves[i].followReferences)
            m_follow[m_moves[i].kind].insert(m_moves[i].oldId, int(i));

    auto visit = [&](const Section *b, const Section *o, const Section *t) {
        // Shared references, all the first pass looks for, live in formations both sides hold.
        if (m_checking && !(o && t && o->kind == fmt::formation::prefix))
            return;
        if (o && t) {
            const auto mv = m_moves.empty() ? m_moveOf.constEnd() : m_moveOf.constFind(FoldName(t->name));
            if (mv == m_moveOf.constEnd()) {
                // Most sections are untouched on one side or alike on both. Only references
                // that may follow a moved record need every key looked at.
                const bool references = !m_follow.isEmpty() && o->kind == fmt::formation::prefix;
                if (!references &&
                    (SameKeys(*o, *t) || (b && SameKeys(*t, *b)) || (!b && SameContent(*o, *t))))
                    return;
                mergeSection(b, *o, *t);
                return;
            }
            const Move &move = m_moves[size_t(*mv)];
            if (!move.reason.isEmpty()) {
                conflict(QStringLiteral("%1: ours %2, theirs %3, base absent; %4")
                             .arg(o->name, shownRecord(m_ours, o), shownRecord(m_theirs, t), move.reason));
                if (takesTheirs())
                    replaceWithTheirs(*o, *t);
                return;
            }
            addTheirs(*t, move.newName, &move);
            if (!m_checking)
                m_result.notes.append(QStringLiteral("%1 was added on both sides: theirs's is now %2")
                                          .arg(o->name, move.newName) +
                                      (move.newId.isEmpty()
                                           ? QString()
                                           : QStringLiteral(" with %1 %2 (was %3)")
                                                 .arg(RecordIdKey(move.kind), move.newId, move.oldId)));
            return;
        }
        if (!b) {
            if (t)
                addTheirs(*t, t->name, nullptr);
            return;
        }
        const Section *kept = o ? o : t;
        if (!kept || SameContent(*kept, *b)) {
            // Removed on a side, unchanged on the other: the removal stands.
            if (o) {
                MergeOperation op;
                op.kind = MergeOperation::Kind::DeleteSection;
                op.section = o->name.toString();
                m_result.operations.push_back(std::move(op));
            }
            return;
        }
        conflict(
            QStringLiteral("%1: ours %2, theirs %3, base %4")
                .arg(b->name,
                     o ? QStringLiteral("changed ") + shownRecord(m_ours, o) : QStringLiteral("removed"),
                     t ? QStringLiteral("changed ") + shownRecord(m_theirs, t) : QStringLiteral("removed"),
                     shownRecord(m_base, b)));
        if (!takesTheirs())
            return;
        if (o) {
            MergeOperation op;
            op.kind = MergeOperation::Kind::DeleteSection;
            op.section = o->name.toString();
            m_result.operations.push_back(std::move(op));
        } else {
            addTheirs(*t, t->name, nullptr);
        }
    };

    size_t inBase = 0, inOurs = 0, inTheirs = 0;
    for (const Section &o : m_ours.sections())
        visit(m_base.find(o.name, inBase), &o, m_theirs.find(o.name, inTheirs));
    inBase = 0;
    for (const Section &t : m_theirs.sections())
        if (!m_ours.find(t.name, inOurs))
            visit(m_base.find(t.name, inBase), nullptr, &t);
    inOurs = inTheirs = 0;
    for (const Section &b : m_base.sections())
        if (!m_ours.find(b.name, inOurs) && !m_theirs.find(b.name, inTheirs))
            visit(&b, nullptr, nullptr);
}

MissionMergeResult Merger::run()
{
    planMoves();
    if (std::any_of(m_moves.begin(), m_moves.end(),
                    [](const Move &m) { return m.reason.isEmpty() && m.followReferences; })) {
        // A first pass finds references that could mean either record; their moves become
        // conflicts before anything is decided.
        m_checking = true;
        generate();
        m_checking = false;
    }
    generate();
    return std::move(m_result);
}

} // namespace

MissionMergeResult MergeMissions(const MissionRecords &base, const MissionRecords &ours,
                                 const MissionRecords &theirs, MergeFavour favour)
{
    return Merger(base, ours, theirs, favour).run();
}

// ---- Applying ---------------------------------------------------------------------------------

Result<QByteArray> ApplyMergeOperations(const QByteArray &ours, const std::vector<MergeOperation> &operations)
{
    ProfileDocument doc(ours);
    // Removals first, each taking only its lines; a name the file holds twice goes until it
    // reads absent.
    for (const MergeOperation &op : operations) {
        QByteArray section, key;
        if (op.kind == MergeOperation::Kind::DeleteSection) {
            if (doc.encodeName(op.section, section))
                while (doc.removeSection(section)) {
                }
        } else if (op.kind == MergeOperation::Kind::DeleteKey) {
            if (doc.encodeName(op.section, section) && doc.encodeName(op.key, key))
                while (doc.removeKey(section, key)) {
                }
        }
    }
    auto set = [&](const QString &section, const QString &key, const QString &value) -> Result<> {
        QByteArray s, k, v;
        if (!doc.encodeName(section, s) || !doc.encodeName(key, k) || !doc.encode(storedForm(value), v))
            return Refusal{{}, QStringLiteral("%1 %2 holds a character the file cannot store").arg(section, key)};
        doc.setValue(s, k, v);
        return {};
    };
    for (const MergeOperation &op : operations) {
        if (op.kind == MergeOperation::Kind::SetKey) {
            if (Result<> done = set(op.section, op.key, op.value); !done)
                return done.refusal();
        } else if (op.kind == MergeOperation::Kind::AddSection) {
            for (const auto &[key, value] : op.keys)
                if (Result<> done = set(op.section, key, value); !done)
                    return done.refusal();
        }
    }
    return doc.serialize();
}

// ---- Writing --------------------------------------------------------------------------------

namespace {

// The store's refusals, checked without reading the file into the store's cache.
Result<> writable(const QString &path)
{
    auto no = [&path](const char *reason) { return Result<>(Refusal{path, QString::fromLatin1(reason)}); };
    const QFileInfo file(path);
    if (file.exists() && !file.isFile())
        return no("not a file");
    // Read-only for every user, as the store has it: the owner's write permission decides.
    if (file.exists() && !file.permission(QFileDevice::WriteOwner))
        return no("the file is read-only");
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return no("the folder does not exist");
    if (!folder.isWritable())
        return no("the folder cannot be written");
    return {};
}

} // namespace

Result<> WriteMergedMission(const QString &path, const QByteArray &bytes, const QByteArray *held)
{
    // A FIFO or a device is written into, never replaced by a file; a folder is refused.
    switch (fileKind(path)) {
    case FileKind::Folder:
        return Refusal{path, QStringLiteral("a folder, not a file")};
    case FileKind::NullDevice:
    case FileKind::Special:
        return writeOutputFile(path, bytes);
    case FileKind::Missing:
    case FileKind::Regular:
        break;
    }
    if (Result<> allowed = writable(path); !allowed)
        return allowed;
    if (held && *held == bytes)
        return {}; // already holds the result
    QFile current(path);
    if (!held && current.exists()) {
        // A file that cannot be read is never replaced: what it holds is unknown.
        if (!current.open(QIODevice::ReadOnly))
            return Refusal{path, QStringLiteral("the file cannot be read")};
        if (current.readAll() == bytes)
            return {}; // already holds the result
        current.close();
    }
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit())
        return {};
    const QString reason = f.errorString();
    f.cancelWriting();
    return Refusal{path, reason};
}

} // namespace brisca
