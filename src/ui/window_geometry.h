#pragma once
// Where each window appears: where the user left it last time (kept in the user's settings),
// or else at its own spot on the screen of the main window; always with its whole frame, title
// bar included, on a screen.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace brisca {

// The corner or middle of the screen a window opens at when it has no remembered place.
enum class WindowSpot { TopLeft, TopRight, BottomLeft, BottomCentre, BottomRight, Centre };

// The window whose screen the others open on (the main window).
void SetMainWindow(QWidget *window);
// The spot `window` opens at when no remembered place applies (TopLeft when never set).
void SetDefaultSpot(QWidget *window, WindowSpot spot);

// Places a window about to be shown for the first time: its remembered size and place when
// that frame still lies wholly on a screen, otherwise its spot on the main window's screen.
void PlaceWindow(QWidget *window);
// Stores the window's frame position and size in the user's settings, under its object name.
// A minimised or maximised window keeps what was stored before.
void RememberWindowGeometry(QWidget *window);
// PlaceWindow now, and RememberWindowGeometry whenever the window is closed or hidden.
void KeepWindowGeometry(QWidget *window);

// The pure part, for a frame of `frameSize` on a screen area: the frame at `spot`, moved
// inwards by `ordinal` steps so windows sharing a spot do not hide each other, and kept within
// the area (a frame larger than the area is cut to it).
QRect DefaultFrameRect(WindowSpot spot, int ordinal, QSize frameSize, const QRect &area);
// Whether a frame lies wholly within one of the areas.
bool FrameOnScreens(const QRect &frame, const QList<QRect> &areas);
// The step of the offset between windows, in pixels.
inline constexpr int kWindowOffsetStep = 24;
// The offset ordinal of a window by its object name: each known window has its own.
int WindowOrdinal(const QString &objectName);

} // namespace brisca
