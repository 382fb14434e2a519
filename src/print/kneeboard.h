#pragma once
// Kneeboard cards: A5 landscape pages, one card a waypoint path (more pages when its rows do not
// fit), each page headed by the mission's title, the path's id, the formations that fly it and
// the table's header row; per waypoint its name, position, altitude, speed, the leg to the next
// waypoint and the flight plan's ETA, and the time of day there when the mission's time reads as
// a clock time. Needs a QGuiApplication (fonts); opens no window and shows no box.
#include "base/refusal.h"
#include <QString>

#include <optional>

namespace brisca {

// Minutes after midnight of a mission `time` that reads as a clock time: "12:00", "9:30",
// "1200" or "930" (hours 0 to 23, minutes 00 to 59, blanks around ignored). None for any other
// text ("dawn", "", "25:00").
std::optional<int> ClockMinutesOf(const QString &missionTime);

// Writes the cards of `mission` to `pdfPath`, replacing the file only once the new one is
// complete; a FIFO or a device there is written into, a folder refused. Refused when the mission
// cannot be read, has no waypoint path, or the PDF cannot be written; the refusal names that
// file, and its reason is the whole sentence to show ("Cannot write cards.pdf: it is a folder").
Result<> WriteKneeboard(const QString &mission, const QString &pdfPath);

} // namespace brisca
