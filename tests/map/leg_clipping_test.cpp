// Legs of a waypoint path at the view's edge: the segment clipper on its own, then paths drawn
// into an image with waypoints outside the view, on screen and on paper, and where the path's
// id goes when its first waypoints lie outside.
#include "base/text.h"
#include "map/map_drawing.h"
#include "map/map_fixture.h"
#include "support/scripted_dialogs.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace brisca;
using namespace brisca::test;

namespace {

TEST(ClipSegment, KeepsThePartOfALegInsideTheBox)
{
    // The box 0..10 by 0..10, edges included.
    struct Case
    {
        const char *name;
        QPointF a, b;
        bool kept;
        QPointF from, to; // when kept
    } cases[] = {
        {"inside", {1, 1}, {9, 8}, true, {1, 1}, {9, 8}},
        {"fully outside", {11, 1}, {15, 9}, false, {}, {}},
        {"leaving across one edge", {5, 5}, {15, 5}, true, {5, 5}, {10, 5}},
        {"entering across one edge", {5, -5}, {5, 5}, true, {5, 0}, {5, 5}},
        {"crossing the whole box", {-5, 5}, {15, 5}, true, {0, 5}, {10, 5}},
        {"crossing the whole box corner to corner", {-5, -5}, {15, 15}, true, {0, 0}, {10, 10}},
        {"ends out on opposite sides, passing through", {4, -10}, {6, 20}, true, {14.0 / 3, 0}, {16.0 / 3, 10}},
        {"ends out on opposite sides, passing above", {-5, 11}, {15, 13}, false, {}, {}},
        {"ends out on the same side", {-5, 1}, {-1, 9}, false, {}, {}},
        {"ends out on adjacent sides, cutting the corner", {-1, 8}, {2, 11}, true, {0, 9}, {1, 10}},
        {"ends out on adjacent sides, missing the corner", {-2, 8}, {1, 12}, false, {}, {}},
        {"touching a corner", {-1, 9}, {1, 11}, true, {0, 10}, {0, 10}},
        {"along an edge", {-5, 0}, {5, 0}, true, {0, 0}, {5, 0}},
        {"just outside an edge, along it", {-5, -0.001}, {5, -0.001}, false, {}, {}},
        {"kept in its direction", {15, 5}, {5, 5}, true, {10, 5}, {5, 5}},
        {"zero length inside", {3, 3}, {3, 3}, true, {3, 3}, {3, 3}},
        {"zero length on an edge", {10, 3}, {10, 3}, true, {10, 3}, {10, 3}},
        {"zero length outside", {12, 3}, {12, 3}, false, {}, {}},
        {"not a number", {std::nan(""), 3}, {5, 5}, false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = ClipSegment(c.a, c.b, 0, 0, 10, 10);
        ASSERT_EQ(r.has_value(), c.kept);
        if (!r)
            continue;
        EXPECT_NEAR(r->x1(), c.from.x(), 1e-9);
        EXPECT_NEAR(r->y1(), c.from.y(), 1e-9);
        EXPECT_NEAR(r->x2(), c.to.x(), 1e-9);
        EXPECT_NEAR(r->y2(), c.to.y(), 1e-9);
    }
}

TEST(ClipSegment, EndsInsideAreReturnedExactlyAndCrossingsLieOnTheEdge)
{
    // A waypoint inside the view stays where it is to the last bit; a crossing never lands a
    // rounding step outside, where the view's own test would pass it over.
    const QPointF inside(-6.123456789012345, 55.987654321098765);
    const QPointF outside(-4.1, 57.3);
    const auto r = ClipSegment(inside, outside, -7, 55, -5, 56);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->p1(), inside);
    EXPECT_EQ(r->y2(), 56.0);
    EXPECT_GE(r->x2(), -7.0);
    EXPECT_LE(r->x2(), -5.0);
}

TEST(ClipSegment, AnInvertedBoxPassesNothing)
{
    // A view whose top lies south of its bottom shows no point, so no leg either.
    EXPECT_FALSE(ClipSegment({5, 5}, {6, 6}, 0, 10, 10, 0));
    EXPECT_FALSE(ClipSegment({5, 5}, {6, 6}, 10, 0, 0, 10));
}

const QSize kSurface(800, 400); // 400 pixels to the degree both ways


class LegClipping : public ::testing::Test
{
protected:
    Drawn draw(const MapOptions &options = {}, DrawMode mode = DrawMode::Show) const
    {
        Drawn d;
        d.image = QImage(kSurface, QImage::Format_ARGB32_Premultiplied);
        d.image.fill(Qt::white);
        QPainter p(&d.image);
        MapState s;
        s.currentView = s.homeView = kIslay;
        d.result = RedrawMap(p, QSizeF(kSurface), mode, s, CurrentDocument(), nullptr, options);
        return d;
    }
    static QByteArray path(int n, std::initializer_list<const char *> positions)
    {
        QByteArray s = "[waypoint_path." + QByteArray::number(n) + "]\r\nid=" + QByteArray::number(5000 + n) + "\r\n";
        int k = 0;
        for (const char *p : positions)
            s += "waypoint." + QByteArray::number(k++) + "=1,1," + p + ",1000,,,,400,,0\r\n";
        return s;
    }

    MapWorld world;
    ScriptedDialogs dialogs;
};

// The path colour (blue) along the column or row of pixels between two surface points.
int pathPixelsBetween(const QImage &image, QPointF a, QPointF b)
{
    int n = 0;
    const int steps = int(std::ceil(std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()))));
    for (int i = 0; i <= steps; ++i) {
        const QPointF p = a + (b - a) * (steps ? double(i) / steps : 0);
        const QPoint q = p.toPoint();
        n += image.valid(q) && (image.pixel(q) & 0xffffff) == (mapcolour::path & 0xffffff);
    }
    return n;
}

TEST_F(LegClipping, AMiddleWaypointOutsideShowsBothLegsUpToTheEdgeAndNoLineBetweenItsNeighbours)
{
    // Waypoint 1 lies half a degree north of the view: the legs cross the top edge at W6 15
    // and W5 45.
    world.mission(path(0, {"N55 30,W6 30", "N56 30,W6 0", "N55 30,W5 30"}));
    for (DrawMode mode : {DrawMode::Show, DrawMode::Print}) {
        SCOPED_TRACE(mode == DrawMode::Show ? "screen" : "paper");
        const Drawn d = draw({}, mode);
        ASSERT_EQ(d.result.targets.size(), 2u); // the circles of waypoints 0 and 2 only
        // Along each leg, from its waypoint to a pixel below the edge.
        for (double lat : {55.6, 55.75, 55.9, 55.995}) {
            const double off = (lat - 55.5) / 2; // the legs climb one degree in half a degree east
            EXPECT_TRUE(colourNear(d.image, d.at(lat, -6.5 + off), mapcolour::path, 1)) << lat;
            EXPECT_TRUE(colourNear(d.image, d.at(lat, -5.5 - off), mapcolour::path, 1)) << lat;
        }
        // No straight line from waypoint 0 to waypoint 2 along N55 30 ...
        EXPECT_EQ(pathPixelsBetween(d.image, d.at(55.5, -6.45), d.at(55.5, -5.55)), 0);
        // ... and nothing along the top edge between the two crossings.
        EXPECT_EQ(pathPixelsBetween(d.image, d.at(55.999, -6.2), d.at(55.999, -5.8)), 0);
    }
}

TEST_F(LegClipping, ALegWithBothEndsOutsideIsDrawnWhereItCrossesTheView)
{
    world.mission(path(0, {"N55 45,W7 30", "N55 15,W4 30"}) + // across the whole view
                  path(1, {"N56 30,W7 30", "N56 30,W4 30"}) + // above it: nothing
                  path(2, {"N55 30,W8 0", "N56 30,W6 30"}));  // past the north-west corner
    const Drawn d = draw();
    EXPECT_TRUE(d.result.targets.empty());
    // Path 0 from the left edge at N55 42 to the right edge at N55 18.
    for (double lon : {-6.99, -6.0, -5.01}) {
        const double lat = 55.75 - (lon + 7.5) / 3 * 0.5;
        EXPECT_TRUE(colourNear(d.image, d.at(lat, lon), mapcolour::path, 1)) << lon;
    }
    // Path 2's leg passes north-west of the corner: the corner stays clear.
    EXPECT_FALSE(colourNear(d.image, d.at(55.99, -6.99), mapcolour::path, 3));
    EXPECT_FALSE(colourNear(d.image, d.at(55.99, -6.0), mapcolour::path, 2));
}

TEST_F(LegClipping, ThePathIdGoesAtItsFirstWaypointInTheViewOrWhereItFirstEnters)
{
    MapOptions seeId;
    seeId.seeId = true;
    struct Case
    {
        const char *name;
        QByteArray mission;
        double lat, lon;  // the waypoint or the entry point
        bool atWaypoint;  // right of its ring, or with its top left corner at the entry point
        bool rightOf = true; // false: left of the point
    } cases[] = {
        {"first waypoint inside", path(0, {"N55 30,W6 30", "N56 30,W6 0"}), 55.5, -6.5, true},
        {"first waypoint outside, the second inside", path(0, {"N55 30,W7 30", "N55 30,W6 0"}), 55.5, -6, true},
        {"crossing without a waypoint inside", path(0, {"N55 40,W7 30", "N55 40,W4 30"}), 55 + 40.0 / 60, -7, false},
        {"crossing twice", path(0, {"N55 40,W7 30", "N55 40,W4 30", "N55 20,W7 30"}), 55 + 40.0 / 60, -7, false},
        // Right of the entry point would be off the chart, so the id goes to its left.
        {"entering across the right edge", path(0, {"N55 30,W4 30", "N55 30,W7 30"}), 55.5, -5, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        world.mission(c.mission);
        const Drawn d = draw(seeId);
        ASSERT_EQ(d.result.labels.size(), 1u);
        const QRectF label = d.result.labels[0];
        const QPointF p = d.at(c.lat, c.lon);
        // The positions are read in single precision.
        EXPECT_NEAR(label.top(), p.y(), 0.01);
        if (c.atWaypoint) {
            ASSERT_FALSE(d.result.targets.empty());
            EXPECT_NEAR(d.result.targets[0].at.x(), p.x(), 0.01);
            EXPECT_EQ(label.left(), d.result.targets[0].box.right());
        } else if (c.rightOf) {
            EXPECT_NEAR(label.left(), p.x(), 0.01);
        } else {
            EXPECT_NEAR(label.right(), p.x(), 0.01);
        }
        EXPECT_TRUE(inkNear(d.image, label.center(), 4));
        EXPECT_TRUE(d.result.projection.area().contains(label));
    }
    // Without See Id no label.
    const Drawn plain = draw();
    EXPECT_TRUE(plain.result.labels.empty());
}

TEST_F(LegClipping, AnIdEnteringAtAnyEdgeIsShownWhateverTheChartsSize)
{
    // The entry point lies on the area's edge as computed in floating point, which can put it a
    // rounding step beyond the edge; the id beside it is still whole and must be shown.
    const MapBounds views[] = {
        kIslay,
        {55.72, -6.35, 55.62, -6.15},
        {55.7133, -6.3377, 55.6011, -6.1234},
        {56, -8.781687955844015, 55, -5.106562569549633}, // its right edge: 1942 px and a rounding step
    };
    const QSize sizes[] = {{800, 400}, {777, 333}, {641, 479}, {1023, 767}, {333, 999}, {1942, 600}};
    auto position = [](double lat, double lon) {
        return (FormatLatitude(float(lat)) + u',' + FormatLongitude(float(lon))).toLatin1();
    };
    MapOptions seeId;
    seeId.seeId = true;
    for (size_t n = 0; n < std::size(views); ++n) {
        const MapBounds &v = views[n];
        const double lat = (v.top + v.bottom) / 2, lon = (v.left + v.right) / 2;
        const struct
        {
            const char *name;
            QByteArray from, to;
        } crossings[] = {
            {"right edge", position(lat, v.right + 0.3), position(lat, v.left - 0.3)},
            {"left edge", position(lat, v.left - 0.3), position(lat, v.right + 0.3)},
            {"bottom edge", position(v.bottom - 0.3, lon), position(v.top + 0.3, lon)},
            {"top edge", position(v.top + 0.3, lon), position(v.bottom - 0.3, lon)},
        };
        for (const auto &c : crossings) {
            world.mission(path(0, {c.from.constData(), c.to.constData()}));
            for (const QSize size : sizes)
                for (const bool trueProportions : {false, true})
                    for (const DrawMode mode : {DrawMode::Show, DrawMode::Print}) {
                        SCOPED_TRACE(std::string("view ") + std::to_string(n) + ", entering across the " +
                                     c.name + ", " + std::to_string(size.width()) + "x" +
                                     std::to_string(size.height()) +
                                     (trueProportions ? ", true proportions" : "") +
                                     (mode == DrawMode::Print ? ", paper" : ""));
                        QImage image(size, QImage::Format_ARGB32_Premultiplied);
                        image.fill(Qt::white);
                        QPainter p(&image);
                        MapState s;
                        s.currentView = s.homeView = v;
                        MapOptions o = seeId;
                        o.trueProportions = trueProportions;
                        const RedrawResult r = RedrawMap(p, QSizeF(size), mode, s, CurrentDocument(), nullptr, o);
                        EXPECT_EQ(r.labels.size(), 1u);
                        EXPECT_EQ(r.labelsLeftOut, 0);
                    }
        }
    }
}

} // namespace
