#include "geo/geodesy.h"

#include <GeographicLib/Geodesic.hpp>

namespace brisca {

namespace {

const GeographicLib::Geodesic &earth()
{
    return GeographicLib::Geodesic::WGS84();
}

} // namespace

double gcBearing(double lat1, double lon1, double lat2, double lon2)
{
    double s12 = 0;
    double azi1 = 0;
    double azi2 = 0;
    earth().Inverse(lat1, lon1, lat2, lon2, s12, azi1, azi2);
    // Coincident points have no direction; the geodesic reports 180 for them, callers want 0.
    if (s12 == 0)
        return 0;
    // azi1 is in [-180, 180]; a tiny negative plus 360 can round to 360 itself.
    double bearing = azi1 < 0 ? azi1 + 360 : azi1;
    if (bearing >= 360)
        bearing -= 360;
    return bearing + 0.0; // -0 becomes 0
}

double gcDistMtrs(double lat1, double lon1, double lat2, double lon2)
{
    double s12 = 0;
    earth().Inverse(lat1, lon1, lat2, lon2, s12);
    return s12;
}

void AddVectorToCoord(double distance, double bearing, float &lat, float &lon)
{
    // The geodesic runs backwards for a negative distance, with the same starting azimuth.
    double lat2 = 0;
    double lon2 = 0;
    earth().Direct(lat, lon, bearing, distance, lat2, lon2);
    lat = static_cast<float>(lat2);
    lon = static_cast<float>(lon2);
}

} // namespace brisca
