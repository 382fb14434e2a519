#pragma once
// A three-way merge of missions key by key, for people and for git's merge driver: a key
// changed on one side takes that side's value, a waypoint path merges as one value, records
// added on both sides under one number are both kept. The result is OURS's bytes with only
// the merged keys' lines changed.
#include "vcs/mission_diff.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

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
// only their key's line, new keys and sections go where the store puts them. Refused, with
// the reason, when a value cannot be stored in OURS's encoding.
Result<QByteArray> ApplyMergeOperations(const QByteArray &ours, const std::vector<MergeOperation> &operations);

// Writes a merge's result to path, refused as the store refuses (a read-only file, a folder
// that does not exist or cannot be written) and for a folder in its place; a FIFO or device is
// written into. `held`, when given, is what path was read as for the merge: a result the same
// as it writes nothing, and it is not read again. A file that cannot be read is never replaced.
Result<> WriteMergedMission(const QString &path, const QByteArray &bytes, const QByteArray *held = nullptr);

} // namespace brisca
