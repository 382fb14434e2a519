// RedrawMap into an image: the outline or picture, ground units with their colour rules,
// airfields, landmarks and runway outlines, waypoint paths with the ownership test, and the
// visibility tests that keep things off the chart.
#include "geo/geodesy.h"
#include "map/map_drawing.h"
#include "map/map_fixture.h"
#include "geo/outline.h"
#include "support/scripted_dialogs.h"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

using namespace brisca;
using namespace brisca::test;

namespace {

const QSize kSurface(800, 400); // 400 pixels to the degree both ways


Drawn draw(const MapState &state, const MapOptions &options = {}, DrawMode mode = DrawMode::Show,
           MapOutline *outline = nullptr, QSize size = kSurface)
{
    Drawn d;
    d.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    d.image.fill(Qt::white);
    QPainter p(&d.image);
    d.result = RedrawMap(p, QSizeF(size), mode, state, CurrentDocument(), outline, options);
    return d;
}

MapState islay()
{
    MapState s;
    s.mapName = QStringLiteral("Islay");
    s.currentView = s.homeView = kIslay;
    return s;
}

class MapDrawing : public ::testing::Test
{
protected:
    MapWorld world;
    ScriptedDialogs dialogs;
};

TEST_F(MapDrawing, OutlineIsDrawnInTheForegroundColour)
{
    world.mission({});
    MapOutline outline(world.outline, QString());
    const Drawn d = draw(islay(), {}, DrawMode::Show, &outline);
    ASSERT_TRUE(d.result.drawn);
    EXPECT_EQ(d.result.errors, 0);
    // The one segment from N55 30 W6 12 to N55 36 W6 6, in black.
    EXPECT_TRUE(colourNear(d.image, d.at(55.5, -6.2), mapcolour::foreground, 1));
    EXPECT_TRUE(colourNear(d.image, d.at(55.55, -6.15), mapcolour::foreground, 1));
    EXPECT_TRUE(colourNear(d.image, d.at(55.6, -6.1), mapcolour::foreground, 1));
    EXPECT_FALSE(inkNear(d.image, d.at(55.3, -6.5), 20));
    EXPECT_EQ(d.result.scale.vertical, QStringLiteral("111 km"));
}

TEST_F(MapDrawing, AnOutlineTooLargeForTheCacheBeepsOncePerRead)
{
    world.mission({});
    // 32,001 points inside the view: more than the cache takes.
    QByteArray text;
    for (int i = 0; i < 32001; ++i)
        text += QByteArray::number(55.1 + (i % 800) * 0.001, 'f', 3) + ' ' +
                QByteArray::number(-6.9 + (i % 7) * 0.1, 'f', 1) + '\n';
    MapOutline big(world.dir.write(QStringLiteral("big.txt"), text), QString());
    draw(islay(), {}, DrawMode::Show, &big);
    EXPECT_EQ(dialogs.beeps, 1);
    draw(islay(), {}, DrawMode::Show, &big);
    EXPECT_EQ(dialogs.beeps, 2) << "the file is read again, and the cache given up again";

    MapOutline small(world.outline, QString());
    draw(islay(), {}, DrawMode::Show, &small);
    EXPECT_EQ(dialogs.beeps, 2);
}

TEST_F(MapDrawing, GroundUnitsByFamilyUpToTheFirstUnitWithoutType)
{
    world.mission(MapWorld::units({
        {"3101", "N55 30", "W6 30"}, // moving ground unit: drawn
        {"4101", "N55 30", "W6 0"},  // static ground unit: drawn
        {"1101", "N55 30", "W5 30"}, // fighter: not drawn
        {"5101", "N55 15", "W6 0"},  // no ground family: not drawn
        {"", "N55 45", "W6 30"},     // no type: the list ends here
        {"3101", "N55 45", "W6 0"},  // never seen
    }));
    const Drawn d = draw(islay());
    EXPECT_TRUE(colourNear(d.image, d.at(55.5, -6.5), mapcolour::groundPlain));
    EXPECT_TRUE(colourNear(d.image, d.at(55.5, -6.0), mapcolour::groundPlain));
    EXPECT_FALSE(inkNear(d.image, d.at(55.5, -5.5), 6));
    EXPECT_FALSE(inkNear(d.image, d.at(55.25, -6.0), 6));
    EXPECT_FALSE(inkNear(d.image, d.at(55.75, -6.5), 6));
    EXPECT_FALSE(inkNear(d.image, d.at(55.75, -6.0), 6));
}

// A symbol between pixels is drawn as the same small ring as one on a pixel, centred on its
// position to within half a pixel, wherever the position falls inside the pixel.
TEST_F(MapDrawing, SymbolsBetweenPixelsAreRingsCentredOnTheirPosition)
{
    // 400 pixels to the degree: a minute is 6 2/3 pixels, so these fall at quarters of one.
    world.mission(MapWorld::units({
        {"3101", "N55 30", "W6 30"},
        {"3101", "N55 30.0375", "W6 25.0375"},
        {"3101", "N55 30.075", "W6 20.075"},
        {"3101", "N55 30.1125", "W6 15.1125"},
    }));
    const Drawn d = draw(islay());
    ASSERT_EQ(d.result.targets.size(), 4u);
    QSize first;
    for (const ChartTarget &t : d.result.targets) {
        SCOPED_TRACE(t.item);
        QRect box;
        for (int y = int(t.at.y()) - 6; y <= int(t.at.y()) + 6; ++y)
            for (int x = int(t.at.x()) - 6; x <= int(t.at.x()) + 6; ++x)
                if ((d.image.pixel(x, y) & 0xffffff) == (mapcolour::groundPlain & 0xffffff))
                    box |= QRect(x, y, 1, 1);
        ASSERT_FALSE(box.isEmpty());
        // Pixel x covers x to x + 1: the box's middle is its left edge plus half its width.
        EXPECT_LE(std::abs(box.x() + box.width() / 2.0 - t.at.x()), 1.0);
        EXPECT_LE(std::abs(box.y() + box.height() / 2.0 - t.at.y()), 1.0);
        EXPECT_EQ(box.width(), box.height());
        // A ring: its middle pixel is left clear.
        EXPECT_NE(d.image.pixel(box.center()) & 0xffffff, mapcolour::groundPlain & 0xffffff);
        if (first.isEmpty())
            first = box.size();
        EXPECT_EQ(box.size(), first);
    }
}

TEST_F(MapDrawing, GroundUnitOutsideTheViewOrInAnInvertedViewIsNotDrawn)
{
    world.mission(MapWorld::units(
        {{"3101", "N56 30", "W6 0"}, {"3101", "N55 30", "W7 30"}, {"3101", "N55 30", "W6 0"}}));
    const Drawn d = draw(islay());
    EXPECT_TRUE(colourNear(d.image, d.at(55.5, -6.0), mapcolour::groundPlain));
    // Only the one inside: every green pixel lies near it.
    const QPointF inside = d.at(55.5, -6.0);
    for (int y = 0; y < d.image.height(); ++y)
        for (int x = 0; x < d.image.width(); ++x)
            if ((d.image.pixel(x, y) & 0xffffff) == (mapcolour::groundPlain & 0xffffff)) {
                ASSERT_LE(std::hypot(x - inside.x(), y - inside.y()), 6) << x << "," << y;
            }

    // Top and bottom exchanged: north is still up, but nothing passes the test.
    MapOutline outline(world.outline, QString());
    MapState inverted = islay();
    inverted.currentView = {55, -7, 56, -5};
    inverted.features = LoadMapFeatures();
    const Drawn e = draw(inverted, {}, DrawMode::Show, &outline);
    ASSERT_TRUE(e.result.drawn);
    EXPECT_EQ(countColour(e.image, mapcolour::background), e.image.width() * e.image.height());
}

TEST_F(MapDrawing, GroundUnitColourFollowsTheUnitTypesAllegiance)
{
    world.mission(
        MapWorld::units(
            {{"3101", "N55 30", "W6 30"}, {"3201", "N55 30", "W6 0"}, {"3999", "N55 30", "W5 30"}}) +
        "[unit_type.0]\r\ntype_id=3101\r\nallegiance=1\r\n[unit_type.1]\r\ntype_id=3201\r\nallegiance=2\r\n");
    MapOptions colour;
    colour.groundColour = true;
    const Drawn d = draw(islay(), colour);
    EXPECT_TRUE(colourNear(d.image, d.at(55.5, -6.5), mapcolour::friendly));
    EXPECT_TRUE(colourNear(d.image, d.at(55.5, -6.0), mapcolour::enemy));
    // A type no unit type section holds has no allegiance, which differs from the mission's.
    EXPECT_TRUE(colourNear(d.image, d.at(55.5, -5.5), mapcolour::enemy));
    EXPECT_EQ(countColour(d.image, mapcolour::groundPlain), 0);

    // On paper, without the colour option, the units print in black rather than white.
    const Drawn printed = draw(islay(), {}, DrawMode::Print);
    EXPECT_TRUE(colourNear(printed.image, printed.at(55.5, -6.5), mapcolour::foreground));
    EXPECT_EQ(countColour(printed.image, mapcolour::groundPlain), 0);
}

// The rightmost inked pixel in the text row right of `from`.
int inkRightEdge(const QImage &image, QPointF from, double height)
{
    int right = -1;
    for (int y = int(from.y()); y < int(from.y() + height) && y < image.height(); ++y)
        for (int x = int(from.x()) + 3; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != 0xffffff)
                right = std::max(right, x);
    return right;
}

TEST_F(MapDrawing, GroundUnitDetailsLabelTheUnitByIndexOnScreenAndByNameOnPaper)
{
    QByteArray units;
    for (int n = 0; n < 7; ++n)
        units += "[unit." + QByteArray::number(n) + "]\r\ntype_id=1101\r\n";
    units += "[unit.7]\r\ntype_id=4201\r\nname=Flak\r\nposition_lat=N55 30\r\nposition_lon=W6 30\r\n";
    world.mission(units);
    MapOptions details;
    details.groundDetails = true;
    const Drawn screen = draw(islay(), details);
    const Drawn paper = draw(islay(), details, DrawMode::Print);
    const Drawn plain = draw(islay());
    const QPointF unit = screen.at(55.5, -6.5);
    QImage probe(1, 1, QImage::Format_ARGB32);
    QPainter p(&probe);
    const QFontMetricsF m(p.font());
    const double h = m.height();
    EXPECT_EQ(inkRightEdge(plain.image, unit, h), -1);
    // The label's top left corner is the unit's position; its text ends where " 7 Flak" ends.
    EXPECT_NEAR(inkRightEdge(screen.image, unit, h),
                unit.x() + m.horizontalAdvance(QStringLiteral(" 7 Flak")), 3);
    EXPECT_NEAR(inkRightEdge(paper.image, unit, h), unit.x() + m.horizontalAdvance(QStringLiteral(" Flak")),
                3);
}

TEST_F(MapDrawing, AirfieldsAndLandmarksWithTheirSymbolsInsideTheView)
{
    world.mission({});
    MapState s = islay();
    s.features = LoadMapFeatures();
    const Drawn d = draw(s);
    // Islay Airport (N55 40, W6 15) and the Mull of Oa (N55 36, W6 20); the symbol is centred
    // on the position and the name follows it.
    const QPointF airport = d.at(55 + 40.0 / 60, -6.25);
    const QPointF mull = d.at(55.6, -(6 + 20.0 / 60));
    EXPECT_TRUE(darkNear(d.image, airport, 2));
    EXPECT_TRUE(darkNear(d.image, mull, 3));
    EXPECT_TRUE(inkNear(d.image, airport + QPointF(25, 0), 6)); // the name
    EXPECT_FALSE(inkNear(d.image, airport - QPointF(20, 0), 4));
    // Outside the view the feature is not drawn: the same chart moved east shows no airport.
    s.currentView = {56, -6, 55, -4};
    const Drawn east = draw(s);
    EXPECT_FALSE(inkNear(east.image, east.at(55 + 40.0 / 60, -5.99), 6));
}

TEST_F(MapDrawing, RunwayOutlinesGivenAndComputedWhenRunwaysIsChecked)
{
    world.mission({});
    MapState s = islay();
    s.features = LoadMapFeatures();
    // Close in on Islay Airport: 8000 pixels to the degree.
    s.currentView = {55.70, -6.30, 55.63, -6.20};
    const QSize size(800, 560);
    MapOptions runways;
    runways.runways = true;
    const Drawn off = draw(s, {}, DrawMode::Show, nullptr, size);
    const Drawn on = draw(s, runways, DrawMode::Show, nullptr, size);
    const double lat = 55 + 40.0 / 60, lon = -6.25;
    // Given quadrilateral: its west side runs along W6 16 from N55 39.5 to N55 40.5.
    const QPointF west = on.at(lat + 0.004, -(6 + 16.0 / 60));
    EXPECT_TRUE(colourNear(on.image, west, mapcolour::foreground, 1));
    EXPECT_FALSE(inkNear(off.image, west, 3));
    // Computed rectangle: heading 90, so 3000 m east to west and 100 m across; its north side
    // lies 50 m north of the airfield, 1000 m west of it here.
    float nLat = float(lat), nLon = float(lon);
    AddVectorToCoord(50, 0, nLat, nLon);
    AddVectorToCoord(-1000, 90, nLat, nLon);
    EXPECT_TRUE(colourNear(on.image, on.at(nLat, nLon), mapcolour::foreground, 1));
    EXPECT_FALSE(inkNear(off.image, off.at(nLat, nLon), 3));
    // Its west end, 1500 m from the centre.
    float eLat = float(lat), eLon = float(lon);
    AddVectorToCoord(-1500, 90, eLat, eLon);
    EXPECT_TRUE(colourNear(on.image, on.at(eLat, eLon), mapcolour::foreground, 1));
    // Nothing beyond it.
    AddVectorToCoord(-150, 90, eLat, eLon);
    EXPECT_FALSE(inkNear(on.image, on.at(eLat, eLon), 3));
}

// A mission of paths: 5000 flown by the player's formation, 5001 by an enemy formation,
// 5002 by nobody, 5003 with two waypoints outside the view.
QByteArray pathMission()
{
    return MapWorld::units({{"2101", "N55 0", "W6 0"}}) + // unit 3000: a Luftwaffe fighter
           "[unit_type.0]\r\ntype_id=2101\r\nallegiance=2\r\n"
           "[waypoint_path.0]\r\nid=5000\r\nwaypoint.0=1,1,N55 50,W6 45,1000,,,,400,,0\r\n"
           "waypoint.1=1,1,N55 50,W5 15,1000,,,,400,,0\r\n"
           "[waypoint_path.1]\r\nid=5001\r\nwaypoint.0=1,1,N55 40,W6 45,1000,,,,400,,0\r\n"
           "waypoint.1=1,1,N55 40,W5 15,1000,,,,400,,0\r\n"
           "[waypoint_path.2]\r\nid=5002\r\nwaypoint.0=1,1, N55 30 , W6 45 ,1000,,,,400,,0\r\n"
           "waypoint.1=1,1,N55 30,W5 15,1000,,,,400,,0\r\n"
           "[waypoint_path.3]\r\nid=5003\r\nwaypoint.0=1,1,N55 20,W6 45,1000,,,,400,,0\r\n"
           "waypoint.1=1,1,N57 20,W6 0,1000,,,,400,,0\r\nwaypoint.2=1,1,N55 20,W4 0,1000,,,,400,,0\r\n"
           "waypoint.3=1,1,N55 10,W5 15,1000,,,,400,,0\r\n"
           "[waypoint_path.5]\r\nid=5005\r\nwaypoint.0=1,1,N55 5,W6 45,1000,,,,400,,0\r\n"
           "waypoint.1=1,1,N55 5,W5 15,1000,,,,400,,0\r\n"
           "[formation.0]\r\nwaypoint_path_id=5000\r\nplayers_formation=1\r\nunit_id_position.0=3000,0,0,0,"
           "0\r\n"
           "[formation.1]\r\nwaypoint_path_id=x5001\r\nplayers_formation=0\r\nunit_id_position.0=3000,0,0,0,"
           "0\r\n";
}

// Pixels of `colour` in the column through the middle of a west-east leg at `lat`.
int thickness(const Drawn &d, double lat, QRgb colour)
{
    const QPointF mid = d.at(lat, -6.0);
    int n = 0;
    for (int y = int(mid.y()) - 6; y <= int(mid.y()) + 6; ++y)
        n += (d.image.pixel(int(mid.x()), y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

TEST_F(MapDrawing, WaypointPathsColouredByWhoFliesThem)
{
    world.mission(pathMission());
    const double player = 55 + 50.0 / 60, enemy = 55 + 40.0 / 60, nobody = 55.5;
    const Drawn d = draw(islay()); // colour on, see enemy off
    EXPECT_EQ(thickness(d, player, mapcolour::playerPath), 2);
    EXPECT_EQ(thickness(d, enemy, mapcolour::enemy), 0);
    EXPECT_FALSE(inkNear(d.image, d.at(enemy, -6.0), 4)); // hidden
    EXPECT_EQ(thickness(d, nobody, mapcolour::path), 1);
    // The circles at the waypoints.
    EXPECT_TRUE(colourNear(d.image, d.at(nobody, -6.75), mapcolour::path, 3));

    MapOptions seeEnemy;
    seeEnemy.seeEnemy = true;
    const Drawn e = draw(islay(), seeEnemy);
    EXPECT_EQ(thickness(e, enemy, mapcolour::enemy), 1);
    EXPECT_EQ(thickness(e, player, mapcolour::playerPath), 2);

    // Colour off and see enemy off: the test still runs, so the player's path stays dark
    // and the enemy's hidden.
    MapOptions plain;
    plain.waypointColour = false;
    const Drawn p = draw(islay(), plain);
    EXPECT_EQ(thickness(p, player, mapcolour::playerPath), 2);
    EXPECT_FALSE(inkNear(p.image, p.at(enemy, -6.0), 4));

    // Colour off and see enemy on: no test, every path blue on screen, black on paper.
    MapOptions all;
    all.waypointColour = false;
    all.seeEnemy = true;
    const Drawn a = draw(islay(), all);
    for (double lat : {player, enemy, nobody})
        EXPECT_EQ(thickness(a, lat, mapcolour::path), 1) << lat;
    const Drawn paper = draw(islay(), all, DrawMode::Print);
    for (double lat : {player, enemy, nobody})
        EXPECT_EQ(thickness(paper, lat, mapcolour::foreground), 2) << lat;
}

// Who flies a path decides its colour: the first formation (by number, up to formation.255)
// whose waypoint_path_id contains the path's id, and the side of its leader, found among
// unit.0 to unit.255 and through its unit type.
TEST_F(MapDrawing, WhoFliesAPathIsTheFirstFormationSearchedAndItsLeadersSide)
{
    const QByteArray base = "[unit_type.0]\r\ntype_id=4101\r\nallegiance=1\r\n"
                            "[unit_type.1]\r\ntype_id=2101\r\nallegiance=2\r\n"
                            "[unit.0]\r\nid=3000\r\ntype_id=4101\r\n"
                            "[unit.1]\r\nid=3001\r\ntype_id=2101\r\n"
                            "[unit.2]\r\nid=3002\r\ntype_id=9999\r\n"
                            "[unit.255]\r\nid=3255\r\ntype_id=4101\r\n"
                            "[unit.256]\r\nid=3256\r\ntype_id=4101\r\n"
                            "[waypoint_path.0]\r\nid=5000\r\n";
    auto led = [](const char *section, const char *pathId, const char *leader) {
        return QByteArray("[") + section + "]\r\nwaypoint_path_id=" + pathId +
               "\r\nplayers_formation=0\r\nunit_id_position.0=" + leader + ",0,0,0,0\r\n";
    };
    using O = ScenePath::Owner;
    const struct
    {
        const char *name;
        QByteArray formations;
        O owner;
    } cases[] = {
        {"no formation", "", O::Nobody},
        {"the player's", "[formation.4]\r\nwaypoint_path_id=5000\r\nplayers_formation=1\r\n", O::Player},
        {"led by the mission's side", led("formation.0", "5000", "3000"), O::Own},
        {"led by another side", led("formation.0", "5000", "3001"), O::Enemy},
        {"led by a unit of no known type", led("formation.0", "5000", "3002"), O::Enemy},
        {"led by unit.255", led("formation.0", "5000", "3255"), O::Own},
        {"led by a unit past unit.255", led("formation.0", "5000", "3256"), O::Enemy},
        {"led by no unit", led("formation.0", "5000", "3999"), O::Enemy},
        {"flown only by a formation past formation.255",
         "[formation.256]\r\nwaypoint_path_id=5000\r\nplayers_formation=1\r\n", O::Nobody},
        {"the lower number wins, by a value containing the id",
         "[formation.1]\r\nwaypoint_path_id=5000\r\nplayers_formation=1\r\n" + led("formation.0", "x5000", "3001"),
         O::Enemy},
        {"the id through a strings reference",
         "[formation.0]\r\nwaypoint_path_id=%p%\r\nplayers_formation=1\r\n[strings]\r\n\"p\"=5000\r\n",
         O::Player},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        world.mission(base + c.formations);
        const MapScene scene = GatherScene(CurrentDocument());
        ASSERT_EQ(scene.paths.size(), 1u);
        EXPECT_EQ(scene.paths[0].owner, c.owner);
    }
}

TEST_F(MapDrawing, PrintedPathsAreWider)
{
    world.mission(pathMission());
    const Drawn paper = draw(islay(), {}, DrawMode::Print);
    EXPECT_EQ(thickness(paper, 55 + 50.0 / 60, mapcolour::playerPath), 3);
    EXPECT_EQ(thickness(paper, 55.5, mapcolour::path), 2);
}

TEST_F(MapDrawing, LegsLeavingTheViewEndAtItsEdgeInsteadOfJoiningTheWaypointsOver)
{
    world.mission(pathMission());
    for (DrawMode mode : {DrawMode::Show, DrawMode::Print}) {
        SCOPED_TRACE(mode == DrawMode::Show ? "screen" : "paper");
        const Drawn d = draw(islay(), {}, mode);
        // 5003: waypoint 0 (N55 20 W6 45) is not joined to waypoint 3 (N55 10 W5 15) across the
        // two waypoints outside the view.
        const QPointF a = d.at(55 + 20.0 / 60, -6.75), b = d.at(55 + 10.0 / 60, -5.25);
        EXPECT_FALSE(colourNear(d.image, (a + b) / 2, mapcolour::path, 3));
        // Its first leg, towards N57 20 W6 0, runs up to the top edge; its last leg comes in
        // from N55 20 W4 0 across the right edge.
        const double toNorth = 0.75 / 2; // degrees of longitude per degree of latitude
        EXPECT_TRUE(colourNear(d.image, d.at(55.8, -6.75 + toNorth * (55.8 - 55 - 20.0 / 60)), mapcolour::path, 1));
        EXPECT_TRUE(colourNear(d.image, d.at(55.99, -6.75 + toNorth * (55.99 - 55 - 20.0 / 60)), mapcolour::path, 1));
        EXPECT_TRUE(colourNear(d.image, d.at(55.2 - 0.01 * (1.0 / 6) / 1.25, -5.01), mapcolour::path, 1));
        EXPECT_TRUE(colourNear(d.image, (d.at(55.2, -5) + b) / 2, mapcolour::path, 1));
    }
    // The path after the gap in the numbering (waypoint_path.5) is never read.
    const Drawn d = draw(islay());
    EXPECT_FALSE(inkNear(d.image, d.at(55 + 5.0 / 60, -6.0), 3));
}

TEST_F(MapDrawing, SeeIdWritesThePathIdAtItsFirstVisibleWaypoint)
{
    world.mission(pathMission());
    MapOptions seeId;
    seeId.seeId = true;
    const Drawn with = draw(islay(), seeId);
    const Drawn without = draw(islay());
    // Right of 5002's first waypoint, clear of 5003's first leg.
    const QPointF first = with.at(55.5, -6.75) + QPointF(12, 8);
    EXPECT_FALSE(inkNear(without.image, first, 4));
    EXPECT_TRUE(inkNear(with.image, first, 4));
}

TEST_F(MapDrawing, BackgroundPictureInsteadOfTheOutline)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(qRgb(200, 220, 255));
    const QString file = world.dir.file(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(file));
    MapOutline outline(world.outline, QString());
    MapState s = islay();
    s.bitmapFile = file;
    const Drawn d = draw(s, {}, DrawMode::Show, &outline);
    EXPECT_EQ(d.result.errors, 0);
    // The picture covers the surface; the outline is not read; the units are drawn over it.
    EXPECT_EQ(d.image.pixel(5, 5) & 0xffffff, qRgb(200, 220, 255) & 0xffffff);
    EXPECT_EQ(d.image.pixel(795, 395) & 0xffffff, qRgb(200, 220, 255) & 0xffffff);
    EXPECT_FALSE(colourNear(d.image, d.at(55.55, -6.15), mapcolour::foreground, 1));
    EXPECT_FALSE(outline.cache().filled());
    EXPECT_TRUE(colourNear(d.image, d.at(55.5, -6.0), mapcolour::groundPlain));

    // On paper the picture is left out (Print does nothing while a picture is in use).
    const Drawn paper = draw(s, {}, DrawMode::Print, &outline);
    EXPECT_EQ(paper.image.pixel(5, 5) & 0xffffff, 0xffffffu);

    // A picture file that was deleted since it was chosen: the outline again.
    QFile::remove(file);
    const Drawn gone = draw(s, {}, DrawMode::Show, &outline);
    EXPECT_TRUE(colourNear(gone.image, gone.at(55.55, -6.15), mapcolour::foreground, 1));
}

TEST_F(MapDrawing, AFailingStepIsCountedAndTheRestStillDrawn)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    MapState s = islay();
    s.bitmapFile = world.dir.write(QStringLiteral("broken.png"), "this is no picture");
    const Drawn d = draw(s);
    EXPECT_EQ(d.result.errors, 1);
    EXPECT_TRUE(d.result.lastError.contains(QStringLiteral("broken.png")));
    EXPECT_TRUE(colourNear(d.image, d.at(55.5, -6.0), mapcolour::groundPlain));
    EXPECT_EQ(ErrorSummary(1, QStringLiteral("x")), QStringLiteral("1 Errors, last:x"));
}

TEST_F(MapDrawing, AViewWithoutWidthOrHeightDrawsNothing)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    MapState s = islay();
    s.currentView.bottom = s.currentView.top;
    QImage image(kSurface, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    QPainter p(&image);
    const RedrawResult r = RedrawMap(p, QSizeF(kSurface), DrawMode::Show, s, CurrentDocument(), nullptr, {});
    p.end();
    EXPECT_FALSE(r.drawn);
    EXPECT_TRUE(r.scale.horizontal.isEmpty());
    EXPECT_EQ(countColour(image, qRgb(255, 0, 0)), kSurface.width() * kSurface.height());
}

} // namespace
