// Geodesy on the WGS84 ellipsoid. Reference figures come from GeographicLib's GeodSolve tool
// (geographiclib-tools 2.1.2, "GeodSolve -i -p 6 -f"); the equator ones are the textbook
// WGS84 lengths of one degree of latitude (110574.39 m) and of longitude (111319.49 m).
#include "geo/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brisca;

namespace {

struct Pair {
    const char *what;
    double lat1, lon1, lat2, lon2;
};

TEST(GcDistMtrs, MatchesKnownGeodesics)
{
    struct Case {
        Pair p;
        double metres;
    };
    const Case cases[] = {
        {{"one degree of latitude at the equator", 0, 0, 1, 0}, 110574.388558},
        {{"one degree of longitude along the equator", 0, 0, 0, 1}, 111319.490793},
        {{"Heathrow to Charles de Gaulle", 51.4775, -0.4614, 49.0097, 2.5479}, 348406.470394},
        {{"Kennedy to Heathrow", 40.6413, -73.7781, 51.47, -0.4543}, 5554908.790548},
        {{"across the antimeridian", 0, 179.5, 0, -179.5}, 111319.490793},
        {{"across the equator along a meridian", 10, 0, -10, 0}, 2211709.666469},
        {{"nearly antipodal", 0, 0, 0.5, 179.7}, 19944127.420750},
        {{"coincident points", 51.5, -0.1, 51.5, -0.1}, 0},
        {{"180 and -180 are one meridian", 0, 180, 0, -180}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.p.what);
        const double there = gcDistMtrs(c.p.lat1, c.p.lon1, c.p.lat2, c.p.lon2);
        const double back = gcDistMtrs(c.p.lat2, c.p.lon2, c.p.lat1, c.p.lon1);
        EXPECT_NEAR(there, c.metres, 1e-3);
        EXPECT_NEAR(back, there, 1e-6);
        EXPECT_GE(there, 0.0);
    }
}

TEST(GcBearing, IsAnInitialCompassBearing)
{
    struct Case {
        Pair p;
        double degrees;
    };
    const Case cases[] = {
        {{"north", 0, 0, 1, 0}, 0},
        {{"east", 0, 0, 0, 1}, 90},
        {{"south across the equator", 10, 0, -10, 0}, 180},
        {{"west", 0, 0, 0, -1}, 270},
        {{"Heathrow to Charles de Gaulle", 51.4775, -0.4614, 49.0097, 2.5479}, 140.80890404098},
        {{"Kennedy to Heathrow", 40.6413, -73.7781, 51.47, -0.4543}, 51.38164785837},
        {{"Heathrow to Kennedy, negative azimuth folded", 51.47, -0.4543, 40.6413, -73.7781},
         360 - 72.01717094442},
        {{"east across the antimeridian", 0, 179.5, 0, -179.5}, 90},
        {{"west across the antimeridian", 0, -179.5, 0, 179.5}, 270},
        {{"nearly antipodal", 0, 0, 0.5, 179.7}, 15.55688279349},
        {{"north to the pole", 89, 0, 90, 0}, 0},
        // The geodesic gives -0 here and 180 for coincident points; callers show the whole part.
        {{"north with a negative-zero longitude", -10, 0, 10, -0.0}, 0},
        {{"coincident points", 51.5, -0.1, 51.5, -0.1}, 0},
        {{"180 and -180 are one point", 0, 180, 0, -180}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.p.what);
        const double b = gcBearing(c.p.lat1, c.p.lon1, c.p.lat2, c.p.lon2);
        EXPECT_NEAR(b, c.degrees, 1e-9);
        EXPECT_GE(b, 0.0);
        EXPECT_LT(b, 360.0);
        EXPECT_FALSE(std::signbit(b));
    }
}

TEST(AddVectorToCoord, ReachesKnownDestinations)
{
    struct Case {
        const char *what;
        float lat, lon;
        double distance, bearing;
        double lat2, lon2;
    };
    // Start points are exact floats (51.5f, -0.1f, ...), fed to GeodSolve at full precision.
    const Case cases[] = {
        {"one degree north on the equator", 0, 0, 110574.388558, 0, 1, 0},
        {"one degree east on the equator", 0, 0, 111319.490793, 90, 0, 1},
        {"backwards along south is north", 0, 0, -110574.388558, 180, 1, 0},
        {"runway half-width sideways", 51.5f, -0.1f, 50, 90, 51.4999999977900, -0.0992799607644},
        {"backwards along north", 51.5f, -0.1f, -1500, 0, 51.4865177876940, -0.1000000014901},
        {"north-east", 51.5f, -0.1f, 1500, 45, 51.5095323501948, -0.0847224437555},
        {"south-west", 51.5f, -0.1f, 1500, 225, 51.4904656452398, -0.1152711857191},
        {"backwards along south-west is north-east", 51.5f, -0.1f, -1500, 225, 51.5095323501948,
         -0.0847224437555},
        {"east across the antimeridian", 0, 179.9995f, 1500, 90, 0, -179.9870288107773},
        {"north over the pole", 89.99f, 30, 1500, 0, 89.9965725851836, -150},
        {"southern hemisphere, bearing 300", -33.9f, 151.2f, 1500, 300, -33.8932391271068,
         151.1859533237192},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        float lat = c.lat;
        float lon = c.lon;
        AddVectorToCoord(c.distance, c.bearing, lat, lon);
        EXPECT_FLOAT_EQ(lat, float(c.lat2));
        EXPECT_FLOAT_EQ(lon, float(c.lon2));
    }
}

TEST(AddVectorToCoord, ThereAndBackReturnsToTheStart)
{
    struct Start {
        float lat, lon;
    };
    // The last start crosses the antimeridian on the way east and back.
    const Start starts[] = {{51.5f, -0.1f}, {0, 0}, {-33.9f, 151.2f}, {70.1f, 179.99f}};
    const double bearings[] = {0, 45, 90, 135, 180, 270, 359};
    for (const auto &s : starts) {
        for (double bearing : bearings) {
            SCOPED_TRACE(testing::Message() << s.lat << ", " << s.lon << " bearing " << bearing);
            float lat = s.lat;
            float lon = s.lon;
            AddVectorToCoord(1500, bearing, lat, lon);
            // The midpoint is stored in single precision: up to about 0.7 m off near 180 degrees.
            EXPECT_NEAR(gcDistMtrs(s.lat, s.lon, lat, lon), 1500, 1.0);
            EXPECT_NEAR(std::remainder(gcBearing(s.lat, s.lon, lat, lon) - bearing, 360.0), 0, 0.05);
            AddVectorToCoord(-1500, bearing, lat, lon);
            // Two roundings to float (one float step of longitude near 180 degrees is 1.7 m at
            // the equator), and the way back leaves with the same bearing rather than the
            // arriving one (about 1 m apart at 70 degrees north).
            EXPECT_LT(gcDistMtrs(s.lat, s.lon, lat, lon), 3.0) << lat << ", " << lon;
        }
    }
}

} // namespace
