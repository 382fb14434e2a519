// What the map window's read-outs and boxes tell a user who cannot see them or does not know
// their units: every read-out gives the text it shows to assistive technology as its
// description under a name that stays put, and the waypoint boxes' tooltips name their unit.
#include "map/map_window_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

using namespace brisca;
using namespace brisca::test;

namespace {

class ReadOuts : public MapWindowTest
{
};

// The shown text and what assistive technology is told, for a label or a button.
QString shownText(const QWidget *w)
{
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    return {};
}

TEST_F(ReadOuts, EveryReadOutDescribesWhatItShowsAfterEachChange)
{
    // One unit the chart cannot place, so the "Not drawn" line shows from the start.
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}, {"4101", "N55 40", ""}}));
    // The line makes the column taller than a chart of 560 pixels.
    MapWindow &m = open(false);
    const char *names[] = {"HScale", "VScale", "lRuler", "cNotDrawn"};
    std::vector<QWidget *> readOuts;
    std::vector<QString> accessibleNames;
    for (const char *name : names) {
        QWidget *w = child<QWidget>(name);
        ASSERT_NE(w, nullptr);
        // Each has a name of its own, not its changing text.
        EXPECT_FALSE(w->accessibleName().isEmpty()) << name;
        readOuts.push_back(w);
        accessibleNames.push_back(w->accessibleName());
    }
    EXPECT_EQ(shownText(readOuts[3]), QStringLiteral("Not drawn: 1 unit (position unreadable)"));

    struct Step
    {
        const char *what;
        std::function<void()> act;
        const char *changes; // the read-out whose text the step must change
    } steps[] = {
        {"the ruler measures a dragged line",
         [&] {
             action("mRuler")->trigger();
             drag(at(55.5, -6.5), at(55.75, -6));
         },
         "lRuler"},
        {"the ruler measures again",
         [&] { drag(at(55.25, -6.5), at(55.75, -5.5)); }, "lRuler"},
        {"the ruler is turned off", [&] { action("mRuler")->trigger(); }, "lRuler"},
        {"a zoom", [&] {
             dialogs.expectMessage(QStringLiteral("Zoom to selection"), mb::Question | mb::YesNo, mb::IdYes);
             drag(at(55.5, -6), at(55.75, -6.5));
         },
         "VScale"},
        {"Reset Zoom", [&] { action("mRstZm")->trigger(); }, "HScale"},
        {"a mission with more records the chart cannot place",
         [&] {
             world.mission(MapWorld::units({{"4101", "N55 40", ""}, {"4101", "", "W6 0"}}) +
                           "[waypoint_path.0]\r\nid=5000\r\nwaypoint.0=1,1,north,W6 45,1000,,,,400,,0\r\n");
             m.missionChanged();
         },
         "cNotDrawn"},
    };
    for (const Step &step : steps) {
        const auto changed = std::find_if(readOuts.begin(), readOuts.end(), [&](QWidget *w) {
            return w->objectName() == QLatin1String(step.changes);
        });
        ASSERT_NE(changed, readOuts.end()) << step.changes;
        const QString before = shownText(*changed);
        step.act();
        EXPECT_NE(shownText(*changed), before) << step.what;
        for (size_t i = 0; i < readOuts.size(); ++i) {
            EXPECT_EQ(readOuts[i]->accessibleDescription(), shownText(readOuts[i])) << step.what << ": " << names[i];
            EXPECT_EQ(readOuts[i]->accessibleName(), accessibleNames[i]) << step.what << ": " << names[i];
        }
    }
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(shownText(readOuts[3]), QStringLiteral("Not drawn: 2 units, 1 waypoint (position unreadable)"));
    // With the ruler off no measurement is read out.
    EXPECT_TRUE(readOuts[2]->accessibleDescription().isEmpty());
}

TEST_F(ReadOuts, TheWaypointBoxesTooltipsNameTheirUnitAndWhatTheSpeedBoxesDo)
{
    world.mission({});
    open(false);
    struct Row
    {
        const char *box;
        QStringList says;
    } rows[] = {
        {"tKts", {QStringLiteral("knots"), QStringLiteral("nautical miles per hour"), QStringLiteral("sets the mph and km/h")}},
        {"tMph", {QStringLiteral("miles per hour"), QStringLiteral("mph"), QStringLiteral("statute miles"), QStringLiteral("sets the knots and km/h")}},
        {"tSpeed", {QStringLiteral("km/h"), QStringLiteral("captured"), QStringLiteral("sets the knots and mph")}},
        {"tAlt", {QStringLiteral("feet")}},
    };
    for (const Row &r : rows) {
        auto *box = child<QLineEdit>(r.box);
        ASSERT_NE(box, nullptr);
        for (const QString &part : r.says)
            EXPECT_TRUE(box->toolTip().contains(part)) << r.box << ": " << box->toolTip().toStdString();
        // The buddy label the user points at says the same.
        const auto labels = map->findChildren<QLabel *>();
        const auto buddy =
            std::find_if(labels.begin(), labels.end(), [&](const QLabel *l) { return l->buddy() == box; });
        ASSERT_NE(buddy, labels.end()) << r.box;
        EXPECT_EQ((*buddy)->toolTip(), box->toolTip()) << r.box;
    }
}

} // namespace
