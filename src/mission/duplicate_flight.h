#pragma once
// Duplicate Flight: a copy of a formation together with the units its rows name and the
// waypoint path it flies, wired to each other, written in one batch.
#include "base/refusal.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace brisca {

struct DuplicatedRecord
{
    QString from;    // "unit.0"
    QString section; // "unit.7"
    QString fromId;  // the original's id ("1001")
    QString id;      // the copy's id ("1011")
};

struct DuplicatedFlight
{
    // The formation first, then its path (when it has one), then the units in row order.
    std::vector<DuplicatedRecord> made;

    // One line per copy, for the message: "formation.2 (id 6002), a copy of formation.0 (id 6000)".
    QStringList madeLines() const;
};

// Copies "formation." + formationIndex, every unit its rows name (each once) and the path its
// waypoint_path_id names. Each copy goes to the first index of its kind whose presence key
// (id) is empty; a unit copy gets the highest id of its band over all unit sections + 1, the
// formation 6000 + its index, the path 5000 + its index. The copy's rows name the copied units
// and its waypoint_path_id the copied path; is_player_aircraft and players_formation are not
// copied, and keys a reused section held are emptied. Values are copied as the file holds them:
// a %name% reference stays one, so the copy shares its text in section strings (no new strings
// key), and an edit of either edits that text. One undo step, named by the units copied and the
// new path's id: "Duplicate Flight (4 units, path 5003)". Refused, writing
// nothing, when the formation is missing, a row or the path names a record the readers do not
// find, a unit's id lies in no band (1000 to 9999) or its band is full, the new path id is taken,
// the mission cannot be written, or any one key of the copies is refused. One write of the file.
// The refusal names the mission and says why nothing was written.
Result<DuplicatedFlight> DuplicateFlight(const QString &mission, int formationIndex);

} // namespace brisca
