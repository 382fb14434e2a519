// The map's projection: degrees to surface and back, north up whatever order the edges are
// stored in, and the scale read-outs.
#include "base/text.h"
#include "geo/map_projection.h"

#include <gtest/gtest.h>

using namespace brisca;

namespace {

struct ProjectionCase
{
    const char *what;
    MapBounds view;
    QSizeF surface;
    double lat, lon; // a point
    double x, y;     // where it lies on the surface
};

TEST(MapProjection, PlacesPointsLinearlyOnEachAxisAndBack)
{
    const MapBounds islay{56, -7, 55, -5};
    const ProjectionCase cases[] = {
        {"north-west corner", islay, {800, 400}, 56, -7, 0, 0},
        {"south-east corner", islay, {800, 400}, 55, -5, 800, 400},
        {"centre", islay, {800, 400}, 55.5, -6, 400, 200},
        {"stretched, not square", islay, {100, 1000}, 55.75, -6.5, 25, 250},
        {"top and bottom exchanged: still north up", {55, -7, 56, -5}, {800, 400}, 56, -7, 0, 0},
        {"left and right exchanged: still west left", {56, -5, 55, -7}, {800, 400}, 55.5, -6.5, 200, 200},
        {"southern and western hemispheres", {-10, -80, -20, -60}, {200, 100}, -15, -70, 100, 50},
        {"across Greenwich", {51, -1, 50, 1}, {200, 100}, 50.5, 0, 100, 50},
        {"outside the view maps outside the surface", islay, {800, 400}, 57, -8, -400, -400},
    };
    for (const ProjectionCase &c : cases) {
        SCOPED_TRACE(c.what);
        const MapProjection p(c.view, c.surface);
        ASSERT_TRUE(p.isValid());
        const QPointF s = p.toSurface(c.lat, c.lon);
        EXPECT_NEAR(s.x(), c.x, 1e-9);
        EXPECT_NEAR(s.y(), c.y, 1e-9);
        const QPointF back = p.toMap(QPointF(c.x, c.y));
        EXPECT_NEAR(back.x(), c.lon, 1e-12);
        EXPECT_NEAR(back.y(), c.lat, 1e-12);
    }
}

TEST(MapProjection, MissionAreaInCoordinateTextSetsTheUpperLeftEdge)
{
    const MapBounds view{ParseLatitude(QStringLiteral("N55 33")), ParseLongitude(QStringLiteral("W6 16")),
                         ParseLatitude(QStringLiteral("N43 31")), ParseLongitude(QStringLiteral("E14 17"))};
    const MapProjection p(view, {1000, 1000});
    EXPECT_NEAR(p.north(), 55.55, 1e-5);
    EXPECT_NEAR(p.west(), -6.2667, 1e-4);
    const QPointF upperLeft = p.toMap(QPointF(0, 0));
    EXPECT_NEAR(upperLeft.y(), 55.55, 1e-5);
    EXPECT_NEAR(upperLeft.x(), -6.2667, 1e-4);

    // The same area with top and bottom exchanged projects the same way.
    const MapProjection swapped(MapBounds{view.bottom, view.left, view.top, view.right}, {1000, 1000});
    EXPECT_EQ(swapped.toSurface(50, 0), p.toSurface(50, 0));
}

TEST(MapProjection, AnAreaWithoutWidthOrHeightIsNoProjection)
{
    EXPECT_FALSE(MapProjection(MapBounds{55, -7, 55, -5}, {100, 100}).isValid());
    EXPECT_FALSE(MapProjection(MapBounds{56, -6, 55, -6}, {100, 100}).isValid());
    EXPECT_FALSE(MapProjection(MapBounds{}, {100, 100}).isValid());
    EXPECT_FALSE(MapProjection(MapBounds{56, -7, 55, -5}, {0, 100}).isValid());
}

TEST(MapBounds, VisibilityUsesTheEdgesAsStored)
{
    const MapBounds view{56, -7, 55, -5};
    EXPECT_TRUE(view.contains(55.5, -6));
    EXPECT_TRUE(view.contains(56, -7)); // edges belong to the view
    EXPECT_FALSE(view.contains(56.01, -6));
    EXPECT_FALSE(view.contains(55.5, -4.9));
    EXPECT_FALSE(view.contains(std::nan(""), -6));
    // Top south of bottom: nothing passes, though the projection still works.
    const MapBounds inverted{55, -7, 56, -5};
    EXPECT_FALSE(inverted.contains(55.5, -6));
    EXPECT_TRUE(MapProjection(inverted, {10, 10}).isValid());
}

TEST(ScaleText, KilometresAboveNineThousandNineHundredNinetyNineMetres)
{
    EXPECT_EQ(ScaleText(9999), QStringLiteral("9999 m"));
    EXPECT_EQ(ScaleText(10000), QStringLiteral("10 km"));
    EXPECT_EQ(ScaleText(10900), QStringLiteral("10 km"));
    EXPECT_EQ(ScaleText(9999.4), QStringLiteral("9 km")); // above 9999, cut to whole kilometres
    EXPECT_EQ(ScaleText(123.9), QStringLiteral("123 m"));
    EXPECT_EQ(ScaleText(0), QStringLiteral("0 m"));
    EXPECT_EQ(ScaleText(std::nan("")), QString());
}

TEST(ScaleReadout, MeasuresTheTopAndRightEdges)
{
    // One degree of latitude is about 111 km; two degrees of longitude at 56 N about 125 km.
    const ScaleReadout r = MapScaleReadout(MapBounds{56, -7, 55, -5});
    EXPECT_EQ(r.vertical, QStringLiteral("111 km"));
    EXPECT_EQ(r.horizontal, QStringLiteral("124 km"));
    // A small area: metres. The horizontal extent is rounded to whole metres before it is
    // shown, the vertical one cut.
    const ScaleReadout small = MapScaleReadout(MapBounds{55.001, -6.001, 55, -6});
    EXPECT_EQ(small.vertical, QStringLiteral("111 m"));
    EXPECT_EQ(small.horizontal, QStringLiteral("64 m"));
}

} // namespace
