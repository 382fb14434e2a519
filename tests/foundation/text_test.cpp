// Text helpers: list splitting, angles, coordinate text, path forms and the two number rules.
#include "base/text.h"
#include "format/formats.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace brisca;

namespace {

// Gives UTF-8 bytes, so a result compares by content with a plain literal in the tables; a
// no-break space, for one, is expected as C2 A0.
std::string str(const QString &s)
{
    return s.toStdString();
}

// ---------------------------------------------------------------------------------------------
// NextToken

struct NextTokenCase {
    const char *what;
    QStringView list;
    char16_t delimiter;
    // What the call returns, after trimming and after one quote has gone from each end.
    const char *field;
    // What the call leaves in the list. It is not trimmed, so a blank after the delimiter is still
    // there for the next call.
    const char *rest;
};

// NextToken returns the first field and cuts it, with its delimiter, off the list it was given.
// Both effects are checked, since a caller walks a list by calling it again on what is left.
TEST(NextToken, SplitsOneField)
{
    // A quote that opens before the first delimiter moves the search past the closing quote. In
    // a"b,c",d the comma at index 3 is inside the quotes, so the split is at index 6. The field
    // a"b,c" then loses the one quote at its end and keeps the one in the middle, which gives
    // a"b,c.
    const NextTokenCase cases[] = {
        {"plain field", u"a, \"b, c\", d", u',', "a", " \"b, c\", d"},
        {"quoted field keeps its delimiter", u" \"b, c\", d", u',', "b, c", " d"},
        {"last field empties the list", u" d", u',', "d", ""},
        {"empty field between delimiters", u"12,,", u',', "12", ","},
        {"lone delimiter", u",", u',', "", ""},
        {"empty list", u"", u',', "", ""},
        {"quote after the first delimiter waits for the next call", u"x, \"y, z\"", u',', "x",
         " \"y, z\""},
        {"unclosed quote splits at the first delimiter", u"\"a, b, c", u',', "a", " b, c"},
        {"no delimiter after the closing quote takes the whole list", u"\"a, b\"", u',', "a, b", ""},
        {"quote inside a field still guards its delimiter", u"a\"b,c\",d", u',', "a\"b,c", "d"},
        {"blank delimiter with quotes", u"\"a b\" c", u' ', "a b", "c"},
        {"blank delimiter falls back to TAB", u"a\tb\tc", u' ', "a", "b\tc"},
        {"blank delimiter prefers a blank to an earlier TAB", u"a\tb c", u' ', "a\tb", "c"},
        {"TAB is no fallback for other delimiters", u"a\tb", u',', "a\tb", ""},
        {"field trimmed of profile blanks", u" \x1A\t a \r\n,b", u',', "a", "b"},
        {"lone quote becomes empty", u"\"", u',', "", ""},
        {"empty quotes become empty", u"\"\",x", u',', "", "x"},
        {"only one quote removed at each end", u"\"\"a\"\"", u',', "\"a\"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // NextToken shortens its argument, so each case works on its own copy of the text.
        QString list = c.list.toString();
        EXPECT_EQ(str(NextToken(list, QChar(c.delimiter))), c.field);
        EXPECT_EQ(str(list), c.rest);
    }
}

// Calls repeated until the list is empty, the way a whole line is taken apart. An empty list ends
// the walk, so an empty field after the last delimiter is not reported: "12,," gives "12" with ","
// left, then "" with nothing left, two fields and not three.
TEST(NextToken, WalksAListToTheEnd)
{
    struct Walk {
        QStringView list;
        char16_t delimiter;
        std::vector<std::string> fields;
    };
    // In the third walk the only blank left after "unit" is inside the quotes, so the TAB splits
    // off "3" and the name keeps its blank.
    const Walk walks[] = {
        {u"a, \"b, c\", d", u',', {"a", "b, c", "d"}},
        {u"12,,", u',', {"12", ""}},
        {u"unit 3\t\"Bf 109\"", u' ', {"unit", "3", "Bf 109"}},
    };
    for (const auto &w : walks) {
        SCOPED_TRACE(str(w.list.toString()));
        QString list = w.list.toString();
        std::vector<std::string> fields;
        // The limit of ten fields ends the loop even if a call fails to shorten the list; the
        // check for an empty list below then reports it.
        while (!list.isEmpty() && fields.size() < 10)
            fields.push_back(str(NextToken(list, QChar(w.delimiter))));
        EXPECT_EQ(fields, w.fields);
        EXPECT_TRUE(list.isEmpty());
    }
}

// ---------------------------------------------------------------------------------------------
// AddAngles

TEST(AddAngles, FoldsIntoOneTurn)
{
    struct Case {
        int a, b;
        double sum;
    };
    // The sum lies from 0 up to but not including 360: 270 + 90 gives 0, and 0 + -1 gives 359.
    const Case cases[] = {
        {350, 90, 80}, {10, -90, 280}, {0, 0, 0},    {270, 90, 0},   {359, 1, 0},
        {0, -1, 359},  {90, -90, 0},   {180, 90, 270}, {45, -45, 0}, {0, 359, 359},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " + " << c.b);
        // Exact comparison works here because whole degrees have an exact double value.
        EXPECT_EQ(AddAngles(c.a, c.b), c.sum);
    }
}

// ---------------------------------------------------------------------------------------------
// Coordinate text

TEST(FormatCoordinate, WritesLetterDegreesAndCutMinutes)
{
    struct Case {
        const char *what;
        float degrees;
        const char *latitude;
        const char *longitude;
    };
    // Half a thousandth is added to the minutes before they are cut. 51.9999924 has 59.99954
    // minutes, which becomes 60.00004 and is written 60.000 while the degrees stay 51. For -0.0001
    // the 0.006 minutes become 0.0065 and are cut back to 0.006. The letter alone carries the
    // sign, so -0.5 is still S although its degrees are 0.
    const Case cases[] = {
        {"half a degree of minutes", 51.5f, "N51 30.000", "E51 30.000"},
        {"negative below one degree", -0.5f, "S0 30.000", "W0 30.000"},
        {"whole degrees", 51.0f, "N51 0.000", "E51 0.000"},
        {"single-precision value of 2.2", 2.2f, "N2 12.000", "E2 12.000"},
        {"degrees never carried", 51.9999924f, "N51 60.000", "E51 60.000"},
        {"zero", 0.0f, "N0 0.000", "E0 0.000"},
        {"negative zero is not below zero", -0.0f, "N0 0.000", "E0 0.000"},
        {"minutes below one keep their zero", 0.25f / 60, "N0 0.250", "E0 0.250"},
        {"small negative", -0.0001f, "S0 0.006", "W0 0.006"},
        {"minutes are cut, not rounded", 51.5000038f, "N51 30.000", "E51 30.000"},
        {"negative whole degree", -1.0f, "S1 0.000", "W1 0.000"},
        {"far west", -179.5f, "S179 30.000", "W179 30.000"},
        {"half circle", 180.0f, "N180 0.000", "E180 0.000"},
        // Minutes are first written with 7 significant digits and trailing zeros dropped, so
        // fewer than three decimals (or none) can remain.
        {"7.2999997 minutes read as 7.3", 51.1216583f, "N51 7.3", "E51 7.3"},
        {"10.499996 minutes read as 10.5", -51.1749916f, "S51 10.5", "W51 10.5"},
        {"whole minutes keep no point", 1.49999166f, "N1 30", "E1 30"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(str(FormatLatitude(c.degrees)), c.latitude);
        EXPECT_EQ(str(FormatLongitude(c.degrees)), c.longitude);
    }
}

// The first character is taken as the letter whatever it is. Only a capital N makes a latitude
// positive and only a capital E a longitude; anything else, small letters included, makes it
// negative. Each text goes through both readers, so "E1 15" is -1.25 as a latitude and 1.25 as a
// longitude.
TEST(ParseCoordinate, ReadsLetterDegreesAndMinutes)
{
    struct Case {
        QStringView text;
        double latitude;
        double longitude;
    };
    // Degrees run up to the first blank after the letter, and the rest is minutes. In " 51 30" the
    // leading blank is used up as the letter and no degrees are found before the minutes, which
    // read as 5130 because blanks inside a number are skipped: 5130 / 60 is 85.5, negative for
    // want of a letter.
    const Case cases[] = {
        {u"N51 30.5", 51 + 30.5 / 60, -(51 + 30.5 / 60)},
        {u"S51 30", -51.5, -51.5},
        {u"N51", 51, -51},
        {u"n51 30", -51.5, -51.5},
        {u"E1 15", -1.25, 1.25},
        {u"e1 15", -1.25, -1.25},
        {u"W0 30", -0.5, -0.5},
        {u"N51.5", 51.5, -51.5},
        {u"N51   30.5  ", 51 + 30.5 / 60, -(51 + 30.5 / 60)},
        {u"N51 30.5xyz", 51 + 30.5 / 60, -(51 + 30.5 / 60)},
        {u"N51 1 5", 51 + 15.0 / 60, -(51 + 15.0 / 60)}, // blanks inside a number count nowhere
        {u"51 30", -1.5, -1.5},                           // no letter: the first digit stands for it
        {u" 51 30", -85.5, -85.5},                        // a leading blank leaves no degrees
        {u"N", 0, 0},
        {u"Nabc def", 0, 0},
        {u"", 0, 0},
    };
    for (const auto &c : cases) {
        const QString text = c.text.toString();
        SCOPED_TRACE(str(text));
        // Compared within a few units of the last place, since values such as 30.5 / 60 have no
        // exact single-precision form.
        EXPECT_FLOAT_EQ(ParseLatitude(text), float(c.latitude));
        EXPECT_FLOAT_EQ(ParseLongitude(text), float(c.longitude));
    }
}

TEST(ParseCoordinate, ReadsBackWhatFormatWrote)
{
    // Minutes are cut to a thousandth after adding half a thousandth: at most 0.0005' apart.
    const float tolerance = 0.0005f / 60 + 4e-6f;
    // 51.9999924 is written with 60.000 minutes and reads back as 52, about 0.0000076 away and
    // inside the tolerance. -0.0042 has zero degrees, so its sign survives only through the
    // letter. The latitude pair gets 179.99 as well: neither direction limits the value to 90.
    const float values[] = {51.5f, -33.8688f, 0.1f, -0.0042f, 179.99f, -179.99f, 89.999f, -89.999f,
                            51.9999924f, 2.2f, 1.49999166f, 0.0f};
    for (float v : values) {
        SCOPED_TRACE(testing::Message() << v);
        EXPECT_NEAR(ParseLatitude(FormatLatitude(v)), v, tolerance);
        EXPECT_NEAR(ParseLongitude(FormatLongitude(v)), v, tolerance);
    }
}

// ---------------------------------------------------------------------------------------------
// Paths

TEST(PathForms, ShortAndLongFormsAreThePathItself)
{
    // Blanks, long names and either kind of separator must come back untouched, and so must an
    // empty path.
    const QStringView paths[] = {u"", u"/home/pilot/missions/Channel Dash.mis", u"C:\\CFS\\MISSIONS\\A.MIS"};
    for (QStringView p : paths) {
        const QString path = p.toString();
        EXPECT_EQ(ShortPathName(path), path);
        EXPECT_EQ(LongPathName(path), path);
    }
}

TEST(FileNamePart, TakesWhatFollowsTheLastSeparator)
{
    struct Case {
        QStringView path;
        const char *name;
    };
    // Both separators count and the last of either kind wins, so C:/A\B/c.mis gives c.mis. A path
    // that ends in a separator has no name. A path of blanks alone gives an empty name, yet blanks
    // that belong to a real name are kept.
    const Case cases[] = {
        {u"C:\\A\\B.MIS", "B.MIS"},
        {u"B.MIS", "B.MIS"},
        {u"C:\\A\\", ""},
        {u"", ""},
        {u"  \t ", ""},
        {u"/home/pilot/missions/x.mis", "x.mis"},
        {u"C:/A\\B/c.mis", "c.mis"},
        {u"D:\\cfs/missions\\d.mis", "d.mis"},
        {u"/missions/ Channel Dash .mis", " Channel Dash .mis"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(str(c.path.toString()));
        EXPECT_EQ(str(FileNamePart(c.path.toString())), c.name);
    }
}

// ---------------------------------------------------------------------------------------------
// Number from text

TEST(NumberFromText, TakesTheLongestLeadingNumber)
{
    struct Case {
        QStringView text;
        double value;
    };
    // Blanks, tabs and line feeds are dropped wherever they stand, then reading stops at the first
    // character that cannot continue the number. "1 e + 5" is therefore 1e+5, or 100000. An
    // exponent without digits is left out, so "1e+" is 1. With no digit before the stop the result
    // is 0: "\r5" gives 0, but "5\r\n" has its 5 already.
    const Case cases[] = {
        {u"12abc", 12},
        {u"1 2", 12},
        {u"", 0},
        {u".", 0},
        {u"-.5", -0.5},
        {u"+7", 7},
        {u"5.", 5},
        {u"3.25", 3.25},
        {u" \t-1\n2.5 ", -12.5},
        {u"- 5", -5},
        {u"1e3", 1000},
        {u"1E3", 1000},
        {u"2.5e-2", 0.025},
        {u"1 e + 5", 100000},
        {u"1e", 1},
        {u"1e+", 1},
        {u"1ex5", 1},
        {u"1e+2x", 100},
        {u"e5", 0},
        {u".e5", 0},
        {u"abc", 0},
        {u"1.2.3", 1.2},
        {u"--5", 0},
        {u"+-5", 0},
        {u"1,5", 1},    // a comma is never a decimal point
        {u"0x10", 0},
        {u"\r5", 0},    // only blanks, tabs and line feeds are ignored
        {u"5\r\n", 5},
        {u"\u00A05", 0}, // nor a no-break space
        {u"123456789012345678901234567890", 1.2345678901234568e29},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(str(c.text.toString()));
        EXPECT_DOUBLE_EQ(NumberFromText(c.text), c.value);
    }
}

// Too large a number becomes infinity with its sign kept, and too small a one becomes 0; neither
// is reported as an error.
TEST(NumberFromText, OutOfRangeSaturates)
{
    EXPECT_EQ(NumberFromText(u"1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(NumberFromText(u"-1e400"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(NumberFromText(u"1e-400"), 0.0);
    // Digits and exponent have to be weighed together: 1e-320 alone is still a tiny nonzero
    // double, but with the ten decimals the value is 1e-330, which is below the smallest one.
    EXPECT_EQ(NumberFromText(u"0.0000000001e-320"), 0.0);
    // This exponent does not fit in 64 bits, so it must saturate and not wrap round to some small
    // number.
    EXPECT_EQ(NumberFromText(u"1e99999999999999999999"), std::numeric_limits<double>::infinity());
}

// ---------------------------------------------------------------------------------------------
// Number as text

TEST(NumberAsText, Integers)
{
    struct Case {
        long long value;
        const char *plain;
        // The signed form puts a blank where a minus would stand, so positive and negative numbers
        // of equal length line up.
        const char *signedForm;
    };
    // The smallest value has no positive counterpart in long long, so negating it before writing
    // the digits would overflow.
    const Case cases[] = {
        {0, "0", " 0"},
        {12, "12", " 12"},
        {-12, "-12", "-12"},
        {1234567890123LL, "1234567890123", " 1234567890123"},
        {LLONG_MIN, "-9223372036854775808", "-9223372036854775808"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(str(NumberAsText(c.value)), c.plain);
        EXPECT_EQ(str(SignedNumberAsText(c.value)), c.signedForm);
    }
}

TEST(NumberAsText, DoublePrecisionKeepsFifteenDigits)
{
    struct Case {
        double value;
        const char *plain;
        const char *signedForm;
    };
    // Rounding to fifteen significant digits turns 0.1 + 0.2, stored as 0.30000000000000004, into
    // .3. The zero before the point is dropped, and negative zero loses its sign. 999999999999999
    // is still written out, while 1e15 takes the exponent form with at least two exponent digits.
    const Case cases[] = {
        {0.5, ".5", " .5"},
        {-0.5, "-.5", "-.5"},
        {0.0, "0", " 0"},
        {-0.0, "0", " 0"},
        {100, "100", " 100"},
        {300000, "300000", " 300000"},
        {1.25, "1.25", " 1.25"},
        {-1234.5, "-1234.5", "-1234.5"},
        {0.1 + 0.2, ".3", " .3"},
        {2.0 / 3, ".666666666666667", " .666666666666667"},
        {0.99999999999999994, "1", " 1"}, // rounding carries into a new digit
        {123456.789, "123456.789", " 123456.789"},
        {0.000123, ".000123", " .000123"},
        {1e-5, ".00001", " .00001"},
        {999999999999999.0, "999999999999999", " 999999999999999"},
        // Beyond the magnitudes the editor's fields hold: exponent form.
        {1e15, "1E+15", " 1E+15"},
        {1.5e-6, "1.5E-06", " 1.5E-06"},
        {-2.5e20, "-2.5E+20", "-2.5E+20"},
        {1e-300, "1E-300", " 1E-300"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(str(NumberAsText(c.value)), c.plain);
        EXPECT_EQ(str(SignedNumberAsText(c.value)), c.signedForm);
    }
}

TEST(NumberAsText, SinglePrecisionKeepsSevenDigits)
{
    struct Case {
        float value;
        const char *text;
    };
    // Digits past the seventh are rounded away and filled with zeros: 12345678 becomes 12345680.
    const Case cases[] = {
        {0.5f, ".5"},
        {-0.25f, "-.25"},
        {2.2f, "2.2"},
        {0.1f, ".1"},
        {51.9999924f, "51.99999"},
        {1.0f / 3, ".3333333"},
        {1234567.0f, "1234567"},
        {12345678.0f, "12345680"},
        {1e-5f, ".00001"},
        {0.0f, "0"},
        {3.4e38f, "3.4E+38"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The float argument selects the single-precision form. Widened to double first, 0.1f
        // would come out as .100000001490116.
        EXPECT_EQ(str(NumberAsText(c.value)), c.text);
    }
}

// What NumberAsText writes must be readable by NumberFromText: no zero before the point, a capital
// E, and the leading blank of the signed form. The values have at most fifteen significant digits,
// so writing them loses nothing.
TEST(NumberAsText, ReadsBackByTheNumberRule)
{
    const double values[] = {0.5, -0.5, 1234.5678, -0.000123, 1e15, -2.5e20, 1.5e-6, 299792.458};
    for (double v : values) {
        SCOPED_TRACE(testing::Message() << v);
        EXPECT_DOUBLE_EQ(NumberFromText(NumberAsText(v)), v);
        EXPECT_DOUBLE_EQ(NumberFromText(SignedNumberAsText(v)), v);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The blank and reference rules every reader shares

TEST(Blanks, AreTabToCarriageReturnCtrlZAndSpace)
{
    const char16_t blanks[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1A, 0x20};
    // Takes an int so that text characters and file bytes can be looked up in the same list.
    auto listed = [&](int u) { return std::find(std::begin(blanks), std::end(blanks), u) != std::end(blanks); };
    // Text up past Latin-1 (0xA0 is a no-break space, not a blank), and every byte of a file,
    // where the bytes from 0x80 up are negative chars.
    for (int u = 0; u < 0x300; ++u)
        EXPECT_EQ(isBlank(QChar(char16_t(u))), listed(u)) << std::hex << u;
    // The counter is an int because a char could never go past CHAR_MAX to end the loop. Masking
    // with 0xFF turns a negative char into its byte value, -96 into 0xA0 for example, before the
    // lookup.
    for (int b = CHAR_MIN; b <= CHAR_MAX; ++b)
        EXPECT_EQ(isBlank(char(b)), listed(b & 0xFF)) << std::hex << b;
}

TEST(Blanks, AreTrimmedAtBothEndsOnly)
{
    // 0x0E and 0x19 lie just outside the blank ranges and must stay, as must the no-break space.
    const std::pair<QStringView, const char *> cases[] = {
        {u" \x1A\ta b\r\n\x0B", "a b"},
        {u"\x0C\x0D", ""},
        {u"", ""},
        {u"\x0E" "x\x19", "\x0E" "x\x19"},
        {u"\u00A0x\u00A0", "\xC2\xA0x\xC2\xA0"},
    };
    for (const auto &[text, trimmed] : cases)
        EXPECT_EQ(str(trimBlanks(text).toString()), trimmed) << str(text.toString());
}

TEST(StringsReference, IsAPercentValueOfMoreThanTwoCharacters)
{
    struct Case {
        QStringView value;
        bool reference;
        const char *key;
    };
    // The key is the value without its first and last characters, set in quotes: %s1% gives "s1"
    // with the quotes included. Only the leading percent sign is checked, and two characters are
    // refused because they would leave no name.
    const Case cases[] = {
        {u"%s1%", true, "\"s1\""},
        {u"%ab", true, "\"a\""},     // the last character gives way whatever it is
        {u"%%%", true, "\"%\""},
        {u"% x %", true, "\" x \""}, // blanks belong to the name
        {u"%%", false, ""},
        {u"%a", false, ""},
        {u"%", false, ""},
        {u"", false, ""},
        {u"x%y%", false, ""},
        {u" %y%", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(str(c.value.toString()));
        EXPECT_EQ(isReference(c.value), c.reference);
        // A key is asked for only when the value is a reference; the other rows define none.
        if (c.reference) {
            EXPECT_EQ(str(stringsKeyOf(c.value)), c.key);
        }
    }
}

// Names as the readers compare them: A to Z fold to a to z, nothing next to them and no letter
// above 0x7F does, in text and in a file's bytes alike.
TEST(Names, FoldOnlyTheAsciiLetters)
{
    struct Case {
        QStringView a, b;
        bool same;
    };
    // @ and [ are the neighbours of A and Z, and each differs from its partner here by 0x20, just
    // as a capital differs from its small letter. Folding by that bit alone, or with a range one
    // too wide, would make them equal. The accented pair is 0x20 apart too.
    const Case cases[] = {
        {u"ZZZZZZZZ", u"zzzzzzzz", true},
        {u"AAAAAAAAA", u"aaaaaaaaa", true},
        {u"Unit.0", u"uNIT.0", true},
        {u"@", u"`", false},
        {u"[", u"{", false},
        {u"\u00C1", u"\u00E1", false},
        {u"abc", u"abcd", false},
        {u"", u"", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(str(c.a.toString() + u' ' + c.b.toString()));
        EXPECT_EQ(SameName(c.a, c.b), c.same);
        // The order of the two names must not matter.
        EXPECT_EQ(SameName(c.b, c.a), c.same);
        // Folded names are equal exactly when SameName says so, so a lookup by folded name agrees
        // with a direct comparison.
        EXPECT_EQ(FoldName(c.a) == FoldName(c.b), c.same);
        // The file's bytes: Windows-1252 for these characters.
        EXPECT_EQ(SameName(QByteArrayView(c.a.toString().toLatin1()), c.b), c.same);
    }
    EXPECT_EQ(str(FoldName(u"AZaz@[`{")), "azaz@[`{");
}
