#include "base/text.h"


#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace brisca {

namespace {

// Plain decimal numbers are written for magnitudes in [1e-5, 1e15); outside that range, which
// no field of the editor holds, NumberAsText switches to the exponent form "1.5E+15".
constexpr int kPlainMinExponent = -5;
constexpr int kPlainMaxExponent = 14;

// `value` rounded to `digits` significant digits, trailing zeros and point removed, no zero
// before the point of a magnitude below 1. With `allowExponent` false the result is always
// plain decimal, however small or large the value.
QString formatSignificant(double value, int digits, bool allowExponent)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    if (value == 0)
        return QStringLiteral("0"); // also for -0

    // printf rounds the exact binary value correctly; take its digits and decimal exponent.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, std::fabs(value));
    std::string mantissa;
    const char *p = buffer;
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            mantissa.push_back(*p);
    }
    const int exponent = std::atoi(p + 1);
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();

    std::string out;
    if (value < 0)
        out.push_back('-');
    if (allowExponent && (exponent < kPlainMinExponent || exponent > kPlainMaxExponent)) {
        out.push_back(mantissa[0]);
        if (mantissa.size() > 1) {
            out.push_back('.');
            out.append(mantissa, 1);
        }
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out.append(tail);
    } else if (exponent < 0) {
        out.push_back('.');
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out.append(mantissa);
    } else {
        const auto integerDigits = static_cast<size_t>(exponent) + 1;
        if (mantissa.size() <= integerDigits) {
            out.append(mantissa);
            out.append(integerDigits - mantissa.size(), '0');
        } else {
            out.append(mantissa, 0, integerDigits);
            out.push_back('.');
            out.append(mantissa, integerDigits);
        }
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

QString formatCoordinate(float v, QChar positive, QChar negative)
{
    QChar letter = positive;
    if (v < 0) {
        letter = negative;
        v = -v;
    }
    const float d = std::trunc(v);
    // Single precision throughout: the stored files were written this way, and the 0.0005
    // lifts values a hair below a thousandth before the minutes are cut (not rounded).
    const float m = (v - d) * 60.0f + 0.0005f;
    QString t = formatSignificant(m, 7, false);
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        t.truncate(point + 4);
        if (point == 0)
            t.prepend(QLatin1Char('0'));
    }
    return letter + QString::number(double(d), 'f', 0) + QLatin1Char(' ') + t;
}

float parseCoordinate(const QString &s, QChar positive)
{
    const qsizetype p = s.indexOf(QLatin1Char(' '));
    double v;
    if (p >= 0) {
        // Degrees sit between the letter and the blank; a blank in first place leaves none.
        const QStringView degrees = p > 1 ? QStringView(s).sliced(1, p - 1) : QStringView();
        v = NumberFromText(degrees) + NumberFromText(trimBlanks(QStringView(s).sliced(p + 1))) / 60;
    } else {
        v = NumberFromText(s.size() > 1 ? QStringView(s).sliced(1) : QStringView());
    }
    // Only an upper-case letter of the positive hemisphere counts as positive.
    return s.startsWith(positive) ? float(v) : float(-v);
}

} // namespace

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool SameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    if (a == b)
        return true; // names are nearly always spelt alike
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldedChar(a[i].unicode()) != foldedChar(b[i].unicode()))
            return false;
    return true;
}

bool SameName(QByteArrayView name, QStringView asciiName)
{
    if (name.size() != asciiName.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (foldedChar(char16_t(static_cast<unsigned char>(name[i]))) != foldedChar(asciiName[i].unicode()))
            return false;
    return true;
}

QString FoldName(QStringView name)
{
    QString folded = name.toString();
    for (QChar &c : folded)
        c = QChar(foldedChar(c.unicode()));
    return folded;
}

QString NextToken(QString &list, QChar delimiter)
{
    qsizetype e = list.indexOf(delimiter);
    const qsizetype q = list.indexOf(QLatin1Char('"'));
    if (q >= 0 && e >= 0 && q < e) {
        // A quote opens before the first delimiter: split at the first delimiter after the
        // closing quote; without a closing quote the first delimiter stands.
        const qsizetype r = list.indexOf(QLatin1Char('"'), q + 1);
        if (r >= 0)
            e = list.indexOf(delimiter, r + 1);
    }
    if (e < 0 && delimiter == QLatin1Char(' '))
        e = list.indexOf(QLatin1Char('\t'));

    QString field;
    if (e >= 0) {
        field = trimBlanks(QStringView(list).first(e)).toString();
        list.remove(0, e + 1);
    } else {
        field = trimBlanks(list).toString();
        list.clear();
    }
    if (!field.isEmpty()) {
        if (field.startsWith(QLatin1Char('"')))
            field.remove(0, 1);
        if (field.endsWith(QLatin1Char('"')))
            field.chop(1);
    }
    return field;
}

double AddAngles(int a, int b)
{
    // One fold only: callers add at most a quarter turn to a heading already in range.
    long long s = static_cast<long long>(a) + b;
    if (s < 0)
        s += 360;
    else if (s >= 360)
        s -= 360;
    return static_cast<double>(s);
}

QString FormatLatitude(float degrees)
{
    return formatCoordinate(degrees, QLatin1Char('N'), QLatin1Char('S'));
}

QString FormatLongitude(float degrees)
{
    return formatCoordinate(degrees, QLatin1Char('E'), QLatin1Char('W'));
}

float ParseLatitude(const QString &text)
{
    return parseCoordinate(text, QLatin1Char('N'));
}

float ParseLongitude(const QString &text)
{
    return parseCoordinate(text, QLatin1Char('E'));
}

QString ShortPathName(const QString &path)
{
    return path;
}

QString LongPathName(const QString &path)
{
    return path;
}

QString FileNamePart(const QString &path)
{
    if (trimBlanks(path).isEmpty())
        return QString();
    // Stored mission values carry '\' separators, paths of this system '/'.
    const qsizetype last = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(last + 1);
}

double NumberFromText(QStringView text)
{
    // Blanks, tabs and line feeds count nowhere, not even inside the number.
    std::string s;
    s.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\t' || u == u'\n')
            continue;
        s.push_back(u < 0x80 ? static_cast<char>(u) : '\x7f'); // anything else ends the number
    }

    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const size_t start = i;
    size_t integerDigits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++integerDigits;
    }
    size_t fractionDigits = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++fractionDigits;
        }
    }
    if (integerDigits + fractionDigits == 0)
        return 0;
    const size_t mantissaEnd = i;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        bool exponentNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            exponentNegative = s[j] == '-';
            ++j;
        }
        // The exponent counts only when a digit follows; "1e" and "1e+" are just 1.
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) {
                if (exponent < 100000)
                    exponent = exponent * 10 + (s[j] - '0');
                ++j;
            }
            if (exponentNegative)
                exponent = -exponent;
            i = j;
        }
    }

    double value = 0;
    const auto [end, error] = std::from_chars(s.data() + start, s.data() + i, value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Decimal order of magnitude of the first non-zero digit decides overflow or underflow.
        long long order = exponent;
        size_t k = start;
        while (k < mantissaEnd && (s[k] == '0' || s[k] == '.'))
            ++k;
        const size_t point = start + integerDigits;
        order += k < point ? static_cast<long long>(point - k) - 1 : -static_cast<long long>(k - point);
        value = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

QString NumberAsText(long long value)
{
    return QString::number(value);
}

QString NumberAsText(double value)
{
    return formatSignificant(value, 15, true);
}

QString NumberAsText(float value)
{
    return formatSignificant(value, 7, true);
}

QString SignedNumberAsText(long long value)
{
    return value < 0 ? NumberAsText(value) : QLatin1Char(' ') + NumberAsText(value);
}

QString SignedNumberAsText(double value)
{
    return value < 0 ? NumberAsText(value) : QLatin1Char(' ') + NumberAsText(value);
}

QString CountedText(qint64 n, QStringView one, QStringView many)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many).toString();
}

} // namespace brisca
