#pragma once
// Finding records by what the user remembers of them: the units, unit types, formations,
// waypoint paths and runways of a mission whose name, id or type id contains a text.
#include <QString>

#include <vector>

namespace brisca {

// One record that matched, with the texts the editors show for it (a %name% is resolved).
struct RecordMatch
{
    QString section; // "unit.12"
    QString kind;    // "unit", "unit type", "formation", "waypoint path", "runway"
    QString id;      // id; "" for unit types, whose identifier is their type id
    QString name;    // name; a runway's is the name its catalogue entry gives
    QString typeId;  // type_id of a unit or unit type; "" for the other kinds

    bool operator==(const RecordMatch &) const = default;
};

// Every record a search looks at in `missionPath`: units, then unit types, formations,
// waypoint paths and runways, each kind by index and read up to its first gap (formations end
// at the first index without an id). Runway names come from the runways catalogue of
// `settingsPath` when one is given. The mission is looked at once, through one reader.
std::vector<RecordMatch> SearchableRecords(const QString &missionPath, const QString &settingsPath = {});

// Those of `records` whose name, id or type id contains `text`, without regard to letter
// case, in their order. An empty text matches nothing.
std::vector<RecordMatch> MatchRecords(const std::vector<RecordMatch> &records, const QString &text);

// MatchRecords on the SearchableRecords of the mission as it is now.
std::vector<RecordMatch> SearchRecords(const QString &missionPath, const QString &text,
                                       const QString &settingsPath = {});

// The line a match is listed as: "unit.12  id 1003  Spitfire Mk I  (type 1101)"; parts the
// record lacks are left out.
QString RecordMatchLine(const RecordMatch &match);

} // namespace brisca
