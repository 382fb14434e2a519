#pragma once
// Kneeboard cards: one PDF page per waypoint path of a mission, with the mission's title, the
// path's id and a table of its waypoints carrying the figures the flight plan prints. Needs a
// QGuiApplication (text layout); opens no window and shows no box.
#include <QString>

namespace brisca {

// The cards as rich text, one table per path, each path after the first on a new page.
// Empty when the mission has no path with an id at index 0.
QString KneeboardHtml(const QString &mission);

// Writes the cards of `mission` to `pdfPath`, replacing the file only once the new one is
// complete; a FIFO or a device there is written into, a folder refused. False, with the reason in `error` (naming the file), when the mission cannot be
// read, has no waypoint path, or the PDF cannot be written.
bool WriteKneeboard(const QString &mission, const QString &pdfPath, QString *error);

} // namespace brisca
