/*
 * Takes the text values of the files apart into structs and builds the names, keys and list texts
 * that go with them. The parsers work on their own copy of a value, taking fields off its front in
 * stored order, and some keep the unsplit remainder as the last member. Most texts are put
 * together by `joined`, and numbered names made by `sectionName` are read back by `numberedIndex`.
 * Fields stay text: numbers in them are neither converted nor checked here.
 */
#include "format/formats.h"

#include "base/text.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace brisca::fmt {
namespace {

// Adds up the lengths first so that the text grows in a single allocation. The views are read only
// during the call, so they may point at temporaries of the calling expression.
QString joined(std::initializer_list<QStringView> parts)
{
    qsizetype length = 0;
    for (QStringView part : parts)
        length += part.size();
    QString text;
    text.reserve(length);
    for (QStringView part : parts)
        text += part;
    return text;
}

// Removes the field from `list`, which then holds what follows it. The order of calls is therefore
// the order of the fields, and a call whose result is ignored skips one.
QString field(QString &list, QChar delimiter = catalogue::fieldDelimiter)
{
    return NextToken(list, delimiter);
}

char16_t unit(QChar c)
{
    return c.unicode();
}
char16_t unit(char c)
{
    // Goes through unsigned char because plain char may be signed: byte 0xE9 must become 0x00E9,
    // not 0xFFE9.
    return char16_t(static_cast<unsigned char>(c));
}

// indexFromText on UTF-16 text or on a file's bytes.
template <typename Digits>
qint64 indexOf(Digits digits)
{
    // Refuses a leading zero, so "0" and "7" are indexes but "07" is not, and each index has just
    // one spelling.
    if (digits.isEmpty() || (digits.size() > 1 && unit(digits.front()) == u'0'))
        return -1;
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
    qint64 n = 0;
    for (auto c : digits) {
        const char16_t u = unit(c);
        if (u < u'0' || u > u'9')
            return -1;
        const int d = u - u'0';
        // Tests before multiplying, as signed overflow is undefined. Once at the largest value,
        // `n` stays there, yet the loop goes on so that a later character that is no digit still
        // gives -1.
        n = n > (kLargest - d) / 10 ? kLargest : n * 10 + d;
    }
    return n;
}

template <typename Name>
qint64 numberedIndexOf(Name name, QStringView prefix)
{
    // The length test comes first: it ensures that the prefix, the separator and at least one
    // character exist before they are looked at.
    if (name.size() <= prefix.size() + 1 || !SameName(name.first(prefix.size()), prefix) ||
        unit(name[prefix.size()]) != indexSeparator.unicode())
        return -1;
    return indexOf(name.sliced(prefix.size() + 1));
}

} // namespace

QString sectionName(QStringView prefix, int index)
{
    // Built in place in one allocation: a check or an import of a large mission makes these
    // names by the hundred thousand.
    char16_t digits[10];
    qsizetype count = 0;
    // Negated as unsigned, because the smallest int has no positive counterpart. Its magnitude,
    // 2147483648, is also the longest at ten digits, which sets the size of the buffer.
    unsigned magnitude = index < 0 ? 0u - unsigned(index) : unsigned(index);
    // Runs at least once so that 0 yields a digit. The digits come out last first: 120 is stored
    // as 0, 2, 1 and copied backwards below.
    do {
        digits[count++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const qsizetype sign = index < 0 ? 1 : 0;
    // The characters start out uninitialized, so the length must match exactly what is written
    // after it: prefix, separator, optional minus and digits.
    QString name(prefix.size() + 1 + sign + count, Qt::Uninitialized);
    QChar *out = std::copy(prefix.begin(), prefix.end(), name.data());
    *out++ = indexSeparator;
    if (sign)
        *out++ = QLatin1Char('-');
    while (count > 0)
        *out++ = QChar(digits[--count]);
    return name;
}

// Uses the index text as given: "07" stays "07", although numberedIndex would not read it back.
QString sectionName(QStringView prefix, QStringView indexText)
{
    return joined({prefix, QStringView(&indexSeparator, 1), indexText});
}

QString numberedKey(QStringView prefix, int index)
{
    return sectionName(prefix, index);
}

qint64 indexFromText(QStringView digits)
{
    return indexOf(digits);
}

qint64 numberedIndex(QStringView name, QStringView prefix)
{
    return numberedIndexOf(name, prefix);
}

qint64 numberedIndex(QByteArrayView name, QStringView prefix)
{
    return numberedIndexOf(name, prefix);
}

QString numberedKey(QStringView prefix, QStringView indexText)
{
    return sectionName(prefix, indexText);
}

// Works on its own copy of the list, which shrinks with each name until nothing is left.
QStringList keyNames(QString list)
{
    QStringList names;
    while (!list.isEmpty())
        names.append(NextToken(list, keyListDelimiter));
    return names;
}

bool flag::isSet(QStringView value)
{
    return value == yes;
}

bool unit::isGroundTypeId(QStringView typeId)
{
    // Only the first character counts; an empty identifier is not a ground type.
    return typeId.startsWith(u'3') || typeId.startsWith(u'4');
}

QString strings::key(QStringView name)
{
    return joined({u"\"", name, u"\""});
}

// --- Waypoint values -------------------------------------------------------------------------

Waypoint parseWaypoint(QString value)
{
    Waypoint w;
    // This list is the stored order of the eleven fields. Reordering it would put values into the
    // wrong members without any error.
    for (QString *f : {&w.action, &w.map, &w.latitude, &w.longitude, &w.altitude, &w.pitch,
                       &w.bank, &w.heading, &w.speed, &w.time, &w.cap})
        *f = field(value, waypoint::fieldDelimiter);
    return w;
}

QString importWaypointText(const Waypoint &w)
{
    // The runs of commas hold places open: four after the altitude leave pitch, bank and heading
    // empty, and two after the speed leave the time empty. The cap thus stays the eleventh field,
    // as in parseWaypoint.
    return joined({w.action, u",", w.map, u",", w.latitude, u",", w.longitude, u",", w.altitude,
                   u",,,,", w.speed, u",,", w.cap});
}

// --- Coded values ----------------------------------------------------------------------------

QString codeItemText(const CodeItem &item)
{
    return joined({item.code, codeSeparator, item.label});
}

QStringList codeItemTexts(CodeList list)
{
    QStringList texts;
    texts.reserve(qsizetype(list.size()));
    for (const CodeItem &item : list)
        texts.append(codeItemText(item));
    return texts;
}

int codeIndex(CodeList list, QStringView value)
{
    // The whole value must equal a code: "27" is not "2", so it shows as "27 - ???".
    if (value.isEmpty())
        return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].code == value)
            return int(i);
    return -1;
}

// An unlisted value is shown with a suffix rather than dropped, so the user still sees what the
// file holds.
QString codeDisplayText(CodeList list, QStringView value)
{
    if (value.isEmpty())
        return {};
    const int i = codeIndex(list, value);
    return i >= 0 ? codeItemText(list[std::size_t(i)]) : joined({value, unknownCodeSuffix});
}

QString codeLabelText(CodeList list, QStringView value)
{
    if (value.isEmpty())
        return {};
    const int i = codeIndex(list, value);
    return i >= 0 ? list[std::size_t(i)].label.toString() : joined({value, unknownCodeSuffix});
}

// Takes just the first character, so it undoes codeItemText for codes of one character.
QString codeFromItemText(QStringView shown)
{
    return shown.isEmpty() ? QString() : QString(shown.front());
}

// --- Record references -----------------------------------------------------------------------

QString referenceKey(RefMatch match, QStringView reference)
{
    // A reference no longer than the short length is used whole, so it is never padded or refused.
    if (match == RefMatch::FirstFour && reference.size() > reference::shortLength)
        return reference.first(reference::shortLength).toString();
    return reference.toString();
}

bool referenceMatches(const ReferenceRule &rule, QStringView targetValue, QStringView reference)
{
    // An empty target ends the enumeration before any comparison, so it never matches.
    return !targetValue.isEmpty() && targetValue == referenceKey(rule.match, reference);
}

QString formationRowUnitId(QStringView row)
{
    return referenceKey(RefMatch::FirstFour, row);
}

bool formationFliesPath(QStringView formationWaypointPathId, QStringView pathId)
{
    // Looks for the path's identifier anywhere in the field, not for equality.
    return formationWaypointPathId.contains(pathId);
}

// --- Catalogues ------------------------------------------------------------------------------

bool catalogue::isEntryKey(QStringView key)
{
    // Judges by length alone; the characters are not looked at.
    return key.size() == entryKeyLength;
}

QString catalogue::unitTypeItemText(QStringView typeId, QStringView name)
{
    return joined({typeId, u",", name});
}

QString catalogue::patternItemText(QStringView key, QStringView name)
{
    return joined({key, u"-", name});
}

QString catalogue::runwayItemText(QStringView key, QStringView name)
{
    return joined({key, u"-", name});
}

QString catalogue::itemKey(QStringView item)
{
    // Cuts by length instead of looking for the separator, so it serves the items joined with a
    // comma and those joined with a hyphen alike.
    return item.size() > entryKeyLength ? item.first(entryKeyLength).toString() : item.toString();
}

QString catalogue::unitTypeItemName(QStringView item)
{
    // Skips the 4-character identifier and the comma behind it.
    constexpr qsizetype nameStart = entryKeyLength + 1;
    return item.size() > nameStart ? item.sliced(nameStart).toString() : QString();
}

bool UnitTypeEntry::isStatic() const
{
    return family == unitType::staticFamily;
}

UnitTypeEntry parseUnitTypeEntry(QString value)
{
    UnitTypeEntry e;
    e.family = field(value);
    e.name = field(value);
    e.allegiance = field(value);
    // The family has to be read before this test, as it decides what the five remaining fields
    // mean. The members of the other kind are left as they were constructed.
    if (e.isStatic()) {
        for (QString *f : {&e.description, &e.facing, &e.dxKm, &e.dyKm, &e.aaArmament})
            *f = field(value);
    } else {
        for (QString *f : {&e.gunAmmo, &e.cannonAmmo, &e.rocketLoad, &e.bombLoad, &e.addons})
            *f = field(value);
    }
    return e;
}

QString parsePatternName(QString value)
{
    return field(value);
}

QString patternRowKey(QStringView patternKey, int row)
{
    return numberedKey(patternKey, row);
}

QString parsePatternRowPositions(QString value)
{
    field(value);
    return value;
}

QString patternRowText(QStringView unitId, QStringView positions)
{
    // A row without positions becomes an empty text, not a unit with nothing behind it.
    if (positions.isEmpty())
        return {};
    return joined({unitId, u",0,", positions});
}

RunwayEntry parseRunwayEntry(QString value)
{
    RunwayEntry e;
    for (QString *f : {&e.name, &e.detailKey, &e.latitude, &e.longitude, &e.baseAltitude,
                       &e.heading, &e.seventh})
        *f = field(value);
    // Whatever follows the seventh field is kept unsplit, for parseRunwayCorners to take apart
    // when needed.
    e.corners = value;
    return e;
}

std::optional<std::array<RunwayCorner, 4>> parseRunwayCorners(QString corners)
{
    // A leading comma means that the first latitude is empty, which counts as having no corners.
    // The later values are not checked.
    if (corners.isEmpty() || corners.startsWith(u','))
        return std::nullopt;
    std::array<RunwayCorner, 4> result;
    for (RunwayCorner &c : result) {
        c.latitude = field(corners);
        c.longitude = field(corners);
    }
    return result;
}

RunwayDetail parseRunwayDetail(QString value)
{
    RunwayDetail d;
    d.unitsAcross = field(value);
    // Each pair takes two fields and is joined again with a comma, so a position stays together as
    // one text.
    for (QString &pair : d.positionPairs) {
        const QString first = field(value);
        const QString second = field(value);
        pair = joined({first, u",", second});
    }
    return d;
}

LandmarkEntry parseLandmarkEntry(QString value)
{
    LandmarkEntry e;
    e.latitude = field(value);
    e.longitude = field(value);
    e.number = field(value);
    return e;
}

MapEntry parseMapEntry(QString value)
{
    MapEntry e;
    for (QString *f : {&e.top, &e.left, &e.bottom, &e.right})
        *f = field(value);
    // Takes the whole remainder, so a comma in the picture's text does not cut it short.
    e.picture = value;
    return e;
}

} // namespace brisca::fmt

namespace brisca {

bool isReference(QStringView value)
{
    // More than two characters means at least one between the first and the last. Only the first
    // is compared with the marker.
    return value.size() > 2 && value.front() == fmt::strings::referenceMarker;
}

QString stringsKeyOf(QStringView reference)
{
    // Drops the first and last characters and puts the rest in quotes: a reference of five
    // characters gives the middle three. Call it only after isReference has accepted the text, as
    // a shorter one would make the slice invalid.
    return fmt::strings::key(reference.sliced(1, reference.size() - 2));
}

} // namespace brisca
