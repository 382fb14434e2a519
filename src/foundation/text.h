#pragma once
// Small pure helpers shared by every window: list splitting, angles, coordinate text,
// path forms and the editor's two number conventions.
#include <QString>
#include <QStringView>

namespace brisca {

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
QString NumberAsText(long long value);
QString NumberAsText(double value);
QString NumberAsText(float value);
// The signed form: a blank before a non-negative number, "-" before a negative one.
QString SignedNumberAsText(long long value);
QString SignedNumberAsText(double value);

} // namespace brisca
