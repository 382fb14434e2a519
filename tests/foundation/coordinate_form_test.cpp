// ClassifyCoordinate, the scanner the checker and the map share, against the regular
// expressions it replaced: a table of texts with the form each must read as, and many
// generated texts on which the scanner and the expressions must agree, and on which the
// degrees it gives for a readable text are those ParseLatitude and ParseLongitude give.
#include "mission/mission_check.h"
#include "base/text.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using namespace brisca;

namespace {

// The rule as it was first written: the expressions, then the range test on their captures.
CoordinateForm byExpression(const QString &text, bool latitude)
{
    static const QRegularExpression latForm(QStringLiteral("^[NS]([0-9]+)( +([0-9]+(\\.[0-9]*)?|\\.[0-9]+))?$"));
    static const QRegularExpression lonForm(QStringLiteral("^[EW]([0-9]+)( +([0-9]+(\\.[0-9]*)?|\\.[0-9]+))?$"));
    if (text.isEmpty())
        return CoordinateForm::Empty;
    const QRegularExpressionMatch m = (latitude ? latForm : lonForm).match(text);
    if (!m.hasMatch())
        return CoordinateForm::Malformed;
    const double degrees = m.captured(1).toDouble();
    const double minutes = m.captured(3).isEmpty() ? 0 : NumberFromText(m.captured(3));
    if (minutes >= 60 || degrees + minutes / 60 > (latitude ? 90 : 180))
        return CoordinateForm::OutOfRange;
    return CoordinateForm::Readable;
}

const char *name(CoordinateForm f)
{
    switch (f) {
    case CoordinateForm::Readable:
        return "Readable";
    case CoordinateForm::Empty:
        return "Empty";
    case CoordinateForm::Malformed:
        return "Malformed";
    case CoordinateForm::OutOfRange:
        return "OutOfRange";
    }
    return "?";
}

// Shows control characters, so a failing text can be read in the test output.
std::string shown(const QString &text)
{
    std::string out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F)
            out.push_back(char(u));
        else
            out += "\\u" + QString::number(u, 16).rightJustified(4, QLatin1Char('0')).toStdString();
    }
    return out;
}

struct Case {
    const char16_t *text;
    bool latitude;
    CoordinateForm form;
};

using F = CoordinateForm;

const Case kCases[] = {
    {u"", true, F::Empty},
    {u"N51 30.500", true, F::Readable},
    {u"S0", true, F::Readable},
    {u"W1 0.250", false, F::Readable},
    {u"E180", false, F::Readable},
    {u"N51  30.5", true, F::Readable},   // several blanks before the minutes
    {u"N51 30.", true, F::Readable},     // a point with no digits after it
    {u"N51 .5", true, F::Readable},      // minutes with no whole part
    {u"N0051 07", true, F::Readable},    // leading zeros
    {u"N51\n", true, F::Readable},       // one line feed at the very end
    {u"N51 30\n", true, F::Readable},
    {u"N90", true, F::Readable},
    {u"N89 59.999", true, F::Readable},
    {u"N90 0.000", true, F::Readable},
    {u"E179 60", false, F::OutOfRange},  // 60 minutes or more
    {u"N89 60", true, F::OutOfRange},
    {u"N90 0.001", true, F::OutOfRange},
    {u"N91", true, F::OutOfRange},
    {u"E181", false, F::OutOfRange},
    {u"N1000000000000000000000", true, F::OutOfRange}, // more digits than a whole number holds
    {u"N18446744073709551616", true, F::OutOfRange},   // 2 to the 64th, 0 in a 64-bit counter
    {u"N000000000000000000000051", true, F::Readable},
    {u"N51 0000000000000000000059.9", true, F::Readable},
    {u"E51", true, F::Malformed},        // a longitude letter for a latitude
    {u"N51", false, F::Malformed},
    {u"n51 30.000", true, F::Malformed}, // lower case
    {u"N", true, F::Malformed},
    {u"N 30", true, F::Malformed},
    {u"N51 ", true, F::Malformed},       // a blank and then nothing
    {u"N51 .", true, F::Malformed},
    {u"N51 30.5.0", true, F::Malformed},
    {u" N51", true, F::Malformed},
    {u"N51\t30", true, F::Malformed},    // a tab is no blank here
    {u"N51\r", true, F::Malformed},
    {u"N51\r\n", true, F::Malformed},
    {u"N51\n\n", true, F::Malformed},
    {u"N51\nX", true, F::Malformed},
    {u"\n", true, F::Malformed},
    {u"N-51", true, F::Malformed},
    {u"N51 -30", true, F::Malformed},
    {u"N5e1", true, F::Malformed},
    {u"N51 3e1", true, F::Malformed},
    {u"N\u0665\u0661", true, F::Malformed}, // digits of another script
    {u"N51 30,5", true, F::Malformed},
    {u"N51\u00A030", true, F::Malformed}, // a no-break space
};

TEST(CoordinateForm, TableOfTexts)
{
    for (const Case &c : kCases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(shown(text) + (c.latitude ? " as latitude" : " as longitude"));
        EXPECT_STREQ(name(ClassifyCoordinate(text, c.latitude)), name(c.form));
        EXPECT_STREQ(name(byExpression(text, c.latitude)), name(c.form)); // the table itself is right
    }
}

// Texts that are mostly near the form, so every branch of it is reached many times: pieces
// that fit it put together in random order and numbers, with a stray character now and then.
QString generated(std::mt19937 &rng)
{
    static const char16_t *const pieces[] = {u"N", u"S", u"E", u"W", u"n", u"e", u" ", u"  ", u".",
                                             u"0", u"5", u"9", u"59", u"60", u"89", u"90", u"91",
                                             u"179", u"180", u"181", u"\n", u"\r", u"\t", u"-", u"+",
                                             u"e", u",", u"\u0661", u"\u00A0", u"x"};
    constexpr int kPieces = int(std::size(pieces));
    std::uniform_int_distribution<int> pick(0, kPieces - 1), count(0, 7), coin(0, 3), digit(0, 9);
    QString t;
    if (coin(rng) != 0) {
        // A letter, degrees, perhaps blanks and minutes: the shape of a coordinate.
        t += QChar(u"NSEW"[coin(rng)]);
        for (int k = 0, n = count(rng); k < n; ++k)
            t += QChar(u'0' + digit(rng));
        if (coin(rng) != 0) {
            t += QString(1 + coin(rng) / 3, QLatin1Char(' '));
            for (int k = 0, n = count(rng) / 2; k < n; ++k)
                t += QChar(u'0' + digit(rng));
            if (coin(rng) != 0)
                t += QLatin1Char('.');
            for (int k = 0, n = count(rng); k < n; ++k)
                t += QChar(u'0' + digit(rng));
        }
        if (coin(rng) == 0) {
            // One stray change: a piece put in, or the last character replaced.
            const QString piece = QString::fromUtf16(pieces[pick(rng)]);
            std::uniform_int_distribution<qsizetype> at(0, t.size());
            if (coin(rng) < 2)
                t.insert(at(rng), piece);
            else
                t = t.left(t.size() - 1) + piece;
        }
    } else {
        for (int k = 0, n = count(rng); k < n; ++k)
            t += QString::fromUtf16(pieces[pick(rng)]);
    }
    return t;
}

TEST(CoordinateForm, AgreesWithTheExpressionsOnGeneratedTexts)
{
    std::mt19937 rng(20240611);
    int readable = 0, outOfRange = 0, malformed = 0;
    for (int i = 0; i < 200000; ++i) {
        const QString text = generated(rng);
        const bool latitude = i % 2 == 0;
        const CoordinateForm want = byExpression(text, latitude);
        float degrees = -999;
        const CoordinateForm got = ClassifyCoordinate(text, latitude, degrees);
        if (got != want || ClassifyCoordinate(text, latitude) != want) {
            ADD_FAILURE() << '"' << shown(text) << '"' << (latitude ? " as latitude" : " as longitude")
                          << ": scanner " << name(got) << ", expressions " << name(want);
            break;
        }
        const float parsed = latitude ? ParseLatitude(text) : ParseLongitude(text);
        if (got == CoordinateForm::Readable ? std::memcmp(&degrees, &parsed, sizeof parsed) != 0 : degrees != -999) {
            ADD_FAILURE() << '"' << shown(text) << '"' << (latitude ? " as latitude" : " as longitude")
                          << ": degrees " << degrees << ", parsed " << parsed;
            break;
        }
        readable += want == CoordinateForm::Readable;
        outOfRange += want == CoordinateForm::OutOfRange;
        malformed += want == CoordinateForm::Malformed;
    }
    // The texts reached every outcome often enough for the comparison to mean something.
    EXPECT_GT(readable, 10000);
    EXPECT_GT(outOfRange, 10000);
    EXPECT_GT(malformed, 10000);
}

} // namespace
