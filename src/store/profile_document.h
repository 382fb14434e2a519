#pragma once
// One profile file in memory: its bytes as they were, a compact index of its sections and
// key lines, and the edits made since it was read. The edits become byte splices of the
// original text when the file is written, so every byte they do not touch stays as it was.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace brisca {

class ProfileDocument
{
public:
    enum class Encoding { Ansi, Utf16LE, Utf16BE };
    // A name in the document's byte form, on the stack for the usual short names.
    using NameBuffer = QVarLengthArray<char, 128>;

    // One change of the text: `removed` bytes at `at` give way to `inserted`.
    struct Splice
    {
        qsizetype at = 0;
        qsizetype removed = 0;
        QByteArray inserted;
    };

    ProfileDocument();
    // Parses the whole file content as read from disk.
    explicit ProfileDocument(QByteArray fileBytes);
    ProfileDocument(ProfileDocument &&) noexcept;
    ProfileDocument &operator=(ProfileDocument &&) noexcept;
    ~ProfileDocument();

    // Files of 4 GiB and more are not indexed; they read as empty and are never written.
    static constexpr qsizetype kMaxSize = qsizetype(UINT32_MAX) - 1;
    bool tooLarge() const { return m_tooLarge; }

    // What the file held when it was read.
    const QByteArray &fileBytes() const { return m_fileBytes; }
    // The parsed text: the bytes after a byte-order mark (a UTF-16 file as UTF-8). Splices
    // count in it.
    const QByteArray &text() const { return m_text; }
    bool edited() const { return m_edits != nullptr; }
    // Forgets every edit: the document is again what was read.
    void discardEdits();

    // What the file holds with the edits, whole. Writing streams it instead (see write).
    QByteArray serialize() const;
    // The edits as splices of text(), in order and not overlapping. None when the edits
    // restored what was there.
    std::vector<Splice> splices() const;
    // Hands the file's bytes with the splices applied (byte-order mark and encoding
    // included) to sink, piece by piece; stops and returns false when sink does.
    bool write(const std::vector<Splice> &splices, const std::function<bool(QByteArrayView)> &sink) const;

    // Names are looked up in the document's own byte form (see encodeName). A section
    // number stays valid until the next edit.
    int findSection(QByteArrayView name) const;
    // The value as the reader sees it: trimmed, outer quote pair removed. It points into the
    // document and stays valid until the next edit.
    bool valueView(int section, QByteArrayView key, QByteArrayView &out) const;
    QByteArray value(int section, QByteArrayView key, bool *found = nullptr) const;
    // Key names of a section, section names of the file, in file order.
    void forEachKeyName(int section, const std::function<void(QByteArrayView)> &f) const;
    void forEachSectionName(const std::function<void(QByteArrayView)> &f) const;
    // Each key name of a section in file order with the value valueView gives for it (the
    // first key of a name wins), in one walk over the section.
    void forEachKey(int section, const std::function<void(QByteArrayView name, QByteArrayView value)> &f) const;
    std::vector<QByteArray> keyNames(int section) const;
    std::vector<QByteArray> sectionNames() const;

    // Sets key of section to value, adding the key or the section when missing.
    // Returns false when nothing changed (the key already holds exactly these bytes).
    bool setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    // Removes the key's line (the first key of that name). False when there is none.
    bool removeKey(QByteArrayView section, QByteArrayView key);
    // Removes the section's lines, from its header up to the next section (the first
    // section of that name). False when there is none.
    bool removeSection(QByteArrayView section);

    // Conversions between the caller's text and this document's bytes.
    QString decode(QByteArrayView bytes) const;
    // At most maxChars characters of the text of bytes.
    QString decode(QByteArrayView bytes, qsizetype maxChars) const;
    bool encode(QStringView text, QByteArray &out) const;
    bool encode(QStringView text, NameBuffer &out) const;
    // A requested name: blanks around it are ignored.
    bool encodeName(QStringView name, QByteArray &out) const;
    bool encodeName(QStringView name, NameBuffer &out) const;
    Encoding encoding() const { return m_encoding; }

private:
    static constexpr quint32 kNone = UINT32_MAX;

    // A key line of the text: 12 bytes whatever its length. Lines that are no keys (blank,
    // comment, odd) have no record: they are written from the text as they are.
    struct Key
    {
        quint32 name; // first byte of the name
        quint32 eq;   // the '='; the name ends before it, less trailing blanks
        quint32 end;  // end of the line, before its line break
    };
    struct Section
    {
        quint32 header;   // first byte of the header line
        quint32 body;     // first byte after the header line's break
        quint32 name, nameSize;
        quint32 firstKey, keyCount;
        quint32 keySlots = kNone; // start of its name table in m_keySlots (large sections only)
    };
    struct Slot
    {
        quint32 hash;
        quint32 id; // kNone: empty
    };
    struct Edits;

    void parse();
    int lookUpSection(QByteArrayView name) const;
    // The line break new lines take: the file's first one, as the edits leave the file.
    QByteArrayView breakNow();
    bool lastLineLive() const;
    void addedAt(quint32 anchor, quint8 lineBreak);
    QByteArrayView bytes(quint32 b, quint32 e) const { return QByteArrayView(m_text.constData() + b, e - b); }
    QByteArrayView keyName(const Key &k) const;
    QByteArrayView sectionName(const Section &s) const { return bytes(s.name, s.name + s.nameSize); }
    quint32 sectionEnd(quint32 section) const;
    quint32 lineStart(quint32 pos) const;
    quint32 lineBreakEnd(quint32 end) const;
    quint32 sourceKey(quint32 section, QByteArrayView name) const;
    bool keyDeleted(quint32 key) const;
    bool sectionDeleted(quint32 section) const;
    Edits &edits();

    QByteArray m_fileBytes; // exactly what was read
    QByteArray m_text;      // what is parsed
    QByteArray m_bom;
    QByteArray m_break = QByteArrayLiteral("\r\n");
    quint32 m_firstBreak = kNone; // where the first line break is
    Encoding m_encoding = Encoding::Ansi;
    bool m_tooLarge = false;
    std::vector<Key> m_keys;
    std::vector<Section> m_sections;
    std::vector<Slot> m_sectionSlots; // first section of each name
    std::vector<Slot> m_keySlots;     // first key of each name, for large sections
    std::unique_ptr<Edits> m_edits;   // none until the first edit
    quint32 m_sectionChanges = 0;     // sections added or removed so far
    // The last section looked up, and what was found.
    struct Memo
    {
        QVarLengthArray<char, 64> name;
        int id = -1;
        quint32 serial = UINT32_MAX;
    };
    mutable Memo m_memo;
};

} // namespace brisca
