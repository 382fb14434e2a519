#pragma once
// One profile file in memory: its bytes as they were, plus an index of sections and keys.
// Edits replace only the value part of a key line or add lines, so serialising an edited
// document changes no other byte of the file.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace brisca {

// Open-addressing table from a case-folded name hash to an entry id; names themselves
// stay in the document's bytes and are compared there.
class NameIndex
{
public:
    static uint32_t hash(QByteArrayView name);
    template <class NameOf>
    int find(QByteArrayView name, uint32_t h, NameOf nameOf) const;
    void insert(uint32_t h, int id);
    bool empty() const { return m_count == 0; }

private:
    struct Slot { uint32_t hash; int id; };
    void grow();
    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

class ProfileDocument
{
public:
    enum class Encoding { Ansi, Utf16LE, Utf16BE };

    ProfileDocument() = default;
    // Parses the whole file content as read from disk.
    explicit ProfileDocument(QByteArray fileBytes);

    // What the file holds on disk right now (original bytes plus the edits).
    QByteArray serialize() const;

    // Names are looked up in the document's own byte form (see encodeName).
    int findSection(QByteArrayView name) const;
    // The value as the reader sees it: trimmed, outer quote pair removed. Empty when absent.
    QByteArray value(int section, QByteArrayView key, bool *found = nullptr) const;
    std::vector<QByteArray> keyNames(int section) const;
    std::vector<QByteArray> sectionNames() const;

    // Sets key of section to value, adding the key or the section when missing.
    // Returns false when nothing changed (the key already holds exactly these bytes).
    bool setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);

    // Conversions between the caller's text and this document's bytes.
    QString decode(QByteArrayView bytes) const;
    bool encode(QStringView text, QByteArray &out) const;
    // A requested name: blanks around it are ignored.
    bool encodeName(QStringView name, QByteArray &out) const;
    Encoding encoding() const { return m_encoding; }

private:
    struct Item {
        // A key line, or a run of lines that are no keys (blank, comment, odd), kept verbatim.
        bool isKey = false;
        bool created = false;     // made by an edit: name and value live in m_arena
        qsizetype begin = 0;      // source: first byte of the line (or run)
        qsizetype end = 0;        // source: one past the line break
        qsizetype nameBegin = 0, nameEnd = 0;   // source or arena
        qsizetype valueBegin = 0, valueEnd = 0; // region after '=' up to the line break
        qsizetype newBegin = -1, newEnd = -1;   // arena: replacement of the value region
    };
    struct Section {
        bool created = false;
        qsizetype headerBegin = 0, headerEnd = 0;   // source header line with its break
        qsizetype nameBegin = 0, nameEnd = 0;       // source or arena
        std::vector<Item> items;
        std::vector<Item> extra; // keys added by edits, emitted after items[anchor]
        int anchor = -1;         // last source key line; -1: right after the header
        NameIndex keys;          // id >= 0: items[id]; id < 0: extra[~id]
    };

    void parse();
    QByteArrayView bytesOf(bool created, qsizetype b, qsizetype e) const;
    QByteArrayView sectionName(const Section &s) const;
    QByteArrayView itemName(const Item &it) const;
    QByteArrayView valueRegion(const Item &it) const;
    const Item *findItem(const Section &s, QByteArrayView key) const;
    Item *findItem(Section &s, QByteArrayView key);
    void emitItem(QByteArray &out, const Item &it) const;
    void ensureBreak(QByteArray &out) const;

    QByteArray m_fileBytes; // exactly what was read
    QByteArray m_text;      // what is parsed: the bytes after a byte-order mark (UTF-16 as UTF-8)
    QByteArray m_bom;
    Encoding m_encoding = Encoding::Ansi;
    QByteArray m_arena;
    QByteArray m_break = QByteArrayLiteral("\r\n");
    qsizetype m_preambleEnd = 0;
    std::vector<Section> m_sections;
    NameIndex m_sectionIndex;
    bool m_edited = false;
};

} // namespace brisca
