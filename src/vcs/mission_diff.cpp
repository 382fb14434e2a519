/*
 * Parses two mission files into sections, keys and waypoints and describes how the second differs
 * from the first, as text lines plus counts for each kind of section. MissionRecords copies the
 * names and values into buffers of its own and hands out views into them, so whatever holds such a
 * view depends on the records staying alive. Differ matches sections by name, then pairs leftover
 * records of equal content as moves, and writes its lines in the order of the second mission. Path
 * sections get an alignment of their waypoints instead of a comparison key by key. Section and key
 * lookups take a position hint, which makes comparing two files in nearly the same order cheap.
 */
#include "vcs/mission_diff.h"

#include "base/file_safety.h"
#include "format/formats.h"
#include "store/profile_document.h"
#include "base/text.h"

#include <QFile>
#include <QFileInfo>
#include <QMultiHash>

#include <algorithm>
#include <array>
#include <cstdint>
#include <future>

namespace brisca {
namespace {

// A section named with one of these prefixes and a number becomes a record: it gets a kind and an
// index, and it can be recognised as moved. Other sections keep an empty kind and are matched by
// name alone.
constexpr std::array<QStringView, 5> kRecordKinds{fmt::unit::prefix, fmt::unitType::prefix,
                                                  fmt::formation::prefix, fmt::runway::prefix,
                                                  fmt::waypointPath::prefix};
// The order in which --stat lists the kinds.
constexpr std::array<QStringView, 8> kStatOrder{
    u"mission",          fmt::unitType::prefix,     fmt::unit::prefix, fmt::formation::prefix,
    fmt::runway::prefix, fmt::waypointPath::prefix, u"strings",        u"other"};
// The middle of two paths is aligned waypoint by waypoint only up to this many pairs; beyond
// it the waypoints are compared index by index.
constexpr qsizetype kMaxAlignCells = 1 << 20;

// Record numbers of up to nine digits are read; longer ones are none.
constexpr qint64 kLargestRecordNumber = 999'999'999;

// Splits "prefix.N" into its prefix and number; number -1 when it is not one.
int splitNumbered(QStringView name, QStringView &prefix)
{
    // The last separator counts, so a prefix may itself contain one: "a.b.3" gives "a.b" and 3.
    const qsizetype dot = name.lastIndexOf(fmt::indexSeparator);
    // The prefix stays unset here, so callers must look at the number before they use it.
    if (dot < 0)
        return -1;
    prefix = name.first(dot);
    const qint64 n = fmt::indexFromText(name.sliced(dot + 1));
    // The limit keeps the cast within int: 999999999 is returned as it is, 1000000000 gives -1.
    return n <= kLargestRecordNumber ? int(n) : -1;
}

bool isStrings(const MissionRecords::Section &s)
{
    return SameName(s.name, fmt::strings::section);
}

// The result is the key under which the counts are kept, and run() looks them up by the texts of
// kStatOrder. A kind added to the records must be added there too, or its counts would not be
// listed.
QString statKind(const MissionRecords::Section &s)
{
    if (!s.kind.isEmpty())
        return s.kind.toString();
    if (SameName(s.name, fmt::mission::section))
        return fmt::mission::section.toString();
    if (isStrings(s))
        return fmt::strings::section.toString();
    return QStringLiteral("other");
}

// An empty value is shown as a pair of quotes, so that a line such as "key: a -> " does not look
// cut off.
QString shownPlain(QStringView value)
{
    return value.isEmpty() ? QStringLiteral("\"\"") : value.toString();
}

QString waypointKey(QStringView prefix, int k)
{
    return fmt::numberedKey(prefix, k);
}

// What identifies a record's content, for finding a record that only changed its number.
QString contentSignature(const MissionRecords::Section &s)
{
    // Names are folded and the pairs sorted, so neither the order of the keys nor the case of
    // their names affects the signature. Waypoint keys are left out because the path is appended
    // below. Values count in full: a record that changed both its number and a value is not a move
    // but a removal and an addition.
    std::vector<std::pair<QString, QStringView>> keys;
    for (const MissionRecords::Key &k : s.keys)
        if (!k.pathKey)
            keys.emplace_back(FoldName(k.name), k.value);
    std::sort(keys.begin(), keys.end());
    QString sig = s.kind.toString();
    // The separator characters keep neighbouring texts apart; without them, name "ab" with value
    // "c" would read the same as name "a" with value "bc".
    for (const auto &[name, value] : keys)
        sig.append(QChar(0x1E)).append(name).append(QChar(0x1F)).append(value);
    // Gives an absent name or tip a mark that differs from an empty text.
    const QStringView none = u"\x01";
    for (const MissionRecords::Waypoint &w : s.path)
        sig.append(QChar(0x1D))
            .append(w.value)
            .append(QChar(0x1F))
            .append(w.name.value_or(none))
            .append(QChar(0x1F))
            .append(w.tip.value_or(none));
    return sig;
}

// One comparison of mission a (before) with mission b (after). It refers to both without copying
// them, so they must outlive it, and run() moves the result out, so an object is good for one run.
class Differ
{
public:
    Differ(const MissionRecords &a, const MissionRecords &b) : m_a(a), m_b(b) {}
    MissionDifference run();

private:
    DiffCounts &counts(const QString &kind);
    void line(const QString &text) { m_result.lines.append(text); }
    int compareSection(const MissionRecords::Section &sa, const MissionRecords::Section &sb);
    int compareStrings(const MissionRecords::Section *sa, const MissionRecords::Section *sb);
    int comparePaths(const MissionRecords::Section &sa, const MissionRecords::Section &sb);
    void waypointLines(QStringView section, const MissionRecords::Waypoint *wa, int ia,
                       const MissionRecords::Waypoint *wb, int ib, int &lines);
    void emitRemoved(const MissionRecords::Section &sa);
    QString usedBy(QStringView stringsKey);

    const MissionRecords &m_a;
    const MissionRecords &m_b;
    MissionDifference m_result;
    // Keyed by the text statKind() returns; run() copies the entries into the result in their
    // fixed order.
    QHash<QString, DiffCounts> m_counts;
    QHash<QString, QStringList> m_referrers; // folded strings key -> "section key" of b
    // The table is built by the first usedBy() call, so a comparison in which no string differs
    // does not pay for it.
    bool m_referrersBuilt = false;
};

// Returns the entry for the kind, creating it with zero counts on first use. The reference points
// into the hash, so adding another kind may invalidate it.
DiffCounts &Differ::counts(const QString &kind)
{
    auto it = m_counts.find(kind);
    if (it == m_counts.end()) {
        it = m_counts.insert(kind, DiffCounts{});
        it->kind = kind;
    }
    return *it;
}

// Gives the suffix that tells where a string is used: if section S of b refers to it under key K,
// the result is " (used by S K)", with further users after commas. Only b is searched, so for a
// removed string it names the places that still refer to it. No users gives an empty text.
QString Differ::usedBy(QStringView stringsKey)
{
    if (!m_referrersBuilt) {
        m_referrersBuilt = true;
        for (const MissionRecords::Section &s : m_b.sections()) {
            // The strings themselves are not searched, so a text that happens to look like a
            // reference is not listed as a user.
            if (isStrings(s))
                continue;
            for (const MissionRecords::Key &k : s.keys) {
                if (!isReference(k.value))
                    continue;
                m_referrers[FoldName(stringsKeyOf(k.value))].append(QStringLiteral("%1 %2").arg(s.name, k.name));
            }
        }
    }
    const auto it = m_referrers.constFind(FoldName(stringsKey));
    if (it == m_referrers.constEnd())
        return {};
    return QStringLiteral(" (used by %1)").arg(it->join(QStringLiteral(", ")));
}

// Compares the strings sections key by key. Either side may be null, but not both: without sa
// every key is added, without sb every key is removed. Counts rise by one per key here, while a
// record counts as changed once however many of its keys differ.
int Differ::compareStrings(const MissionRecords::Section *sa, const MissionRecords::Section *sb)
{
    // Holding this reference is fine as long as the loops below add no other kind to the hash;
    // line() and usedBy() do not.
    DiffCounts &c = counts(fmt::strings::section.toString());
    const QStringView name = sb ? sb->name : sa->name;
    int lines = 0;
    if (sb) {
        for (size_t i = 0; i < sb->keys.size(); ++i) {
            const MissionRecords::Key &kb = sb->keys[i];
            // The position serves as a hint: while both sections list their keys in the same
            // order, the first comparison finds the key.
            const MissionRecords::Key *ka = sa ? sa->find(kb.name, i) : nullptr;
            if (!ka) {
                line(QStringLiteral("%1 + %2: %3%4")
                         .arg(name, kb.name, shownPlain(kb.value), usedBy(kb.name)));
                ++c.added;
            } else if (ka->value != kb.value) {
                line(QStringLiteral("%1 %2: %3 -> %4%5")
                         .arg(name, kb.name, shownPlain(ka->value), shownPlain(kb.value), usedBy(kb.name)));
                ++c.changed;
            } else {
                continue;
            }
            ++lines;
        }
    }
    if (sa) {
        for (size_t i = 0; i < sa->keys.size(); ++i) {
            const MissionRecords::Key &ka = sa->keys[i];
            // Keys present on both sides were dealt with in the loop above, so what remains is
            // gone from b.
            if (sb && sb->find(ka.name, i))
                continue;
            line(QStringLiteral("%1 - %2: %3%4").arg(name, ka.name, shownPlain(ka.value), usedBy(ka.name)));
            ++c.removed;
            ++lines;
        }
    }
    return lines;
}

// Writes up to three lines for one waypoint: its value, its name and its tip, each only where the
// sides differ. A null side means the waypoint is missing there, which makes its parts additions
// or removals. The number shown is ib for changes and additions, ia for removals; `lines` grows by
// the lines written.
void Differ::waypointLines(QStringView section, const MissionRecords::Waypoint *wa, int ia,
                           const MissionRecords::Waypoint *wb, int ib, int &lines)
{
    using fmt::waypointPath::waypoint;
    using fmt::waypointPath::waypointName;
    using fmt::waypointPath::waypointTip;
    using Text = std::optional<QStringView>;
    auto one = [&](QStringView prefix, const Text &va, const Text &vb) {
        // Also leaves when both sides lack the part, as two empty optionals are equal.
        if (va == vb)
            return;
        if (va && vb)
            line(QStringLiteral("%1 %2: %3 -> %4")
                     .arg(section, waypointKey(prefix, ib), ShownValue(m_a, *va), ShownValue(m_b, *vb)));
        else if (vb)
            line(QStringLiteral("%1 + %2: %3").arg(section, waypointKey(prefix, ib), ShownValue(m_b, *vb)));
        else
            line(QStringLiteral("%1 - %2: %3").arg(section, waypointKey(prefix, ia), ShownValue(m_a, *va)));
        ++lines;
    };
    const Text none;
    one(waypoint, wa ? Text(wa->value) : none, wb ? Text(wb->value) : none);
    one(waypointName, wa ? wa->name : none, wb ? wb->name : none);
    one(waypointTip, wa ? wa->tip : none, wb ? wb->tip : none);
}

// The two paths aligned so that waypoints renumbered by an insertion or a deletion show as
// moves: common ends first, then a longest common subsequence of the middle.
int Differ::comparePaths(const MissionRecords::Section &sa, const MissionRecords::Section &sb)
{
    const QStringView name = sb.name;
    const auto &pa = sa.path;
    const auto &pb = sb.path;
    if (pa == pb)
        return 0;
    const int n = int(pa.size()), m = int(pb.size());
    int pre = 0;
    while (pre < n && pre < m && pa[pre] == pb[pre])
        ++pre;
    // The bounds stop the common end from reusing waypoints of the common start. For A A against
    // A, pre is 1 and nothing is left for suf, so the second A shows up as removed instead of
    // being matched twice.
    int suf = 0;
    while (suf < n - pre && suf < m - pre && pa[n - 1 - suf] == pb[m - 1 - suf])
        ++suf;

    // Matched pairs (i, j), ascending in both.
    std::vector<std::pair<int, int>> matches;
    for (int k = 0; k < pre; ++k)
        matches.emplace_back(k, k);
    const int a0 = pre, a1 = n - suf, b0 = pre, b1 = m - suf;
    const qsizetype na = a1 - a0, nb = b1 - b0;
    // The sizes include the extra row and column of the table: middles of 1023 waypoints each give
    // 1024 * 1024 cells and just fit, 1024 each do not. Beyond the limit no match is added, and
    // the whole middle becomes one gap for the loop below.
    if (na > 0 && nb > 0 && (na + 1) * (nb + 1) <= kMaxAlignCells) {
        // Cell (i, j) holds the length of the longest common subsequence of what is left of the
        // two middles from i and j on. The last row and column stay 0, as nothing is left there.
        std::vector<uint32_t> len(size_t((na + 1) * (nb + 1)), 0);
        auto at = [&](qsizetype i, qsizetype j) -> uint32_t & { return len[size_t(i * (nb + 1) + j)]; };
        // Filled from the end, because a cell needs its neighbours with higher indexes; the walk
        // below can then go forward and yields the pairs in ascending order.
        for (qsizetype i = na - 1; i >= 0; --i)
            for (qsizetype j = nb - 1; j >= 0; --j)
                at(i, j) =
                    pa[a0 + i] == pb[b0 + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        qsizetype i = 0, j = 0;
        while (i < na && j < nb) {
            if (pa[a0 + i] == pb[b0 + j]) {
                matches.emplace_back(int(a0 + i), int(b0 + j));
                ++i;
                ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    for (int k = 0; k < suf; ++k)
        matches.emplace_back(n - suf + k, m - suf + k);
    matches.emplace_back(n, m); // closes the last gap

    int lines = 0;
    int ia = 0, ib = 0;
    // For A B C against A X B C the pairs are (0,0), (1,2), (2,3) and the closing (3,4). The gap
    // before (1,2) holds only number 1 of the second path, so X is added as 1; then 1 moves to 2
    // and 2 moves to 3, three lines in all.
    for (const auto &[mi, mj] : matches) {
        // The gap before this match: waypoints at the same number on both sides changed,
        // the others were added or removed.
        for (int j = ib; j < mj; ++j)
            waypointLines(name, j >= ia && j < mi ? &pa[j] : nullptr, j, &pb[j], j, lines);
        // Leaves out the numbers the loop above already paired. With 2 to 4 open in the first path
        // and only 3 in the second, 3 is shown as changed, 2 and 4 as removed.
        for (int i = ia; i < mi; ++i)
            if (i < ib || i >= mj)
                waypointLines(name, &pa[i], i, nullptr, i, lines);
        // The closing pair (n, m) is no waypoint, so it must not be reported as a move.
        if (mi < n && mi != mj) {
            line(QStringLiteral("%1 %2 moved to %3")
                     .arg(name, waypointKey(fmt::waypointPath::waypoint, mi),
                          waypointKey(fmt::waypointPath::waypoint, mj)));
            // Counted apart from the section itself, which run() also counts as changed because
            // lines were written.
            ++counts(statKind(sb)).waypointsMoved;
            ++lines;
        }
        ia = mi + 1;
        ib = mj + 1;
    }
    return lines;
}

// Compares two sections of the same name in the order of sb, then lists what only sa holds.
// Returns the number of lines written; 0 means that there is no difference to show, even if the
// keys are in another order.
int Differ::compareSection(const MissionRecords::Section &sa, const MissionRecords::Section &sb)
{
    const QStringView name = sb.name;
    int lines = 0;
    // Sections that are no path have no waypoints to compare, so the step counts as done from the
    // start.
    bool pathDone = !sa.isPath();
    auto path = [&] {
        if (!pathDone)
            lines += comparePaths(sa, sb);
        pathDone = true;
    };
    for (size_t i = 0; i < sb.keys.size(); ++i) {
        const MissionRecords::Key &kb = sb.keys[i];
        if (kb.pathKey) {
            // The first waypoint key in sb sets the place where the differences of the whole path
            // are written; later ones do nothing, thanks to pathDone.
            path();
            continue;
        }
        const MissionRecords::Key *ka = sa.find(kb.name, i);
        if (!ka) {
            line(QStringLiteral("%1 + %2: %3").arg(name, kb.name, ShownValue(m_b, kb.value)));
        } else if (ka->value != kb.value) {
            line(QStringLiteral("%1 %2: %3 -> %4")
                     .arg(name, kb.name, ShownValue(m_a, ka->value), ShownValue(m_b, kb.value)));
        } else {
            continue;
        }
        ++lines;
    }
    // Needed when sb has no waypoint key left, for instance after its whole path was deleted;
    // otherwise those removals would not be shown.
    path();
    for (size_t i = 0; i < sa.keys.size(); ++i) {
        const MissionRecords::Key &ka = sa.keys[i];
        if (ka.pathKey || sb.find(ka.name, i))
            continue;
        line(QStringLiteral("%1 - %2: %3").arg(name, ka.name, ShownValue(m_a, ka.value)));
        ++lines;
    }
    return lines;
}

// Writes one line for a removed section, but lists a removed strings section key by key, so that
// each lost text and its users can be seen.
void Differ::emitRemoved(const MissionRecords::Section &sa)
{
    if (isStrings(sa)) {
        compareStrings(&sa, nullptr);
        return;
    }
    const QString desc = RecordDescription(m_a, sa);
    line(desc.isEmpty() ? QStringLiteral("- %1").arg(sa.name)
                        : QStringLiteral("- %1 (%2)").arg(sa.name, desc));
    ++counts(statKind(sa)).removed;
}

// Works in passes: match by name, pair the leftovers as moves, decide where removals are listed,
// then write. The matching must be complete before the first line is written, since a record
// counts as removed only once no move has claimed it.
MissionDifference Differ::run()
{
    const auto &as = m_a.sections();
    const auto &bs = m_b.sections();

    // Records only one side holds; those of the same kind and content are one record moved.
    QMultiHash<QString, int> removedByContent;
    std::vector<int> bIndexOfA(as.size(), -1);
    // find() sets the hint to the position after the last match, so sections in the same order are
    // found one after the other without a search.
    size_t hint = 0;
    for (size_t i = 0; i < as.size(); ++i) {
        const MissionRecords::Section *sb = m_b.find(as[i].name, hint);
        if (sb)
            bIndexOfA[i] = int(sb - bs.data());
        else if (IsRecordKind(as[i].kind))
            removedByContent.insert(contentSignature(as[i]), int(i));
    }
    std::vector<int> movedFrom(bs.size(), -1);
    std::vector<bool> aMoved(as.size(), false);
    if (!removedByContent.isEmpty()) {
        for (size_t j = 0; j < bs.size(); ++j) {
            // A record whose name exists in a is compared with that one and is no target for a
            // move, even if its content equals that of a vanished record.
            if (!IsRecordKind(bs[j].kind) || m_a.find(bs[j].name))
                continue;
            const auto it = removedByContent.find(contentSignature(bs[j]));
            if (it == removedByContent.end())
                continue;
            // The lowest numbered of equal candidates, so a run of moves keeps its order.
            auto best = it;
            // Entries with equal keys lie next to each other in a QMultiHash, so the run ends at
            // the first different key.
            for (auto c = it; c != removedByContent.end() && c.key() == it.key(); ++c)
                if (as[c.value()].index < as[best.value()].index)
                    best = c;
            movedFrom[j] = best.value();
            aMoved[best.value()] = true;
            // Taken out so that one record of a cannot be the source of two moves; a second equal
            // record in b is then listed as added.
            removedByContent.erase(best);
        }
    }
    // Removed sections are listed after the record that preceded them in the first mission.
    std::vector<std::vector<int>> removedAfter(bs.size() + 1);
    // Slot 0 takes the removals before any common section, slot j + 1 those to be listed after
    // section j of b. With M, U, V in a and M, V in b, U follows common section 0, goes into slot
    // 1 and is listed right after M.
    int lastCommon = -1;
    for (size_t i = 0; i < as.size(); ++i) {
        if (bIndexOfA[i] >= 0)
            lastCommon = bIndexOfA[i];
        else if (!aMoved[i])
            removedAfter[size_t(lastCommon + 1)].push_back(int(i));
    }

    for (int i : removedAfter[0])
        emitRemoved(as[size_t(i)]);
    // The walk now looks up sections of a in the order of b, so the hint starts over.
    hint = 0;
    for (size_t j = 0; j < bs.size(); ++j) {
        const MissionRecords::Section &sb = bs[j];
        const MissionRecords::Section *sa = m_a.find(sb.name, hint);
        // Tested before sa, because a strings section that is new in b is also listed key by key
        // rather than as one added section.
        if (isStrings(sb)) {
            compareStrings(sa, &sb);
        } else if (sa) {
            // SameKeys() is the quick way out for unchanged sections. The line count decides the
            // rest: keys in another order fail that test but write no line, and must not count as
            // a change.
            if (!SameKeys(*sa, sb) && compareSection(*sa, sb) > 0)
                ++counts(statKind(sb)).changed;
        } else if (movedFrom[j] >= 0) {
            const QString desc = RecordDescription(m_b, sb);
            line(QStringLiteral("%1 moved to %2").arg(as[size_t(movedFrom[j])].name, sb.name) +
                 (desc.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(desc)));
            ++counts(statKind(sb)).moved;
        } else {
            const QString desc = RecordDescription(m_b, sb);
            line(desc.isEmpty() ? QStringLiteral("+ %1").arg(sb.name)
                                : QStringLiteral("+ %1 (%2)").arg(sb.name, desc));
            ++counts(statKind(sb)).added;
        }
        for (int i : removedAfter[j + 1])
            emitRemoved(as[size_t(i)]);
    }

    for (QStringView kind : kStatOrder) {
        const auto it = m_counts.constFind(kind.toString());
        if (it == m_counts.constEnd())
            continue;
        const DiffCounts &c = *it;
        // An entry may hold only zeros: compareStrings() creates the one for strings even when no
        // text differs.
        if (c.added || c.removed || c.changed || c.moved || c.waypointsMoved)
            m_result.counts.push_back(c);
    }
    return std::move(m_result);
}

} // namespace

// ---- MissionRecords ---------------------------------------------------------------------------

namespace {

// Hashes the folded characters, so names that differ only in case get the same hash. The index
// relies on this, as it compares hashes before it calls SameName().
uint32_t foldedHash(QStringView name)
{
    uint32_t h = 2166136261u;
    for (QChar c : name) {
        h ^= foldedChar(c.unicode());
        h *= 16777619u;
    }
    return h;
}

} // namespace

// Prepares lookups in `names` and returns true if two of them are the same. The index keeps
// positions, not the names, so find() must be given the same list again. It also works after a
// result of true, and the constructor uses that to tell first occurrences from later ones.
bool MissionRecords::NameIndex::build(std::span<const QStringView> names)
{
    m_sorted.clear();
    m_linear = names.size() <= kLinearNames;
    if (m_linear) {
        // Length and folded end characters tell nearly all names apart at once.
        std::array<uint64_t, kLinearNames> marks;
        for (size_t i = 0; i < names.size(); ++i) {
            const QStringView n = names[i];
            // The length fills the upper half, the folded first and last characters the lower. An
            // empty name gets 0, which no other name can have because its length is not 0.
            marks[i] = n.isEmpty()
                           ? 0
                           : uint64_t(n.size()) << 32 | uint64_t(foldedChar(n.front().unicode())) << 16 |
                                 foldedChar(n.back().unicode());
            for (size_t j = 0; j < i; ++j)
                if (marks[j] == marks[i] && SameName(names[i], names[j]))
                    return true;
        }
        return false;
    }
    m_sorted.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        m_sorted.emplace_back(foldedHash(names[i]), int(i));
    // Sorts by hash and then by position, which lets find() meet the first of several equal names
    // first.
    std::sort(m_sorted.begin(), m_sorted.end());
    for (size_t i = 1; i < m_sorted.size(); ++i)
        if (m_sorted[i].first == m_sorted[i - 1].first)
            for (size_t j = i; j-- > 0 && m_sorted[j].first == m_sorted[i].first;)
                if (SameName(names[size_t(m_sorted[i].second)], names[size_t(m_sorted[j].second)]))
                    return true;
    return false;
}

int MissionRecords::NameIndex::find(QStringView name, std::span<const QStringView> names) const
{
    if (m_linear) {
        for (size_t i = 0; i < names.size(); ++i)
            if (SameName(names[i], name))
                return int(i);
        return -1;
    }
    const uint32_t h = foldedHash(name);
    // INT32_MIN is below any position, so the search lands on the first pair with this hash.
    auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), std::pair<uint32_t, int>(h, INT32_MIN));
    for (; it != m_sorted.end() && it->first == h; ++it)
        if (SameName(names[size_t(it->second)], name))
            return it->second; // the lowest position first: pairs are sorted by it
    return -1;
}

bool IsRecordKind(QStringView kind)
{
    return std::find(kRecordKinds.begin(), kRecordKinds.end(), kind) != kRecordKinds.end();
}

// Gives the name of the key that holds a record's id: unit types have their own, the other record
// kinds share the one of units. An empty view means that the kind has none.
QStringView RecordIdKey(QStringView kind)
{
    if (kind == fmt::unitType::prefix)
        return fmt::unitType::typeId;
    return IsRecordKind(kind) ? fmt::unit::id : QStringView();
}

const MissionRecords::Key *MissionRecords::Section::find(QStringView name) const
{
    const int i = m_index.find(name, m_names);
    return i < 0 ? nullptr : &keys[size_t(i)];
}

// Tries the hinted position before searching. Names are unique within a section once it is read,
// so a wrong or too large hint costs time but does not change the result.
const MissionRecords::Key *MissionRecords::Section::find(QStringView name, size_t hint) const
{
    if (hint < keys.size() && SameName(keys[hint].name, name))
        return &keys[hint];
    return find(name);
}

// A missing key gives nullopt, an existing key without text an empty view; callers can tell the
// two apart.
std::optional<QStringView> MissionRecords::Section::value(QStringView name) const
{
    const Key *k = find(name);
    return k ? std::optional<QStringView>(k->value) : std::nullopt;
}

bool MissionRecords::Section::isPath() const
{
    return kind == fmt::waypointPath::prefix;
}

// Copies the text into the current chunk and returns a view of the copy, so the result does not
// depend on the document, which is gone once the constructor ends.
QStringView MissionRecords::keep(const ProfileDocument &doc, QByteArrayView bytes)
{
    // Chunks are allocated whole and never resized, so the views into them stay valid.
    if (m_text.empty() || m_used + bytes.size() > m_text.back().size()) {
        // Later chunks hold 65536 characters, or more if a single text is longer. The characters
        // may start uninitialised because views cover only what has been written.
        m_text.emplace_back(std::max<qsizetype>(bytes.size(), m_text.empty() ? m_firstChunk : 1 << 16),
                            Qt::Uninitialized);
        m_used = 0;
    }
    QString &chunk = m_text.back();
    char16_t *out = reinterpret_cast<char16_t *>(chunk.data()) + m_used;
    // ASCII reads the same in every encoding a mission may have; other text is decoded by the
    // document.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The first byte outside ASCII hands the whole text to the document, and the result
        // overwrites the characters already written from the start.
        if (b & 0x80) {
            const QString decoded = doc.decode(bytes);
            // The space reserved is one character per byte, so a longer result would run past it
            // and is kept as a string of its own.
            if (decoded.size() > bytes.size())
                return keep(decoded);
            std::copy(decoded.cbegin(), decoded.cend(), reinterpret_cast<QChar *>(out));
            const QStringView kept(out, decoded.size());
            // Advances by the characters actually written: a two-byte UTF-8 letter takes one
            // place, not two.
            m_used += decoded.size();
            return kept;
        }
        out[i] = b;
    }
    const QStringView kept(out, bytes.size());
    m_used += bytes.size();
    return kept;
}

QStringView MissionRecords::keep(const QString &text)
{
    m_decoded.push_back(text); // moves with the vector, its characters do not
    return m_decoded.back();
}

// Reads the section names first and drops repeated ones, then collects the keys of the remaining
// sections in two shared vectors, and sets the spans into these last, since the vectors may still
// move while they grow.
MissionRecords::MissionRecords(const QByteArray &fileBytes)
{
    const ProfileDocument doc(fileBytes);
    // Names and values together are never longer than the file.
    m_firstChunk = fileBytes.size() + 1;
    const std::vector<QByteArray> names = doc.sectionNames();
    m_sections.reserve(names.size());
    m_names.reserve(names.size());
    for (const QByteArray &rawName : names) {
        Section s;
        s.name = keep(doc, rawName);
        m_names.push_back(s.name);
        m_sections.push_back(std::move(s));
    }
    // A later section of a name is never read.
    const bool duplicateSections = m_index.build(m_names);
    std::vector<Section> kept;
    std::vector<size_t> origin; // position of each kept section among the document's
    kept.reserve(m_sections.size());
    origin.reserve(m_sections.size());
    for (size_t i = 0; i < m_sections.size(); ++i) {
        // The index returns the first position of a name, so a section found at another position
        // than its own is a repetition.
        if (!duplicateSections || m_index.find(m_names[i], m_names) == int(i)) {
            kept.push_back(std::move(m_sections[i]));
            origin.push_back(i);
        }
    }
    // Dropping a section shifts those behind it, so the names and the index are rebuilt to match
    // the new positions.
    if (kept.size() != m_sections.size()) {
        m_names.clear();
        for (const Section &s : kept)
            m_names.push_back(s.name);
        m_index.build(m_names);
    }
    m_sections = std::move(kept);

    // Each section's keys are one run of m_keys; the runs become spans once all are read.
    std::vector<std::pair<size_t, size_t>> runs;
    runs.reserve(m_sections.size());
    m_keys.reserve(size_t(fileBytes.size() / 24)); // a key line is rarely shorter
    m_keyNames.reserve(m_keys.capacity());
    for (size_t i = 0; i < m_sections.size(); ++i) {
        Section &s = m_sections[i];
        // Looked up by the raw bytes of the name; `origin` leads back to them, as positions no
        // longer agree after repetitions were dropped.
        const int si = doc.findSection(names[origin[i]]);
        QStringView prefix;
        const int number = splitNumbered(s.name, prefix);
        for (QStringView kind : kRecordKinds)
            if (number >= 0 && SameName(prefix, kind)) {
                // Stores the constant rather than the spelling in the file, so that later tests of
                // the kind can use plain ==.
                s.kind = kind;
                s.index = number;
            }
        const size_t begin = m_keys.size();
        // One walk gives each key with the value a read of its name finds.
        doc.forEachKey(si, [&](QByteArrayView rawKey, QByteArrayView value) {
            Key k;
            k.name = keep(doc, rawKey);
            k.value = keep(doc, value);
            m_keys.push_back(k);
            m_keyNames.push_back(k.name);
        });
        // The first key of a name wins.
        NameIndex index;
        const std::span<const QStringView> run(m_keyNames.data() + begin, m_keyNames.size() - begin);
        if (index.build(run)) {
            size_t kept = begin;
            // Only m_keys is closed up here; m_keyNames must stay whole until the loop ends,
            // because the index looks names up in it. For keys x, y, X, z, where X repeats x, the
            // lookups give 0, 1, 0, 3: X is dropped and z moves to place 2.
            for (size_t j = begin; j < m_keys.size(); ++j)
                if (index.find(m_keyNames[j], run) == int(j - begin))
                    m_keys[kept++] = m_keys[j];
            m_keys.resize(kept);
            m_keyNames.resize(kept);
            for (size_t j = begin; j < kept; ++j)
                m_keyNames[j] = m_keys[j].name;
            index.build(std::span<const QStringView>(m_keyNames.data() + begin, kept - begin));
        }
        s.m_index = std::move(index); // positions within the run, which stay as they are
        // Start and length are noted instead of a pointer, as reading the next section may
        // reallocate m_keys.
        runs.emplace_back(begin, m_keys.size() - begin);
        if (s.isPath())
            readPath(s, begin);
    }
    for (size_t i = 0; i < m_sections.size(); ++i) {
        Section &s = m_sections[i];
        // From here on the two vectors must not grow, or the spans would point to freed memory.
        s.keys = std::span<const Key>(m_keys.data() + runs[i].first, runs[i].second);
        s.m_names = std::span<const QStringView>(m_keyNames.data() + runs[i].first, runs[i].second);
    }
}

// Marks the waypoint keys of a path section, whose keys are m_keys from `begin` on, and
// reads its waypoints.
void MissionRecords::readPath(Section &s, size_t begin)
{
    // One row per waypoint number, with the keys for value, name and tip as columns. The pointers
    // into m_keys hold because nothing is added to it during this method.
    std::vector<std::array<const Key *, 3>> byNumber;
    for (size_t j = begin; j < m_keys.size(); ++j) {
        Key &k = m_keys[j];
        QStringView keyPrefix;
        const int kNumber = splitNumbered(k.name, keyPrefix);
        const int family = kNumber < 0                                            ? -1
                           : SameName(keyPrefix, fmt::waypointPath::waypoint)     ? 0
                           : SameName(keyPrefix, fmt::waypointPath::waypointName) ? 1
                           : SameName(keyPrefix, fmt::waypointPath::waypointTip)  ? 2
                                                                                  : -1;
        if (family < 0)
            continue;
        k.pathKey = true;
        if (size_t(kNumber) >= byNumber.size()) {
            // Keeps one stray key from blowing up the table: number 999999999 would otherwise ask
            // for a billion rows.
            if (kNumber > 1 << 20)
                continue; // far beyond any path's end
            byNumber.resize(size_t(kNumber) + 1, {nullptr, nullptr, nullptr});
        }
        byNumber[size_t(kNumber)][size_t(family)] = &k;
    }
    // An empty name or note reads as none: the editor empties them when it renumbers.
    auto present = [](const Key *k) {
        return k && !k->value.isEmpty() ? std::optional<QStringView>(k->value) : std::nullopt;
    };
    // Numbers count from 0 and the path ends at the first one without a value: with waypoints 0, 1
    // and 3 it has two. The keys may stand in any order in the file, since the table sorts them by
    // number.
    for (const auto &keys : byNumber) {
        if (!keys[0] || keys[0]->value.isEmpty())
            break;
        s.path.push_back({keys[0]->value, present(keys[1]), present(keys[2])});
    }
}

const MissionRecords::Section *MissionRecords::find(QStringView name) const
{
    const int i = m_index.find(name, m_names);
    return i < 0 ? nullptr : &m_sections[size_t(i)];
}

// Tries the section at the hint first and moves the hint past whatever it finds. A miss leaves it
// alone, so one section missing here does not spoil the hint for the next.
const MissionRecords::Section *MissionRecords::find(QStringView name, size_t &hint) const
{
    const Section *s =
        hint < m_sections.size() && SameName(m_sections[hint].name, name) ? &m_sections[hint] : find(name);
    if (s)
        hint = size_t(s - m_sections.data()) + 1;
    return s;
}

// Tells three cases apart: no reference, a reference with its text, and a reference without one
// because the strings section or the key is missing. In the last case isReference is true and text
// is empty.
MissionRecords::Reference MissionRecords::reference(QStringView value) const
{
    Reference r;
    if (!isReference(value))
        return r;
    r.isReference = true;
    if (const Section *s = find(fmt::strings::section))
        r.text = s->value(stringsKeyOf(value));
    return r;
}

// A strict and fast test: the same names and values in the same order. False does not yet mean
// different content, as the order alone may differ.
bool SameKeys(const MissionRecords::Section &a, const MissionRecords::Section &b)
{
    if (a.keys.size() != b.keys.size())
        return false;
    for (size_t i = 0; i < a.keys.size(); ++i)
        if (a.keys[i].value != b.keys[i].value || !SameName(a.keys[i].name, b.keys[i].name))
            return false;
    return true;
}

// Like SameKeys(), but ignores the order of the keys and compares waypoints as a path instead of
// by their keys.
bool SameContent(const MissionRecords::Section &a, const MissionRecords::Section &b)
{
    if (SameKeys(a, b))
        return true;
    if (a.path != b.path)
        return false;
    qsizetype counted = 0;
    for (size_t i = 0; i < a.keys.size(); ++i) {
        const MissionRecords::Key &k = a.keys[i];
        if (k.pathKey)
            continue;
        const MissionRecords::Key *other = b.find(k.name, i);
        if (!other || other->pathKey || other->value != k.value)
            return false;
        ++counted;
    }
    // Each ordinary key of a was found in b, so b can only have extra ones. If a has 3 and b has
    // 4, the count ends at -1 and the contents differ.
    for (const MissionRecords::Key &k : b.keys)
        if (!k.pathKey)
            --counted;
    return counted == 0;
}

// Shows a plain value as it is, a reference with its text as "value (-> text)", and one that leads
// nowhere as "value (no text)". An existing but empty text appears as a pair of quotes.
QString ShownValue(const MissionRecords &mission, QStringView value)
{
    const MissionRecords::Reference r = mission.reference(value);
    if (!r.isReference)
        return shownPlain(value);
    if (!r.text)
        return value.toString() + QStringLiteral(" (no text)");
    return QStringLiteral("%1 (-> %2)").arg(value, shownPlain(*r.text));
}

// Joins what is known of id, name and number of waypoints with commas. The result is empty if none
// applies, and callers then leave out the brackets.
QString RecordDescription(const MissionRecords &mission, const MissionRecords::Section &section)
{
    // Names are shown as the editor shows them: a reference by the text it refers to.
    auto text = [&](QStringView value) {
        const MissionRecords::Reference r = mission.reference(value);
        // Falls back to the reference itself when its text is missing or empty, so the name does
        // not vanish from the description.
        return (r.isReference && r.text && !r.text->isEmpty() ? *r.text : value).toString();
    };
    QStringList parts;
    const QStringView idKey = RecordIdKey(section.kind);
    if (!idKey.isEmpty())
        if (const auto id = section.value(idKey); id && !id->isEmpty())
            parts.append(QStringLiteral("%1 %2").arg(idKey, *id));
    const bool isMission = section.kind.isEmpty() && SameName(section.name, fmt::mission::section);
    const QStringView nameKey = isMission ? fmt::mission::title : fmt::unit::name;
    if (IsRecordKind(section.kind) || isMission)
        if (const auto name = section.value(nameKey); name && !name->isEmpty())
            parts.append(text(*name));
    if (section.isPath())
        parts.append(section.path.size() == 1 ? QStringLiteral("1 waypoint")
                                              : QStringLiteral("%1 waypoints").arg(section.path.size()));
    return parts.join(QStringLiteral(", "));
}

// ---- Diff --------------------------------------------------------------------------------------

MissionDifference DiffMissions(const MissionRecords &a, const MissionRecords &b)
{
    return Differ(a, b).run();
}

MissionDifference DiffMissions(const QByteArray &a, const QByteArray &b)
{
    // Both temporaries live until the call has returned, which covers the time the comparison
    // holds references to them.
    return DiffMissions(MissionRecords(a), MissionRecords(b));
}

// Gives one line per kind, such as "strings: 1 added, 0 removed, 2 changed". Moves are appended
// only when there are some; the order is the one run() put the counts in.
QStringList DiffStatLines(const MissionDifference &difference)
{
    QStringList lines;
    for (const DiffCounts &c : difference.counts) {
        QString l = QStringLiteral("%1: %2 added, %3 removed, %4 changed")
                        .arg(c.kind)
                        .arg(c.added)
                        .arg(c.removed)
                        .arg(c.changed);
        if (c.moved)
            l += QStringLiteral(", %1 moved").arg(c.moved);
        if (c.waypointsMoved)
            l += QStringLiteral(", %1 waypoints moved").arg(c.waypointsMoved);
        lines.append(l);
    }
    return lines;
}

// Parses the first file on the calling thread and each further one on its own. The results come
// back in the order of the files, whichever is done first, and an empty list gives an empty
// result.
std::vector<MissionRecords> ReadMissionRecords(const std::vector<QByteArray> &files)
{
    std::vector<std::future<MissionRecords>> others;
    // The tasks refer to `files` but copy i, which changes while they run. A future from
    // std::async waits in its destructor, so no task outlives this call even if get() throws.
    for (size_t i = 1; i < files.size(); ++i)
        others.push_back(std::async(std::launch::async, [&files, i] { return MissionRecords(files[i]); }));
    std::vector<MissionRecords> missions;
    missions.reserve(files.size());
    if (!files.empty())
        missions.emplace_back(files[0]);
    for (auto &f : others)
        missions.push_back(f.get());
    return missions;
}

Result<QByteArray> ReadMissionBytes(const QString &path)
{
    if (fileKind(path) == FileKind::Folder)
        return Refusal{path, QStringLiteral("it is a folder")};
    // Only a file is read (git passes the null device for an added or removed file): a FIFO
    // would block the diff forever and a device such as /dev/zero would fill the memory.
    return readInputFile(path);
}

} // namespace brisca
