// The leg time of a waypoint is flown at its speed in whole km/h: a fraction in the speed field
// is rounded first, so 150.4 flies as 150. The speeds are chosen where the unrounded speed shows
// another leg time (or none at all), so a leg computed from the raw field is caught.
#include "route/flight_plan.h"
#include "geo/geodesy.h"
#include "support/temp_files.h" // prints QString in failures

#include <gtest/gtest.h>

using namespace brisca;

namespace {

// Two waypoints 50,0xx m apart due north: at 150 km/h the leg takes 20:00, at 300 km/h 10:00.
const char kFrom[] = "1,0,N50 0.000,E1 0.000,1500,,,,%1,,0";
const char kTo[] = "1,0,N50 26.971,E1 0.000,1500,,,,300,,0";

TEST(FlightPlanRounding, TheLegIsFlownAtTheSpeedInWholeKmh)
{
    struct Case {
        const char *speedField;
        double wholeKmh;
        const char *legTime; // what the unrounded speed would give, for the reader
    };
    const Case cases[] = {
        {"150.4", 150, "20:00"}, // 19:56
        {"149.6", 150, "20:00"}, // 20:03
        {"300.3", 300, "10:00"}, // 9:59
        {"299.6", 300, "10:00"}, // 10:00 as well: the seconds are cut, not rounded
        {" 150.4", 150, "20:00"},
        {"0.4", 0, "0:00"}, // 7500:00: a speed that rounds to 0 flies no leg at all
    };
    const WaypointFix to = ReadWaypointFix(QString::fromLatin1(kTo));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speedField);
        const WaypointFix from = ReadWaypointFix(QString::fromLatin1(kFrom).arg(QLatin1String(c.speedField)));
        EXPECT_EQ(from.speed, c.wholeKmh);
        const double metres = gcDistMtrs(from.latitude, from.longitude, to.latitude, to.longitude);
        ASSERT_GT(metres, 50000);
        ASSERT_LT(metres, 50100);
        EXPECT_EQ(MinutesText(LegMinutes(metres, from.speed)), QString::fromLatin1(c.legTime));
    }
}

} // namespace
