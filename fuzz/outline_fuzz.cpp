// Fuzzes the outline reader in both forms with properties, not just "no crash":
// - it never reads past the file (the address sanitizer watches every access);
// - a packed file gives one record per 8 bytes, each counted once as drawn, skipped or break,
//   with the counts an independent reading of the records gives;
// - a text file's packed copy holds 8 bytes per line (every line is a point or a break), and
//   reading that copy back as a packed outline obeys the packed rules above;
// - every point handed to the drawing lies on the drawing surface;
// - a filled cache redraws exactly the points the file read drew.
#include "geo/outline.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_check.h"
#include "fuzz_temp_dir.h"

using namespace brisca;

namespace {

struct Counting final : OutlineSink
{
    QSizeF surface;
    long points = 0;
    void polyline(const QPointF *p, int count) override
    {
        check(count >= 2, "a polyline joins at least two points");
        for (int i = 0; i < count; ++i) {
            // A little slack for the rounding of the projection itself.
            const double slack = 1e-6 * (1 + surface.width() + surface.height());
            check(std::isfinite(p[i].x()) && std::isfinite(p[i].y()), "drawn points are finite");
            check(p[i].x() >= -slack && p[i].x() <= surface.width() + slack && p[i].y() >= -slack &&
                      p[i].y() <= surface.height() + slack,
                  "drawn points lie on the surface");
        }
        points += count;
    }
};

// Lines as the reader splits them: LF, CR or CR LF ends one; a last line needs no end.
long countLines(const QByteArray &b)
{
    long lines = 0;
    qsizetype i = 0;
    while (i < b.size()) {
        while (i < b.size() && b[i] != '\n' && b[i] != '\r')
            ++i;
        ++lines;
        if (i < b.size() && b[i] == '\r')
            ++i;
        if (i < b.size() && b[i] == '\n' && b[i - 1] == '\r')
            ++i;
        else if (i < b.size() && b[i] == '\n')
            ++i;
    }
    return lines;
}

float floatAt(const char *p)
{
    const quint32 bits = qFromLittleEndian<quint32>(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Reads `path` as a packed outline and checks the counts against the records themselves.
void checkPacked(const QString &path, const MapBounds &view, const MapProjection &projection)
{
    const QByteArray bytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    long inside = 0, breaks = 0, outside = 0;
    const qsizetype records = bytes.size() / 8;
    for (qsizetype i = 0; i < records; ++i) {
        const double lat = floatAt(bytes.constData() + i * 8), lon = floatAt(bytes.constData() + i * 8 + 4);
        if (lat == 0 && lon == 0)
            ++breaks;
        else if (view.contains(lat, lon))
            ++inside;
        else
            ++outside;
    }
    MapOutline outline(path, QString());
    Counting sink;
    sink.surface = projection.surface();
    const OutlineResult r = outline.draw(view, projection, sink);
    check(r.errors == 0, "a readable packed file reads without errors");
    check(r.drawn + r.skipped + r.breaks == records, "one count per 8-byte record");
    check(r.breaks == breaks && r.drawn == inside && r.skipped == outside, "packed counts match the records");
    check(sink.points <= r.drawn + r.drawn / 4095 + 1, "no point is drawn that was not read");

    if (outline.cache().filled()) {
        check(outline.cache().count <= records, "the cache holds no more than the file");
        Counting again;
        again.surface = projection.surface();
        const OutlineResult c = outline.draw(view, projection, again);
        check(c.fromCache && !c.fileRead, "a filled cache is drawn from");
        check(c.drawn == r.drawn, "the cache redraws what the file drew");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // First byte: bit 0 the form, bits 1-2 the view; the rest is the file.
    if (size < 1)
        return 0;
    static const MapBounds views[] = {
        {56, -7, 50, 3},          // a small map
        {90, -180, -90, 180},     // the whole world
        {1e30, -1e30, -1e30, 1e30}, // everything finite
        {0.5, -0.5, -0.5, 0.5},   // around the break point
    };
    const MapBounds view = views[(data[0] >> 1) & 3];
    const MapProjection projection(view, QSizeF(800, 600));
    const QByteArray file(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const bool text = data[0] & 1;

    const QString path = fuzzTempDir().filePath(text ? QStringLiteral("outline.txt") : QStringLiteral("outline.bin"));
    const QString copy = fuzzTempDir().filePath(QStringLiteral("copy.bin"));
    QFile::remove(copy);
    {
        QFile f(path);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(file) == file.size(),
              "the fuzz input can be written");
    }

    if (!text) {
        checkPacked(path, view, projection);
        return 0;
    }

    MapOutline outline(path, copy);
    Counting sink;
    sink.surface = projection.surface();
    const OutlineResult r = outline.draw(view, projection, sink);
    check(r.errors == 0, "a readable text file reads without errors");
    check(outline.conversionFile().isEmpty(), "the packed copy is written once");
    const long lines = countLines(file);
    const QByteArray packed = [&] {
        QFile f(copy);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    }();
    check(packed.size() == 8 * lines, "the packed copy holds 8 bytes per point or break line");
    check(r.drawn + r.skipped + r.breaks <= lines, "no more points than lines");
    check(sink.points <= r.drawn + r.drawn / 4095 + 1, "no point is drawn that was not read");
    for (int i = 0; i < outline.cache().count; ++i) {
        const double lat = outline.cache().lat[size_t(i)], lon = outline.cache().lon[size_t(i)];
        check((lat == 0 && lon == 0) || view.contains(lat, lon), "the cache holds breaks and points in view");
    }
    if (outline.cache().filled()) {
        Counting again;
        again.surface = projection.surface();
        const OutlineResult c = outline.draw(view, projection, again);
        check(c.fromCache && c.drawn == r.drawn, "the cache redraws what the file drew");
    }
    checkPacked(copy, view, projection);
    return 0;
}
