#pragma once
// The values the simulator takes as numbers (altitudes, speeds, points, headings), and which
// texts it can read as one. The checker warns about the others; the windows can mark them.
#include <QString>
#include <QStringView>

#include <span>

namespace brisca {

// Whether `text` is a number the simulator can read: after the blanks at either end, an
// optional sign and ASCII digits with at most one decimal point, a digit on at least one side
// of it ("12", "-3", "+7", "12.5", ".5", "12."). An empty text (or only blanks) is accepted: the
// value is not set. Refused: no digit at all ("angels 12", "-", "."), anything after the number
// ("12abc", "12 ft"), blanks inside ("1 2"), a decimal comma ("1,5"), an exponent ("1e4"), digits
// other than 0 to 9. The editor's own number-from-text reading would take a number out of some
// of those, but a reader that stops at the first character it does not expect would read
// another value, or none.
bool IsSimulatorNumber(QStringView text);

// A value that holds a number for the simulator: a whole key of a numbered section, or one
// field of a waypoint value (waypoint.K of a waypoint path).
struct NumberField
{
    QStringView prefix;  // the sections' prefix: "unit", "runway", "waypoint_path"
    QStringView key;     // the key; for a waypoint field the numbered key's prefix, "waypoint"
    int waypointField;   // -1 for the whole value, else the field counted from 0 (4 is Alt)
    QStringView caption; // how a message names it: "position_alt", "Alt", "Speed"
};

// A unit's position_alt, speed and points, a runway's heading and base_alt, and a waypoint's
// Alt and Speed (fields 5 and 9 of its line), in that order.
std::span<const NumberField> NumberFields();
// The fields of a waypoint line among them (Alt and Speed), in field order.
std::span<const NumberField> WaypointNumberFields();
// Whether `key` of a section named `prefix`.N holds a number as a whole value (letter case aside).
bool IsNumberKey(QStringView prefix, QStringView key);

// "\"fast\" is not a number the simulator can read", the words of the warning and of the
// question a save asks.
QString NotSimulatorNumberText(QStringView text);

} // namespace brisca
