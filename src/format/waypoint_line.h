#pragma once
// Edits one field of a waypoint value in place. The waypoint table's cells and the map's drags
// both go through this, so a change touches only the field it names.
#include <QString>
#include <QStringView>

#include <optional>

namespace brisca {

// The eleven fields of a waypoint value in file order, counted from 0.
enum class WaypointField : int {
    Action = 0,
    Map,
    Latitude,
    Longitude,
    Altitude,
    Pitch,
    Bank,
    Heading,
    Speed,
    Time,
    Cap,
};

// `line` with field `field` (0 to 10) replaced by `value`. Fields are found as the readers
// split them (NextToken on ",", a quoted field may hold commas); the blanks around the old
// field stay, as does every other character of the line. A line of fewer than eleven fields
// is first padded with commas to eleven. None when `field` is out of range or `value` holds
// a comma, a double quote, a line break or NUL, any of which would move the other fields.
std::optional<QString> ReplaceWaypointField(QStringView line, int field, QStringView value);
inline std::optional<QString> ReplaceWaypointField(QStringView line, WaypointField field, QStringView value)
{
    return ReplaceWaypointField(line, int(field), value);
}

} // namespace brisca
