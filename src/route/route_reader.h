#pragma once
// Reads the first route out of a file from another map tool: the first route or track of a GPX
// file, or the first line of a KML or GeoJSON file. Files from outside are not trusted: size,
// point count and nesting are limited, document type declarations are refused (so no entity is
// ever expanded or fetched), and every coordinate is checked.
#include "base/refusal.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace brisca {

enum class ExchangeFormat { GeoJson, Kml, Gpx };

// "geojson", "kml", "gpx" in any letter case.
std::optional<ExchangeFormat> ExchangeFormatFromName(QStringView name);
QString ExchangeFormatName(ExchangeFormat format);

inline constexpr qint64 kMaxRouteFileBytes = 16 * 1024 * 1024;
inline constexpr int kMaxRoutePoints = 1000;
// Deeper XML than this is refused; KML folders nest, but never this far.
inline constexpr int kMaxRouteNesting = 256;
// GeoJSON is counted before it is parsed: a parsed array or object costs about 170 bytes and
// a value 16 to 24, so a file of bare positions would take 25 times its size. The editor's own
// export, at the size limit (30,000 units), holds about half of each.
inline constexpr qsizetype kMaxRouteJsonContainers = 250000; // arrays and objects
inline constexpr qsizetype kMaxRouteJsonValues = 1000000;

struct RoutePoint
{
    double latitude = 0;             // degrees, north positive
    double longitude = 0;            // degrees, east positive
    std::optional<double> elevation; // metres
    QString name;                    // "" when the file gives none
};

// A reading keeps its format even when refused: what the content looked like is known before
// the reason to refuse it is.
struct RouteReading
{
    std::optional<Refusal> refusal; // set when the file was refused: the file and why
    ExchangeFormat format = ExchangeFormat::Gpx;
    std::vector<RoutePoint> points;

    bool ok() const { return !refusal; }
    // "<file>: <why>" as the user reads it, "" when read. Always led by the name and ": ", as
    // every message about a route file is, even when the name is empty.
    QString message() const { return refusal ? refusal->namedText() : QString(); }
};

// Refuses files over kMaxRouteFileBytes before reading any of them, and GeoJSON with more
// arrays and objects, or values, than the limits above before parsing it.
RouteReading ReadRouteFile(const QString &path);
// The same on bytes already in memory; `name` stands for the file in messages. The format is
// told from the content (a JSON object, or the root element gpx or kml).
RouteReading ReadRouteData(QByteArrayView data, const QString &name);

} // namespace brisca
