// One field of a waypoint value replaced between its commas, every other character kept.
#include "format/formats.h"
#include "format/waypoint_line.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

using namespace brisca;

namespace {

using F = WaypointField;

std::array<QString, 11> fieldsOf(const fmt::Waypoint &w)
{
    return {w.action, w.map,     w.latitude, w.longitude, w.altitude, w.pitch,
            w.bank,   w.heading, w.speed,    w.time,      w.cap};
}

struct Row
{
    const char16_t *line;
    WaypointField field;
    const char16_t *value;
    const char16_t *expected;
};

const Row kRows[] = {
    {u"0,1,N51 6.684,E1 9.000,550,,,,180,,0", F::Latitude, u"N51 7.000",
     u"0,1,N51 7.000,E1 9.000,550,,,,180,,0"},
    {u"0,1,N51 6.684,E1 9.000,550,,,,180,,0", F::Longitude, u"W0 1.500",
     u"0,1,N51 6.684,W0 1.500,550,,,,180,,0"},
    {u"0,1,N51 6.684,E1 9.000,550,,,,180,,0", F::Action, u"1", u"1,1,N51 6.684,E1 9.000,550,,,,180,,0"},
    {u"0,1,N51 6.684,E1 9.000,550,,,,180,,0", F::Cap, u"1", u"0,1,N51 6.684,E1 9.000,550,,,,180,,1"},
    {u"0,1,N51 6.684,E1 9.000,550,,,,180,,0", F::Time, u"12:00",
     u"0,1,N51 6.684,E1 9.000,550,,,,180,12:00,0"},
    {u"0,1,N51 6.684,E1 9.000,550,,,,180,,0", F::Speed, u"", u"0,1,N51 6.684,E1 9.000,550,,,,,,0"},
    // The blanks around the old field stay where they were.
    {u"0, 1, N51 6.684 ,\tE1 9.000,550,,,,180,,0", F::Latitude, u"N52 0.000",
     u"0, 1, N52 0.000 ,\tE1 9.000,550,,,,180,,0"},
    {u"0, ,N51,E1,5,,,,9,,0", F::Map, u"1", u"0, 1,N51,E1,5,,,,9,,0"},
    // Short lines are padded to eleven fields first.
    {u"0,1,N51 6.684,E1 9.000", F::Speed, u"300", u"0,1,N51 6.684,E1 9.000,,,,,300,,"},
    {u"0,1,N51 6.684,E1 9.000", F::Latitude, u"N50 0.000", u"0,1,N50 0.000,E1 9.000,,,,,,,"},
    {u"", F::Latitude, u"N51 0.000", u",,N51 0.000,,,,,,,,"},
    // Fields after the eleventh are kept.
    {u"0,1,a,b,5,,,,9,,0,x,y", F::Cap, u"1", u"0,1,a,b,5,,,,9,,1,x,y"},
    // A quoted field holding a comma is one field, as the readers see it.
    {u"0,\"1,2\",N51,E1,5,,,,9,,0", F::Latitude, u"N50", u"0,\"1,2\",N50,E1,5,,,,9,,0"},
    {u"0,\"1,2\",N51,E1,5,,,,9,,0", F::Map, u"7", u"0,7,N51,E1,5,,,,9,,0"},
    // An unclosed quote splits at the next comma.
    {u"0,\"1,N51,E1,5,,,,9,,0", F::Latitude, u"N52", u"0,\"1,N52,E1,5,,,,9,,0"},
    // Characters that are not the file's own (a %name% reference, odd bytes) stay too.
    {u"%wp1%,1,N51,E1", F::Map, u"0", u"%wp1%,0,N51,E1,,,,,,,"},
};

TEST(WaypointLine, ReplacesOnlyTheNamedField)
{
    for (const Row &row : kRows) {
        const QString line = QString::fromUtf16(row.line);
        SCOPED_TRACE(line.toStdString());
        const auto out = ReplaceWaypointField(line, row.field, QString::fromUtf16(row.value));
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, QString::fromUtf16(row.expected));
    }
}

TEST(WaypointLine, RefusesValuesThatWouldMoveOtherFields)
{
    const QString line = QStringLiteral("0,1,N51 6.684,E1 9.000,550,,,,180,,0");
    for (const char16_t *value : {u"1,2", u"\"x", u"a\nb", u"a\rb"}) {
        SCOPED_TRACE(QString::fromUtf16(value).toStdString());
        EXPECT_FALSE(ReplaceWaypointField(line, F::Altitude, QString::fromUtf16(value)).has_value());
    }
    EXPECT_FALSE(ReplaceWaypointField(line, 0, QStringView(u"a\0b", 3)).has_value());
    EXPECT_FALSE(ReplaceWaypointField(line, 11, u"1").has_value());
    EXPECT_FALSE(ReplaceWaypointField(line, -1, u"1").has_value());
}

// On lines of random fields (blanks, quotes, quoted commas, too few or too many fields) the
// readers see the new value in the field and every other field as it was.
TEST(WaypointLine, ReadersSeeTheOtherFieldsUnchanged)
{
    std::mt19937 random(11);
    const QStringList pieces = {
        QStringLiteral("0"),        QStringLiteral("1"),       QStringLiteral(" N51 6.684 "),
        QStringLiteral(""),         QStringLiteral("\"a,b\""), QStringLiteral(" "),
        QStringLiteral("E1 9.000"), QStringLiteral("\"q\""),   QStringLiteral("\t450")};
    for (int i = 0; i < 5000; ++i) {
        const int count = 1 + int(random() % 14);
        QStringList fields;
        for (int k = 0; k < count; ++k)
            fields.append(pieces[int(random() % pieces.size())]);
        const QString line = fields.join(QLatin1Char(','));
        const int field = int(random() % 11);
        const QString value = QStringLiteral("v%1").arg(i);
        const auto out = ReplaceWaypointField(line, field, value);
        ASSERT_TRUE(out.has_value());
        const fmt::Waypoint before = fmt::parseWaypoint(line);
        const fmt::Waypoint after = fmt::parseWaypoint(*out);
        const auto b = fieldsOf(before);
        const auto a = fieldsOf(after);
        for (size_t k = 0; k < a.size(); ++k)
            ASSERT_EQ(a[k], int(k) == field ? value : b[k]) << line.toStdString() << " field " << field;
    }
}

} // namespace
