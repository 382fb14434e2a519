// Coordinates as people type them: what each form is stored as, and why the rest is refused.
#include "format/coordinate_input.h"
#include "base/text.h"
#include "support/temp_files.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace brisca;

namespace {

using Status = CoordinateReading::Status;
// Drives the reader for typed coordinates through tables of input, one for single boxes and one
// for pasted pairs, and then drives the writer with random values. A table row gives the typed
// text and the result wanted, which is either text to store or part of the reason for refusing.
// Accepted text goes on through the parsers, so that the words and the number are both checked.
// The last test closes the loop from number to text and back to number.
constexpr auto Lat = CoordinateAxis::Latitude;
constexpr auto Lon = CoordinateAxis::Longitude;

// The text is UTF-16, so degree signs, primes and the U+2212 minus reach the reader as exact code
// units. It must end in a zero, because fromUtf16 is called without a length.
struct Row
{
    const char16_t *typed;
    CoordinateAxis axis;
    // Decides what the last field is compared with: the reason when Refused, otherwise the stored
    // text.
    Status status;
    const char16_t *stored; // the text to store, or a part of the refusal's reason
};

const Row kRows[] = {
    // The file's own form is kept as typed, whatever precision it has.
    {u"N51 17.650", Lat, Status::FileForm, u"N51 17.650"},
    {u"  N51 17.650 ", Lat, Status::FileForm, u"N51 17.650"},
    {u"N51 17.65", Lat, Status::FileForm, u"N51 17.65"},
    {u"N051  17.6504", Lat, Status::FileForm, u"N051  17.6504"},
    {u"N51", Lat, Status::FileForm, u"N51"},
    {u"S0 30", Lat, Status::FileForm, u"S0 30"},
    {u"N90 0.000", Lat, Status::FileForm, u"N90 0.000"},
    {u"W1 0.250", Lon, Status::FileForm, u"W1 0.250"},
    {u"E180 0.000", Lon, Status::FileForm, u"E180 0.000"},
    // Decimal degrees.
    {u"51.2941", Lat, Status::Converted, u"N51 17.646"},
    {u"-0.5", Lat, Status::Converted, u"S0 30.000"},
    {u"+51.5", Lat, Status::Converted, u"N51 30.000"},
    {u"\u22120.5", Lon, Status::Converted, u"W0 30.000"},
    {u"1.1235", Lon, Status::Converted, u"E1 7.410"},
    {u"51.5N", Lat, Status::Converted, u"N51 30.000"},
    {u"51.5 S", Lat, Status::Converted, u"S51 30.000"},
    {u"N51.5", Lat, Status::Converted, u"N51 30.000"},
    {u"51.5\u00B0", Lat, Status::Converted, u"N51 30.000"},
    {u".5", Lat, Status::Converted, u"N0 30.000"},
    {u"0", Lat, Status::Converted, u"N0 0.000"},
    {u"-0", Lon, Status::Converted, u"E0 0.000"},
    {u"-180", Lon, Status::Converted, u"W180 0.000"},
    // Less than half a thousandth of a minute south or west is zero, and zero is N or E.
    {u"-0.0000001", Lat, Status::Converted, u"N0 0.000"},
    {u"-0.0000001", Lon, Status::Converted, u"E0 0.000"},
    {u"-0.0000083", Lat, Status::Converted, u"N0 0.000"},
    {u"-0.0000084", Lat, Status::Converted, u"S0 0.001"},
    {u"89.9999999", Lat, Status::Converted, u"N90 0.000"},
    // Degrees, minutes and seconds with the signs and blanks people use.
    {u"51\u00B017'39\"N", Lat, Status::Converted, u"N51 17.650"},
    {u"51 17 39 N", Lat, Status::Converted, u"N51 17.650"},
    {u"51\u00B0 17\u2032 39\u2033 N", Lat, Status::Converted, u"N51 17.650"},
    {u"51\u00B017'39''N", Lat, Status::Converted, u"N51 17.650"},
    {u"N 51 17 39", Lat, Status::Converted, u"N51 17.650"},
    {u"1\u00B07'25\"W", Lon, Status::Converted, u"W1 7.417"},
    {u"51 17.65 N", Lat, Status::Converted, u"N51 17.650"},
    {u"51\u00B017.65'", Lat, Status::Converted, u"N51 17.650"},
    {u"S 33 52 4", Lat, Status::Converted, u"S33 52.067"},
    {u"-1 7 25", Lon, Status::Converted, u"W1 7.417"},
    // Minutes that round to 60 carry into the degrees.
    {u"51.99999999", Lat, Status::Converted, u"N52 0.000"},
    {u"51 59 59.99 N", Lat, Status::Converted, u"N52 0.000"},
    {u"0 59 59.999 W", Lon, Status::Converted, u"W1 0.000"},
    // Nothing typed is not an error.
    {u"", Lat, Status::Empty, u""},
    {u"   ", Lon, Status::Empty, u""},
    // Refused, with the reason.
    {u"n51 17.650", Lat, Status::Refused, u"lower-case letter reads as south"},
    {u"51.5n", Lat, Status::Refused, u"lower-case letter reads as south"},
    {u"e1 7.410", Lon, Status::Refused, u"lower-case letter reads as west"},
    {u"1 7 25 w", Lon, Status::Refused, u"lower-case letter reads as west"},
    {u"abc", Lat, Status::Refused, u"not a latitude"},
    {u"N", Lat, Status::Refused, u"not a latitude"},
    {u"51,5", Lat, Status::Refused, u"not a latitude"},
    {u"51..5", Lat, Status::Refused, u"not a latitude"},
    {u"1e5", Lon, Status::Refused, u"not a longitude"},
    {u"51.5 30", Lat, Status::Refused, u"not a latitude"},
    {u"17'39\"", Lat, Status::Refused, u"not a latitude"},
    {u"51 17 39 10", Lat, Status::Refused, u"not a latitude"},
    {u"N51 17.650X", Lat, Status::Refused, u"not a latitude"},
    {u"51\u00B0 17\u00B0", Lat, Status::Refused, u"not a latitude"},
    {u"E1 7.410", Lat, Status::Refused, u"E is a longitude letter; a latitude takes N or S"},
    {u"51.5 N", Lon, Status::Refused, u"N is a latitude letter; a longitude takes E or W"},
    {u"-51.5 S", Lat, Status::Refused, u"both a sign and a hemisphere letter"},
    {u"N91 0.000", Lat, Status::Refused, u"beyond 90 degrees"},
    {u"90.0001", Lat, Status::Refused, u"beyond 90 degrees"},
    {u"E180 0.001", Lon, Status::Refused, u"beyond 180 degrees"},
    {u"-180.001", Lon, Status::Refused, u"beyond 180 degrees"},
    {u"99999999999999999999999", Lat, Status::Refused, u"beyond 90 degrees"},
    {u"N51 60.000", Lat, Status::Refused, u"minutes must be below 60"},
    {u"51 60 N", Lat, Status::Refused, u"minutes must be below 60"},
    {u"N51 17 60", Lat, Status::Refused, u"seconds must be below 60"},
};

TEST(CoordinateInput, StoresEachFormInTheFilesFormOrRefusesIt)
{
    for (const Row &row : kRows) {
        const QString typed = QString::fromUtf16(row.typed);
        SCOPED_TRACE(typed.toStdString());
        const CoordinateReading r = ReadCoordinateInput(typed, row.axis);
        EXPECT_EQ(r.status, row.status);
        const QString expected = QString::fromUtf16(row.stored);
        if (row.status == Status::Refused) {
            EXPECT_TRUE(r.reason().contains(expected)) << r.reason().toStdString();
            EXPECT_FALSE(r.accepted());
        } else {
            EXPECT_EQ(r.text, expected);
            EXPECT_TRUE(r.reason().isEmpty());
            // What is stored reads back, by the readers' own rule, as the number typed.
            if (!r.text.isEmpty()) {
                const float back = row.axis == Lat ? ParseLatitude(r.text) : ParseLongitude(r.text);
                EXPECT_NEAR(back, r.degrees, 0.0005 / 60 + 1e-5);
            }
        }
    }
}

// The file's form as it was first told apart, by regular expression: the status, reason and
// degrees it gave. The hand scan that replaced it must agree on the texts near its edges.
CoordinateReading byExpression(const QString &t, CoordinateAxis axis)
{
    static const QRegularExpression lat(QStringLiteral("^[NS]([0-9]+)( +([0-9]+(\\.[0-9]*)?|\\.[0-9]+))?$"));
    static const QRegularExpression lon(QStringLiteral("^[EW]([0-9]+)( +([0-9]+(\\.[0-9]*)?|\\.[0-9]+))?$"));
    CoordinateReading r;
    const QRegularExpressionMatch m = (axis == Lat ? lat : lon).match(t);
    if (!m.hasMatch())
        return r;
    const double degrees = m.captured(1).toDouble();
    const double minutes = m.captured(3).isEmpty() ? 0 : m.captured(3).toDouble();
    const double value = degrees + minutes / 60;
    r.status = minutes >= 60 || value > (axis == Lat ? 90 : 180) ? Status::Refused : Status::FileForm;
    r.degrees = r.status == Status::Refused ? 0 : t.front() == u'S' || t.front() == u'W' ? -value : value;
    return r;
}

TEST(CoordinateInput, TheFilesFormReadsAsTheExpressionReadIt)
{
    for (const char16_t *typed :
         {u"N51 30.", u"N51 .5", u"N51  30.5", u"N0051 07", u"S0", u"N90", u"N90 0.000", u"N89 59.9999999",
          u"N89 60", u"E179 60", u"E180", u"W180 0.0001", u"N000000000000000000000051",
          u"N51 0000000000000000000059.9", u"N1000000000000000000000", u"N18446744073709551616",
          u"S12345678901234567", u"W1 0.333333333333333333333333", u"N51 30.500000000000000001"}) {
        const QString text = QString::fromUtf16(typed);
        SCOPED_TRACE(text.toStdString());
        const CoordinateAxis axis = text.front() == u'N' || text.front() == u'S' ? Lat : Lon;
        const CoordinateReading want = byExpression(text, axis);
        ASSERT_NE(want.status, Status::Empty) << "the expression takes the form";
        const CoordinateReading got = ReadCoordinateInput(text, axis);
        EXPECT_EQ(got.status, want.status);
        EXPECT_EQ(got.degrees, want.degrees);
        if (got.status == Status::FileForm) {
            EXPECT_EQ(got.text, text);
        }
    }
}

// The expected texts are in box order, not typed order, so a row that starts with E1 7.410 still
// lists its latitude first.
struct PairRow
{
    const char16_t *typed;
    const char16_t *latitude; // stored text, or a part of the reason when refused
    const char16_t *longitude;
};

TEST(CoordinateInput, APastedPairFillsBothBoxes)
{
    const PairRow rows[] = {
        {u"51.2941, 1.1235", u"N51 17.646", u"E1 7.410"},
        {u"N51 17.650,E1 7.410", u"N51 17.650", u"E1 7.410"},
        {u"51\u00B017'39\"N 1\u00B07'25\"E", u"N51 17.650", u"E1 7.417"},
        {u"N51 17.650 E1 7.410", u"N51 17.650", u"E1 7.410"},
        {u"N 51 17 39  W 1 7 25", u"N51 17.650", u"W1 7.417"},
        {u"E1 7.410, N51 17.650", u"N51 17.650", u"E1 7.410"},
        {u"1\u00B07'25\"W 51\u00B017'39\"N", u"N51 17.650", u"W1 7.417"},
        {u"51.2941\t-1.1235", u"N51 17.646", u"W1 7.410"},
        {u"51.2941; -1.1235", u"N51 17.646", u"W1 7.410"},
        {u"51.2941, 200", u"N51 17.646", u"beyond 180 degrees"},
        {u"n51 17.650, E1 7.410", u"lower-case letter", u"E1 7.410"},
    };
    for (const PairRow &row : rows) {
        const QString typed = QString::fromUtf16(row.typed);
        SCOPED_TRACE(typed.toStdString());
        const auto pair = ReadPositionPair(typed);
        ASSERT_TRUE(pair.has_value());
        for (const auto &[reading, expected] :
             {std::pair{pair->latitude, row.latitude}, std::pair{pair->longitude, row.longitude}}) {
            const QString want = QString::fromUtf16(expected);
            if (reading.accepted())
                EXPECT_EQ(reading.text, want);
            else
                EXPECT_TRUE(reading.reason().contains(want)) << reading.reason().toStdString();
        }
    }
    // One coordinate, or text that is no pair, is left to the box it was typed in.
    for (const char16_t *single : {u"N51 17.650", u"51 17 39 N", u"51.2941", u"51,5, 1,2", u",", u"abc def",
                                   u"N51 17.650 N51 17.650", u""}) {
        SCOPED_TRACE(QString::fromUtf16(single).toStdString());
        EXPECT_FALSE(ReadPositionPair(QString::fromUtf16(single)).has_value());
    }
}

// Every value written reads back in the file's form, within half a thousandth of a minute, and
// never shows 60 minutes.
TEST(CoordinateInput, WrittenTextAlwaysReadsBackAsTheFilesForm)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> degrees(-180, 180);
    for (int i = 0; i < 20000; ++i) {
        double v = degrees(random);
        // Values just short of a whole minute are where the carry matters.
        if (i % 2)
            v = std::round(v * 60) / 60 - 1e-7;
        const QString text = CoordinateText(v, Lon);
        const CoordinateReading r = ReadCoordinateInput(text, Lon);
        ASSERT_EQ(r.status, Status::FileForm) << text.toStdString() << " " << r.reason().toStdString();
        ASSERT_NEAR(r.degrees, v, 0.0005 / 60 + 1e-12) << text.toStdString();
        ASSERT_FALSE(text.contains(QStringLiteral(" 60."))) << text.toStdString();
    }
}

} // namespace
