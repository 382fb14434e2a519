/*
 * Compares two missions record by record and reports the differences as text lines and counts per
 * kind. File bytes are parsed into MissionRecords, whose sections and keys are indexed by
 * case-folded name. A Differ then walks the second mission's sections in order, pairs them with
 * the first's by name or, for renumbered records, by content, and gathers lines and counts in its
 * members. It refers to both missions without owning them and gives its result away at the end of
 * run, so it serves for one run. RunDiffCommand wraps this for the command line and for git.
 */
#include "foundation/mission_diff.h"

#include "foundation/formats.h"
#include "foundation/profile_document.h"

#include <QFile>
#include <QFileInfo>
#include <QMultiHash>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cstdint>

namespace brisca {
namespace {

// A numbered section gets a kind only if its prefix is listed here; the rest are never searched
// for moves. A kind added here needs a place in kStatOrder too, or its counts are left out.
constexpr std::array<QStringView, 5> kRecordKinds{fmt::unit::prefix, fmt::unitType::prefix, fmt::formation::prefix,
                                                  fmt::runway::prefix, fmt::waypointPath::prefix};
// The order in which --stat lists the kinds.
constexpr std::array<QStringView, 8> kStatOrder{u"mission",     fmt::unitType::prefix,     fmt::unit::prefix,
                                                fmt::formation::prefix, fmt::runway::prefix, fmt::waypointPath::prefix,
                                                u"strings",     u"other"};
// The middle of two paths is aligned waypoint by waypoint only up to this many pairs; beyond
// it the waypoints are compared index by index.
constexpr qsizetype kMaxAlignCells = 1 << 20;

const QString kStrings = QStringLiteral("strings");
const QString kMission = QStringLiteral("mission");

// "12" -> 12; -1 unless the text is a record number as the editors write it: decimal digits
// without blanks or leading zeros.
int recordNumber(QStringView digits)
{
    // Nine digits at most keep the sum inside an int: 999999999 fits, ten digits might not. "0"
    // passes, "007" does not.
    if (digits.isEmpty() || digits.size() > 9 || (digits.size() > 1 && digits.front() == u'0'))
        return -1;
    int n = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// Splits "prefix.N" (already folded) into its prefix and number; number -1 when it is not one.
int splitNumbered(QStringView folded, QStringView &prefix)
{
    // The number is what follows the last separator. prefix is a view into folded, which must
    // outlive it, and stays untouched when there is no separator.
    const qsizetype dot = folded.lastIndexOf(fmt::indexSeparator);
    if (dot < 0)
        return -1;
    prefix = folded.first(dot);
    return recordNumber(folded.sliced(dot + 1));
}

bool isPathKeyName(QStringView folded)
{
    QStringView prefix;
    if (splitNumbered(folded, prefix) < 0)
        return false;
    return prefix == fmt::waypointPath::waypoint || prefix == fmt::waypointPath::waypointName ||
           prefix == fmt::waypointPath::waypointTip;
}

// The result must be one of the names in kStatOrder, since run collects the counts by that list
// alone.
QString statKind(const MissionRecords::Section &s)
{
    if (!s.kind.isEmpty())
        return s.kind;
    const QString folded = FoldName(s.name);
    if (folded == kMission || folded == kStrings)
        return folded;
    return QStringLiteral("other");
}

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
    std::vector<std::pair<QString, QString>> keys;
    for (const MissionRecords::Key &k : s.keys)
        if (!k.pathKey)
            keys.emplace_back(FoldName(k.name), k.value);
    // Sorting makes the order of the keys in the file irrelevant. Path keys were left out above
    // and enter as waypoints below.
    std::sort(keys.begin(), keys.end());
    QString sig = s.kind;
    // Control characters divide the parts, so that "ab" with value "c" and "a" with value "bc"
    // give different signatures.
    for (const auto &[name, value] : keys)
        sig += QChar(0x1E) + name + QChar(0x1F) + value;
    for (const MissionRecords::Waypoint &w : s.path)
        sig += QChar(0x1D) + w.value + QChar(0x1F) + w.name.value_or(QStringLiteral("\x01")) + QChar(0x1F) +
               w.tip.value_or(QStringLiteral("\x01"));
    return sig;
}

class Differ
{
public:
    Differ(const MissionRecords &a, const MissionRecords &b) : m_a(a), m_b(b) {}
    MissionDifference run();

private:
    DiffCounts &counts(const QString &kind);
    void line(const QString &text) { m_result.lines.append(text); }
    int compareSection(const MissionRecords::Section *sa, const MissionRecords::Section *sb, const QString &name);
    int compareStrings(const MissionRecords::Section *sa, const MissionRecords::Section *sb);
    int comparePaths(const MissionRecords::Section &sa, const MissionRecords::Section &sb, const QString &name);
    void waypointLines(const QString &section, const MissionRecords::Waypoint *wa, int ia,
                       const MissionRecords::Waypoint *wb, int ib, int &lines);
    void emitRemoved(const MissionRecords::Section &sa);
    QString usedBy(const QString &stringsKey);

    const MissionRecords &m_a;
    const MissionRecords &m_b;
    MissionDifference m_result;
    QHash<QString, DiffCounts> m_counts;
    QHash<QString, QStringList> m_referrers; // folded strings key -> "section key" of b
    bool m_referrersBuilt = false;
};

// Creates the entry on first request, even if nothing is counted in the end; run drops entries
// that are all zero. The reference holds until another kind is inserted.
DiffCounts &Differ::counts(const QString &kind)
{
    auto it = m_counts.find(kind);
    if (it == m_counts.end()) {
        it = m_counts.insert(kind, DiffCounts{});
        it->kind = kind;
    }
    return *it;
}

// Referrers come from the second mission, for removed texts too: a removed text still "used by" a
// key is one the new mission refers to but no longer has. The index is built in one pass on the
// first call. Its flag is separate from the hash, because a mission without references leaves the
// hash empty.
QString Differ::usedBy(const QString &stringsKey)
{
    if (!m_referrersBuilt) {
        m_referrersBuilt = true;
        for (const MissionRecords::Section &s : m_b.sections()) {
            if (FoldName(s.name) == kStrings)
                continue;
            for (const MissionRecords::Key &k : s.keys) {
                const QString &v = k.value;
                // The first and last characters are dropped, as in MissionRecords::reference, so a
                // value of up to two characters names no text.
                if (v.size() <= 2 || v.front() != fmt::strings::referenceMarker)
                    continue;
                m_referrers[FoldName(fmt::strings::key(QStringView(v).sliced(1, v.size() - 2)))].append(s.name +
                                                                                                     u' ' + k.name);
            }
        }
    }
    const auto it = m_referrers.constFind(FoldName(stringsKey));
    if (it == m_referrers.constEnd())
        return {};
    return QStringLiteral(" (used by %1)").arg(it->join(QStringLiteral(", ")));
}

// Either section may be null, but not both: without sa every text is added, without sb every text
// is removed. Texts are counted key by key, where other sections count as a whole. Added and
// changed texts come in sb's order, then the removed ones in sa's. Returns the number of lines
// written.
int Differ::compareStrings(const MissionRecords::Section *sa, const MissionRecords::Section *sb)
{
    DiffCounts &c = counts(kStrings);
    const QString name = sb ? sb->name : sa->name;
    int lines = 0;
    if (sb) {
        for (const MissionRecords::Key &kb : sb->keys) {
            const MissionRecords::Key *ka = sa ? sa->find(kb.name) : nullptr;
            if (!ka) {
                line(QStringLiteral("%1 + %2: %3%4").arg(name, kb.name, shownPlain(kb.value), usedBy(kb.name)));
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
        for (const MissionRecords::Key &ka : sa->keys) {
            if (sb && sb->find(ka.name))
                continue;
            line(QStringLiteral("%1 - %2: %3%4").arg(name, ka.name, shownPlain(ka.value), usedBy(ka.name)));
            ++c.removed;
            ++lines;
        }
    }
    return lines;
}

// A null wa or wb means the waypoint was added or removed. Value, name and tip are compared
// separately, so one waypoint can give up to three lines. A change is shown under ib, which is
// enough because comparePaths passes both waypoints only when their numbers are equal.
void Differ::waypointLines(const QString &section, const MissionRecords::Waypoint *wa, int ia,
                           const MissionRecords::Waypoint *wb, int ib, int &lines)
{
    using fmt::waypointPath::waypoint;
    using fmt::waypointPath::waypointName;
    using fmt::waypointPath::waypointTip;
    auto one = [&](QStringView prefix, const std::optional<QString> &va, const std::optional<QString> &vb) {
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
    const std::optional<QString> none;
    one(waypoint, wa ? std::optional<QString>(wa->value) : none, wb ? std::optional<QString>(wb->value) : none);
    one(waypointName, wa ? wa->name : none, wb ? wb->name : none);
    one(waypointTip, wa ? wa->tip : none, wb ? wb->tip : none);
}

// The two paths aligned so that waypoints renumbered by an insertion or a deletion show as
// moves: common ends first, then a longest common subsequence of the middle.
int Differ::comparePaths(const MissionRecords::Section &sa, const MissionRecords::Section &sb, const QString &name)
{
    const auto &pa = sa.path;
    const auto &pb = sb.path;
    if (pa == pb)
        return 0;
    const int n = int(pa.size()), m = int(pb.size());
    int pre = 0;
    while (pre < n && pre < m && pa[pre] == pb[pre])
        ++pre;
    int suf = 0;
    // The limits less pre keep a waypoint from being matched twice: for X X against X, the prefix
    // takes the single X of pb and the suffix stays 0.
    while (suf < n - pre && suf < m - pre && pa[n - 1 - suf] == pb[m - 1 - suf])
        ++suf;

    // Matched pairs (i, j), ascending in both.
    std::vector<std::pair<int, int>> matches;
    for (int k = 0; k < pre; ++k)
        matches.emplace_back(k, k);
    const int a0 = pre, a1 = n - suf, b0 = pre, b1 = m - suf;
    const qsizetype na = a1 - a0, nb = b1 - b0;
    // The extra row and column count too: a middle of 1023 by 1023 makes exactly 1048576 cells and
    // is still aligned. Beyond that no middle matches are added, and the loop below treats the
    // whole middle as one gap.
    if (na > 0 && nb > 0 && (na + 1) * (nb + 1) <= kMaxAlignCells) {
        std::vector<uint32_t> len(size_t((na + 1) * (nb + 1)), 0);
        auto at = [&](qsizetype i, qsizetype j) -> uint32_t & { return len[size_t(i * (nb + 1) + j)]; };
        // at(i, j) is the length of the longest common subsequence of the two middles from i and j
        // on. The table is filled from the end because each cell reads later ones; its last row
        // and column stay 0.
        for (qsizetype i = na - 1; i >= 0; --i)
            for (qsizetype j = nb - 1; j >= 0; --j)
                at(i, j) = pa[a0 + i] == pb[b0 + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        qsizetype i = 0, j = 0;
        while (i < na && j < nb) {
            if (pa[a0 + i] == pb[b0 + j]) {
                matches.emplace_back(int(a0 + i), int(b0 + j));
                ++i;
                ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                // On a tie the waypoint of the first path is skipped first.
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
    // For P Q R against P X Q R the matches are (0,0), (1,2), (2,3) and the closing (3,4). Before
    // (1,2), j = 1 has no partner, so X is added as number 1; then Q is reported as moved from 1
    // to 2, and R from 2 to 3.
    for (const auto &[mi, mj] : matches) {
        // The gap before this match: waypoints at the same number on both sides changed,
        // the others were added or removed.
        for (int j = ib; j < mj; ++j)
            waypointLines(name, j >= ia && j < mi ? &pa[j] : nullptr, j, &pb[j], j, lines);
        // Takes what the loop above did not pair. With numbers 2 and 3 in the first path's gap and
        // 3 and 4 in the second's, 3 was compared and 4 added above, and 2 is removed here.
        for (int i = ia; i < mi; ++i)
            if (i < ib || i >= mj)
                waypointLines(name, &pa[i], i, nullptr, i, lines);
        // The closing pair has mi equal to n and stands for no waypoint, so it must not report a
        // move.
        if (mi < n && mi != mj) {
            line(QStringLiteral("%1 %2 moved to %3")
                     .arg(name, waypointKey(fmt::waypointPath::waypoint, mi),
                          waypointKey(fmt::waypointPath::waypoint, mj)));
            ++counts(sb.kind).waypointsMoved;
            ++lines;
        }
        ia = mi + 1;
        ib = mj + 1;
    }
    return lines;
}

int Differ::compareSection(const MissionRecords::Section *sa, const MissionRecords::Section *sb,
                           const QString &name)
{
    int lines = 0;
    // The path is compared as a whole, once, at the first path key of sb, so that its lines stand
    // where the waypoints stand in the file. The flag starts out true for sections that are no
    // path, and makes later calls do nothing.
    bool pathDone = !sa->isPath();
    auto path = [&] {
        if (!pathDone)
            lines += comparePaths(*sa, *sb, name);
        pathDone = true;
    };
    for (const MissionRecords::Key &kb : sb->keys) {
        if (kb.pathKey) {
            path();
            continue;
        }
        const MissionRecords::Key *ka = sa->find(kb.name);
        if (!ka) {
            line(QStringLiteral("%1 + %2: %3").arg(name, kb.name, ShownValue(m_b, kb.value)));
        } else if (ka->value != kb.value) {
            line(QStringLiteral("%1 %2: %3 -> %4").arg(name, kb.name, ShownValue(m_a, ka->value),
                                                       ShownValue(m_b, kb.value)));
        } else {
            continue;
        }
        ++lines;
    }
    // Needed when sb has no path key left; without it the removal of all its waypoints would go
    // unreported.
    path();
    for (const MissionRecords::Key &ka : sa->keys) {
        if (ka.pathKey || sb->find(ka.name))
            continue;
        line(QStringLiteral("%1 - %2: %3").arg(name, ka.name, ShownValue(m_a, ka.value)));
        ++lines;
    }
    return lines;
}

// The strings section is broken down into its texts, so its count is one of texts here as well.
void Differ::emitRemoved(const MissionRecords::Section &sa)
{
    if (FoldName(sa.name) == kStrings) {
        compareStrings(&sa, nullptr);
        return;
    }
    const QString desc = RecordDescription(m_a, sa);
    line(desc.isEmpty() ? QStringLiteral("- %1").arg(sa.name) : QStringLiteral("- %1 (%2)").arg(sa.name, desc));
    ++counts(statKind(sa)).removed;
}

MissionDifference Differ::run()
{
    const auto &as = m_a.sections();
    const auto &bs = m_b.sections();

    // Records only one side holds; those of the same kind and content are one record moved.
    QMultiHash<QString, int> removedByContent;
    std::vector<int> bIndexOfA(as.size(), -1);
    for (size_t i = 0; i < as.size(); ++i) {
        const MissionRecords::Section *sb = m_b.find(as[i].name);
        if (sb)
            bIndexOfA[i] = int(sb - bs.data());
        else if (IsRecordKind(as[i].kind))
            removedByContent.insert(contentSignature(as[i]), int(i));
    }
    std::vector<int> movedFrom(bs.size(), -1);
    std::vector<bool> aMoved(as.size(), false);
    if (!removedByContent.isEmpty()) {
        // A record is a candidate when the first mission has no section of its name. Each match
        // uses up one removed record, so two equal copies in the second mission cannot both claim
        // the same one.
        for (size_t j = 0; j < bs.size(); ++j) {
            if (!IsRecordKind(bs[j].kind) || m_a.find(bs[j].name))
                continue;
            const auto it = removedByContent.find(contentSignature(bs[j]));
            if (it == removedByContent.end())
                continue;
            // The lowest numbered of equal candidates, so a run of moves keeps its order.
            auto best = it;
            // Equal keys lie next to each other in a QMultiHash. If unit.3 and unit.4 are alike
            // and became unit.7 and unit.8, then 7 takes 3 and 8 takes the remaining 4.
            for (auto c = it; c != removedByContent.end() && c.key() == it.key(); ++c)
                if (as[c.value()].index < as[best.value()].index)
                    best = c;
            movedFrom[j] = best.value();
            aMoved[best.value()] = true;
            removedByContent.erase(best);
        }
    }
    // Removed sections are listed after the record that preceded them in the first mission.
    std::vector<std::vector<int>> removedAfter(bs.size() + 1);
    // Slot 0 is for sections before any common one, slot j + 1 for those after section j of the
    // second mission. With mission, unit.0 and unit.1 against mission and unit.0, unit.1 goes to
    // slot 2 and is listed after unit.0.
    int lastCommon = -1;
    for (size_t i = 0; i < as.size(); ++i) {
        if (bIndexOfA[i] >= 0)
            lastCommon = bIndexOfA[i];
        else if (!aMoved[i])
            removedAfter[size_t(lastCommon + 1)].push_back(int(i));
    }

    for (int i : removedAfter[0])
        emitRemoved(as[size_t(i)]);
    for (size_t j = 0; j < bs.size(); ++j) {
        const MissionRecords::Section &sb = bs[j];
        const MissionRecords::Section *sa = m_a.find(sb.name);
        if (FoldName(sb.name) == kStrings) {
            compareStrings(sa, &sb);
        } else if (sa) {
            // A section counts as changed once, however many lines it gives.
            if (compareSection(sa, &sb, sb.name) > 0)
                ++counts(statKind(sb)).changed;
        } else if (movedFrom[j] >= 0) {
            const QString desc = RecordDescription(m_b, sb);
            line(QStringLiteral("%1 moved to %2").arg(as[size_t(movedFrom[j])].name, sb.name) +
                 (desc.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(desc)));
            ++counts(statKind(sb)).moved;
        } else {
            const QString desc = RecordDescription(m_b, sb);
            line(desc.isEmpty() ? QStringLiteral("+ %1").arg(sb.name) : QStringLiteral("+ %1 (%2)").arg(sb.name, desc));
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
        if (c.added || c.removed || c.changed || c.moved || c.waypointsMoved)
            m_result.counts.push_back(c);
    }
    return std::move(m_result);
}

} // namespace

// ---- MissionRecords ---------------------------------------------------------------------------

QString FoldName(QStringView name)
{
    // Folds A to Z alone, so names that differ in the case of an accented letter stay two names.
    QString folded = name.toString();
    for (QChar &c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return folded;
}

bool IsRecordKind(QStringView kind)
{
    return std::find(kRecordKinds.begin(), kRecordKinds.end(), kind) != kRecordKinds.end();
}

QString RecordIdKey(QStringView kind)
{
    if (kind == fmt::unitType::prefix)
        return fmt::unitType::typeId.toString();
    return IsRecordKind(kind) ? fmt::unit::id.toString() : QString();
}

// Null when there is no such key. The pointer leads into keys and holds only while that vector is
// unchanged.
const MissionRecords::Key *MissionRecords::Section::find(QStringView name) const
{
    const auto it = keyIndex.constFind(FoldName(name));
    return it == keyIndex.constEnd() ? nullptr : &keys[size_t(*it)];
}

std::optional<QString> MissionRecords::Section::value(QStringView name) const
{
    const Key *k = find(name);
    return k ? std::optional<QString>(k->value) : std::nullopt;
}

bool MissionRecords::Section::isPath() const
{
    return kind == fmt::waypointPath::prefix;
}

// The order of steps matters within a section: the kind is set before isPath is asked, and the
// keys are all indexed before the path is built, because waypoint keys may stand in any order in
// the file.
MissionRecords::MissionRecords(const QByteArray &fileBytes)
{
    const ProfileDocument doc(fileBytes);
    const std::vector<QByteArray> names = doc.sectionNames();
    m_sections.reserve(names.size());
    for (const QByteArray &rawName : names) {
        Section s;
        s.name = doc.decode(rawName);
        const QString folded = FoldName(s.name);
        if (m_index.contains(folded))
            continue; // a later section of a name is never read
        const int si = doc.findSection(rawName);
        QStringView prefix;
        const int number = splitNumbered(folded, prefix);
        // "unit.3" gets the kind unit and index 3; "unit.03" gets no kind and is treated as a
        // plain section.
        if (number >= 0 && IsRecordKind(prefix)) {
            s.kind = prefix.toString();
            s.index = number;
        }
        const bool isPath = s.isPath();
        const std::vector<QByteArray> keyNames = doc.keyNames(si);
        s.keys.reserve(keyNames.size());
        for (const QByteArray &rawKey : keyNames) {
            Key k;
            k.name = doc.decode(rawKey);
            const QString foldedKey = FoldName(k.name);
            if (s.keyIndex.contains(foldedKey))
                continue; // the first key of a name wins
            k.value = doc.decode(doc.value(si, rawKey));
            k.pathKey = isPath && isPathKeyName(foldedKey);
            s.keyIndex.insert(foldedKey, int(s.keys.size()));
            s.keys.push_back(std::move(k));
        }
        if (isPath) {
            // The path ends at the first number whose value is missing or empty: waypoints 0, 1
            // and 3 give a path of two. A waypoint's place in path is therefore also the number in
            // its key.
            for (int k = 0;; ++k) {
                const std::optional<QString> v = s.value(waypointKey(fmt::waypointPath::waypoint, k));
                if (!v || v->isEmpty())
                    break;
                // An empty name or note reads as none: the editor empties them when it renumbers.
                auto optional = [&](QStringView prefix) {
                    std::optional<QString> text = s.value(waypointKey(prefix, k));
                    return text && !text->isEmpty() ? text : std::nullopt;
                };
                s.path.push_back({*v, optional(fmt::waypointPath::waypointName),
                                  optional(fmt::waypointPath::waypointTip)});
            }
        }
        // Inserted before push_back, so the present size is the index the section is about to get.
        m_index.insert(folded, int(m_sections.size()));
        m_sections.push_back(std::move(s));
    }
}

const MissionRecords::Section *MissionRecords::find(QStringView name) const
{
    const auto it = m_index.constFind(FoldName(name));
    return it == m_index.constEnd() ? nullptr : &m_sections[size_t(*it)];
}

// There are three outcomes: a plain value, a reference with its text, and a reference whose
// strings section or key is missing, where isReference is true but text is not set.
MissionRecords::Reference MissionRecords::reference(QStringView value) const
{
    Reference r;
    if (value.size() <= 2 || value.front() != fmt::strings::referenceMarker)
        return r;
    r.isReference = true;
    if (const Section *s = find(fmt::strings::section))
        r.text = s->value(fmt::strings::key(value.sliced(1, value.size() - 2)));
    return r;
}

// Neither the order of the keys nor the sections' own names matter. counted rises for each plain
// key of a found equal in b and falls for each plain key of b, so 3 equal keys against 4 leave -1
// and the result is false. This works because a section holds each key name once.
bool SameContent(const MissionRecords::Section &a, const MissionRecords::Section &b)
{
    if (a.path != b.path)
        return false;
    qsizetype counted = 0;
    for (const MissionRecords::Key &k : a.keys) {
        if (k.pathKey)
            continue;
        const MissionRecords::Key *other = b.find(k.name);
        if (!other || other->pathKey || other->value != k.value)
            return false;
        ++counted;
    }
    for (const MissionRecords::Key &k : b.keys)
        if (!k.pathKey)
            --counted;
    return counted == 0;
}

QString ShownValue(const MissionRecords &mission, QStringView value)
{
    const MissionRecords::Reference r = mission.reference(value);
    if (!r.isReference)
        return shownPlain(value);
    if (!r.text)
        return value.toString() + QStringLiteral(" (no text)");
    // One arg call fills both places, so a "%2" inside the value is not taken for a placeholder.
    return QStringLiteral("%1 (-> %2)").arg(value, shownPlain(*r.text));
}

// Joins the id, the name and the number of waypoints, as far as the section has them. Sections
// without any of these give an empty text, and the callers then leave out the parentheses.
QString RecordDescription(const MissionRecords &mission, const MissionRecords::Section &section)
{
    // Names are shown as the editor shows them: a reference by the text it refers to.
    auto text = [&](const QString &value) {
        const MissionRecords::Reference r = mission.reference(value);
        return r.isReference && r.text && !r.text->isEmpty() ? *r.text : value;
    };
    QStringList parts;
    const QString idKey = RecordIdKey(section.kind);
    if (!idKey.isEmpty())
        if (const auto id = section.value(idKey); id && !id->isEmpty())
            parts.append(idKey + u' ' + *id);
    const bool isMission = section.kind.isEmpty() && FoldName(section.name) == kMission;
    const QString nameKey = isMission ? fmt::mission::title.toString() : fmt::unit::name.toString();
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

// Both temporaries live until the whole expression ends, so the references inside the Differ hold
// for the full run.
MissionDifference DiffMissions(const QByteArray &a, const QByteArray &b)
{
    return DiffMissions(MissionRecords(a), MissionRecords(b));
}

QStringList DiffStatLines(const MissionDifference &difference)
{
    QStringList lines;
    for (const DiffCounts &c : difference.counts) {
        QString l = QStringLiteral("%1: %2 added, %3 removed, %4 changed").arg(c.kind).arg(c.added).arg(c.removed).arg(c.changed);
        if (c.moved)
            l += QStringLiteral(", %1 moved").arg(c.moved);
        if (c.waypointsMoved)
            l += QStringLiteral(", %1 waypoints moved").arg(c.waypointsMoved);
        lines.append(l);
    }
    return lines;
}

// Does not insist on a regular file: git passes /dev/null for a side that lacks the file, and that
// reads as an empty mission.
bool ReadMissionBytes(const QString &path, QByteArray &bytes, QString *why)
{
    if (QFileInfo(path).isDir()) {
        if (why)
            *why = QStringLiteral("it is a folder");
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = f.errorString();
        return false;
    }
    bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (why)
            *why = f.errorString();
        return false;
    }
    return true;
}

namespace {

const char kDiffUsage[] = "usage: brisca-tool diff A B [--stat]\n"
                          "       brisca-tool diff --git PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE\n";

} // namespace

// Returns 0 when the missions read the same, 1 when they differ and 2 for wrong arguments or an
// unreadable file; with --git the status is 0 throughout. --stat has to stand before --git, since
// whatever follows --git is kept as a plain argument.
int RunDiffCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    bool stat = false;
    bool git = false;
    QStringList files;
    for (const QString &a : args) {
        if (git)
            files.append(a); // git's own arguments, whatever they look like
        else if (a == QLatin1String("--stat"))
            stat = true;
        else if (a == QLatin1String("--git"))
            git = true;
        else
            files.append(a);
    }
    // git stops with "external diff died" on any status but 0, so a driver always succeeds.
    const int failed = git ? 0 : 2;

    QString pathA, pathB, header;
    if (git) {
        if (files.size() == 1) {
            out << "* Unmerged path " << files[0] << '\n';
            return 0;
        }
        // Seven arguments, or nine when git found a rename (the new path and a similarity).
        if (files.size() != 7 && files.size() != 9) {
            err << kDiffUsage;
            return failed;
        }
        // Counted from 0 after --git: 0 is the path, 1 the old file and 4 the new one; with nine
        // arguments 7 is the new path.
        pathA = files[1];
        pathB = files[4];
        header = QStringLiteral("brisca diff a/%1 b/%2").arg(files[0], files.size() == 9 ? files[7] : files[0]);
    } else {
        if (files.size() != 2) {
            err << kDiffUsage;
            return failed;
        }
        pathA = files[0];
        pathB = files[1];
    }
    QByteArray a, b;
    QString why;
    const bool readA = ReadMissionBytes(pathA, a, &why);
    // The second file is read only if the first could be, so why belongs to the path that readA
    // picks below.
    if (!readA || !ReadMissionBytes(pathB, b, &why)) {
        err << "brisca-tool: cannot read " << (readA ? pathB : pathA) << ": " << why << '\n';
        return failed;
    }
    const MissionDifference d = DiffMissions(a, b);
    if (git)
        out << header << '\n';
    const QStringList lines = stat ? DiffStatLines(d) : d.lines;
    for (const QString &l : lines)
        out << l << '\n';
    // Files with different bytes can read the same, for instance when only a repeated section,
    // which is ignored, has changed. The note explains a header with no lines under it.
    if (git && d.same())
        out << "(the missions read the same)\n";
    out.flush();
    return git ? 0 : (d.same() ? 0 : 1);
}

} // namespace brisca
