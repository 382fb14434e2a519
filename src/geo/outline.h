#pragma once
// The coastline outline: reading the outline file (a text list of points or packed 8-byte
// records), drawing the part inside the view, keeping that part in memory for later redraws,
// and writing a packed copy of a text file on the way.
#include "base/refusal.h"
#include "geo/map_projection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>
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
    // Whether a polyline of two or three points costs this sink little: then every run comes
    // as a polyline rather than short ones as separate lines.
    virtual bool takesShortPolylines() const { return false; }
    // Separate lines, two points each; many short runs are passed on at once this way.
    virtual void lines(const QPointF *pairs, int lineCount)
    {
        for (int i = 0; i < lineCount; ++i)
            polyline(pairs + 2 * i, 2);
    }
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
    // The last of those errors: the file it concerns, and as its reason the whole sentence the
    // map window shows.
    std::optional<Refusal> lastError;
    // The file held more points than the cache takes: it was given up during this read (the
    // map window beeps), and the next draw reads the file again.
    bool cacheAbandoned = false;
};

// A name ending in "TXT" in any letter case is a text outline; anything else is packed.
bool IsTextOutline(const QString &path);

// Number from text over the bytes of a file, by the same rule as NumberFromText: blanks, tabs
// and line feeds are ignored anywhere, then the longest leading decimal number counts.
double LeadingNumber(QByteArrayView text);

// The whole outline of the last file read: every point with its shift applied and every break,
// as the packed form's 8-byte records (latitude, longitude), with coarser copies for small
// scales. Views at any zoom are drawn from it in memory, never from the file.
class OutlineMemory
{
public:
    bool isEmpty() const { return m_records.isEmpty(); }
    qsizetype recordCount() const { return m_records.size() / 8; }
    // The records in the packed form, little-endian.
    const QByteArray &records() const { return m_records; }
    void setRecords(QByteArray records);
    void clear();

    // Makes the point index and the simplified copies now, so no later redraw waits for them.
    void prepare();
    bool isPrepared() const { return m_prepared; }
    // The copy a view on this projection is drawn from: 0 is the whole outline; level l drops
    // points closer than 2^(l-1)/1024 of a degree to the last one kept, and the coarsest level
    // within half a surface unit is used. A level that would keep most of the points of the
    // next finer one is not made: the finer one stands in for it.
    int levelFor(const MapProjection &projection);
    // Points kept at a level (breaks not counted).
    qsizetype pointsAt(int level);
    // Bytes the simplified copies and the index take beside the records.
    qsizetype extraBytes() const;

    // Draws the outline inside `view` as the cache is drawn: a break or a point outside the
    // view lifts the pen. Prepares the copies the first time it is needed.
    OutlineResult draw(const MapBounds &view, const MapProjection &projection, OutlineSink &sink);

    static constexpr int kLevels = 9;

private:
    // A run of joined points of one level, at most kChunk long; the next run of the same
    // segment starts at its last point, so runs drawn one after the other stay joined.
    struct Chunk
    {
        qint32 first = 0, last = 0; // points [first, last] of the level
        float south = 0, north = 0, west = 0, east = 0;
    };
    struct Level
    {
        // Latitude, longitude pairs with (0, 0) after each segment; none for level 0, which
        // draws the records themselves.
        std::unique_ptr<float[]> points;
        qsizetype pairs = 0;
        std::vector<Chunk> chunks;
        qsizetype count = 0; // points kept
        int use = 0;         // the level drawn in its place (itself when made)
    };
    static constexpr int kChunk = 256;
    static double toleranceOf(int level);

    QByteArray m_records;
    Level m_levels[kLevels];
    bool m_prepared = false;
};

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

    // Every point of the last file read, kept from that read on.
    OutlineMemory &whole() { return m_whole; }
    const OutlineMemory &whole() const { return m_whole; }
    // Draws `view` from the whole outline in memory, without the file, the cache or the
    // progress window; reads the file as draw() does only while nothing has been read yet.
    OutlineResult drawWhole(const MapBounds &view, const MapProjection &projection, OutlineSink &sink);

private:
    QString m_file;
    QString m_conversionFile;
    OutlineCache m_cache;
    OutlineMemory m_whole;
    bool m_wholeRead = false; // a read of the file has finished, so m_whole holds all of it
};

} // namespace brisca
