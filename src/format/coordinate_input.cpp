/*
 * Turns typed or pasted coordinates into signed degrees and the text to store. ReadCoordinateInput
 * first tries ScanFileForm, whose matches keep their spelling; other text goes through parseAny,
 * is checked against the axis and its range, and is rewritten by CoordinateText. ReadPositionPair
 * finds where a pair divides and has readPair run that same path on each half. Nothing is shared
 * between calls: a coordinate that does not read comes back as a refusal with its reason, while an
 * empty optional means the text does not have the shape asked for.
 */
#include "format/coordinate_input.h"

#include "base/text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brisca {
namespace {

constexpr qint64 kThousandthsPerDegree = 60 * 1000;

bool isLatitude(CoordinateAxis axis)
{
    return axis == CoordinateAxis::Latitude;
}

QString axisWord(CoordinateAxis axis)
{
    return isLatitude(axis) ? QStringLiteral("latitude") : QStringLiteral("longitude");
}

QString notACoordinate(CoordinateAxis axis)
{
    return isLatitude(axis) ? QStringLiteral("it is not a latitude such as N51 30.500, 51.5083 or 51 30 30 N")
                            : QStringLiteral("it is not a longitude such as W1 0.250, -1.0042 or 1 0 15 W");
}

// The simulator takes any first character but a capital N or E for south or west.
QString lowerCaseLetter(CoordinateAxis axis)
{
    return QStringLiteral("the hemisphere letter must be a capital: a lower-case letter reads as %1")
        .arg(isLatitude(axis) ? QStringLiteral("south") : QStringLiteral("west"));
}

QString beyondRange(CoordinateAxis axis)
{
    return QStringLiteral("it is beyond %1 degrees").arg(isLatitude(axis) ? 90 : 180);
}

// ASCII only, unlike QChar::isLetter: any other letter stays in the text and is refused by the
// number scan.
bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// QChar::isDigit would also take the digits of other scripts, which the file's form does not have.
bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The order matters: parseAny takes a mark's value less one as the index of its part, so Degrees
// is part 0 and Seconds part 2.
enum class Mark { None, Degrees, Minutes, Seconds };

// Degree, minute and second signs as keyboards, word processors and web pages produce them.
Mark markAt(QStringView t, qsizetype &i)
{
    // `i` must lie inside `t`. It moves past the sign when one is found and stays put otherwise,
    // so the caller can tell a mark from other text.
    const char16_t u = t[i].unicode();
    if (u == u'\u00B0' || u == u'\u00BA' || u == u'\u02DA') {
        ++i;
        return Mark::Degrees;
    }
    if (u == u'\'' || u == u'\u2032' || u == u'\u2019' || u == u'\u00B4') {
        // Two apostrophes stand for a second sign.
        if (u == u'\'' && i + 1 < t.size() && t[i + 1] == u'\'') {
            i += 2;
            return Mark::Seconds;
        }
        ++i;
        return Mark::Minutes;
    }
    if (u == u'"' || u == u'\u2033' || u == u'\u201D') {
        ++i;
        return Mark::Seconds;
    }
    return Mark::None;
}

// What a typed coordinate says, before the axis is taken into account.
struct Parsed
{
    std::optional<Refusal> refusal; // set when it does not read
    QChar letter;   // upper-case hemisphere letter, or null
    bool negative = false;
    double minutes = 0; // magnitude, in minutes of arc
};

// `fraction` is set only when a digit follows the point, so "51." counts as a whole number.
struct Number
{
    double value = 0;
    bool fraction = false;
    Mark mark = Mark::None;
};

// Strips a leading sign and one hemisphere letter from either end, then reads up to three numbers
// into degrees, minutes and seconds. `axis` only words the refusals here; whether the letter suits
// the axis and the value is in range is left to ReadCoordinateInput.
Parsed parseAny(QStringView t, CoordinateAxis axis)
{
    Parsed p;
    auto refuse = [&](const QString &why) {
        p.refusal = Refusal{QString(), why};
        return p;
    };
    bool sign = false;
    if (!t.isEmpty() && (t.front() == u'+' || t.front() == u'-' || t.front() == u'\u2212')) {
        // Remembered even for a plus, because any sign next to a hemisphere letter is refused, not
        // just a contradictory one.
        sign = true;
        p.negative = t.front() != u'+';
        t = t.sliced(1).trimmed();
    }
    QChar letter;
    if (!t.isEmpty() && isAsciiLetter(t.front())) {
        letter = t.front();
        t = t.sliced(1).trimmed();
    }
    if (!t.isEmpty() && isAsciiLetter(t.back())) {
        if (!letter.isNull())
            return refuse(notACoordinate(axis));
        letter = t.back();
        t = t.chopped(1).trimmed();
    }
    if (!letter.isNull()) {
        // Tested before the general letter check so that "n51 30" gets the reason about capitals
        // rather than the one for text that is no coordinate.
        if (QStringView(u"nsew").contains(letter))
            return refuse(lowerCaseLetter(axis));
        if (!QStringView(u"NSEW").contains(letter))
            return refuse(notACoordinate(axis));
        if (sign)
            return refuse(QStringLiteral("it has both a sign and a hemisphere letter"));
        p.letter = letter;
    }

    std::vector<Number> numbers;
    qsizetype i = 0;
    bool separated = true; // a blank or a sign lies between this number and the last one
    while (i < t.size()) {
        if (t[i].isSpace()) {
            ++i;
            separated = true;
            continue;
        }
        if (!isDigit(t[i]) && t[i] != u'.')
            return refuse(notACoordinate(axis));
        // Without this "1.2.3" would read as 1.2 followed by .3.
        if (!separated)
            return refuse(notACoordinate(axis));
        const qsizetype start = i;
        while (i < t.size() && isDigit(t[i]))
            ++i;
        Number n;
        if (i < t.size() && t[i] == u'.') {
            ++i;
            while (i < t.size() && isDigit(t[i])) {
                ++i;
                n.fraction = true;
            }
        }
        const QStringView digits = t.sliced(start, i - start);
        if (digits == u".")
            return refuse(notACoordinate(axis));
        bool ok = false;
        n.value = digits.toDouble(&ok);
        if (!ok || !std::isfinite(n.value))
            return refuse(notACoordinate(axis));
        const qsizetype end = i;
        // Blanks may stand before a mark, so "51 ° 30" still ties the degree sign to 51. If no
        // mark follows, the skipped blanks count as the separator.
        while (i < t.size() && t[i].isSpace())
            ++i;
        if (i < t.size())
            n.mark = markAt(t, i);
        separated = n.mark != Mark::None || i > end;
        numbers.push_back(n);
    }
    if (numbers.empty() || numbers.size() > 3)
        return refuse(notACoordinate(axis));

    // Degrees, minutes, seconds in that order; a sign fixes a number's place, an unmarked
    // number takes the place after the one before it. Only the last may have decimals.
    int place = -1;
    double parts[3] = {0, 0, 0};
    for (size_t k = 0; k < numbers.size(); ++k) {
        const Number &n = numbers[k];
        // Either way the number must land on the next free place. 51°17'39" fills 0, 1 and 2,
        // while 30' alone asks for place 1 when 0 is due and is refused.
        const int want = n.mark == Mark::None ? place + 1 : int(n.mark) - 1;
        if (want != place + 1 || want > 2)
            return refuse(notACoordinate(axis));
        // "51.5 30" would give the part of a degree twice, once as decimals and once as minutes.
        if (n.fraction && k + 1 < numbers.size())
            return refuse(notACoordinate(axis));
        place = want;
        parts[place] = n.value;
    }
    // The degrees have no limit here; the caller checks the total.
    if (parts[1] >= 60)
        return refuse(QStringLiteral("minutes must be below 60"));
    if (parts[2] >= 60)
        return refuse(QStringLiteral("seconds must be below 60"));
    // For 51°17'39" this is 3060 + 17 + 0.65 = 3077.65 minutes.
    p.minutes = parts[0] * 60 + parts[1] + parts[2] / 60;
    return p;
}

bool letterFitsAxis(QChar letter, CoordinateAxis axis)
{
    return isLatitude(axis) ? (letter == u'N' || letter == u'S') : (letter == u'E' || letter == u'W');
}

bool isNegativeLetter(QChar letter)
{
    return letter == u'S' || letter == u'W';
}

// Looks at the first character, then the last, for a capital hemisphere letter; null when neither
// is one. It does not check that the rest reads as a coordinate.
QChar hemisphereLetterOf(QStringView part)
{
    part = part.trimmed();
    if (part.isEmpty())
        return {};
    if (part.front() == u'N' || part.front() == u'S' || part.front() == u'E' || part.front() == u'W')
        return part.front();
    if (part.back() == u'N' || part.back() == u'S' || part.back() == u'E' || part.back() == u'W')
        return part.back();
    return {};
}

bool isLongitudeLetter(QChar c)
{
    return c == u'E' || c == u'W';
}

bool isLatitudeLetter(QChar c)
{
    return c == u'N' || c == u'S';
}

// Swaps the halves when the first carries E or W and the second does not, so "E1 7.410, N51
// 17.650" reads like its reverse. With E or W on both, the order stays and the first is refused as
// a latitude.
PositionReading readPair(QStringView first, QStringView second)
{
    const QChar a = hemisphereLetterOf(first);
    const QChar b = hemisphereLetterOf(second);
    if (isLongitudeLetter(a) && (b.isNull() || isLatitudeLetter(b)))
        std::swap(first, second);
    return {ReadCoordinateInput(first, CoordinateAxis::Latitude),
            ReadCoordinateInput(second, CoordinateAxis::Longitude)};
}

} // namespace

std::optional<FileFormParts> ScanFileForm(QStringView text, CoordinateAxis axis)
{
    // A scan by hand rather than a regular expression: the map and the checker classify every
    // coordinate of a mission, tens of thousands at a time. The form is
    //   letter digits [ blanks ( digits [ "." digits* ] | "." digits+ ) ]
    if (text.isEmpty())
        return std::nullopt;
    const char16_t *p = text.utf16();
    qsizetype end = text.size();
    if (p[end - 1] == u'\n')
        --end;
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const char16_t letter = p[0];
    // A lone line feed leaves `end` at 0. Reading p[0] before this test is still in bounds, as the
    // text was found not to be empty.
    if (end == 0 || !letterFitsAxis(QChar(letter), axis))
        return std::nullopt;
    qsizetype i = 1;
    while (i < end && digit(p[i]))
        ++i;
    const qsizetype degreesEnd = i;
    // At least one digit must follow the letter.
    if (degreesEnd == 1)
        return std::nullopt;
    qsizetype minutesBegin = i;
    if (i < end) {
        if (p[i] != u' ')
            return std::nullopt;
        while (i < end && p[i] == u' ')
            ++i;
        minutesBegin = i;
        qsizetype whole = 0, fraction = 0;
        while (i < end && digit(p[i]))
            ++i, ++whole;
        if (i < end && p[i] == u'.') {
            ++i;
            while (i < end && digit(p[i]))
                ++i, ++fraction;
        } else if (whole == 0) {
            // Reached by blanks with nothing numeric after them, as in "N51 ": blanks are only
            // accepted in front of minutes.
            return std::nullopt;
        }
        // Refuses a bare point and anything left after the minutes. "30." and ".5" both pass,
        // since digits on one side of the point are enough.
        if ((whole == 0 && fraction == 0) || i != end)
            return std::nullopt;
    }
    FileFormParts parts;
    // Up to 15 digits a whole number is exact in a double; longer ones take the general reader,
    // which gives what ParseLatitude and ParseLongitude give.
    const QStringView degreesText = text.sliced(1, degreesEnd - 1);
    if (degreesText.size() <= 15) {
        quint64 n = 0;
        for (QChar c : degreesText)
            n = n * 10 + quint64(c.unicode() - u'0');
        parts.degrees = double(n);
    } else {
        parts.degrees = NumberFromText(degreesText);
    }
    // Without minutes `minutesBegin` equals `end`, which gives 0. Values of 60 or more are passed
    // on for the caller to judge.
    parts.minutes = minutesBegin < end ? NumberFromText(text.sliced(minutesBegin, end - minutesBegin)) : 0;
    parts.negative = isNegativeLetter(QChar(letter));
    return parts;
}

QString CoordinateText(double degrees, CoordinateAxis axis)
{
    // Rounding the whole angle once, before it is split, is what lets minutes carry into degrees.
    // For -1.0042 as a longitude it gives 60252, so whole is 1, rest is 252 and the text is "W1
    // 0.252".
    const qint64 thousandths = std::llround(std::fabs(degrees) * double(kThousandthsPerDegree));
    // The rounded value decides too, so a tiny negative angle does not become "S0 0.000".
    const bool negative = degrees < 0 && thousandths > 0;
    const QChar letter = isLatitude(axis) ? (negative ? u'S' : u'N') : (negative ? u'W' : u'E');
    const qint64 whole = thousandths / kThousandthsPerDegree;
    const qint64 rest = thousandths % kThousandthsPerDegree;
    return QString(letter) + QString::number(whole) + QLatin1Char(' ') + QString::number(rest / 1000) +
           QLatin1Char('.') + QStringLiteral("%1").arg(rest % 1000, 3, 10, QLatin1Char('0'));
}

// Empty input is accepted with status Empty. A refusal keeps the trimmed input in `text` and sets
// `degrees` to 0, so callers must look at the status before using the number.
CoordinateReading ReadCoordinateInput(QStringView typed, CoordinateAxis axis)
{
    CoordinateReading r;
    const QStringView t = typed.trimmed();
    r.text = t.toString();
    if (t.isEmpty())
        return r;
    auto refuse = [&](const QString &why) {
        r.status = CoordinateReading::Status::Refused;
        r.refusal = Refusal{QString(), why};
        r.degrees = 0;
        return r;
    };
    const double limit = isLatitude(axis) ? 90 : 180;

    if (const std::optional<FileFormParts> file = ScanFileForm(t, axis)) {
        // ScanFileForm matches on shape alone, so "N51 75" gets this far and is refused here
        // instead of being tried again by parseAny.
        if (file->minutes >= 60)
            return refuse(QStringLiteral("minutes must be below 60"));
        const double value = file->degrees + file->minutes / 60;
        if (value > limit)
            return refuse(beyondRange(axis));
        r.status = CoordinateReading::Status::FileForm;
        r.degrees = file->negative ? -value : value;
        return r;
    }

    const Parsed p = parseAny(t, axis);
    if (p.refusal)
        return refuse(p.refusal->reason);
    if (!p.letter.isNull() && !letterFitsAxis(p.letter, axis))
        return refuse(
            QStringLiteral("%1 is a %2 letter; a %3 takes %4")
                .arg(QString(p.letter),
                     axisWord(isLatitude(axis) ? CoordinateAxis::Longitude : CoordinateAxis::Latitude),
                     axisWord(axis), isLatitude(axis) ? QStringLiteral("N or S") : QStringLiteral("E or W")));
    // Checked after rounding, so 89.9999999 still reads and 90.00001 does not.
    const qint64 thousandths = std::llround(std::min(p.minutes, 1e12) * 1000);
    // Capping the minutes at 1e12 keeps the product within what llround can return in a qint64.
    // For a latitude the bound is 5,400,000: 89.9999999 rounds to exactly that, 90.00001 to
    // 5,400,001.
    if (thousandths > qint64(limit) * kThousandthsPerDegree)
        return refuse(beyondRange(axis));
    // A sign and a letter cannot both be present here, since parseAny refuses the two together;
    // "-1" and "1 W" therefore each negate once.
    const bool negative = p.negative || isNegativeLetter(p.letter);
    // `degrees` keeps the full precision, while `text` is rounded to thousandths of a minute, so
    // the two can differ slightly.
    r.degrees = (negative ? -1 : 1) * p.minutes / 60;
    r.text = CoordinateText(r.degrees, axis);
    r.status = CoordinateReading::Status::Converted;
    return r;
}

std::optional<PositionReading> ReadPositionPair(QStringView typed)
{
    const QStringView t = typed.trimmed();
    // The first kind of separator found, in this order, settles the matter; the later kinds are
    // then not tried.
    for (const QChar separator : {QChar(u','), QChar(u';'), QChar(u'\t')}) {
        const qsizetype at = t.indexOf(separator);
        if (at < 0)
            continue;
        if (t.indexOf(separator, at + 1) >= 0)
            return std::nullopt; // "51,5, 1,2": decimal commas are not read
        const QStringView first = t.first(at).trimmed();
        const QStringView second = t.sliced(at + 1).trimmed();
        if (first.isEmpty() || second.isEmpty())
            return std::nullopt;
        // Returned even when a half is refused, so the caller can show why that half did not read.
        return readPair(first, second);
    }
    // Without a separator only hemisphere letters on both halves tell where the split is.
    for (qsizetype i = 1; i < t.size(); ++i) {
        // Stops only at the first blank of each run, so every gap is tried once.
        if (!t[i].isSpace() || t[i - 1].isSpace())
            continue;
        qsizetype j = i;
        while (j < t.size() && t[j].isSpace())
            ++j;
        const QStringView first = t.first(i);
        const QStringView second = t.sliced(j);
        const QChar a = hemisphereLetterOf(first);
        const QChar b = hemisphereLetterOf(second);
        // One half must be a latitude and the other a longitude. In "N51 17.650 E1 7.410" the
        // first gap fails because "17.650 E1 7.410" neither starts nor ends with a letter; the
        // second gap fits.
        if (a.isNull() || b.isNull() || isLatitudeLetter(a) == isLatitudeLetter(b))
            continue;
        PositionReading pair = readPair(first, second);
        // A split that does not read is passed over and the next gap tried, so here a refusal is
        // not reported.
        if (pair.accepted())
            return pair;
    }
    return std::nullopt;
}

} // namespace brisca
