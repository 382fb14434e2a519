#pragma once
// A small world for the map tests: a settings file with the maps, runways and landmarks
// catalogues, a mission over it, and helpers to look at drawn pixels.
#include "base/app_state.h"
#include "store/profile_cache.h"
#include "map/map_drawing.h"
#include "support/temp_files.h"
#include "support/current_mission.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace brisca::test {

// The test area as a view: N56 to N55 and W7 to W5.
inline const MapBounds kIslay{56, -7, 55, -5};

// The current mission's document, which the chart functions read.
inline MissionDocument &CurrentDocument()
{
    return *WindowRegistry::instance().document();
}

// A chart drawn into an image, with what the drawing said of it.
struct Drawn
{
    QImage image;
    RedrawResult result;
    QPointF at(double lat, double lon) const { return result.projection.toSurface(lat, lon); }
};

// The test area: N56 to N55 and W7 to W5, so one degree of latitude and two of longitude.
inline QByteArray settingsText(const QString &outline, const QString &mapwrite, const QString &picture)
{
    QByteArray s;
    s += "[Brisca]\r\ncfsdir=/nonexistent\r\nprintfile=\r\n";
    s += "map=" + outline.toUtf8() + "\r\n";
    s += "mapwrite=" + mapwrite.toUtf8() + "\r\n";
    s += "[maps]\r\n";
    s += "Islay=N56 0,W7 0,N55 0,W5 0\r\n";
    s += "Kintyre=N55 50,W6 0,N55 20,W5 30\r\n";
    s += "Picture=N56 0,W7 0,N55 0,W5 0," + picture.toUtf8() + "\r\n";
    s += "Blank=\r\n";
    s += "[runways]\r\n";
    // Given outline and heading 90; a detail key and a 5-character key that are no airfields.
    s += "ISLA=Islay Airport,ISLA_det,N55 40,W6 15,56,90,1500,N55 40.5,W6 16,N55 40.5,W6 14,N55 39.5,W6 14,"
         "N55 39.5,W6 16\r\n";
    s += "ISLA_det=2,-500,0,500,0,-2100,0,-450,0,450,0\r\n";
    s += "ABCDE=Too Long,x,N55 30,W6 30,0,0,0\r\n";
    s += "CAM=Too Short,x,N55 30,W6 30,0,0,0\r\n";
    s += "EMPT=\r\n";
    s += "[landmarks]\r\n";
    s += "Mull of Oa=N55 36,W6 20,100\r\n";
    s += "Far Away=N40 0,E10 0,5\r\n";
    return s;
}

struct MissionUnit
{
    const char *type;
    const char *lat;
    const char *lon;
    const char *name = "";
};

class MapWorld
{
public:
    MapWorld()
    {
        // The user's own settings of these tests live in the test's folder, never in the home.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.file(QStringLiteral("config")));
        ProfileCache::instance().clear();
        outline = dir.write(QStringLiteral("coast.txt"), "55.5 -6.2\n55.6 -6.1\n");
        settings(outline, QString(), QString());
    }
    ~MapWorld()
    {
        ProfileCache::instance().clear();
        ResetAppState();
    }

    void settings(const QString &outlinePath, const QString &mapwrite, const QString &picture)
    {
        appState().SettingsFile =
            dir.write(QStringLiteral("Brisca.ini"), settingsText(outlinePath, mapwrite, picture));
        ageFile(appState().SettingsFile);
        ProfileCache::instance().clear();
    }

    // A mission over the test area with `body` appended after its header.
    void mission(const QByteArray &body, const QByteArray &header = defaultHeader())
    {
        MakeCurrent(dir.write(QStringLiteral("test%1.mis").arg(++m_missions), header + body));
        ageFile(CurrentMission());
        ProfileCache::instance().clear();
        if (madeCurrent)
            madeCurrent();
    }

    static QByteArray defaultHeader()
    {
        return "[mission]\r\ntitle=Test\r\nallegiance=1\r\nmap=Islay\r\n"
               "map_1=N56 0\r\nmap_left=W7 0\r\nmap_bottom=N55 0\r\nmap_right=W5 0\r\n";
    }

    static QByteArray units(std::initializer_list<MissionUnit> list)
    {
        QByteArray s;
        int n = 0;
        for (const MissionUnit &u : list) {
            s += "[unit." + QByteArray::number(n) + "]\r\nid=" + QByteArray::number(3000 + n) +
                 "\r\ntype_id=" + u.type + "\r\nname=" + u.name + "\r\nposition_lat=" + u.lat +
                 "\r\nposition_lon=" + u.lon + "\r\n";
            ++n;
        }
        return s;
    }

    TempDir dir;
    QString outline;
    // Runs after each mission is made current: a window the test made itself, which the window
    // registry does not know of, is given the new mission here as the registry gives it to its own.
    std::function<void()> madeCurrent;

private:
    int m_missions = 0;
};

// Whether a pixel of `colour` lies within `radius` pixels of `at`.
inline bool colourNear(const QImage &image, QPointF at, QRgb colour, int radius = 3)
{
    const int cx = qRound(at.x()), cy = qRound(at.y());
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (image.valid(x, y) && (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                return true;
    return false;
}

// Whether a dark pixel (text in the foreground colour, smoothed at its edges) lies within
// `radius` pixels of `at`.
inline bool darkNear(const QImage &image, QPointF at, int radius = 2)
{
    const int cx = qRound(at.x()), cy = qRound(at.y());
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 96)
                return true;
    return false;
}

// The number of pixels of exactly `colour`.
inline int countColour(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

// Whether anything but the background lies within `radius` pixels of `at`.
inline bool inkNear(const QImage &image, QPointF at, int radius = 2)
{
    const int cx = qRound(at.x()), cy = qRound(at.y());
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (image.valid(x, y) && (image.pixel(x, y) & 0xffffff) != 0xffffff)
                return true;
    return false;
}

} // namespace brisca::test
