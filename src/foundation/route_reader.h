#pragma once
// Reads the first route out of a file from another map tool: the first route or track of a GPX
// file, or the first line of a KML or GeoJSON file. Files from outside are not trusted: size,
// point count and nesting are limited, document type declarations are refused (so no entity is
// ever expanded or fetched), and every coordinate is checked.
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

struct RoutePoint
{
    double latitude = 0;             // degrees, north positive
    double longitude = 0;            // degrees, east positive
    std::optional<double> elevation; // metres
    QString name;                    // "" when the file gives none
};

struct RouteReading
{
    bool ok = false;
    // Why the file was refused, starting with its name ("route.gpx: ...").
    QString error;
    ExchangeFormat format = ExchangeFormat::Gpx;
    std::vector<RoutePoint> points;
};

// Refuses files over kMaxRouteFileBytes before reading any of them.
RouteReading ReadRouteFile(const QString &path);
// The same on bytes already in memory; `name` stands for the file in messages. The format is
// told from the content (a JSON object, or the root element gpx or kml).
RouteReading ReadRouteData(QByteArrayView data, const QString &name);

} // namespace brisca
