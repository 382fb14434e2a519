// Captured waypoints: the leg notes and times written at capture, the ten-slot limit, and the
// tab-separated export lines.
#include "geo/geodesy.h"
#include "route/captured_waypoints.h"
#include "map/speed_conversion.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace brisca;

namespace {

// Builds the controls a capture or export reads, with the two numbers as text because the code
// under test parses them itself. The flags keep their defaults. The default 483 km/h is about 300
// mph.
WaypointControls controls(const char *alt = "10000", const char *speed = "483")
{
    WaypointControls c;
    c.altitude = QString::fromLatin1(alt);
    c.speed = QString::fromLatin1(speed);
    return c;
}

TEST(CaptureWaypoint, TheNoteDescribesTheLegLeavingTheEarlierWaypoint)
{
    CapturedWaypointList list;
    // Two points 100 km apart, due north.
    float lat = 55, lon = -6;
    // Moves lat and lon in place by 100000 metres on heading 0, so the second capture below uses
    // the shifted point.
    AddVectorToCoord(100000, 0, lat, lon);
    ASSERT_TRUE(CaptureWaypoint(list, 55, -6, controls()));
    EXPECT_EQ(list.slot(1).minutes, 0);
    EXPECT_TRUE(list.slot(1).note.isEmpty());
    // Only the second capture completes a leg, so it is this call that fills in the note of slot
    // 1.
    ASSERT_TRUE(CaptureWaypoint(list, lat, lon, controls()));
    EXPECT_EQ(list.count, 2);
    // 100 km is 62.1 miles and takes 100 / 483 * 60 = 12.42 minutes; 0.42 of a minute is 25
    // seconds.
    EXPECT_EQ(list.slot(1).note, QStringLiteral("Head 0 for 62 miles, 12:25"));
    EXPECT_NEAR(list.slot(2).minutes, 12.42, 0.005);
    EXPECT_TRUE(list.slot(2).note.isEmpty());
    EXPECT_EQ(list.slot(2).altitude, 10000);
    EXPECT_EQ(list.slot(2).speed, 483);
    // A float widens to double without loss, so exact equality holds here.
    EXPECT_EQ(list.slot(2).latitude, double(lat));
    EXPECT_EQ(list.slot(2).longitude, double(lon));
    // Times add up along the path: back to the start takes as long again.
    ASSERT_TRUE(CaptureWaypoint(list, 55, -6, controls()));
    EXPECT_EQ(list.slot(2).note, QStringLiteral("Head 180 for 62 miles, 12:25"));
    EXPECT_NEAR(list.slot(3).minutes, 2 * 12.42, 0.01);
}

TEST(CaptureWaypoint, StoresTheControlsAsTheyAreAtCapture)
{
    CapturedWaypointList list;
    // Both texts end in a half above an even number: rounding half up would give 12001 and 401.
    // The trailing letters after 400.5 are ignored.
    WaypointControls c = controls("12000.5", "400.5abc");
    c.action = false;
    c.map = true;
    c.cap = true;
    CaptureWaypoint(list, 55, -6, c);
    const CapturedWaypoint &w = list.slot(1);
    EXPECT_EQ(w.altitude, 12000); // half to even
    EXPECT_EQ(w.speed, 400);
    EXPECT_EQ(w.action, 0);
    EXPECT_EQ(w.map, 1);
    EXPECT_EQ(w.cap, 1);

    // Values beyond the fields' ranges are held at their ends instead of wrapping round.
    CaptureWaypoint(list, 55, -6, controls("1e12", "40000"));
    // The largest signed 32-bit value for the altitude and the largest signed 16-bit value for the
    // speed.
    EXPECT_EQ(list.slot(2).altitude, 2147483647);
    EXPECT_EQ(list.slot(2).speed, 32767);
    // Text that is no number reads as 0; a speed of 0 or less gives legs of no time.
    CaptureWaypoint(list, 56, -6, controls("high", "-5"));
    EXPECT_EQ(list.slot(3).altitude, 0);
    EXPECT_EQ(list.slot(3).speed, -5);
    // The points lie a degree of latitude apart, yet no time is added: the leg is timed with the
    // speed given for the waypoint it arrives at (-5), not the 32767 stored in the one it leaves.
    EXPECT_EQ(list.slot(3).minutes, list.slot(2).minutes);
    EXPECT_TRUE(list.slot(2).note.endsWith(QStringLiteral(" miles, 0:00")));
}

TEST(CaptureWaypoint, TenSlotsAtMost)
{
    CapturedWaypointList list;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(CaptureWaypoint(list, 55 + i * 0.01, -6, controls()));
    // The refused capture must change nothing: the checks below would fail if it overwrote slot 10
    // or wrote a leg note there before noticing that the list is full.
    EXPECT_FALSE(CaptureWaypoint(list, 57, -6, controls()));
    EXPECT_EQ(list.count, 10);
    EXPECT_DOUBLE_EQ(list.slot(10).latitude, 55.09);
    EXPECT_TRUE(list.slot(10).note.isEmpty());

    // Forgetting sets the count to 0 and leaves the slots as they were.
    list.forget();
    EXPECT_EQ(list.count, 0);
    EXPECT_DOUBLE_EQ(list.slot(10).latitude, 55.09);
}

TEST(Eta, WholeMinutesAndTwoDigitSeconds)
{
    EXPECT_EQ(EtaText(0), QStringLiteral("ETA 0:00"));
    EXPECT_EQ(EtaText(12.42), QStringLiteral("ETA 12:25"));
    // Seconds are cut, not rounded: 0.999 * 60 = 59.94 gives 59, so a text such as 61:60 cannot
    // arise. Minutes run on past 60 without hours.
    EXPECT_EQ(EtaText(61.999), QStringLiteral("ETA 61:59"));
    EXPECT_EQ(EtaText(5.5), QStringLiteral("ETA 5:30"));
}

// Three waypoints as captured, with their notes.
CapturedWaypointList threeWaypoints()
{
    CapturedWaypointList list;
    // The values are longitude, latitude, minutes, altitude, speed, three flags and the note.
    // Altitude 8000 and speed 400 differ from what the export tests put in the controls, so a line
    // shows which source it used.
    list.slot(1) = {-6.25, 55.5, 0, 8000, 400, 1, 1, 0, QStringLiteral("Head 90 for 10 miles, 2:15")};
    list.slot(2) = {-6.0, 55.5, 2.25, 8000, 400, 1, 1, 0, QStringLiteral("Head 0 for 5 miles, 1:07")};
    list.slot(3) = {-6.0, 55.6, 3.375, 8000, 400, 1, 1, 0, QString()};
    // Filling slots does not move the count, and the exports go by the count.
    list.count = 3;
    return list;
}

TEST(Export, PathGivesOneLinePerWaypointNumberedFromZero)
{
    WaypointControls c = controls("12000", "483");
    c.map = true;
    c.action = false;
    c.cap = true;
    const auto text = ExportPathText(threeWaypoints(), c);
    ASSERT_TRUE(text);
    // The fourth field counts from 0 and every line, the last included, ends in CR LF. The empty
    // note of waypoint 3 still keeps its place between two tabs. Its 3.375 minutes give 22.5
    // seconds, cut to 3:22.
    EXPECT_EQ(
        *text,
        QStringLiteral(
            "1\t0\t1\t0\tN55 30.000\tW6 15.000\t12000\t483\tWaypoint 1\tHead 90 for 10 miles, 2:15\tETA "
            "0:00\r\n"
            "1\t0\t1\t1\tN55 30.000\tW6 0.000\t12000\t483\tWaypoint 2\tHead 0 for 5 miles, 1:07\tETA 2:15\r\n"
            "1\t0\t1\t2\tN55 36.000\tW6 0.000\t12000\t483\tWaypoint 3\t\tETA 3:22\r\n"));
}

TEST(Export, LastGivesTheNewestWaypointNumberedN)
{
    const auto text = ExportLastText(threeWaypoints(), controls("12000", "483"));
    ASSERT_TRUE(text);
    // The same waypoint is numbered 3 here but 2 in the path export, and this single line has no
    // line end.
    EXPECT_EQ(*text, QStringLiteral("1\t1\t0\t3\tN55 36.000\tW6 0.000\t12000\t483\tWaypoint 3\t\tETA 3:22"));

    CapturedWaypointList two = threeWaypoints();
    // Slot 3 stays filled but no longer counts, so slot 2 becomes the newest and is exported with
    // the note it already holds.
    two.count = 2;
    EXPECT_EQ(
        *ExportLastText(two, controls()),
        QStringLiteral(
            "1\t1\t0\t2\tN55 30.000\tW6 0.000\t10000\t483\tWaypoint 2\tHead 0 for 5 miles, 1:07\tETA 2:15"));
    EXPECT_EQ(ExportPathText(two, controls())->count(QStringLiteral("\r\n")), 2);
}

TEST(Export, FlagsAltitudeAndSpeedComeFromTheControlsAtExport)
{
    const CapturedWaypointList list = threeWaypoints();
    // The export keeps the fraction of the altitude, which a capture would round, and skips blanks
    // inside a number, so " 3 00" reads as 300.
    WaypointControls c = controls("9500.5ft", " 3 00");
    c.map = false;
    c.action = false;
    c.cap = false;
    const QStringList fields = ExportLastText(list, c)->split(QLatin1Char('\t'));
    // Three flags, number, latitude, longitude, altitude, speed, name, note and ETA; the indexes
    // below rely on this order.
    ASSERT_EQ(fields.size(), 11);
    EXPECT_EQ(fields.mid(0, 3), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(fields[6], QStringLiteral("9500.5"));
    EXPECT_EQ(fields[7], QStringLiteral("300"));
    // The stored values stay as captured.
    EXPECT_EQ(list.slot(3).altitude, 8000);
}

TEST(Export, NothingCapturedNothingExported)
{
    CapturedWaypointList list = threeWaypoints();
    // The slots still hold their waypoints, so the count alone must stop the export.
    list.forget();
    EXPECT_FALSE(ExportLastText(list, controls()));
    EXPECT_FALSE(ExportPathText(list, controls()));
}

TEST(SpeedConversion, EachBoxDerivesTheOtherTwo)
{
    // The box typed in keeps its text untouched, even "250kts" or "fast"; the other two get whole
    // numbers. Dropped fractions mean conversions need not return to their start: 483 km/h gives
    // 300 mph, but 300 mph gives 482 km/h. For -10 km/h, -6.2 mph drops to -7, and the knots are
    // worked out from that -7.
    struct Case
    {
        const char *what;
        SpeedTexts (*from)(const QString &);
        const char *input;
        // Listed as knots, mph, km/h, whichever box the input belongs to.
        SpeedTexts expected;
    } cases[] = {
        {"km/h 483",
         SpeedFromKmh,
         "483",
         {QStringLiteral("264"), QStringLiteral("300"), QStringLiteral("483")}},
        {"knots 100",
         SpeedFromKnots,
         "100",
         {QStringLiteral("100"), QStringLiteral("113"), QStringLiteral("181")}},
        {"mph 300",
         SpeedFromMph,
         "300",
         {QStringLiteral("264"), QStringLiteral("300"), QStringLiteral("482")}},
        {"km/h from mph, not km/h",
         SpeedFromKmh,
         "1000",
         {QStringLiteral("546"), QStringLiteral("621"), QStringLiteral("1000")}},
        {"leading number only",
         SpeedFromKnots,
         "250kts",
         {QStringLiteral("250kts"), QStringLiteral("284"), QStringLiteral("456")}},
        {"no number reads 0",
         SpeedFromMph,
         "fast",
         {QStringLiteral("0"), QStringLiteral("fast"), QStringLiteral("0")}},
        {"fractions drop downwards",
         SpeedFromKmh,
         "-10",
         {QStringLiteral("-7"), QStringLiteral("-7"), QStringLiteral("-10")}},
        {"empty", SpeedFromKmh, "", {QStringLiteral("0"), QStringLiteral("0"), QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const SpeedTexts t = c.from(QString::fromLatin1(c.input));
        EXPECT_EQ(t.knots, c.expected.knots);
        EXPECT_EQ(t.mph, c.expected.mph);
        EXPECT_EQ(t.kmh, c.expected.kmh);
    }
}

} // namespace
