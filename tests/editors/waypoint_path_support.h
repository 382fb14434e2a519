#pragma once
// Helpers of the waypoint path tests: paths written from a few letters, the layout of a path as
// the file holds it, and the waypoint controls.
#include "mission_fixture.h"

#include "store/profile_store.h"
#include "editors/waypoint_path_editor.h"

namespace brisca::test {

// A path whose waypoint k holds the k-th letter as its settings, "n" + letter as its name and
// "t" + letter as its tip.
inline QByteArray letterPath(const char *letters, int path = 0)
{
    QByteArray s = "[waypoint_path." + QByteArray::number(path) + "]\r\nid=500" + QByteArray::number(path) + "\r\n";
    for (int k = 0; letters[k]; ++k) {
        const QByteArray i = QByteArray::number(k);
        const char c = letters[k];
        s += "waypoint." + i + "=" + c + "\r\nwaypointname." + i + "=n" + c + "\r\nwaypointtip." + i + "=t" + c + "\r\n";
    }
    return s;
}

// Waypoints 0 to count - 1 of a path as "settings/name/tip", separated by blanks.
inline QString pathLayout(int count, int path = 0)
{
    const QString section = fmt::sectionName(fmt::waypointPath::prefix, path);
    QStringList items;
    for (int k = 0; k < count; ++k) {
        QStringList parts;
        for (QStringView prefix : fmt::waypointPath::numberedKeys)
            parts << ReadMissionKey(section, fmt::numberedKey(prefix, k));
        items << parts.join(QLatin1Char('/'));
    }
    return items.join(QLatin1Char(' '));
}

// The layout pathLayout() gives for these letters; "." stands for a waypoint with empty keys.
inline QString letterLayout(const char *letters)
{
    QStringList items;
    for (int k = 0; letters[k]; ++k) {
        const QString c = letters[k] == '.' ? QString() : QString(QLatin1Char(letters[k]));
        items << (c.isEmpty() ? QStringLiteral("//") : c + QStringLiteral("/n") + c + QStringLiteral("/t") + c);
    }
    return items.join(QLatin1Char(' '));
}

class WaypointPathEditorTest : public MissionTest
{
protected:
    WaypointPathEditor *openPaths()
    {
        auto *w = dynamic_cast<WaypointPathEditor *>(open(windows::WyptPath));
        EXPECT_NE(w, nullptr);
        return w;
    }
    QLineEdit *box(QWidget *w, const char *name) { return child<QLineEdit>(w, QString::fromLatin1(name)); }
    QLineEdit *wpIx(QWidget *w) { return box(w, "WPIx"); }
    QScrollBar *scroll2(QWidget *w) { return child<QScrollBar>(w, QStringLiteral("VScroll2")); }
    // Types a waypoint number into WPIx the way a user does: select all, then the digits.
    void typeWaypoint(QWidget *w, const QString &digits)
    {
        wpIx(w)->setFocus();
        wpIx(w)->selectAll();
        QTest::keyClicks(wpIx(w), digits);
    }
    // tETA, tHdg, tFor and Miles as one text: "ETA|Hdg|for|Miles".
    QString legBoxes(QWidget *w)
    {
        return QStringList{box(w, "tETA")->text(), box(w, "tHdg")->text(), box(w, "tFor")->text(),
                           box(w, "Miles")->text()}
            .join(QLatin1Char('|'));
    }
};

} // namespace brisca::test
