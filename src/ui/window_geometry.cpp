/*
 * Places a window at the frame stored for it in the user's settings, or at its default spot, and
 * stores the frame again when the application hides it. KeepWindowGeometry attaches a
 * GeometryKeeper and then calls PlaceWindow; the keeper later calls RememberWindowGeometry and,
 * once after the first show, checks the real frame. The stored position is the frame's corner but
 * the stored size is that of the contents, so margins are added before a fit is tested. The main
 * window and a default spot have to be set before placing to have an effect.
 */
#include "ui/window_geometry.h"

#include "ui/user_settings.h"
#include "ui/window_links.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace brisca {
namespace {

// The spot and the mark of an attached keeper are dynamic properties of the widget itself, so they
// go with it and need no table here.
const char *const kSpotProperty = "briscaWindowSpot";
const char *const kKeptProperty = "briscaGeometryKept";

QPointer<QWidget> &mainWindow()
{
    // Turns null by itself when the main window is destroyed, so users test it each time.
    static QPointer<QWidget> window;
    return window;
}

// For the object name "Unit" the keys become windows/Unit/pos and windows/Unit/size.
QString settingsGroup(const QWidget *w)
{
    return QStringLiteral("windows/") + w->objectName();
}

// The frame a window has around its contents: its own once shown, else the main window's
// (same window manager, same decorations), else none.
QMargins frameMargins(const QWidget *w)
{
    // Qt's right() and bottom() lie one pixel inside the edge in both rectangles, so the
    // differences are exact. A frame at 100,100 around contents at 108,131 has a left margin of 8
    // and a top margin of 31.
    auto of = [](const QWidget *x) {
        const QRect f = x->frameGeometry();
        const QRect g = x->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                        f.bottom() - g.bottom());
    };
    if (w->isVisible())
        return of(w);
    if (QWidget *m = mainWindow(); m && m != w && m->isVisible())
        return of(m);
    return {};
}

QScreen *targetScreen(const QWidget *w)
{
    // The main window itself falls through to its own screen, as do windows placed before one is
    // set.
    if (QWidget *m = mainWindow(); m && m != w && m->screen())
        return m->screen();
    if (QScreen *s = w->screen())
        return s;
    return QGuiApplication::primaryScreen();
}

QList<QRect> screenAreas()
{
    QList<QRect> areas;
    for (QScreen *s : QGuiApplication::screens())
        areas.append(s->availableGeometry());
    return areas;
}

// The window's size as it will open: what it asks for unless it was sized already.
QSize openingSize(QWidget *w)
{
    if (!w->testAttribute(Qt::WA_Resized)) {
        // Polishing first lets fonts and style sheets count in the size hint. adjustSize marks the
        // window as resized, so the mark is taken off again and Qt still sizes it to its contents
        // at first show.
        w->ensurePolished();
        w->adjustSize();
        w->setAttribute(Qt::WA_Resized, false);
    }
    return w->size();
}

// Moves the window so its frame is `frame` (resizing it when the frame had to be cut).
void applyFrame(QWidget *w, const QRect &frame, const QMargins &m)
{
    // A frame of 816x639 with margins 8, 31, 8 and 8 leaves contents of 800x600.
    const QSize inner = frame.size().shrunkBy(m);
    if (inner != w->size()) {
        const bool wasResized = w->testAttribute(Qt::WA_Resized);
        w->resize(inner);
        if (!wasResized && inner == w->size())
            w->setAttribute(Qt::WA_Resized, false);
    }
    // A window's position is that of its frame, as the platform knows it.
    w->move(frame.topLeft());
}

void placeAtSpot(QWidget *w, const QSize &size, const QMargins &m)
{
    const QScreen *s = targetScreen(w);
    if (!s)
        return;
    bool ok = false;
    const int spot = w->property(kSpotProperty).toInt(&ok);
    const QRect frame =
        DefaultFrameRect(ok ? WindowSpot(spot) : WindowSpot::TopLeft, WindowOrdinal(w->objectName()),
                         size.grownBy(m), s->availableGeometry());
    applyFrame(w, frame, m);
}

// Once the window is shown its real frame is known; a frame that still reaches off its screen
// (decorations larger than guessed) is moved back on.
void keepFrameOnScreen(QWidget *w)
{
    if (!w->isVisible() || w->isMinimized() || w->isMaximized() || w->isFullScreen())
        return;
    const QRect frame = w->frameGeometry();
    if (FrameOnScreens(frame, screenAreas()))
        return;
    const QScreen *s = targetScreen(w);
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    // The size is cut before clamping, since std::clamp needs an upper bound no smaller than the
    // lower one. On an area 1920 wide from 0, a frame 400 wide at 1800 moves left to 1520.
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() + 1 - fitted.height()));
    applyFrame(w, fitted, frameMargins(w));
}

// As a child of the window it watches, the keeper is deleted with it. It lets the events pass on
// to the window.
class GeometryKeeper final : public QObject
{
public:
    explicit GeometryKeeper(QWidget *w) : QObject(w) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false;
        // Spontaneous hides come from the window system and store nothing; closing a window also
        // hides it and so arrives here.
        if (event->type() == QEvent::Hide && !event->spontaneous()) {
            RememberWindowGeometry(w);
        } else if (event->type() == QEvent::Show && !m_checked) {
            m_checked = true;
            QPointer<QWidget> guard(w);
            // Waits for the event loop, since the decorations may not be known while the show
            // event is handled. With w as context, the call is dropped if the window is deleted
            // first.
            QTimer::singleShot(0, w, [guard] {
                if (guard)
                    keepFrameOnScreen(guard);
            });
        }
        return false;
    }

private:
    bool m_checked = false;
};

} // namespace

void SetMainWindow(QWidget *window)
{
    mainWindow() = window;
}

void SetDefaultSpot(QWidget *window, WindowSpot spot)
{
    window->setProperty(kSpotProperty, int(spot));
}

QRect DefaultFrameRect(WindowSpot spot, int ordinal, QSize frameSize, const QRect &area)
{
    const QSize size = frameSize.boundedTo(area.size());
    const int step = kWindowOffsetStep * std::max(0, ordinal);
    int x = area.left() + step;
    int y = area.top() + step;
    // right() is the last pixel inside, hence the + 1. On an area 1920 wide from 0, a frame 400
    // wide with ordinal 2 has a step of 48, so right is 1920 - 400 - 48 = 1472.
    const int right = area.right() + 1 - size.width() - step;
    const int bottom = area.bottom() + 1 - size.height() - step;
    const int centreX = area.left() + (area.width() - size.width()) / 2;
    const int centreY = area.top() + (area.height() - size.height()) / 2;
    switch (spot) {
    case WindowSpot::TopLeft:
        break;
    case WindowSpot::TopRight:
        x = right;
        break;
    case WindowSpot::BottomLeft:
        y = bottom;
        break;
    case WindowSpot::BottomCentre:
        x = centreX + step;
        y = bottom;
        break;
    case WindowSpot::BottomRight:
        x = right;
        y = bottom;
        break;
    case WindowSpot::Centre:
        x = centreX + step;
        y = centreY + step;
        break;
    }
    // A large ordinal can push the frame past the far edge. In an area 600 high from 0, a frame
    // 500 high with ordinal 8 would start at 192 and comes back to 100.
    x = std::clamp(x, area.left(), area.right() + 1 - size.width());
    y = std::clamp(y, area.top(), area.bottom() + 1 - size.height());
    return QRect(QPoint(x, y), size);
}

bool FrameOnScreens(const QRect &frame, const QList<QRect> &areas)
{
    // A frame that spans two screens fails, and so does one tested against an empty list.
    return std::any_of(areas.begin(), areas.end(), [&frame](const QRect &a) { return a.contains(frame); });
}

int WindowOrdinal(const QString &objectName)
{
    // The main window first, then the windows in the order of its buttons.
    static const QStringList order{QStringLiteral("BriscaMenu"),
                                   windows::Mission,
                                   windows::Unit,
                                   windows::UnitTypes,
                                   windows::WyptPath,
                                   windows::Formation,
                                   windows::Runway,
                                   windows::Map2,
                                   windows::ErrLog,
                                   QStringLiteral("fCheck"),
                                   QStringLiteral("fProgress")};
    const qsizetype i = order.indexOf(objectName);
    // Listed names give 0 to 10 and others 11 to 18, so two unlisted windows may share an offset.
    return i >= 0 ? int(i) : int(order.size() + qHash(objectName) % 8);
}

void PlaceWindow(QWidget *window)
{
    if (!window)
        return;
    const QMargins m = frameMargins(window);
    UserSettings settings;
    settings.beginGroup(settingsGroup(window));
    const QPoint pos = settings.value(QStringLiteral("pos")).toPoint();
    const QSize size = settings.value(QStringLiteral("size")).toSize();
    const bool remembered = settings.contains(QStringLiteral("pos")) && size.isValid();
    settings.endGroup();
    if (remembered) {
        // Resized before the frame is built, because the window's own limits may change the stored
        // size and the test must use the size it really gets.
        window->resize(size.expandedTo(window->minimumSize()));
        const QRect frame(pos, window->size().grownBy(m));
        if (FrameOnScreens(frame, screenAreas())) {
            window->move(pos);
            return;
        }
        // The screen it was on is gone or smaller: the remembered size at its usual spot.
        placeAtSpot(window, window->size(), m);
        return;
    }
    placeAtSpot(window, openingSize(window), m);
}

void RememberWindowGeometry(QWidget *window)
{
    if (!window || window->objectName().isEmpty())
        return;
    if (window->isMinimized() || window->isMaximized() || window->isFullScreen())
        return;
    UserSettings settings;
    settings.beginGroup(settingsGroup(window));
    // Stored as PlaceWindow uses them: move takes the frame's corner, resize the size of the
    // contents.
    settings.setValue(QStringLiteral("pos"), window->frameGeometry().topLeft());
    settings.setValue(QStringLiteral("size"), window->size());
    settings.endGroup();
}

void KeepWindowGeometry(QWidget *window)
{
    if (!window)
        return;
    // The mark keeps a second call from attaching another keeper; the window is still placed
    // again.
    if (!window->property(kKeptProperty).toBool()) {
        window->setProperty(kKeptProperty, true);
        window->installEventFilter(new GeometryKeeper(window));
    }
    PlaceWindow(window);
}

} // namespace brisca
