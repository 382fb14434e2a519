#pragma once
// A three-way merge of missions key by key, for people and for git's merge driver: a key
// changed on one side takes that side's value, a waypoint path merges as one value, records
// added on both sides under one number are both kept. The result is OURS's bytes with only
// the merged keys' lines changed.
#include "foundation/mission_diff.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QTextStream;

namespace brisca {

// What the merge does to OURS, in order.
struct MergeOperation
{
    enum class Kind { SetKey, DeleteKey, DeleteSection, AddSection };
    Kind kind = Kind::SetKey;
    QString section;
    QString key;                                   // SetKey, DeleteKey
    QString value;                                 // SetKey: the value as it must read back
    std::vector<std::pair<QString, QString>> keys; // AddSection: names and values in order
};

// Which side unresolved conflicts take: none (they stay conflicts and keep OURS's value),
// or all of them OURS's or THEIRS's.
enum class MergeFavour { None, Ours, Theirs };

struct MissionMergeResult
{
    std::vector<MergeOperation> operations;
    // "unit.12 position_lat: ours N51 17.650, theirs N51 19.000, base N51 16.000"
    QStringList conflicts;
    // What the merge did beyond taking values: records renumbered, references rewritten.
    QStringList notes;
    bool clean() const { return conflicts.isEmpty(); }
};

MissionMergeResult MergeMissions(const MissionRecords &base, const MissionRecords &ours,
                                 const MissionRecords &theirs, MergeFavour favour = MergeFavour::None);

// Applies the operations to OURS's bytes: removals take only their lines, values change
// only their key's line, new keys and sections go where the store puts them. False, with
// the reason, when a value cannot be stored in OURS's encoding.
bool ApplyMergeOperations(const QByteArray &ours, const std::vector<MergeOperation> &operations,
                          QByteArray &result, QString *why = nullptr);

// Removes keys and sections from a profile file's bytes in place: a key removal takes only
// that key's line (the first of its name, in the first section of its name), a section
// removal that section's lines (its header up to the next header). Every other byte stays.
// These stand in for the store's removal until the merge can use it.
class ProfileLineRemover
{
public:
    explicit ProfileLineRemover(const QByteArray &fileBytes);
    // False when there is no such key or section.
    bool removeKey(QStringView section, QStringView key);
    bool removeSection(QStringView section);
    QByteArray bytes() const;

private:
    struct Line
    {
        qsizetype begin = 0, end = 0; // with its line break
        bool header = false;
        // The name of a header's section or of a key line's key, in m_text.
        qsizetype nameBegin = 0, nameEnd = 0;
        bool isKey = false;
        bool removed = false;
    };
    bool encodeName(QStringView name, QByteArray &out) const;
    int firstSection(const QByteArray &folded);
    bool named(const Line &line, const QByteArray &folded) const;

    QByteArray m_text; // the bytes after a byte-order mark; UTF-16 held as UTF-8
    QByteArray m_bom;
    int m_utf16 = 0; // 0 none, 1 little-endian, 2 big-endian
    std::vector<Line> m_lines;
    std::vector<int> m_headers;                        // the header lines, in file order
    QHash<QByteArray, std::vector<int>> m_headerIndex; // folded name -> its headers, made on first use
};

// brisca-tool merge BASE OURS THEIRS [-o OUT] [--ours|--theirs]. `args` are those after the
// command name. Without -o the result replaces OURS. Returns 0 on a clean merge, 1 when
// conflicts remain (OUT then holds OURS's values there), 2 on an error.
int RunMergeCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace brisca
