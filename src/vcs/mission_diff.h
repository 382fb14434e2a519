#pragma once
// Compares two missions in the words of their records and keys ("unit.12 position_lat:
// N51 17.650 -> N51 18.000") instead of lines, for people and for git's diff driver.
#include "base/refusal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brisca {

class ProfileDocument;

// A mission as the readers see it, read from its bytes: the first section of each name, the
// first key of each name in it, every value whole (never cut at a buffer) and raw (a %name%
// reference is kept as written). Names match without regard to ASCII letter case. Names and
// values are views into text the object owns; they live as long as it does.
class MissionRecords
{
public:
    struct Key
    {
        QStringView name;  // as spelt in the file
        QStringView value; // as the store reads it: trimmed, an outer quote pair removed
        // waypoint.K, waypointname.K or waypointtip.K of a waypoint path: part of the path
        bool pathKey = false;
    };
    // Waypoint K of a path: its three keys; a name or note that is absent or empty is none.
    struct Waypoint
    {
        QStringView value;
        std::optional<QStringView> name;
        std::optional<QStringView> tip;
        bool operator==(const Waypoint &) const = default;
    };
    // Finds names among a list without regard to ASCII letter case.
    class NameIndex
    {
    public:
        // True when two of the names are the same.
        bool build(std::span<const QStringView> names);
        // The position of the first name equal to `name`, or -1.
        int find(QStringView name, std::span<const QStringView> names) const;

    private:
        // Short lists are searched one by one: most records have a dozen keys.
        static constexpr size_t kLinearNames = 24;
        bool m_linear = true;
        std::vector<std::pair<uint32_t, int>> m_sorted; // folded hash, position
    };
    struct Section
    {
        QStringView name;      // as spelt in the file
        QStringView kind;      // "unit", "unit_type", "formation", "runway", "waypoint_path"; else ""
        int index = -1;        // the record number of a numbered kind
        std::span<const Key> keys; // in file order
        // Waypoint paths only: waypoints 0 up to the first K whose waypoint.K reads "".
        // Keys numbered from there on are outside the path and count as absent.
        std::vector<Waypoint> path;

        const Key *find(QStringView name) const;
        // As find, trying position `hint` first: records of a kind list their keys alike.
        const Key *find(QStringView name, size_t hint) const;
        std::optional<QStringView> value(QStringView name) const;
        bool isPath() const;

    private:
        friend class MissionRecords;
        std::span<const QStringView> m_names;
        NameIndex m_index;
    };

    MissionRecords() = default;
    explicit MissionRecords(const QByteArray &fileBytes);
    // Sections point into the object's own storage: it moves, but is never copied.
    MissionRecords(const MissionRecords &) = delete;
    MissionRecords &operator=(const MissionRecords &) = delete;
    MissionRecords(MissionRecords &&) noexcept = default;
    MissionRecords &operator=(MissionRecords &&) noexcept = default;

    const std::vector<Section> &sections() const { return m_sections; }
    const Section *find(QStringView name) const;
    // As find, trying position `hint` first and moving it past the section found: walking
    // two missions side by side, their sections mostly come in the same order.
    const Section *find(QStringView name, size_t &hint) const;
    // The strings text a value refers to, when it is a %name% reference; the reference may
    // name a text the mission does not hold.
    struct Reference
    {
        bool isReference = false;
        std::optional<QStringView> text;
    };
    Reference reference(QStringView value) const;

private:
    QStringView keep(const ProfileDocument &doc, QByteArrayView bytes);
    QStringView keep(const QString &text);
    void readPath(Section &s, size_t begin);

    // Text in chunks that never move, so the views stay valid.
    std::vector<QString> m_text;
    std::vector<QString> m_decoded; // texts that did not fit a chunk
    qsizetype m_used = 0;           // characters used in the last chunk
    qsizetype m_firstChunk = 1;
    std::vector<Section> m_sections;
    std::vector<QStringView> m_names;
    NameIndex m_index;
    // The keys of all sections, each section's in one run.
    std::vector<Key> m_keys;
    std::vector<QStringView> m_keyNames;
};

// The record kinds of the mission file, and the key each one is known by.
bool IsRecordKind(QStringView kind);
QStringView RecordIdKey(QStringView kind);

// Whether two sections read the same: the same keys with the same values, paths compared
// as paths (keys after a path's end ignored).
bool SameContent(const MissionRecords::Section &a, const MissionRecords::Section &b);
// Whether two sections hold the same keys with the same values in the same order: the
// quick test that settles most sections.
bool SameKeys(const MissionRecords::Section &a, const MissionRecords::Section &b);

// How a value is shown: "" for an empty one, a %name% reference followed by the text it
// refers to ("%t1% (-> Eagle Day)"), anything else as it is.
QString ShownValue(const MissionRecords &mission, QStringView value);
// "id 1031, Bf 109E": what names a record in one line, the empty string when nothing does.
QString RecordDescription(const MissionRecords &mission, const MissionRecords::Section &section);

// Counts of one kind of record ("unit", ..., "mission", "strings", "other"). Texts of section
// strings count one by one; waypoints moved by a renumbering count apart from their paths.
struct DiffCounts
{
    QString kind;
    int added = 0;
    int removed = 0;
    int changed = 0;
    int moved = 0;
    int waypointsMoved = 0;
};

struct MissionDifference
{
    // One line per difference, in the order of the second mission's records.
    QStringList lines;
    // The kinds that differ, in a fixed order.
    std::vector<DiffCounts> counts;
    bool same() const { return lines.isEmpty(); }
};

MissionDifference DiffMissions(const MissionRecords &a, const MissionRecords &b);
MissionDifference DiffMissions(const QByteArray &a, const QByteArray &b);
// "unit: 1 added, 0 removed, 2 changed", one line per kind that differs.
QStringList DiffStatLines(const MissionDifference &difference);

// The missions of several files' bytes, each read on a thread of its own (they share nothing),
// in the order given.
std::vector<MissionRecords> ReadMissionRecords(const std::vector<QByteArray> &files);

// Reads a whole file as a mission to compare or merge; refused when it is not a file (the null
// device reads as empty) or cannot be read.
Result<QByteArray> ReadMissionBytes(const QString &path);

} // namespace brisca
