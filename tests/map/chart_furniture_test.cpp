// A chart to trust: true proportions, the grid and its labels, the scale bar, labels that do not
// overlap, and the tooltips over the symbols; drawn into images and seen in the window.
#include "route/flight_plan.h"
#include "geo/geodesy.h"
#include "base/text.h"
#include "map/map_window_fixture.h"
#include "support/current_mission.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QSettings>
#include <QToolTip>

#include <cmath>
#include <numbers>
#include <random>

using namespace brisca;
using namespace brisca::test;

namespace {



Drawn draw(const MapState &state, const MapOptions &options, QSize size = QSize(800, 400),
           DrawMode mode = DrawMode::Show)
{
    Drawn d;
    d.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    d.image.fill(Qt::white);
    QPainter p(&d.image);
    d.result = RedrawMap(p, QSizeF(size), mode, state, CurrentDocument(), nullptr, options);
    return d;
}

MapState view(const MapBounds &v)
{
    MapState s;
    s.currentView = s.homeView = v;
    return s;
}

bool isColour(const QImage &image, QPointF at, QRgb colour)
{
    return (image.pixel(at.toPoint()) & 0xffffff) == (colour & 0xffffff);
}

class ChartFurniture : public ::testing::Test
{
protected:
    MapWorld world;
    ScriptedDialogs dialogs;
};

TEST_F(ChartFurniture, TrueProportionsDrawTheAreaInItsTrueShapeCentred)
{
    world.mission(MapWorld::units({{"3101", "N56 0", "W7 0"}}));
    const double cos555 = std::cos(55.5 * std::numbers::pi / 180);
    struct Row
    {
        const char *what;
        MapBounds view;
        QSize surface;
        QRectF area;
    } rows[] = {
        {"wider than high: margins left and right", kIslay, {800, 560},
         QRectF(400 - 280 * 2 * cos555, 0, 560 * 2 * cos555, 560)},
        {"a tall strip", {60, -1, 50, 1}, {800, 560},
         QRectF(400 - 280 * 0.2 * std::cos(55 * std::numbers::pi / 180), 0,
                560 * 0.2 * std::cos(55 * std::numbers::pi / 180), 560)},
        {"a wide band on the equator: margins above and below", {1, -10, -1, 10}, {800, 560}, QRectF(0, 240, 800, 80)},
        {"top and bottom exchanged: the same shape", {55, -7, 56, -5}, {800, 560},
         QRectF(400 - 280 * 2 * cos555, 0, 560 * 2 * cos555, 560)},
    };
    MapOptions on;
    on.trueProportions = true;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        const Drawn d = draw(view(r.view), on, r.surface);
        const QRectF &area = d.result.projection.area();
        EXPECT_NEAR(area.left(), r.area.left(), 1e-6);
        EXPECT_NEAR(area.top(), r.area.top(), 1e-6);
        EXPECT_NEAR(area.width(), r.area.width(), 1e-6);
        EXPECT_NEAR(area.height(), r.area.height(), 1e-6);
        // Its shape is the true one: a degree of longitude is cos(middle latitude) of one of latitude.
        const double middle = (r.view.top + r.view.bottom) / 2 * std::numbers::pi / 180;
        EXPECT_NEAR(d.result.projection.xScale() / d.result.projection.yScale(), std::cos(middle), 1e-9);
        // Light grey margins, the chart's background inside.
        if (area.left() > 4) {
            EXPECT_TRUE(isColour(d.image, QPointF(area.left() / 2, r.surface.height() / 2.0), mapcolour::margin));
        }
        if (area.top() > 4) {
            EXPECT_TRUE(isColour(d.image, QPointF(r.surface.width() / 2.0, area.top() / 2), mapcolour::margin));
        }
        // The margin on the far side too.
        if (r.surface.width() - area.right() > 4) {
            EXPECT_TRUE(isColour(d.image,
                                 QPointF((area.right() + r.surface.width()) / 2, r.surface.height() / 2.0),
                                 mapcolour::margin));
        }
        if (r.surface.height() - area.bottom() > 4) {
            EXPECT_TRUE(isColour(d.image,
                                 QPointF(r.surface.width() / 2.0, (area.bottom() + r.surface.height()) / 2),
                                 mapcolour::margin));
        }
        EXPECT_TRUE(isColour(d.image, area.center() + QPointF(3, 3), mapcolour::background));
    }

    // The north-west corner of the view lies at the area's corner, where the unit is drawn;
    // positions in the margin read on beyond the area's edges.
    const Drawn d = draw(view(kIslay), on, QSize(800, 560));
    const QRectF &area = d.result.projection.area();
    EXPECT_NEAR(d.at(56, -7).x(), area.left(), 1e-9);
    EXPECT_NEAR(d.at(56, -7).y(), 0, 1e-9);
    EXPECT_TRUE(colourNear(d.image, area.topLeft() + QPointF(2, 2), mapcolour::groundPlain, 3));
    const QPointF west = d.result.projection.toMap(QPointF(0, 280));
    EXPECT_NEAR(west.x(), -7 - area.left() / d.result.projection.xScale(), 1e-9);
    EXPECT_LT(west.x(), -7.2);

    // Unchecked, each axis is stretched to the whole surface as always.
    const Drawn plain = draw(view(kIslay), {}, QSize(800, 560));
    EXPECT_EQ(plain.result.projection.area(), QRectF(0, 0, 800, 560));
    EXPECT_EQ(countColour(plain.image, mapcolour::margin), 0);
    // On paper the margins stay white.
    const Drawn paper = draw(view(kIslay), on, QSize(800, 560), DrawMode::Print);
    EXPECT_EQ(countColour(paper.image, mapcolour::margin), 0);
}

TEST_F(ChartFurniture, TheGridStepFollowsTheZoomAndItsLabelsUseTheCoordinateForm)
{
    world.mission({});
    MapOptions grid;
    grid.grid = true;
    // 800 by 400 pixels; lines at least 64 pixels apart along the finer axis.
    struct Row
    {
        MapBounds view;
        const char *step;
    } rows[] = {
        {{55.6, -6.2, 55.5, -6.0}, "5'"},  // 4000 pixels to the degree
        {kIslay, "10'"},                   // 400
        {{57, -9, 55, -5}, "30'"},         // 200
        {{58, -12, 54, -4}, "1\u00B0"},    // 100
        {{70, -40, 40, 20}, "5\u00B0"},    // 13.3
    };
    for (const Row &r : rows) {
        const Drawn d = draw(view(r.view), grid);
        EXPECT_EQ(d.result.gridStep, QString::fromUtf8(r.step));
    }
    for (auto [xs, ys, minutes] : {std::tuple{400.0, 400.0, 10}, {400.0, 3000.0, 10}, {7000.0, 800.0, 5},
                                   {100.0, 100.0, 60}, {50.0, 300.0, 120}, {1.0, 1.0, 600}})
        EXPECT_EQ(GridStepMinutes(xs, ys), minutes) << xs << " " << ys;

    struct Label
    {
        double degrees;
        bool latitude;
        const char *text;
    } labels[] = {
        {55.5, true, "N55 30"}, {56, true, "N56 0"}, {55 + 5.0 / 60, true, "N55 5"}, {-0.5, true, "S0 30"},
        {-6, false, "W6 0"},    {-6 - 50.0 / 60, false, "W6 50"}, {2.25, false, "E2 15"},
    };
    for (const Label &l : labels)
        EXPECT_EQ(GridLabel(l.degrees, l.latitude), QString::fromLatin1(l.text));

    // Over Islay at 400 pixels to the degree: a line every 10 minutes, labelled at the edges.
    const Drawn d = draw(view(kIslay), grid);
    EXPECT_TRUE(isColour(d.image, QPointF(400, 250), mapcolour::grid));                 // W6 0
    EXPECT_TRUE(colourNear(d.image, QPointF(400 + 400.0 / 6, 250), mapcolour::grid, 1)); // W5 50
    EXPECT_TRUE(isColour(d.image, QPointF(250, 200), mapcolour::grid));                 // N55 30
    EXPECT_FALSE(isColour(d.image, QPointF(420, 250), mapcolour::grid));
    QImage probe(1, 1, QImage::Format_ARGB32);
    QPainter p(&probe);
    const QFontMetricsF m(p.font());
    // "W6 0" right of its line at the top, "N55 30" above its line at the left.
    EXPECT_TRUE(inkNear(d.image, QPointF(402 + m.horizontalAdvance(QStringLiteral("W6 0")) / 2, 1 + m.height() / 2), 3));
    EXPECT_TRUE(inkNear(d.image, QPointF(2 + m.horizontalAdvance(QStringLiteral("N55 30")) / 2, 200 - m.height() / 2), 3));
    // Grid off: no line, no label.
    const Drawn off = draw(view(kIslay), {});
    EXPECT_EQ(countColour(off.image, mapcolour::grid), 0);
    EXPECT_EQ(countColour(off.image, mapcolour::gridText), 0);
    // Printed when shown.
    const Drawn paper = draw(view(kIslay), grid, QSize(800, 400), DrawMode::Print);
    EXPECT_GT(countColour(paper.image, mapcolour::grid), 400);
}

TEST_F(ChartFurniture, TheScaleBarShowsRoundKilometresAndNauticalMilesAtTheirLength)
{
    world.mission({});
    MapOptions bar;
    bar.scaleBar = true;
    struct Row
    {
        MapBounds view;
        const char *km, *nm;
    } rows[] = {
        {kIslay, "20 km", "10 nm"},                 // 160 m to the pixel at the bottom
        {{55.55, -6.1, 55.5, -6.0}, "1 km", "0.5 nm"}, // 7.9 m to the pixel
        {{60, -30, 40, 30}, "1000 km", "500 nm"},
    };
    for (const Row &r : rows) {
        const Drawn d = draw(view(r.view), bar);
        EXPECT_EQ(d.result.scaleKm, QString::fromLatin1(r.km));
        EXPECT_EQ(d.result.scaleNm, QString::fromLatin1(r.nm));
    }
    // The nautical mile bar along the bottom: 10 nm at 55 N, where a degree of longitude is
    // 64.0 km and 400 pixels long.
    const Drawn d = draw(view(kIslay), bar);
    const int y = 400 - 8;
    int run = 0;
    while (run < 400 && qGray(d.image.pixel(8 + run, y)) < 96)
        ++run;
    // As the bar measures it: 100 pixels along the parallel 8 pixels above the bottom.
    const double metresPerPixel = gcDistMtrs(55.02, -6.98, 55.02, -6.73) / 100;
    EXPECT_NEAR(run, 18520 / metresPerPixel, 2);
    // Off: nothing in the corner.
    const Drawn off = draw(view(kIslay), {});
    EXPECT_FALSE(inkNear(off.image, QPointF(60, y), 6));
    EXPECT_TRUE(off.result.scaleKm.isEmpty());
}

TEST_F(ChartFurniture, ALabelThatWouldOverlapMovesToAFreeSideOrIsLeftOut)
{
    // Units stacked on one spot, each labelled: right, then left, above, below, then none.
    struct Row
    {
        int units;
        int leftOut;
    } rows[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {7, 3}};
    MapOptions details;
    details.groundDetails = true;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.units);
        QByteArray units;
        for (int n = 0; n < r.units; ++n)
            units += "[unit." + QByteArray::number(n) + "]\r\ntype_id=4101\r\nname=Flak\r\nposition_lat=N55 30\r\n"
                     "position_lon=W6 0\r\n";
        world.mission(units);
        const Drawn d = draw(view(kIslay), details);
        EXPECT_EQ(d.result.labelsLeftOut, r.leftOut);
        ASSERT_EQ(int(d.result.labels.size()), std::min(r.units, 4));
        // Every symbol is drawn, labelled or not.
        EXPECT_EQ(int(d.result.targets.size()), r.units);
        const QPointF p = d.at(55.5, -6);
        for (size_t i = 0; i < d.result.labels.size(); ++i)
            for (size_t k = 0; k < i; ++k)
                EXPECT_FALSE(d.result.labels[i].intersects(d.result.labels[k])) << i << " " << k;
        // Right of the symbol (its top at the unit, just clear of the ring), left, above and
        // below it; none over a symbol.
        const QRectF ring = d.result.targets[0].box;
        ASSERT_TRUE(ring.contains(p));
        EXPECT_GE(ring.width(), 2 * d.result.targets[0].radius);
        for (const ChartTarget &t : d.result.targets)
            for (const QRectF &l : d.result.labels)
                EXPECT_FALSE(l.intersects(t.box));
        const std::vector<std::function<bool(const QRectF &)>> sides = {
            [&](const QRectF &l) { return l.left() == ring.right() && l.top() == p.y(); },
            [&](const QRectF &l) { return l.right() == ring.left() && l.top() == p.y(); },
            [&](const QRectF &l) { return l.bottom() == ring.top() && std::abs(l.center().x() - p.x()) < 1e-9; },
            [&](const QRectF &l) { return l.top() > p.y() && std::abs(l.center().x() - p.x()) < 1e-9; },
        };
        for (size_t i = 0; i < d.result.labels.size(); ++i) {
            EXPECT_TRUE(sides[i](d.result.labels[i])) << "label " << i;
            EXPECT_TRUE(inkNear(d.image, d.result.labels[i].center(), 4)) << "label " << i;
        }
    }

    // A landmark's name next to an airfield's moves aside too.
    world.mission({});
    MapState s = view({55.72, -6.35, 55.62, -6.15});
    s.features = LoadMapFeatures();
    MapFeature near = s.features[0];
    near.kind = MapFeature::Kind::Landmark;
    near.name = QStringLiteral("Glenegedale");
    near.lon += 0.002;
    s.features.push_back(near);
    const Drawn f = draw(s, {});
    EXPECT_EQ(f.result.labelsLeftOut, 0);
    ASSERT_GE(f.result.labels.size(), 2u);
    EXPECT_FALSE(f.result.labels[0].intersects(f.result.labels.back()));
}

// A path whose waypoint rings sit at `offsets` (surface pixels) from the unit at N55 30 W6 0,
// on a chart of `latPixels` and `lonPixels` to the degree; no See Id, so the rings carry no label.
QByteArray ringsAround(const std::vector<QPointF> &offsets, double lonPixels, double latPixels)
{
    QByteArray s = "[waypoint_path.0]\r\nid=5000\r\n";
    int k = 0;
    for (const QPointF &o : offsets)
        s += "waypoint." + QByteArray::number(k++) + "=1,1," +
             FormatLatitude(float(55.5 - o.y() / latPixels)).toLatin1() + ',' +
             FormatLongitude(float(-6 + o.x() / lonPixels)).toLatin1() + ",1000,,,,400,,0\r\n";
    return s;
}

// The offsets of rings inside the right, left, upper and lower places of a unit's label.
struct LabelPlaces
{
    QPointF right, left, above, below;
    LabelPlaces()
    {
        QImage probe(1, 1, QImage::Format_ARGB32);
        QPainter p(&probe);
        const QFontMetricsF m(p.font());
        const double w = m.horizontalAdvance(QStringLiteral(" 0 Flak")), h = m.height();
        right = {w / 2, h / 2};
        left = {-w / 2, h / 2};
        above = {0, -h / 2 - 3};
        below = {0, 1.5 * h};
    }
};

TEST_F(ChartFurniture, ALabelKeepsOffEverySymbolAndOneWithNoFreeSideIsCountedOnItsOwn)
{
    const LabelPlaces at;
    using Side = int;
    enum : Side { Right, Left, Above, Below, None };
    const struct
    {
        const char *name;
        std::vector<QPointF> rings;
        Side side;
    } rows[] = {
        {"nothing near", {}, Right},
        {"a ring on the right", {at.right}, Left},
        {"rings right and left", {at.right, at.left}, Above},
        {"rings right, left and above", {at.right, at.left, at.above}, Below},
        {"rings on every side", {at.right, at.left, at.above, at.below}, None},
    };
    MapOptions details;
    details.groundDetails = true;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        world.mission(MapWorld::units({{"4101", "N55 30", "W6 0", "Flak"}}) + ringsAround(r.rings, 400, 400));
        const Drawn d = draw(view(kIslay), details);
        ASSERT_EQ(d.result.targets.size(), 1 + r.rings.size());
        const ChartTarget &unit = d.result.targets[0];
        ASSERT_EQ(unit.kind, ChartTarget::Kind::Unit);
        for (const ChartTarget &t : d.result.targets)
            for (const QRectF &l : d.result.labels)
                EXPECT_FALSE(l.intersects(t.box));
        if (r.side == None) {
            EXPECT_TRUE(d.result.labels.empty());
            EXPECT_EQ(d.result.labelsLeftOut, 1);
            ASSERT_EQ(d.result.leftOut.size(), 1u);
            EXPECT_EQ(d.result.leftOut[0].target, 0);
            EXPECT_EQ(d.result.leftOut[0].text, QStringLiteral(" 0 Flak"));
            continue;
        }
        ASSERT_EQ(d.result.labels.size(), 1u);
        EXPECT_EQ(d.result.labelsLeftOut, 0);
        const QRectF l = d.result.labels[0];
        const QRectF box = unit.box;
        switch (r.side) {
        case Right: EXPECT_EQ(l.left(), box.right()); break;
        case Left: EXPECT_EQ(l.right(), box.left()); break;
        case Above: EXPECT_EQ(l.bottom(), box.top()); break;
        case Below: EXPECT_GE(l.top(), box.bottom()); break;
        }
        EXPECT_TRUE(inkNear(d.image, l.center(), 4));
    }
}

TEST_F(ChartFurniture, ALabelTheChartsEdgeWouldCutIsLeftOutAndCounted)
{
    // Units stacked at the chart's edge: a side that runs over the edge would show the label cut
    // (or not at all), so only sides inside the area are free; the rest are left out and counted.
    const struct
    {
        const char *name;
        const char *lat, *lon;
        int units, placed;
        bool trueProportions;
        DrawMode mode;
    } rows[] = {
        // Above and below are centred on the symbol, so at the edge they run over it too.
        {"right edge: left, then none", "N55 30", "W5 0.3", 3, 1, false, DrawMode::Show},
        {"top right corner: left, then none", "N55 59.8", "W5 0.3", 2, 1, false, DrawMode::Show},
        {"right edge beside the margin", "N55 30", "W5 0.3", 3, 1, true, DrawMode::Show},
        {"right edge on paper", "N55 30", "W5 0.3", 3, 1, false, DrawMode::Print},
        {"away from the edge: every side", "N55 30", "W6 0", 5, 4, false, DrawMode::Show},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        QByteArray units;
        for (int n = 0; n < r.units; ++n)
            units += "[unit." + QByteArray::number(n) +
                     "]\r\ntype_id=4101\r\nname=Flak\r\nposition_lat=" + r.lat + "\r\nposition_lon=" + r.lon +
                     "\r\n";
        world.mission(units);
        MapOptions details;
        details.groundDetails = true;
        details.trueProportions = r.trueProportions;
        const Drawn d = draw(view(kIslay), details, QSize(800, 400), r.mode);
        ASSERT_EQ(int(d.result.targets.size()), r.units);
        const QRectF area = d.result.projection.area();
        for (const QRectF &l : d.result.labels)
            EXPECT_TRUE(area.contains(l))
                << l.left() << "," << l.top() << " " << l.right() << "," << l.bottom();
        EXPECT_EQ(int(d.result.labels.size()), r.placed);
        EXPECT_EQ(d.result.labelsLeftOut, r.units - r.placed);
        ASSERT_EQ(int(d.result.leftOut.size()), r.units - r.placed);
        for (const LeftOutLabel &l : d.result.leftOut)
            EXPECT_GE(l.target, 0);
    }
}

TEST_F(ChartFurniture, AFeaturesNameKeepsOffAUnitDrawnBeforeIt)
{
    // The unit sits where the airfield's name would go on its right: the name goes left, and
    // the unit's ring is still whole.
    world.mission(MapWorld::units({{"4101", "N55 40", "W6 14.4"}}));
    MapState s = view(kIslay);
    s.features = LoadMapFeatures();
    const Drawn d = draw(s, {});
    const auto airfield = std::find_if(d.result.targets.begin(), d.result.targets.end(), [](const ChartTarget &t) {
        return t.kind == ChartTarget::Kind::Airfield;
    });
    ASSERT_NE(airfield, d.result.targets.end());
    ASSERT_FALSE(d.result.labels.empty());
    const QRectF name = d.result.labels[0];
    EXPECT_EQ(name.right(), airfield->box.left());
    EXPECT_FALSE(name.intersects(d.result.targets[0].box));
}

TEST_F(MapWindowTest, ASymbolsTooltipCountsItsLabelLeftOut)
{
    // In the window the chart has 400 pixels to the degree of longitude and 560 of latitude.
    const LabelPlaces around;
    world.mission(MapWorld::units({{"4101", "N55 30", "W6 0", "Flak"}}) +
                  ringsAround({around.right, around.left, around.above, around.below}, 400, 560));
    MapWindow &m = open();
    const QPoint unit = at(55.5, -6);
    EXPECT_FALSE(m.toolTipAt(unit).contains(QStringLiteral("not shown")));
    action("mGrDet")->trigger();
    EXPECT_EQ(m.toolTipAt(unit).toStdString(), "unit.0\nId: 3000\nName: Flak\nType: 4101\nAltitude: \n"
                                               "1 label not shown: 0 Flak");
    // A ring beside it keeps its own tooltip.
    EXPECT_FALSE(m.toolTipAt(at(55.5 - around.right.y() / 560, -6 + around.right.x() / 400))
                     .contains(QStringLiteral("not shown")));
}

TEST_F(MapWindowTest, TheViewMenuRemembersTrueProportionsGridAndScaleBar)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    MapWindow &m = open();
    EXPECT_FALSE(action("mTrueProp")->isChecked());
    EXPECT_TRUE(action("mGrid")->isChecked());
    EXPECT_TRUE(action("mScaleBar")->isChecked());
    EXPECT_EQ(action("mTrueProp")->text(), QStringLiteral("True Proportions"));
    EXPECT_EQ(action("mGrid")->text(), QStringLiteral("Grid"));
    EXPECT_GT(countColour(canvas()->image(), mapcolour::grid), 0);
    EXPECT_FALSE(isColour(canvas()->image(), QPointF(20, 280), mapcolour::margin));

    action("mTrueProp")->trigger();
    action("mGrid")->trigger();
    EXPECT_EQ(countColour(canvas()->image(), mapcolour::grid), 0);
    EXPECT_TRUE(isColour(canvas()->image(), QPointF(20, 280), mapcolour::margin));
    // The read-out, capture and placing follow the true projection, in the margin too.
    const QPointF unit = m.projection().toSurface(55.5, -6);
    EXPECT_TRUE(colourNear(canvas()->image(), unit, mapcolour::groundPlain));
    QTest::mouseMove(canvas(), QPoint(5, 280));
    EXPECT_LT(ParseLongitude(child<QLineEdit>("tLong")->text()), -7.0f);
    rightClick(unit.toPoint());
    EXPECT_NEAR(CapturedWaypoints().slot(1).longitude, -6, 1.0 / m.projection().xScale());
    EXPECT_NEAR(CapturedWaypoints().slot(1).latitude, 55.5, 1.0 / m.projection().yScale());

    // The next window opens as the user left it.
    map->close();
    map.reset();
    open();
    EXPECT_TRUE(action("mTrueProp")->isChecked());
    EXPECT_FALSE(action("mGrid")->isChecked());
    EXPECT_TRUE(QSettings(QSettings::UserScope, QStringLiteral("Brisca"), QStringLiteral("Brisca"))
                    .value(mapsettings::trueProportions)
                    .toBool());
}

TEST_F(MapWindowTest, TooltipsNameTheRecordUnderThePointer)
{
    world.mission(MapWorld::units({{"4201", "N55 30", "W6 30", "Flak"}}) +
                  "[waypoint_path.0]\r\nid=5000\r\nwaypoint.0=1,1,N55 20,W6 45,1000,,,,400,,0\r\n"
                  "waypoint.1=1,1,N55 20,W5 15,2500,,,,350,12:30,0\r\nwaypointname.1=Turn\r\n");
    MapWindow &m = open();
    EXPECT_EQ(m.toolTipAt(at(55.5, -6.5)),
              QStringLiteral("unit.0\nId: 3000\nName: Flak\nType: 4201\nAltitude: "));
    // The ETA is the flying time from waypoint 0 (95 km at 400 km/h); the time field beside it.
    EXPECT_EQ(m.toolTipAt(at(55 + 20.0 / 60, -5.25) + QPoint(1, 1)).toStdString(),
              "waypoint_path.0, waypoint.1\nPath: 5000\nIndex: 1\nName: Turn\nAltitude: 2500\n"
              "Speed: 350\nETA: 14:16\nTime: 12:30");
    EXPECT_EQ(m.toolTipAt(at(55 + 40.0 / 60, -6.25)),
              QStringLiteral("Runway ISLA\nName: Islay Airport\nType: airfield\nAltitude: 56\nHeading: 90"));
    EXPECT_TRUE(m.toolTipAt(at(55.9, -5.2)).isEmpty());

    // The chart shows it when the pointer rests there.
    const QPoint unit = at(55.5, -6.5);
    QHelpEvent help(QEvent::ToolTip, unit, canvas()->mapToGlobal(unit));
    QApplication::sendEvent(canvas(), &help);
    EXPECT_EQ(QToolTip::text(), m.toolTipAt(unit));
    QToolTip::hideText();
}

TEST_F(MapWindowTest, AWaypointsTooltipGivesTheFlightPlansEtaNotItsTimeField)
{
    // Legs of 400 km/h, then a waypoint without speed (its leg takes no time), then 300 km/h;
    // a gap in the numbering ends what the chart reads.
    world.mission(QByteArray("[waypoint_path.0]\r\nid=5000\r\n"
                             "waypoint.0=1,1,N55 20,W6 45,1000,,,,400,0:00,0\r\n"
                             "waypoint.1=1,1,N55 20,W6 15,1000,,,,0,99:99,0\r\n"
                             "waypoint.2=1,1,N55 40,W6 15,1000,,,,300,,0\r\n"
                             "waypoint.3=1,1,N55 40,W5 45,1000,,,,300,tea time,0\r\n"));
    MapWindow &m = open();
    const std::vector<PlannedPath> plan = FlightPlanOf(CurrentMission());
    ASSERT_EQ(plan.size(), 1u);
    ASSERT_EQ(plan[0].waypoints.size(), 4u);
    const struct
    {
        double lat, lon;
        const char *eta;
        const char *time; // "" when the field is empty and no Time line shows
    } rows[] = {
        {55 + 20.0 / 60, -6.75, "0:00", "0:00"},
        {55 + 20.0 / 60, -6.25, "4:45", "99:99"},    // 31.7 km at 400 km/h
        {55 + 40.0 / 60, -6.25, "4:45", ""},         // the leg without speed adds nothing
        {55 + 40.0 / 60, -5.75, "11:03", "tea time"}, // 31.4 km at 300 km/h more
    };
    for (size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE(k);
        const QString tip = m.toolTipAt(at(rows[k].lat, rows[k].lon));
        ASSERT_TRUE(tip.startsWith(QStringLiteral("waypoint_path.0, waypoint.%1\n").arg(k))) << tip.toStdString();
        const QStringList lines = tip.split(QLatin1Char('\n'));
        const QString eta = QStringLiteral("ETA: ") + QLatin1String(rows[k].eta);
        EXPECT_TRUE(lines.contains(eta)) << tip.toStdString();
        // The same figure as the flight plan (and the path editor's ETA box, which reads it).
        EXPECT_EQ(eta, QStringLiteral("ETA: ") + plan[0].waypoints[k].eta);
        if (*rows[k].time)
            EXPECT_EQ(lines.last(), QStringLiteral("Time: ") + QLatin1String(rows[k].time));
        else
            EXPECT_FALSE(tip.contains(QStringLiteral("Time:"))) << tip.toStdString();
    }
}

} // namespace

namespace {

// The outline's lines written straight into a 32-bit image land where QPainter puts them (it
// draws them itself into a 24-bit image): each dark pixel of one lies within a pixel of one of
// the other, views cut by the area's edges and a scaled image included.
TEST_F(ChartFurniture, OutlinePixelsWrittenDirectlyMatchQPainter)
{
    world.mission({});
    QByteArray text = "#\n";
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> lon(-7.4, -4.6), lat(54.8, 56.2);
    for (int segment = 0; segment < 60; ++segment) {
        double a = lat(rng), o = lon(rng);
        for (int i = 0; i < 8; ++i) {
            text += QByteArray::number(o, 'f', 5) + " " + QByteArray::number(a, 'f', 5) + "\n";
            a += std::uniform_real_distribution<double>(-0.05, 0.05)(rng);
            o += std::uniform_real_distribution<double>(-0.08, 0.08)(rng);
        }
        text += "#\n";
    }
    const QString file = world.dir.write(QStringLiteral("random.txt"), text);
    auto dark = [](const QImage &image) {
        std::vector<QPoint> out;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 64)
                    out.emplace_back(x, y);
        return out;
    };
    auto near = [](const QImage &image, QPoint p) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.valid(p.x() + dx, p.y() + dy) && qGray(image.pixel(p.x() + dx, p.y() + dy)) < 64)
                    return true;
        return false;
    };
    for (bool trueProportions : {false, true}) {
        for (qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(QStringLiteral("true proportions %1, ratio %2").arg(trueProportions).arg(ratio).toStdString());
            MapOptions o;
            o.trueProportions = trueProportions;
            MapOutline outline(file, QString());
            QImage images[2] = {QImage(QSize(800, 400) * ratio, QImage::Format_RGB32),
                                QImage(QSize(800, 400) * ratio, QImage::Format_RGB888)};
            for (QImage &image : images) {
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::white);
                QPainter p(&image);
                MapState s = view(kIslay);
                s.currentView = {56, -7, 55, -5};
                PaintMap(p, QSizeF(800, 400), DrawMode::Show, s, MapScene{}, &outline, OutlineSource::Memory, o);
            }
            const auto a = dark(images[0]), b = dark(images[1]);
            ASSERT_GT(a.size(), 1000u);
            EXPECT_NEAR(double(a.size()), double(b.size()), 0.1 * double(b.size()));
            int strays = 0;
            for (const QPoint &p : a)
                if (!near(images[1], p))
                    ADD_FAILURE() << "written directly, not by QPainter: " << p.x() << "," << p.y() << " " << ++strays;
            for (const QPoint &p : b)
                if (!near(images[0], p))
                    ADD_FAILURE() << "by QPainter, not written directly: " << p.x() << "," << p.y() << " " << ++strays;
            EXPECT_EQ(strays, 0);
        }
    }
}

} // namespace
