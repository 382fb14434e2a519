#pragma once
// What the map window shows and where it comes from: the mission's map area, the maps,
// runways and landmarks catalogues of the settings file, and the view state that zooming and
// choosing a map change. No widgets here, so the drawing and the tests use it directly.
#include "geo/map_projection.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace brisca {

class MissionDocument;

// An airfield or landmark of the catalogues, drawn with its symbol and name.
struct MapFeature
{
    enum class Kind { Airfield, Landmark };
    Kind kind = Kind::Landmark;
    QString name;
    double lat = 0;
    double lon = 0;
    qint16 number = 0;  // base altitude or the landmark's third field; shown nowhere
    qint16 heading = 0; // runway direction in whole degrees; 0 for landmarks
    QString corners;    // the airfield's corner list after its seventh field, verbatim
    QString key;        // its key in the catalogue (the airfield's code, the landmark's name)

    bool isAirfield() const { return kind == Kind::Airfield; }
};

// An entry of the maps catalogue: its area and, when the picture file exists, its picture.
struct MapChoice
{
    MapBounds bounds;
    QString bitmapFile; // "" when the entry names none or the file does not exist
};

// The window's view state and the data it loaded; discarded when the window closes.
struct MapState
{
    MapBounds currentView;
    MapBounds homeView;
    MapBounds previousView;
    QString mapName;
    QString bitmapFile;
    // The area the picture spans: the map's area when it was chosen. Empty: the whole chart.
    MapBounds pictureBounds;
    std::vector<MapFeature> features;
};

// The mission's map name and area from section "mission"; absent keys read as 0.
void ReadMissionMap(MapState &state, const MissionDocument &mission);
// A view with no height or no width: the window stays empty and inert.
bool IsEmptyArea(const MapBounds &view);
// Looks `name` up in the maps catalogue; none when the catalogue has no value for it.
std::optional<MapChoice> LookUpMap(const QString &name);
// The picture part of a maps value, emptied when no such file exists.
QString ExistingPicture(const QString &path);
// Key names of the maps catalogue in file order.
QStringList MapNames();
// Airfields (runway keys of exactly 4 characters) and then landmarks, in file order.
std::vector<MapFeature> LoadMapFeatures();

// A number field of a catalogue, rounded half to even as the stored files were made, and kept
// inside 16 bits rather than wrapping.
qint16 CatalogueInteger(const QString &text);

} // namespace brisca
