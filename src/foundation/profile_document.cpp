/*
 * Parses a text of bracketed sections and key=value lines into byte ranges, finds values by name
 * and turns edits back into file bytes. The constructor settles the encoding and fills m_text;
 * parse() then records sections and items as offsets into it and indexes their names by hash.
 * m_text stays as it is from then on: setValue() appends new names and values to m_arena and notes
 * their offsets. serialize() walks the sections in order and draws on both buffers, so lines
 * nobody edited keep their text.
 */
#include "foundation/profile_document.h"

#include "foundation/ansi.h"
#include "foundation/text.h"

#include <QtEndian>

#include <cstring>

namespace brisca {
namespace {

// Folds ASCII letters only and ignores the locale; other bytes must match exactly. hash() and
// sameName() both rely on it, because names that compare equal must also hash equal.
inline char foldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    return true;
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

} // namespace

// ---- NameIndex ------------------------------------------------------------

uint32_t NameIndex::hash(QByteArrayView name)
{
    // 32-bit FNV-1a over the folded bytes, so "Key" and "KEY" land on the same slot.
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(foldCase(c));
        h *= 16777619u;
    }
    return h;
}

template <class NameOf>
int NameIndex::find(QByteArrayView name, uint32_t h, NameOf nameOf) const
{
    // INT32_MIN means "not found" and also marks a free slot. -1 would not do, since keys added by
    // setValue() have negative ids starting at -1.
    if (m_slots.empty())
        return INT32_MIN;
    const size_t mask = m_slots.size() - 1;
    // Linear probing, wrapping at the end of the table. The loop ends because insert() keeps at
    // least a quarter of the slots free. Slots hold no names, so nameOf fetches one once the full
    // hash matches.
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot &s = m_slots[i];
        if (s.id == INT32_MIN)
            return INT32_MIN;
        if (s.hash == h && sameName(nameOf(s.id), name))
            return s.id;
    }
}

void NameIndex::insert(uint32_t h, int id)
{
    // Keeps the table at most three quarters full: 8 slots take 6 names, and the 7th (28 > 24)
    // doubles them first. Duplicates are not looked for, so callers call find() beforehand when
    // the name may already be present.
    if ((m_count + 1) * 4 > m_slots.size() * 3)
        grow();
    const size_t mask = m_slots.size() - 1;
    size_t i = h & mask;
    while (m_slots[i].id != INT32_MIN)
        i = (i + 1) & mask;
    m_slots[i] = {h, id};
    ++m_count;
}

void NameIndex::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    // The size stays a power of two, which the masks depend on. The stored hashes are enough to
    // place the old slots again, so no name is read, and m_count does not change.
    m_slots.assign(old.empty() ? 8 : old.size() * 2, Slot{0, INT32_MIN});
    const size_t mask = m_slots.size() - 1;
    for (const Slot &s : old) {
        if (s.id == INT32_MIN)
            continue;
        size_t i = s.hash & mask;
        while (m_slots[i].id != INT32_MIN)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

// ---- ProfileDocument ----------------------------------------------------

ProfileDocument::ProfileDocument(QByteArray fileBytes)
    : m_fileBytes(std::move(fileBytes))
{
    const QByteArray &f = m_fileBytes;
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
    } else if (f.startsWith("\xEF\xBB\xBF")) {
        m_bom = f.left(3);
        m_text = f.sliced(3);
    } else {
        m_text = f;
    }
    parse();
}

void ProfileDocument::parse()
{
    const char *d = m_text.constData();
    const qsizetype n = m_text.size();
    bool breakSeen = false;
    bool inSection = false;
    // Without any section header the whole text counts as preamble, and serialize() copies it
    // unread.
    m_preambleEnd = n;
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype ls = pos;
        qsizetype le = ls;
        while (le < n && d[le] != '\r' && d[le] != '\n')
            ++le;
        qsizetype end = le;
        if (end < n) {
            if (d[end] == '\r' && end + 1 < n && d[end + 1] == '\n')
                end += 2;
            else
                end += 1;
            // The first line break found sets the style for lines added later.
            if (!breakSeen) {
                m_break = m_text.sliced(le, end - le);
                breakSeen = true;
            }
        }
        pos = end;

        qsizetype t0 = ls, t1 = le;
        while (t0 < t1 && isBlank(d[t0]))
            ++t0;
        while (t1 > t0 && isBlank(d[t1 - 1]))
            --t1;

        // The name runs to the last ']' of the line, so "[a]b] x" names the section "a]b" and the
        // rest is ignored. With no ']' the line goes on to be treated as an ordinary one.
        if (t0 < t1 && d[t0] == '[') {
            qsizetype rb = t1 - 1;
            while (rb > t0 && d[rb] != ']')
                --rb;
            if (rb > t0) {
                if (!inSection)
                    m_preambleEnd = ls;
                inSection = true;
                Section s;
                s.headerBegin = ls;
                s.headerEnd = end;
                QByteArrayView name = trimmed(QByteArrayView(d + t0 + 1, rb - t0 - 1));
                s.nameBegin = name.data() - d;
                s.nameEnd = s.nameBegin + name.size();
                const int id = int(m_sections.size());
                const uint32_t h = NameIndex::hash(name);
                m_sections.push_back(std::move(s));
                // When a section name repeats, only the first is indexed and answers lookups. The
                // later ones stay in m_sections with their own items, so they are still listed and
                // written back.
                if (m_sectionIndex.find(name, h, [this](int i) { return sectionName(m_sections[i]); }) == INT32_MIN)
                    m_sectionIndex.insert(h, id);
                continue;
            }
        }
        if (!inSection)
            continue; // lines before the first section: kept, never read

        Section &s = m_sections.back();
        const char *eq = (t0 < t1 && d[t0] != ';')
                             ? static_cast<const char *>(std::memchr(d + t0, '=', size_t(t1 - t0)))
                             : nullptr;
        if (!eq) {
            // Neighbouring lines that are not keys merge into one item, so a long comment block
            // costs a single entry.
            if (!s.items.empty() && !s.items.back().isKey && s.items.back().end == ls)
                s.items.back().end = end;
            else
                s.items.push_back(Item{false, false, ls, end});
            continue;
        }
        // For "  Key = 5 " the name is bytes 2 to 5 and the value region bytes 7 to 10, end
        // excluded. Blanks around the value stay in the region; value() trims them on reading.
        Item it;
        it.isKey = true;
        it.begin = ls;
        it.end = end;
        it.nameBegin = t0;
        it.nameEnd = eq - d;
        while (it.nameEnd > it.nameBegin && isBlank(d[it.nameEnd - 1]))
            --it.nameEnd;
        it.valueBegin = eq - d + 1;
        it.valueEnd = le;
        const int id = int(s.items.size());
        const QByteArrayView name(d + it.nameBegin, it.nameEnd - it.nameBegin);
        const uint32_t h = NameIndex::hash(name);
        s.items.push_back(it);
        // The anchor ends up at the last key line. New keys are written right after it, ahead of
        // comments or blank lines that close the section.
        s.anchor = id;
        // As with sections, the first of several equal keys wins; the others are kept only as
        // items.
        if (s.keys.find(name, h, [&s, this](int i) { return itemName(s.items[i]); }) == INT32_MIN)
            s.keys.insert(h, id);
    }
}

// Positions are kept as offsets because m_arena may move its bytes when it grows. A returned view
// is therefore good only until the next edit.
QByteArrayView ProfileDocument::bytesOf(bool created, qsizetype b, qsizetype e) const
{
    const QByteArray &src = created ? m_arena : m_text;
    return QByteArrayView(src.constData() + b, e - b);
}

QByteArrayView ProfileDocument::sectionName(const Section &s) const
{
    return bytesOf(s.created, s.nameBegin, s.nameEnd);
}

QByteArrayView ProfileDocument::itemName(const Item &it) const
{
    return bytesOf(it.created, it.nameBegin, it.nameEnd);
}

QByteArrayView ProfileDocument::valueRegion(const Item &it) const
{
    // A newBegin of zero or more marks a value set after parsing, which replaces the one in
    // m_text.
    if (it.newBegin >= 0)
        return bytesOf(true, it.newBegin, it.newEnd);
    return bytesOf(false, it.valueBegin, it.valueEnd);
}

int ProfileDocument::findSection(QByteArrayView name) const
{
    const int id = m_sectionIndex.find(name, NameIndex::hash(name),
                                       [this](int i) { return sectionName(m_sections[i]); });
    return id == INT32_MIN ? -1 : id;
}

const ProfileDocument::Item *ProfileDocument::findItem(const Section &s, QByteArrayView key) const
{
    // Ids of zero or more index the parsed items; negative ones are the complement of an index
    // into extra, so -1 is extra[0] and -2 is extra[1].
    auto nameOf = [&s, this](int i) { return itemName(i >= 0 ? s.items[i] : s.extra[~i]); };
    const int id = s.keys.find(key, NameIndex::hash(key), nameOf);
    if (id == INT32_MIN)
        return nullptr;
    return id >= 0 ? &s.items[id] : &s.extra[~id];
}

ProfileDocument::Item *ProfileDocument::findItem(Section &s, QByteArrayView key)
{
    return const_cast<Item *>(std::as_const(*this).findItem(std::as_const(s), key));
}

QByteArray ProfileDocument::value(int section, QByteArrayView key, bool *found) const
{
    const Item *it = section >= 0 ? findItem(m_sections[section], key) : nullptr;
    if (found)
        *found = it != nullptr;
    if (!it)
        return {};
    QByteArrayView v = trimmed(valueRegion(*it));
    // Removes one matching pair of quotes after trimming, so blanks inside the quotes survive. A
    // lone quote character is shorter than 2 and stays. An empty value and a missing key both
    // return empty bytes; `found` tells them apart.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    return v.toByteArray();
}

std::vector<QByteArray> ProfileDocument::keyNames(int section) const
{
    std::vector<QByteArray> names;
    if (section < 0)
        return names;
    const Section &s = m_sections[section];
    // Added keys are listed where serialize() writes them: after the last parsed key, or first
    // when the section has none. Repeated key names appear as often as they occur.
    auto addExtra = [&] {
        for (const Item &e : s.extra)
            names.push_back(itemName(e).toByteArray());
    };
    if (s.anchor < 0)
        addExtra();
    for (size_t i = 0; i < s.items.size(); ++i) {
        if (s.items[i].isKey)
            names.push_back(itemName(s.items[i]).toByteArray());
        if (int(i) == s.anchor)
            addExtra();
    }
    return names;
}

std::vector<QByteArray> ProfileDocument::sectionNames() const
{
    std::vector<QByteArray> names;
    names.reserve(m_sections.size());
    for (const Section &s : m_sections)
        names.push_back(sectionName(s).toByteArray());
    return names;
}

// Returns false when nothing changed. The views must not point into m_arena, since appending to it
// can move the bytes they refer to.
bool ProfileDocument::setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    int si = findSection(section);
    if (si < 0) {
        // A new section goes to the end of m_sections and so to the end of the written text.
        Section s;
        s.created = true;
        s.nameBegin = m_arena.size();
        m_arena.append(section);
        s.nameEnd = m_arena.size();
        si = int(m_sections.size());
        m_sections.push_back(std::move(s));
        m_sectionIndex.insert(NameIndex::hash(section), si);
    }
    Section &s = m_sections[si];
    if (Item *it = findItem(s, key)) {
        // Compares the raw region, blanks and quotes included: setting "5" over "A= 5" counts as a
        // change and gives "A=5".
        if (valueRegion(*it) == value)
            return false;
        it->newBegin = m_arena.size();
        m_arena.append(value);
        it->newEnd = m_arena.size();
    } else {
        Item e;
        e.isKey = true;
        e.created = true;
        e.nameBegin = m_arena.size();
        m_arena.append(key);
        e.nameEnd = m_arena.size();
        e.newBegin = m_arena.size();
        m_arena.append(value);
        e.newEnd = m_arena.size();
        s.extra.push_back(e);
        // The push comes first, so the complement of size - 1 names the new element.
        s.keys.insert(NameIndex::hash(key), ~int(s.extra.size() - 1));
    }
    m_edited = true;
    return true;
}

void ProfileDocument::ensureBreak(QByteArray &out) const
{
    // A text may end without a line break; an added line would otherwise run on from the last one.
    // "x=1" followed by a new y becomes two lines.
    if (!out.isEmpty() && out.back() != '\n' && out.back() != '\r')
        out.append(m_break);
}

void ProfileDocument::emitItem(QByteArray &out, const Item &it) const
{
    if (it.created) {
        ensureBreak(out);
        out.append(itemName(it)).append('=').append(valueRegion(it)).append(m_break);
    } else if (it.newBegin >= 0) {
        // Only the value region is exchanged; the indent, the name, the blanks before '=' and the
        // line break stay. Setting 7 turns "Key = 5" into "Key =7".
        out.append(bytesOf(false, it.begin, it.valueBegin))
            .append(valueRegion(it))
            .append(bytesOf(false, it.valueEnd, it.end));
    } else {
        out.append(bytesOf(false, it.begin, it.end));
    }
}

QByteArray ProfileDocument::serialize() const
{
    // Without edits the original bytes go back exactly, with no trip through another encoding.
    if (!m_edited)
        return m_fileBytes;
    QByteArray out;
    out.reserve(m_text.size() + m_arena.size() + 64);
    out.append(bytesOf(false, 0, m_preambleEnd));
    for (const Section &s : m_sections) {
        if (s.created) {
            ensureBreak(out);
            out.append('[').append(sectionName(s)).append(']').append(m_break);
        } else {
            out.append(bytesOf(false, s.headerBegin, s.headerEnd));
        }
        if (s.anchor < 0)
            for (const Item &e : s.extra)
                emitItem(out, e);
        for (size_t i = 0; i < s.items.size(); ++i) {
            emitItem(out, s.items[i]);
            if (int(i) == s.anchor)
                for (const Item &e : s.extra)
                    emitItem(out, e);
        }
    }
    if (m_encoding == Encoding::Ansi)
        return m_bom + out;

    // The parsed text of a UTF-16 file is UTF-8, so it is widened again in the original byte
    // order, two bytes per unit behind the saved mark.
    const QString text = QString::fromUtf8(out);
    QByteArray wide = m_bom;
    wide.resize(m_bom.size() + 2 * text.size());
    uchar *dst = reinterpret_cast<uchar *>(wide.data()) + m_bom.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (m_encoding == Encoding::Utf16LE)
            qToLittleEndian<quint16>(text[i].unicode(), dst + 2 * i);
        else
            qToBigEndian<quint16>(text[i].unicode(), dst + 2 * i);
    }
    return wide;
}

QString ProfileDocument::decode(QByteArrayView bytes) const
{
    return m_encoding == Encoding::Ansi ? AnsiToText(bytes) : QString::fromUtf8(bytes);
}

bool ProfileDocument::encode(QStringView text, QByteArray &out) const
{
    // Can fail only here, when the code page lacks a character; the UTF-16 encodings go through
    // UTF-8 and succeed.
    if (m_encoding == Encoding::Ansi)
        return TextToAnsi(text, out);
    out = text.toUtf8();
    return true;
}

bool ProfileDocument::encodeName(QStringView name, QByteArray &out) const
{
    // parse() stores names trimmed, so a name with blanks around it has to lose them to match.
    return encode(trimBlanks(name), out);
}

} // namespace brisca
