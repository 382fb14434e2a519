/*
 * Turns the text of the mission and the settings catalogues into what the map draws: areas,
 * picture paths and symbols. Catalogue values are read as strings, split into fields by the fmt
 * parsers, and only then converted to coordinates or 16-bit integers. The functions keep no state,
 * so every call asks ReadSetting or the mission afresh.
 */
#include "map/map_model.h"

#include "format/formats.h"
#include "store/mission_document.h"
#include "store/profile_store.h"
#include "base/text.h"
#include "ui/reporting.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace brisca {

namespace {

// One catalogue value; a key that would ask for the key list instead ("NULL") reads as empty.
QString catalogueValue(QStringView section, const QString &key)
{
    return IsKeyListRequest(key) ? QString() : ReadSetting(section, key, u"");
}

MapBounds boundsOf(const QString &top, const QString &left, const QString &bottom, const QString &right)
{
    // MapBounds is filled in the order top, left, bottom, right, so latitudes and longitudes
    // alternate.
    return {ParseLatitude(top), ParseLongitude(left), ParseLatitude(bottom), ParseLongitude(right)};
}

} // namespace

qint16 CatalogueInteger(const QString &text)
{
    const double v = std::nearbyint(NumberFromText(text));
    // NaN has to go before the clamp: it would pass through it, and converting it to an integer is
    // undefined. Otherwise, in the default rounding mode, 2.5 becomes 2, 3.5 becomes 4 and 40000
    // becomes 32767.
    if (std::isnan(v))
        return 0;
    return static_cast<qint16>(std::clamp(v, -32768.0, 32767.0));
}

void ReadMissionMap(MapState &state, const MissionDocument &mission)
{
    namespace m = fmt::mission;
    state.mapName = mission.read(m::section, m::map);
    state.currentView = boundsOf(mission.read(m::section, m::mapTop), mission.read(m::section, m::mapLeft),
                                 mission.read(m::section, m::mapBottom), mission.read(m::section, m::mapRight));
}

bool IsEmptyArea(const MapBounds &v)
{
    // Only exactly equal edges count; an area whose top lies below its bottom is not empty here.
    return v.top == v.bottom || v.left == v.right;
}

QString ExistingPicture(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

std::optional<MapChoice> LookUpMap(const QString &name)
{
    const QString value = catalogueValue(fmt::catalogue::maps, name);
    if (value.isEmpty())
        return std::nullopt;
    const fmt::MapEntry e = fmt::parseMapEntry(value);
    return MapChoice{boundsOf(e.top, e.left, e.bottom, e.right), ExistingPicture(e.picture)};
}

QStringList MapNames()
{
    // An empty key asks for the section's key names instead of a value.
    return fmt::keyNames(ReadSetting(fmt::catalogue::maps, u"", u""));
}

std::vector<MapFeature> LoadMapFeatures()
{
    std::vector<MapFeature> features;
    for (const QString &key : fmt::keyNames(ReadSetting(fmt::catalogue::runways, u"", u""))) {
        if (!fmt::catalogue::isEntryKey(key))
            continue;
        const fmt::RunwayEntry e = fmt::parseRunwayEntry(catalogueValue(fmt::catalogue::runways, key));
        MapFeature f;
        f.kind = MapFeature::Kind::Airfield;
        f.name = e.name;
        f.lat = ParseLatitude(e.latitude);
        f.lon = ParseLongitude(e.longitude);
        f.number = CatalogueInteger(e.baseAltitude);
        f.heading = CatalogueInteger(e.heading);
        f.corners = e.corners;
        f.key = key;
        features.push_back(std::move(f));
    }
    for (const QString &key : fmt::keyNames(ReadSetting(fmt::catalogue::landmarks, u"", u""))) {
        const fmt::LandmarkEntry e = fmt::parseLandmarkEntry(catalogueValue(fmt::catalogue::landmarks, key));
        MapFeature f;
        f.kind = MapFeature::Kind::Landmark;
        // A landmark's entry gives no name, so its key serves as both; heading and corners keep
        // their defaults.
        f.name = key;
        f.key = key;
        f.lat = ParseLatitude(e.latitude);
        f.lon = ParseLongitude(e.longitude);
        f.number = CatalogueInteger(e.number);
        features.push_back(std::move(f));
    }
    return features;
}

} // namespace brisca
