#pragma once
// Finds what will break a mission before the simulator does: references that match nothing,
// records hidden behind gaps in the numbering, duplicate ids, and values no reader can use.
// It only reads the file.
#include <QString>

#include <vector>

namespace brisca {

struct Finding
{
    enum class Severity { Error, Warning };
    Severity severity = Severity::Error;
    QString section;
    QString key;
    QString message;
};

QString SeverityText(Finding::Severity severity);

// The findings of one mission file, in the order of its records.
std::vector<Finding> CheckMission(const QString &path);

// How a coordinate text reads against the form the simulator's readers take: a capital
// hemisphere letter, whole degrees, and optionally a blank and minutes under 60, within 90
// (latitude) or 180 (longitude) degrees. The checker and the map share this one rule.
enum class CoordinateForm { Readable, Empty, Malformed, OutOfRange };
CoordinateForm ClassifyCoordinate(const QString &text, bool latitude);
// The same, and for a readable text the degrees ParseLatitude or ParseLongitude give for it
// (south and west negative); `signedDegrees` is left alone otherwise.
CoordinateForm ClassifyCoordinate(const QString &text, bool latitude, float &signedDegrees);

// "file:section:key: severity: message", the form scripts and editors can jump from.
QString FindingLine(const QString &file, const Finding &finding);

} // namespace brisca
