#pragma once
// Great-circle bearings, distances and destination points on the WGS84 ellipsoid.

namespace brisca {

// Initial bearing from point 1 to point 2, degrees clockwise from north, in [0, 360).
double gcBearing(double lat1, double lon1, double lat2, double lon2);
// Geodesic distance in metres; never negative, symmetric in the two points.
double gcDistMtrs(double lat1, double lon1, double lat2, double lon2);
// Moves (lat, lon) `distance` metres along `bearing` (negative distance goes backwards).
void AddVectorToCoord(double distance, double bearing, float &lat, float &lon);

} // namespace brisca
