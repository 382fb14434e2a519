#include "store/profile_document.h"

#include "base/ansi.h"
#include "base/text.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <string>

namespace brisca {
namespace {

// Sections of more keys than this get a name table; smaller ones are searched in order,
// which is as fast for a dozen short names and costs nothing per key.
constexpr quint32 kTableFrom = 24;

inline bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

inline char foldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// Eight letters at once: 0x20 added to each byte from 'A' to 'Z'.
inline quint64 foldCase8(quint64 x)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    const quint64 low = x & (0x7F * ones);
    const quint64 fromA = low + (0x80 - 'A') * ones;     // high bit set from 'A' on
    const quint64 pastZ = low + (0x80 - 'Z' - 1) * ones; // high bit set past 'Z'
    const quint64 upper = fromA & ~pastZ & ~x & (0x80 * ones);
    return x | (upper >> 2);
}

// Equal but for the case of ASCII letters.
inline bool sameFolded(const char *a, const char *b, qsizetype n)
{
    for (; n >= 8; n -= 8, a += 8, b += 8) {
        quint64 x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y && foldCase8(x) != foldCase8(y))
            return false;
    }
    for (qsizetype i = 0; i < n; ++i)
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    return true;
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && sameFolded(a.data(), b.data(), a.size());
}

quint32 nameHash(QByteArrayView name)
{
    quint32 h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(foldCase(c));
        h *= 16777619u;
    }
    return h;
}

QByteArrayView trimmed(QByteArrayView v)
{
    qsizetype b = 0, e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

// The value the reader sees in the bytes after '=': trimmed, one outer quote pair removed.
QByteArrayView readerValue(QByteArrayView region)
{
    QByteArrayView v = trimmed(region);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    return v;
}

// The three line breaks, as one byte where a record keeps the one it was written with.
constexpr QByteArrayView kBreaks[] = {"\r\n", "\n", "\r"};

quint8 breakCode(QByteArrayView b)
{
    return b == "\n" ? 1 : b == "\r" ? 2 : 0;
}

size_t tableSize(size_t count)
{
    size_t n = 8;
    while (n < count * 2)
        n *= 2;
    return n;
}

} // namespace

// ---- edits ----------------------------------------------------------------

constexpr quint32 kNoId = UINT32_MAX;
constexpr quint8 kNoBreak = 0xFF;

// Ids by the hash of a name, open addressing; the caller compares the names themselves.
class IdTable
{
public:
    template <class Match>
    quint32 find(quint32 h, Match match) const
    {
        if (m_slots.empty())
            return kNoId;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot &s = m_slots[i];
            if (s.id == kNoId)
                return kNoId;
            if (s.hash == h && match(s.id))
                return s.id;
        }
    }
    void insert(quint32 h, quint32 id)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        place(h, id);
        ++m_count;
    }

private:
    struct Slot
    {
        quint32 hash;
        quint32 id;
    };
    void place(quint32 h, quint32 id)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = h & mask;
        while (m_slots[i].id != kNoId)
            i = (i + 1) & mask;
        m_slots[i] = {h, id};
    }
    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 16 : old.size() * 2, Slot{0, kNoId});
        for (const Slot &s : old)
            if (s.id != kNoId)
                place(s.hash, s.id);
    }
    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

// What was changed since the file was read. Added names and values live in one arena and
// are found through hash tables, so a batch of a hundred thousand new keys costs no
// allocation per key.
struct ProfileDocument::Edits
{
    struct Span
    {
        quint32 at = 0, size = 0;
    };
    // A key added to a section of the text, or to a section added at the end; the keys of one
    // place are chained in the order they are written.
    struct Added
    {
        quint32 section;
        Span name, value;
        quint8 lineBreak; // the file's line break when the key was added
        quint32 next = kNoId;
        bool removed = false;
    };
    struct Chain
    {
        quint32 first = kNoId, last = kNoId;
    };
    // Keys added to a section of the text, written at the start of a line (or the text's end).
    struct Group
    {
        quint32 anchor = 0;
        Chain keys;
    };
    // The keys added to one section are searched in order while they are few, and through
    // the table once they are many: most sections get a dozen, a few get thousands.
    struct Owner
    {
        quint32 count = 0;
        bool indexed = false;
    };
    struct SectionEdit
    {
        bool deleted = false;
        std::vector<Group> groups; // by anchor
        Owner owner;
    };
    struct Created
    {
        Span name;
        quint8 lineBreak;
        Chain keys;
        bool removed = false;
        Owner owner;
    };

    explicit Edits(quint32 sourceSections) : firstCreated(sourceSections) {}
    const quint32 firstCreated; // section numbers from here on are created ones

    std::string arena;
    std::vector<Added> added;
    IdTable addedByName; // (section, name) -> added, for sections of many added keys
    std::vector<Created> created;
    IdTable createdByName;
    QHash<quint32, Span> values;      // key of the text -> the bytes that replace those after '='
    QHash<quint32, bool> deletedKeys; // keys of the text whose lines go
    QHash<quint32, SectionEdit> sections;
    // The file's first line break once the first line has gone (see breakNow).
    bool breakKnown = false;
    QByteArray lineBreak;
    // The line break given to a last line that had none, when a line was added after it; it
    // belongs to that line and goes if the line goes.
    quint8 finalBreak = kNoBreak;

    Span store(QByteArrayView b)
    {
        const Span s{quint32(arena.size()), quint32(b.size())};
        if (b.data() >= arena.data() && b.data() < arena.data() + arena.size())
            arena.append(b.toByteArray().constData(), size_t(b.size())); // its own bytes: copied before it grows
        else
            arena.append(b.data(), size_t(b.size()));
        return s;
    }
    QByteArrayView view(Span s) const { return QByteArrayView(arena.data() + s.at, s.size); }

    static quint32 keyHash(quint32 section, QByteArrayView name) { return nameHash(name) ^ (section * 0x9E3779B9u); }
    quint32 scan(const Chain &chain, QByteArrayView name) const
    {
        for (quint32 id = chain.first; id != kNoId; id = added[id].next)
            if (!added[id].removed && sameName(view(added[id].name), name))
                return id;
        return kNoId;
    }
    quint32 findAdded(quint32 section, QByteArrayView name) const
    {
        if (section >= firstCreated) {
            const Created &c = created[section - firstCreated];
            if (!c.owner.indexed)
                return scan(c.keys, name);
        } else {
            const auto it = sections.constFind(section);
            if (it == sections.constEnd())
                return kNoId;
            if (!it->owner.indexed) {
                for (const Group &g : it->groups)
                    if (const quint32 id = scan(g.keys, name); id != kNoId)
                        return id;
                return kNoId;
            }
        }
        return addedByName.find(keyHash(section, name), [&](quint32 id) {
            const Added &a = added[id];
            return !a.removed && a.section == section && sameName(view(a.name), name);
        });
    }
    void add(quint32 section, QByteArrayView name, QByteArrayView value, quint8 lineBreak, Chain &chain)
    {
        const quint32 id = quint32(added.size());
        added.push_back({section, store(name), store(value), lineBreak});
        if (chain.last == kNoId)
            chain.first = id;
        else
            added[chain.last].next = id;
        chain.last = id;
        Owner &owner = section >= firstCreated ? created[section - firstCreated].owner : sections[section].owner;
        if (owner.indexed) {
            addedByName.insert(keyHash(section, name), id);
        } else if (++owner.count > kTableFrom) {
            owner.indexed = true;
            auto index = [&](const Chain &c) {
                for (quint32 i = c.first; i != kNoId; i = added[i].next)
                    addedByName.insert(keyHash(section, view(added[i].name)), i);
            };
            if (section >= firstCreated)
                index(created[section - firstCreated].keys);
            else
                for (const Group &g : sections[section].groups)
                    index(g.keys);
        }
    }
    bool empty(const Chain &chain) const
    {
        for (quint32 id = chain.first; id != kNoId; id = added[id].next)
            if (!added[id].removed)
                return false;
        return true;
    }
    template <class F>
    void forEach(const Chain &chain, F f) const
    {
        for (quint32 id = chain.first; id != kNoId; id = added[id].next)
            if (!added[id].removed)
                f(added[id]);
    }
    quint32 findCreated(QByteArrayView name) const
    {
        return createdByName.find(nameHash(name), [&](quint32 id) {
            return !created[id].removed && sameName(view(created[id].name), name);
        });
    }
};

ProfileDocument::ProfileDocument() = default;
ProfileDocument::~ProfileDocument() = default;
ProfileDocument::ProfileDocument(ProfileDocument &&) noexcept = default;
ProfileDocument &ProfileDocument::operator=(ProfileDocument &&) noexcept = default;

void ProfileDocument::discardEdits()
{
    m_edits.reset();
    ++m_sectionChanges;
}

ProfileDocument::Edits &ProfileDocument::edits()
{
    if (!m_edits)
        m_edits = std::make_unique<Edits>(quint32(m_sections.size()));
    return *m_edits;
}

// ---- parsing ----------------------------------------------------------------

ProfileDocument::ProfileDocument(QByteArray fileBytes)
    : m_fileBytes(std::move(fileBytes))
{
    const QByteArray &f = m_fileBytes;
    if (f.size() > kMaxSize) {
        m_tooLarge = true;
        return;
    }
    if (f.startsWith("\xFF\xFE") || f.startsWith("\xFE\xFF")) {
        // UTF-16 files are parsed as UTF-8: every structural byte is ASCII either way.
        m_encoding = f.startsWith("\xFF\xFE") ? Encoding::Utf16LE : Encoding::Utf16BE;
        m_bom = f.left(2);
        const qsizetype units = (f.size() - 2) / 2;
        QString text(units, Qt::Uninitialized);
        const uchar *src = reinterpret_cast<const uchar *>(f.constData()) + 2;
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(m_encoding == Encoding::Utf16LE ? qFromLittleEndian<quint16>(src + 2 * i)
                                                            : qFromBigEndian<quint16>(src + 2 * i));
        m_text = text.toUtf8();
        if (m_text.size() > kMaxSize) {
            m_text.clear();
            m_tooLarge = true;
            return;
        }
    } else if (f.startsWith("\xEF\xBB\xBF")) {
        m_bom = f.left(3);
        // A view of the bytes after the mark, which this document keeps unchanged.
        m_text = QByteArray::fromRawData(f.constData() + 3, f.size() - 3);
    } else {
        m_text = f; // shares the bytes
    }
    parse();
}

void ProfileDocument::parse()
{
    const char *d = m_text.constData();
    const quint32 n = quint32(m_text.size());
    // Room for every key line and header at once: growing would hold two copies a moment.
    // Each has its '=' or '['; room that stays unused is never touched, so costs no memory.
    auto occurrences = [d, n](char c) {
        size_t count = 0;
        for (const char *p = d, *e = d + n; (p = static_cast<const char *>(std::memchr(p, c, size_t(e - p)))); ++p)
            ++count;
        return count;
    };
    m_keys.reserve(occurrences('='));
    m_sections.reserve(occurrences('['));

    bool breakSeen = false;
    quint32 pos = 0;
    while (pos < n) {
        const quint32 ls = pos;
        quint32 le = ls;
        while (le < n && !isBreak(d[le]))
            ++le;
        quint32 end = le;
        if (end < n) {
            end += (d[end] == '\r' && end + 1 < n && d[end + 1] == '\n') ? 2 : 1;
            if (!breakSeen) {
                m_break = m_text.sliced(le, end - le);
                m_firstBreak = le;
                breakSeen = true;
            }
        }
        pos = end;

        quint32 t0 = ls, t1 = le;
        while (t0 < t1 && isBlank(d[t0]))
            ++t0;
        while (t1 > t0 && isBlank(d[t1 - 1]))
            --t1;
        if (t0 == t1)
            continue;

        if (d[t0] == '[') {
            quint32 rb = t1 - 1;
            while (rb > t0 && d[rb] != ']')
                --rb;
            if (rb > t0) {
                quint32 nb = t0 + 1, ne = rb;
                while (nb < ne && isBlank(d[nb]))
                    ++nb;
                while (ne > nb && isBlank(d[ne - 1]))
                    --ne;
                m_sections.push_back(Section{ls, end, nb, ne - nb, quint32(m_keys.size()), 0, kNone});
                continue;
            }
        }
        if (m_sections.empty() || d[t0] == ';')
            continue; // lines before the first section are kept, never read; comments likewise
        const char *eq = static_cast<const char *>(std::memchr(d + t0, '=', size_t(t1 - t0)));
        if (!eq)
            continue;
        m_keys.push_back(Key{t0, quint32(eq - d), le});
        ++m_sections.back().keyCount;
    }

    // Name tables: every section, and the keys of large sections. The first of a name wins.
    m_sectionSlots.assign(tableSize(m_sections.size()), Slot{0, kNone});
    const size_t sectionMask = m_sectionSlots.size() - 1;
    size_t keyTables = 0;
    for (quint32 id = 0; id < m_sections.size(); ++id) {
        const QByteArrayView name = sectionName(m_sections[id]);
        const quint32 h = nameHash(name);
        for (size_t i = h & sectionMask;; i = (i + 1) & sectionMask) {
            Slot &s = m_sectionSlots[i];
            if (s.id == kNone) {
                s = {h, id};
                break;
            }
            if (s.hash == h && sameName(sectionName(m_sections[s.id]), name))
                break;
        }
        if (m_sections[id].keyCount >= kTableFrom)
            keyTables += tableSize(m_sections[id].keyCount);
    }
    if (keyTables == 0)
        return;
    m_keySlots.assign(keyTables, Slot{0, kNone});
    size_t next = 0;
    for (Section &sec : m_sections) {
        if (sec.keyCount < kTableFrom)
            continue;
        sec.keySlots = quint32(next);
        const size_t size = tableSize(sec.keyCount);
        Slot *table = m_keySlots.data() + next;
        next += size;
        for (quint32 k = sec.firstKey; k < sec.firstKey + sec.keyCount; ++k) {
            const QByteArrayView name = keyName(m_keys[k]);
            const quint32 h = nameHash(name);
            for (size_t i = h & (size - 1);; i = (i + 1) & (size - 1)) {
                Slot &s = table[i];
                if (s.id == kNone) {
                    s = {h, k};
                    break;
                }
                if (s.hash == h && sameName(keyName(m_keys[s.id]), name))
                    break;
            }
        }
    }
}

// ---- positions ----------------------------------------------------------

QByteArrayView ProfileDocument::keyName(const Key &k) const
{
    const char *d = m_text.constData();
    quint32 e = k.eq;
    while (e > k.name && isBlank(d[e - 1]))
        --e;
    return QByteArrayView(d + k.name, e - k.name);
}

quint32 ProfileDocument::sectionEnd(quint32 section) const
{
    return section + 1 < m_sections.size() ? m_sections[section + 1].header : quint32(m_text.size());
}

quint32 ProfileDocument::lineStart(quint32 pos) const
{
    const char *d = m_text.constData();
    while (pos > 0 && !isBreak(d[pos - 1]))
        --pos;
    return pos;
}

quint32 ProfileDocument::lineBreakEnd(quint32 end) const
{
    const char *d = m_text.constData();
    const quint32 n = quint32(m_text.size());
    if (end >= n)
        return n;
    return end + ((d[end] == '\r' && end + 1 < n && d[end + 1] == '\n') ? 2 : 1);
}

bool ProfileDocument::keyDeleted(quint32 key) const
{
    return m_edits && !m_edits->deletedKeys.isEmpty() && m_edits->deletedKeys.contains(key);
}

bool ProfileDocument::sectionDeleted(quint32 section) const
{
    if (!m_edits || m_edits->sections.isEmpty())
        return false;
    const auto it = m_edits->sections.constFind(section);
    return it != m_edits->sections.constEnd() && it->deleted;
}

// ---- reading ------------------------------------------------------------

quint32 ProfileDocument::sourceKey(quint32 section, QByteArrayView name) const
{
    const Section &s = m_sections[section];
    const quint32 last = s.firstKey + s.keyCount;
    quint32 from = s.firstKey;
    if (s.keySlots != kNone) {
        const size_t size = tableSize(s.keyCount);
        const Slot *table = m_keySlots.data() + s.keySlots;
        const quint32 h = nameHash(name);
        quint32 id = kNone;
        for (size_t i = h & (size - 1);; i = (i + 1) & (size - 1)) {
            if (table[i].id == kNone)
                return kNone;
            if (table[i].hash == h && sameName(keyName(m_keys[table[i].id]), name)) {
                id = table[i].id;
                break;
            }
        }
        if (!keyDeleted(id))
            return id;
        from = id + 1; // a later key of the name takes the place of one removed
    }
    const char *d = m_text.constData();
    const qsizetype size = name.size();
    const char first = size > 0 ? foldCase(name[0]) : '\0';
    for (quint32 i = from; i < last; ++i) {
        const Key &k = m_keys[i];
        // Most names differ in length or in their first letter.
        if (qsizetype(k.eq - k.name) < size || (size > 0 && foldCase(d[k.name]) != first))
            continue;
        quint32 e = k.eq;
        while (e > k.name && isBlank(d[e - 1]))
            --e;
        if (qsizetype(e - k.name) == size && sameFolded(d + k.name, name.data(), size) && !keyDeleted(i))
            return i;
    }
    return kNone;
}

int ProfileDocument::findSection(QByteArrayView name) const
{
    // Callers read or write several keys of one section in a row.
    if (m_memo.serial == m_sectionChanges && QByteArrayView(m_memo.name.constData(), m_memo.name.size()) == name)
        return m_memo.id;
    const int id = lookUpSection(name);
    if (name.size() <= 64) {
        m_memo.name.resize(name.size());
        std::memcpy(m_memo.name.data(), name.data(), size_t(name.size()));
        m_memo.id = id;
        m_memo.serial = m_sectionChanges;
    }
    return id;
}

int ProfileDocument::lookUpSection(QByteArrayView name) const
{
    if (!m_sectionSlots.empty()) {
        const size_t mask = m_sectionSlots.size() - 1;
        const quint32 h = nameHash(name);
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot &s = m_sectionSlots[i];
            if (s.id == kNone)
                break;
            if (s.hash != h || !sameName(sectionName(m_sections[s.id]), name))
                continue;
            if (!sectionDeleted(s.id))
                return int(s.id);
            // Removed: the next section of that name is the first one now.
            for (quint32 j = s.id + 1; j < m_sections.size(); ++j)
                if (!sectionDeleted(j) && sameName(sectionName(m_sections[j]), name))
                    return int(j);
            break;
        }
    }
    if (m_edits && !m_edits->created.empty()) {
        const quint32 c = m_edits->findCreated(name);
        if (c != kNoId)
            return int(m_sections.size() + c);
    }
    return -1;
}

bool ProfileDocument::valueView(int section, QByteArrayView key, QByteArrayView &out) const
{
    if (section < 0)
        return false;
    const quint32 sec = quint32(section);
    if (sec < m_sections.size()) {
        const quint32 k = sourceKey(sec, key);
        if (k != kNone) {
            if (m_edits && !m_edits->values.isEmpty()) {
                const auto it = m_edits->values.constFind(k);
                if (it != m_edits->values.constEnd()) {
                    out = readerValue(m_edits->view(*it));
                    return true;
                }
            }
            out = readerValue(bytes(m_keys[k].eq + 1, m_keys[k].end));
            return true;
        }
    }
    if (!m_edits || m_edits->added.empty())
        return false;
    const quint32 a = m_edits->findAdded(sec, key);
    if (a == kNoId)
        return false;
    out = readerValue(m_edits->view(m_edits->added[a].value));
    return true;
}

QByteArray ProfileDocument::value(int section, QByteArrayView key, bool *found) const
{
    QByteArrayView v;
    const bool present = valueView(section, key, v);
    if (found)
        *found = present;
    return present ? v.toByteArray() : QByteArray();
}

void ProfileDocument::forEachKeyName(int section, const std::function<void(QByteArrayView)> &f) const
{
    if (section < 0)
        return;
    auto name = [&](const Edits::Added &a) { f(m_edits->view(a.name)); };
    if (size_t(section) >= m_sections.size()) {
        m_edits->forEach(m_edits->created[size_t(section) - m_sections.size()].keys, name);
        return;
    }
    const Section &s = m_sections[size_t(section)];
    const std::vector<Edits::Group> *groups = nullptr;
    if (m_edits) {
        const auto it = m_edits->sections.constFind(quint32(section));
        if (it != m_edits->sections.constEnd())
            groups = &it->groups;
    }
    size_t g = 0;
    auto groupsBefore = [&](quint32 pos) {
        for (; groups && g < groups->size() && (*groups)[g].anchor <= pos; ++g)
            m_edits->forEach((*groups)[g].keys, name);
    };
    for (quint32 i = s.firstKey; i < s.firstKey + s.keyCount; ++i) {
        if (groups)
            groupsBefore(lineStart(m_keys[i].name));
        if (!keyDeleted(i))
            f(keyName(m_keys[i]));
    }
    groupsBefore(UINT32_MAX);
}

void ProfileDocument::forEachKey(int section,
                                 const std::function<void(QByteArrayView name, QByteArrayView value)> &f) const
{
    if (section < 0)
        return;
    if (m_edits || size_t(section) >= m_sections.size()) {
        forEachKeyName(section, [&](QByteArrayView name) {
            QByteArrayView value;
            valueView(section, name, value);
            f(name, value);
        });
        return;
    }
    // The text as it was read: a key line gives its own value unless an earlier line of the
    // section has its name, which only a search can tell for sure. Small sections remember the
    // hashes of the names seen, so the search runs only when a hash repeats.
    const Section &s = m_sections[size_t(section)];
    const bool table = s.keySlots != kNone;
    QVarLengthArray<quint32, kTableFrom> seen;
    for (quint32 i = s.firstKey; i < s.firstKey + s.keyCount; ++i) {
        const QByteArrayView name = keyName(m_keys[i]);
        quint32 first = i;
        if (table) {
            first = sourceKey(quint32(section), name);
        } else {
            const quint32 h = nameHash(name);
            if (std::find(seen.cbegin(), seen.cend(), h) != seen.cend())
                first = sourceKey(quint32(section), name);
            seen.append(h);
        }
        const Key &k = m_keys[first];
        f(name, readerValue(bytes(k.eq + 1, k.end)));
    }
}

void ProfileDocument::forEachSectionName(const std::function<void(QByteArrayView)> &f) const
{
    for (quint32 i = 0; i < m_sections.size(); ++i)
        if (!sectionDeleted(i))
            f(sectionName(m_sections[i]));
    if (m_edits)
        for (const Edits::Created &c : m_edits->created)
            if (!c.removed)
                f(m_edits->view(c.name));
}

std::vector<QByteArray> ProfileDocument::keyNames(int section) const
{
    std::vector<QByteArray> names;
    forEachKeyName(section, [&names](QByteArrayView n) { names.push_back(n.toByteArray()); });
    return names;
}

std::vector<QByteArray> ProfileDocument::sectionNames() const
{
    std::vector<QByteArray> names;
    names.reserve(m_sections.size());
    forEachSectionName([&names](QByteArrayView n) { names.push_back(n.toByteArray()); });
    return names;
}

// ---- editing --------------------------------------------------------------

bool ProfileDocument::lastLineLive() const
{
    const quint32 n = quint32(m_text.size());
    const quint32 start = lineStart(n);
    if (m_sections.empty() || start < m_sections.front().header)
        return true; // a line before the first section: never removed
    const quint32 last = quint32(m_sections.size() - 1);
    if (sectionDeleted(last))
        return false;
    const Section &s = m_sections[last];
    if (s.keyCount > 0) {
        const quint32 k = s.firstKey + s.keyCount - 1;
        if (lineStart(m_keys[k].name) == start && keyDeleted(k))
            return false;
    }
    return true;
}

void ProfileDocument::addedAt(quint32 anchor, quint8 lineBreak)
{
    // A line added after a last line without a line break: that line gets one first.
    const quint32 n = quint32(m_text.size());
    if (anchor != n || n == 0 || isBreak(m_text[n - 1]) || m_edits->finalBreak != kNoBreak || !lastLineLive())
        return;
    m_edits->finalBreak = lineBreak;
}

QByteArrayView ProfileDocument::breakNow()
{
    // Lines are added after a line end, so only a removal can take away the file's first line
    // break: that of its first line, which is removable only as the header of the first section.
    if (!m_edits || m_firstBreak == kNone || m_sections.empty() || m_firstBreak < m_sections[0].header ||
        !sectionDeleted(0))
        return m_break;
    if (!m_edits->breakKnown) {
        // The first line break of the text as the edits leave it.
        QByteArray found;
        char pending = 0;
        auto scan = [&](QByteArrayView piece) {
            for (char c : piece) {
                if (pending) {
                    found = (pending == '\r' && c == '\n') ? QByteArray("\r\n") : QByteArray(1, pending);
                    return false;
                }
                if (isBreak(c))
                    pending = c;
            }
            return true;
        };
        const QByteArrayView text(m_text);
        qsizetype pos = 0;
        bool more = true;
        for (const Splice &sp : splices()) {
            more = scan(text.sliced(pos, sp.at - pos)) && scan(sp.inserted);
            pos = sp.at + sp.removed;
            if (!more)
                break;
        }
        if (more)
            scan(text.sliced(pos));
        if (found.isEmpty())
            found = pending ? QByteArray(1, pending) : QByteArray("\r\n");
        m_edits->lineBreak = found;
        m_edits->breakKnown = true;
    }
    return m_edits->lineBreak;
}

bool ProfileDocument::setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    if (m_tooLarge)
        return false;
    const int si = findSection(section);
    if (si < 0) {
        const quint8 brk = breakCode(breakNow());
        Edits &ed = edits();
        const quint32 c = quint32(ed.created.size());
        ed.created.push_back({ed.store(section), brk, {}, false, {}});
        ed.createdByName.insert(nameHash(section), c);
        ++m_sectionChanges;
        ed.add(quint32(m_sections.size() + c), key, value, brk, ed.created.back().keys);
        addedAt(quint32(m_text.size()), brk);
        return true;
    }
    const quint32 sec = quint32(si);
    if (sec < m_sections.size()) {
        const quint32 k = sourceKey(sec, key);
        if (k != kNone) {
            const QByteArrayView original = bytes(m_keys[k].eq + 1, m_keys[k].end);
            if (m_edits) {
                const auto it = m_edits->values.find(k);
                if (it != m_edits->values.end()) {
                    if (m_edits->view(*it) == value)
                        return false;
                    if (original == value)
                        m_edits->values.erase(it);
                    else
                        *it = m_edits->store(value);
                    return true;
                }
            }
            if (original == value)
                return false;
            Edits &ed = edits();
            ed.values.insert(k, ed.store(value));
            return true;
        }
    }
    const quint8 brk = breakCode(breakNow());
    Edits &ed = edits();
    const quint32 a = ed.added.empty() ? kNoId : ed.findAdded(sec, key);
    if (a != kNoId) {
        if (ed.view(ed.added[a].value) == value)
            return false;
        ed.added[a].value = ed.store(value);
        return true;
    }
    if (sec >= m_sections.size()) {
        ed.add(sec, key, value, brk, ed.created[sec - m_sections.size()].keys);
        return true;
    }
    // A new key goes after the section's last key line, as things stand now.
    std::vector<Edits::Group> &groups = ed.sections[sec].groups;
    const Section &s = m_sections[sec];
    quint32 lastSource = kNone;
    for (quint32 i = s.firstKey + s.keyCount; i > s.firstKey; --i)
        if (!keyDeleted(i - 1)) {
            lastSource = i - 1;
            break;
        }
    Edits::Group *lastGroup = nullptr;
    for (auto g = groups.rbegin(); g != groups.rend(); ++g)
        if (!ed.empty(g->keys)) {
            lastGroup = &*g;
            break;
        }
    if (lastGroup && (lastSource == kNone || lastGroup->anchor > lineStart(m_keys[lastSource].name))) {
        ed.add(sec, key, value, brk, lastGroup->keys);
        return true;
    }
    const quint32 anchor = lastSource == kNone ? s.body : lineBreakEnd(m_keys[lastSource].end);
    auto at = std::lower_bound(groups.begin(), groups.end(), anchor,
                               [](const Edits::Group &g, quint32 x) { return g.anchor < x; });
    if (at == groups.end() || at->anchor != anchor)
        at = groups.insert(at, Edits::Group{anchor, {}});
    ed.add(sec, key, value, brk, at->keys);
    addedAt(anchor, brk);
    return true;
}

bool ProfileDocument::removeKey(QByteArrayView section, QByteArrayView key)
{
    if (m_tooLarge)
        return false;
    const int si = findSection(section);
    if (si < 0)
        return false;
    const quint32 sec = quint32(si);
    if (sec < m_sections.size()) {
        const quint32 k = sourceKey(sec, key);
        if (k != kNone) {
            edits().deletedKeys.insert(k, true);
            m_edits->values.remove(k);
            m_edits->breakKnown = false;
            return true;
        }
    }
    if (!m_edits || m_edits->added.empty())
        return false;
    const quint32 a = m_edits->findAdded(sec, key);
    if (a == kNoId)
        return false;
    m_edits->added[a].removed = true;
    return true;
}

bool ProfileDocument::removeSection(QByteArrayView section)
{
    if (m_tooLarge)
        return false;
    const int si = findSection(section);
    if (si < 0)
        return false;
    ++m_sectionChanges;
    if (size_t(si) >= m_sections.size()) {
        Edits::Created &c = m_edits->created[size_t(si) - m_sections.size()];
        c.removed = true;
        m_edits->forEach(c.keys, [](const Edits::Added &a) { const_cast<Edits::Added &>(a).removed = true; });
        return true;
    }
    Edits::SectionEdit &se = edits().sections[quint32(si)];
    se.deleted = true;
    m_edits->breakKnown = false;
    for (const Edits::Group &g : se.groups)
        m_edits->forEach(g.keys, [](const Edits::Added &a) { const_cast<Edits::Added &>(a).removed = true; });
    se.groups.clear();
    return true;
}

// ---- writing ------------------------------------------------------------

std::vector<ProfileDocument::Splice> ProfileDocument::splices() const
{
    std::vector<Splice> out;
    if (!m_edits)
        return out;
    const Edits &ed = *m_edits;
    const quint32 n = quint32(m_text.size());

    // What changes where. A new value comes first: an empty value at the very end of a file
    // without a final line break sits where the break and new lines go, and belongs before
    // them. Added lines come before a removal at the same place.
    enum Kind { Value, FinalBreak, NewKeys, NewSections, Removal };
    struct Event
    {
        quint32 at;
        Kind kind;
        quint32 removed;
        QByteArrayView inserted;       // a new value
        const Edits::Chain *keys;      // keys added to a section
    };
    std::vector<Event> events;
    auto sectionOf = [this](quint32 key) {
        const auto it = std::upper_bound(m_sections.begin(), m_sections.end(), key,
                                         [](quint32 k, const Section &s) { return k < s.firstKey + s.keyCount; });
        return quint32(it - m_sections.begin());
    };
    for (auto it = ed.values.constBegin(); it != ed.values.constEnd(); ++it) {
        const Key &k = m_keys[it.key()];
        if (sectionDeleted(sectionOf(it.key())) || bytes(k.eq + 1, k.end) == ed.view(*it))
            continue;
        events.push_back({k.eq + 1, Value, k.end - (k.eq + 1), ed.view(*it), nullptr});
    }
    for (auto it = ed.deletedKeys.constBegin(); it != ed.deletedKeys.constEnd(); ++it) {
        if (sectionDeleted(sectionOf(it.key())))
            continue;
        const Key &k = m_keys[it.key()];
        const quint32 start = lineStart(k.name);
        events.push_back({start, Removal, lineBreakEnd(k.end) - start, {}, nullptr});
    }
    for (auto it = ed.sections.constBegin(); it != ed.sections.constEnd(); ++it) {
        if (it->deleted) {
            const quint32 start = m_sections[it.key()].header;
            events.push_back({start, Removal, sectionEnd(it.key()) - start, {}, nullptr});
            continue;
        }
        for (const Edits::Group &g : it->groups)
            if (!ed.empty(g.keys))
                events.push_back({g.anchor, NewKeys, 0, {}, &g.keys});
    }
    if (std::any_of(ed.created.begin(), ed.created.end(), [](const Edits::Created &c) { return !c.removed; }))
        events.push_back({n, NewSections, 0, {}, nullptr});
    if (ed.finalBreak != kNoBreak && lastLineLive())
        events.push_back({n, FinalBreak, 0, kBreaks[ed.finalBreak], nullptr});
    std::sort(events.begin(), events.end(),
              [](const Event &a, const Event &b) { return a.at != b.at ? a.at < b.at : a.kind < b.kind; });

    const char *d = m_text.constData();
    quint32 pos = 0;
    char last = '\n'; // the last byte written; the start of the text counts as a line start
    // Each added line ends, and is preceded when the text before it has no final line break,
    // by the line break the file had when it was added.
    auto newLine = [&](QByteArray &bytes, quint8 lineBreak) {
        const char prev = bytes.isEmpty() ? last : bytes.back();
        if (!isBreak(prev))
            bytes.append(kBreaks[lineBreak]);
    };
    auto addKeys = [&](QByteArray &bytes, const Edits::Chain &keys) {
        ed.forEach(keys, [&](const Edits::Added &a) {
            newLine(bytes, a.lineBreak);
            bytes.append(ed.view(a.name)).append('=').append(ed.view(a.value)).append(kBreaks[a.lineBreak]);
        });
    };
    for (const Event &e : events) {
        if (e.at > pos)
            last = d[e.at - 1];
        Splice s{e.at, e.removed, {}};
        switch (e.kind) {
        case FinalBreak:
            s.inserted = e.inserted.toByteArray();
            break;
        case NewKeys:
            addKeys(s.inserted, *e.keys);
            break;
        case NewSections:
            for (const Edits::Created &c : ed.created) {
                if (c.removed)
                    continue;
                newLine(s.inserted, c.lineBreak);
                s.inserted.append('[').append(ed.view(c.name)).append(']').append(kBreaks[c.lineBreak]);
                addKeys(s.inserted, c.keys);
            }
            break;
        case Value:
        case Removal:
            s.inserted = e.inserted.toByteArray();
            break;
        }
        if (!s.inserted.isEmpty())
            last = s.inserted.back();
        pos = e.at + e.removed;
        // Keys placed where a removed line began were added after its removal: the line went
        // first, keeping its last LF as the partner of the CR before it (see below), and the
        // keys follow that LF, as they would in the file the removal left.
        const bool keysAfterJoinedRemoval = e.kind == Removal && e.removed > 0 && !out.empty() &&
                                            out.back().at == e.at && out.back().removed == 0 &&
                                            !out.back().inserted.isEmpty() && e.at > 0 && d[e.at - 1] == '\r' &&
                                            d[e.at + e.removed - 1] == '\n' && e.at + e.removed < n &&
                                            d[e.at + e.removed] == '\n';
        // Touching changes become one, so changes that undo each other are seen as none.
        if (!out.empty() && out.back().at + out.back().removed == s.at) {
            out.back().removed += s.removed;
            out.back().inserted += s.inserted;
            if (keysAfterJoinedRemoval)
                out.back().inserted.prepend('\n');
        } else {
            out.push_back(std::move(s));
        }
    }
    // A CR left just before an LF of the text would read as one CR LF break with it, joining
    // two lines into one: a blank line after a CR-ended new line, or the lines on either side
    // of a removed one. The new line then ends in CR LF; a removal keeps its last LF, which
    // becomes the CR's partner, so every line the text had stays a line of its own.
    for (Splice &s : out) {
        const quint32 end = s.at + s.removed;
        if (end >= n || d[end] != '\n')
            continue;
        if (!s.inserted.isEmpty()) {
            if (s.inserted.back() == '\r')
                s.inserted.append('\n');
        } else if (s.at > 0 && d[s.at - 1] == '\r' && s.removed > 0 && d[end - 1] == '\n') {
            --s.removed;
        }
    }
    out.erase(std::remove_if(out.begin(), out.end(),
                             [this](const Splice &s) {
                                 return QByteArrayView(m_text).sliced(s.at, s.removed) == s.inserted;
                             }),
              out.end());
    return out;
}

bool ProfileDocument::write(const std::vector<Splice> &splices,
                            const std::function<bool(QByteArrayView)> &sink) const
{
    if (!m_bom.isEmpty() && !sink(m_bom))
        return false;
    // UTF-16 files: the text is converted a piece at a time, cut where no character is split.
    QByteArray wide;
    auto piece = [&](QByteArrayView v) {
        if (v.isEmpty())
            return true;
        if (m_encoding == Encoding::Ansi)
            return sink(v);
        constexpr qsizetype kChunk = 1 << 20;
        while (!v.isEmpty()) {
            qsizetype cut = std::min(v.size(), kChunk);
            while (cut < v.size() && cut > 0 && (static_cast<unsigned char>(v[cut]) & 0xC0) == 0x80)
                --cut;
            if (cut == 0)
                cut = v.size();
            const QString text = QString::fromUtf8(v.first(cut));
            wide.resize(2 * text.size());
            uchar *dst = reinterpret_cast<uchar *>(wide.data());
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (m_encoding == Encoding::Utf16LE)
                    qToLittleEndian<quint16>(text[i].unicode(), dst + 2 * i);
                else
                    qToBigEndian<quint16>(text[i].unicode(), dst + 2 * i);
            }
            if (!sink(wide))
                return false;
            v = v.sliced(cut);
        }
        return true;
    };
    const QByteArrayView text(m_text);
    qsizetype pos = 0;
    for (const Splice &s : splices) {
        if (!piece(text.sliced(pos, s.at - pos)) || !piece(s.inserted))
            return false;
        pos = s.at + s.removed;
    }
    return piece(text.sliced(pos));
}

QByteArray ProfileDocument::serialize() const
{
    if (!m_edits)
        return m_fileBytes;
    const std::vector<Splice> changes = splices();
    if (changes.empty())
        return m_fileBytes;
    QByteArray out;
    out.reserve(m_fileBytes.size() + 64);
    write(changes, [&out](QByteArrayView v) {
        out.append(v);
        return true;
    });
    return out;
}

// ---- text ---------------------------------------------------------------

QString ProfileDocument::decode(QByteArrayView bytes) const
{
    return m_encoding == Encoding::Ansi ? AnsiToText(bytes) : QString::fromUtf8(bytes);
}

QString ProfileDocument::decode(QByteArrayView bytes, qsizetype maxChars) const
{
    if (m_encoding == Encoding::Ansi)
        return AnsiToText(bytes.first(std::min(bytes.size(), std::max<qsizetype>(maxChars, 0))));
    QString text = QString::fromUtf8(bytes);
    if (text.size() > maxChars)
        text.truncate(std::max<qsizetype>(maxChars, 0));
    return text;
}

bool ProfileDocument::encode(QStringView text, QByteArray &out) const
{
    if (m_encoding == Encoding::Ansi)
        return TextToAnsi(text, out);
    out = text.toUtf8();
    return true;
}

bool ProfileDocument::encodeName(QStringView name, QByteArray &out) const
{
    return encode(trimBlanks(name), out);
}

bool ProfileDocument::encodeName(QStringView name, NameBuffer &out) const
{
    return encode(trimBlanks(name), out);
}

bool ProfileDocument::encode(QStringView n, NameBuffer &out) const
{
    if (m_encoding == Encoding::Ansi) {
        out.resize(n.size());
        return TextToAnsi(n, out.data());
    }
    const QByteArray utf8 = n.toUtf8();
    out.resize(utf8.size());
    std::memcpy(out.data(), utf8.constData(), size_t(utf8.size()));
    return true;
}

} // namespace brisca
