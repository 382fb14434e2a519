#pragma once
// Small pure helpers shared by every window: list splitting, angles, coordinate text,
// path forms and the editor's two number conventions.
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

namespace brisca {

// The characters every reader of the profile and outline files trims as blanks: tab, line
// feed, vertical tab, form feed, carriage return (0x09 to 0x0D), Ctrl+Z (0x1A) and space.
constexpr bool isBlank(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20;
}
constexpr bool isBlank(QChar c)
{
    return isBlank(c.unicode());
}
// A byte of a file: bytes from 0x80 up are never blanks.
constexpr bool isBlank(char c)
{
    return isBlank(char16_t(static_cast<unsigned char>(c)));
}
// `text` without the blanks at either end.
QStringView trimBlanks(QStringView text);

// Names of sections and keys compare as the readers compare them: ASCII letters in either
// case, every other character only equal to itself.
constexpr char16_t foldedChar(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}
bool SameName(QStringView a, QStringView b);
// The same for a name as the file's bytes: a byte from 0x80 up never equals an ASCII name.
bool SameName(QByteArrayView name, QStringView asciiName);
// A name as it compares: ASCII letters folded to lower case, nothing else touched.
QString FoldName(QStringView name);

// Splits off the first field of `list` at `delimiter`, honouring one pair of double quotes.
// `list` keeps what follows the delimiter.
QString NextToken(QString &list, QChar delimiter);

// a + b in whole degrees, folded once into [0, 360).
double AddAngles(int a, int b);

// "N51 30.000" style text of signed degrees; single precision as the files were made with it.
QString FormatLatitude(float degrees);
QString FormatLongitude(float degrees);
float ParseLatitude(const QString &text);
float ParseLongitude(const QString &text);

// On this platform paths have one form only, so both return the path as given.
QString ShortPathName(const QString &path);
QString LongPathName(const QString &path);
// The bare file name: what follows the last path separator.
QString FileNamePart(const QString &path);

// Number from text: blanks, tabs and line feeds anywhere are ignored, then the longest
// leading decimal number (sign, digits, point, digits, exponent) is the value; none gives 0.
// An exponent counts only with at least one digit; out of range gives +-infinity or 0.
double NumberFromText(QStringView text);

// Number as text: plain decimal for whole numbers; reals with at most 7 (single) or
// 15 (double) significant digits, trailing zeros and point removed, ".5" for 0.5.
// Plain decimal for magnitudes from 1e-5 up to below 1e15; beyond, "1.5E+15" / "1E-06".
// "1 runway", "2 runways": a count with its noun in the number the count takes.
QString CountedText(qint64 n, QStringView one, QStringView many);

QString NumberAsText(long long value);
QString NumberAsText(double value);
QString NumberAsText(float value);
// The signed form: a blank before a non-negative number, "-" before a negative one.
QString SignedNumberAsText(long long value);
QString SignedNumberAsText(double value);

} // namespace brisca
