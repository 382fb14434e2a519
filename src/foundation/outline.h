#pragma once
// The coastline outline: reading the outline file (a text list of points or packed 8-byte
// records), drawing the part inside the view, keeping that part in memory for later redraws,
// and writing a packed copy of a text file on the way.
#include "foundation/map_projection.h"

#include <QByteArrayView>
#include <QPointF>
#include <QString>

#include <vector>

namespace brisca {

// The points of the last file read that lay inside its view, with (0, 0) entries as segment
// breaks. `capacity` keeps the meaning the growth rules give it: 0 empty (the next redraw reads
// the file), positive filled or the allocated size during a read, -1 abandoned during a read.
struct OutlineCache
{
    static constexpr int kGrowth = 1000;
    // Past this capacity a point is not stored: the cache is given up for the current read.
    static constexpr int kPointLimit = 31760;
    // From this capacity on, a break grows the cache by two entries only.
    static constexpr int kBreakSlowGrowth = 31000;

    std::vector<double> lat;
    std::vector<double> lon;
    int capacity = 0;
    int count = 0;
    // The view of the read that filled it: only views inside it can be drawn from the cache.
    MapBounds area;

    bool filled() const { return capacity != 0; }
    void clear();
};

// Receives the outline as runs of joined points, already placed on the drawing surface.
class OutlineSink
{
public:
    virtual ~OutlineSink() = default;
    virtual void polyline(const QPointF *points, int count) = 0;
};

// What one draw did; errors join the redraw's error count.
struct OutlineResult
{
    bool fromCache = false;
    bool fileRead = false;
    int drawn = 0;
    int skipped = 0;
    int breaks = 0;
    int errors = 0;
    QString lastError;
    // The file held more points than the cache takes: it was given up during this read (the
    // map window beeps), and the next draw reads the file again.
    bool cacheAbandoned = false;
};

// A name ending in "TXT" in any letter case is a text outline; anything else is packed.
bool IsTextOutline(const QString &path);

// Number from text over the bytes of a file, by the same rule as NumberFromText: blanks, tabs
// and line feeds are ignored anywhere, then the longest leading decimal number counts.
double LeadingNumber(QByteArrayView text);

// The outline file of one map window, its cache and the pending packed copy.
class MapOutline
{
public:
    MapOutline() = default;
    // `conversionFile` is written at most once, on the first read of a text outline.
    MapOutline(QString file, QString conversionFile);

    const QString &file() const { return m_file; }
    // "" once the packed copy has been written (or when none was asked for).
    const QString &conversionFile() const { return m_conversionFile; }
    const OutlineCache &cache() const { return m_cache; }
    void emptyCache() { m_cache.clear(); }

    // Draws the outline inside `view` from the cache when it holds that area, otherwise from
    // the file, with the progress window shown while the file is read.
    OutlineResult draw(const MapBounds &view, const MapProjection &projection, OutlineSink &sink);

private:
    QString m_file;
    QString m_conversionFile;
    OutlineCache m_cache;
};

} // namespace brisca
