// The map's data from the settings catalogues and the mission header.
#include "map/map_fixture.h"
#include "map/map_model.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

using namespace brisca;
using namespace brisca::test;

namespace {

// Checks the map model's plain data functions against the settings and mission text that a
// MapWorld supplies: the feature list, integer parsing, the catalogue of named maps and the area
// in the mission header. MapWorld comes first in the tests that need it, because the loaders take
// no path and LoadMapFeatures, MapNames and LookUpMap take their input from that setup. Positions
// are compared in signed decimal degrees, north and east positive.
TEST(MapModel, FeaturesAreAirfieldsWithFourLetterKeysThenLandmarks)
{
    MapWorld world;
    ScriptedDialogs d;
    const std::vector<MapFeature> f = LoadMapFeatures();
    // Stops the test here on a wrong count, since the checks below index up to f[3].
    ASSERT_EQ(f.size(), 4u);
    EXPECT_TRUE(f[0].isAirfield());
    EXPECT_EQ(f[0].name, QStringLiteral("Islay Airport"));
    EXPECT_NEAR(f[0].lat, 55 + 40.0 / 60, 1e-5);
    EXPECT_NEAR(f[0].lon, -6.25, 1e-5);
    EXPECT_EQ(f[0].number, 56);
    EXPECT_EQ(f[0].heading, 90);
    // The corners run north-west, north-east, south-east, south-west around N55 40, W6 15: half a
    // minute north and south, one minute east and west.
    EXPECT_EQ(f[0].corners, QStringLiteral("N55 40.5,W6 16,N55 40.5,W6 14,N55 39.5,W6 14,N55 39.5,W6 16"));
    // A four-letter key with an empty value is an airfield at 0, 0 all the same.
    EXPECT_TRUE(f[1].isAirfield());
    EXPECT_TRUE(f[1].name.isEmpty());
    EXPECT_EQ(f[1].lat, 0);
    EXPECT_EQ(f[1].lon, 0);
    EXPECT_FALSE(f[2].isAirfield());
    EXPECT_EQ(f[2].name, QStringLiteral("Mull of Oa"));
    EXPECT_EQ(f[2].number, 100);
    EXPECT_EQ(f[2].heading, 0);
    EXPECT_TRUE(f[2].corners.isEmpty());
    EXPECT_EQ(f[3].name, QStringLiteral("Far Away"));
    EXPECT_TRUE(d.calls.isEmpty());
}

// Ties go to the even neighbour, so 12.5 gives 12 but 13.5 gives 14. Text without a number gives
// 0, and values out of range, even an infinite 1e400, stop at -32768 or 32767.
TEST(MapModel, CatalogueIntegersRoundAndStayInSixteenBits)
{
    struct Case
    {
        const char *text;
        int value;
    } cases[] = {
        {"210", 210}, {"12.4", 12}, {"12.6", 13},     {"12.5", 12},       {"13.5", 14},     {"-7.5", -8},
        {"", 0},      {"abc", 0},   {"40000", 32767}, {"-40000", -32768}, {"1e400", 32767},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CatalogueInteger(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(MapModel, MapsCatalogueEntries)
{
    MapWorld world;
    ScriptedDialogs d;
    // Blank is listed here although LookUpMap refuses it below, so a listed name still needs its
    // lookup checked.
    EXPECT_EQ(MapNames(), (QStringList{QStringLiteral("Islay"), QStringLiteral("Kintyre"),
                                       QStringLiteral("Picture"), QStringLiteral("Blank")}));
    const auto kintyre = LookUpMap(QStringLiteral("Kintyre"));
    ASSERT_TRUE(kintyre);
    EXPECT_NEAR(kintyre->bounds.top, 55 + 50.0 / 60, 1e-5);
    EXPECT_NEAR(kintyre->bounds.left, -6, 1e-5);
    EXPECT_NEAR(kintyre->bounds.bottom, 55 + 20.0 / 60, 1e-5);
    EXPECT_NEAR(kintyre->bounds.right, -5.5, 1e-5);
    EXPECT_TRUE(kintyre->bitmapFile.isEmpty());
    // A picture that does not exist is no picture.
    ASSERT_TRUE(LookUpMap(QStringLiteral("Picture")));
    EXPECT_TRUE(LookUpMap(QStringLiteral("Picture"))->bitmapFile.isEmpty());
    EXPECT_FALSE(LookUpMap(QStringLiteral("Blank")));
    EXPECT_FALSE(LookUpMap(QStringLiteral("Nowhere")));
    // An empty name would read the list of names; it is no entry.
    EXPECT_FALSE(LookUpMap(QString()));

    // The single byte is no image: the file's existence is enough for the lookup to return its
    // path.
    const QString picture = world.dir.write(QStringLiteral("pic.png"), "x");
    world.settings(world.outline, QString(), picture);
    EXPECT_EQ(LookUpMap(QStringLiteral("Picture"))->bitmapFile, picture);
}

TEST(MapModel, MissionAreaFromTheHeaderKeys)
{
    MapWorld world;
    ScriptedDialogs d;
    world.mission({}, "[mission]\r\nmap=Big\r\nmap_1=N55 33\r\nmap_left=W6 16\r\nmap_bottom=N43 "
                      "31\r\nmap_right=E14 17\r\n");
    MapState s;
    ReadMissionMap(s, CurrentDocument());
    EXPECT_EQ(s.mapName, QStringLiteral("Big"));
    // N55 33 is 55 + 33/60 = 55.55, and map_1 supplies the top edge.
    EXPECT_NEAR(s.currentView.top, 55.55, 1e-5);
    EXPECT_NEAR(s.currentView.left, -(6 + 16.0 / 60), 1e-5);
    EXPECT_NEAR(s.currentView.bottom, 43 + 31.0 / 60, 1e-5);
    EXPECT_NEAR(s.currentView.right, 14 + 17.0 / 60, 1e-5);
    EXPECT_FALSE(IsEmptyArea(s.currentView));

    // The same MapState is read again, so a header without map keys must clear the area left by
    // the first read.
    world.mission({}, "[mission]\r\ntitle=No map\r\n");
    ReadMissionMap(s, CurrentDocument());
    EXPECT_TRUE(IsEmptyArea(s.currentView));
    // No height here (top and bottom both 55), then no width (left and right both -7): either
    // alone makes an area empty.
    EXPECT_TRUE(IsEmptyArea(MapBounds{55, -7, 55, -5}));
    EXPECT_TRUE(IsEmptyArea(MapBounds{56, -7, 55, -7}));
}

} // namespace
