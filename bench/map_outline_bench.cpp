// The outline reader on real coastlines: reading and drawing the full-resolution GSHHG
// shoreline of the demo area and of Europe (text and packed forms, and the text form while
// writing the packed copy), and drawing about 30,000 points from the cache. Beside the Europe
// reads, in the same process, their plain references: a straightforward text reader (from_chars
// on each line, then drawPolyline) and a plain loop over the packed records drawing the same
// polylines. Run with --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
// to compare them on a busy machine.
//
// The coastlines are made by bench/make-coastlines.sh into /tmp/brisca-coast (or the folder
// named by BRISCA_COAST_DIR); without them these benchmarks report an error and are skipped.
#include "base/app_state.h"
#include "ui/dialogs.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "map/map_drawing.h"
#include "map/map_model.h"
#include "geo/outline.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <charconv>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "map_bench_support.h"

using namespace brisca;
using namespace brisca::bench;

namespace {

SilentDialogs g_dialogs;

const MapBounds kEurope{72, -25, 34, 45};
const MapBounds kDemo{51 + 50.0 / 60, -1.25, 50 + 10.0 / 60, 2 + 55.0 / 60};

class ImageSink final : public OutlineSink
{
public:
    explicit ImageSink(QPainter &p) : m_p(p) {}
    void polyline(const QPointF *points, int count) override { m_p.drawPolyline(points, count); }

private:
    QPainter &m_p;
};

QPen outlinePen()
{
    QPen pen(Qt::black);
    pen.setWidth(1);
    pen.setCosmetic(true);
    return pen;
}

// One read of the file, drawn into an image, as the first redraw after loading the window.
void readAndDraw(benchmark::State &state, const char *name, const MapBounds &view, bool writeCopy)
{
    const QString file = coastFile(name);
    if (!QFileInfo(file).isFile()) {
        state.SkipWithError("coastline missing: run bench/make-coastlines.sh");
        return;
    }
    QTemporaryDir tmp;
    const QString copy = writeCopy ? tmp.filePath(QStringLiteral("copy.bin")) : QString();
    QImage image(kSurface, QImage::Format_ARGB32_Premultiplied);
    const MapProjection projection(view, QSizeF(kSurface));
    OutlineResult last;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(outlinePen());
        ImageSink sink(p);
        MapOutline outline(file, copy);
        last = outline.draw(view, projection, sink);
        benchmark::DoNotOptimize(last.drawn);
    }
    state.counters["points_drawn"] = last.drawn;
    state.counters["points_skipped"] = last.skipped;
    state.counters["errors"] = last.errors;
    state.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

// The plain references the reader is measured against, in the same process: a straightforward
// text reader (each line split at its end with memchr, both numbers read with from_chars) and a
// plain loop over the packed records, both drawing the same polylines the outline reader draws.
struct PlainProjection
{
    MapBounds view;
    double west, north, xs, ys;
    explicit PlainProjection(const MapBounds &v, const MapProjection &p)
        : view(v), west(p.west()), north(p.north()), xs(p.xScale()), ys(p.yScale())
    {
    }
};

class PlainSegments
{
public:
    PlainSegments(QPainter &p, const PlainProjection &proj) : m_p(p), m_proj(proj) { m_points.reserve(4096); }
    ~PlainSegments() { penUp(); }
    void penUp()
    {
        if (m_points.size() >= 2)
            m_p.drawPolyline(m_points.data(), int(m_points.size()));
        m_points.clear();
    }
    void point(double lat, double lon)
    {
        if (lat == 0 && lon == 0) {
            penUp();
            return;
        }
        if (!m_proj.view.contains(lat, lon)) {
            penUp();
            return;
        }
        m_points.emplace_back((lon - m_proj.west) * m_proj.xs, (m_proj.north - lat) * m_proj.ys);
    }
    size_t drawn = 0;

private:
    QPainter &m_p;
    const PlainProjection &m_proj;
    std::vector<QPointF> m_points;
};

QByteArray readWhole(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void plainTextReader(const QString &file, QPainter &p, const PlainProjection &proj)
{
    const QByteArray bytes = readWhole(file);
    const char *s = bytes.constData();
    const char *end = s + bytes.size();
    PlainSegments segments(p, proj);
    bool lonFirst = false;
    while (s < end) {
        const char *nl = static_cast<const char *>(std::memchr(s, '\n', size_t(end - s)));
        if (!nl)
            nl = end;
        const char *e = nl;
        if (e > s && e[-1] == '\r')
            --e;
        if (s < e && *s == '#') {
            segments.penUp();
            lonFirst = true;
        } else {
            double a = 0, b = 0;
            const auto r = std::from_chars(s, e, a);
            const char *second = r.ptr < e ? r.ptr + 1 : e;
            std::from_chars(second, e, b);
            segments.point(lonFirst ? b : a, lonFirst ? a : b);
        }
        s = nl + 1;
    }
}

void plainPackedLoop(const QString &file, QPainter &p, const PlainProjection &proj)
{
    const QByteArray bytes = readWhole(file);
    const char *s = bytes.constData();
    const qsizetype records = bytes.size() / 8;
    PlainSegments segments(p, proj);
    for (qsizetype i = 0; i < records; ++i) {
        float rec[2];
        std::memcpy(rec, s + i * 8, 8); // little-endian host
        segments.point(rec[0], rec[1]);
    }
}

void plainReference(benchmark::State &state, const char *name, const MapBounds &view,
                    void (*reader)(const QString &, QPainter &, const PlainProjection &))
{
    const QString file = coastFile(name);
    if (!QFileInfo(file).isFile()) {
        state.SkipWithError("coastline missing: run bench/make-coastlines.sh");
        return;
    }
    QImage image(kSurface, QImage::Format_ARGB32_Premultiplied);
    const MapProjection projection(view, QSizeF(kSurface));
    const PlainProjection plain(view, projection);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(outlinePen());
        reader(file, p, plain);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

void BM_PlainTextReaderEurope(benchmark::State &s)
{
    plainReference(s, "europe-full.txt", kEurope, plainTextReader);
}
void BM_PlainPackedLoopEurope(benchmark::State &s)
{
    plainReference(s, "europe-full.bin", kEurope, plainPackedLoop);
}
BENCHMARK(BM_PlainTextReaderEurope)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPackedLoopEurope)->Unit(benchmark::kMillisecond);

void BM_ReadTextEurope(benchmark::State &s)
{
    readAndDraw(s, "europe-full.txt", kEurope, false);
}
void BM_ReadPackedEurope(benchmark::State &s)
{
    readAndDraw(s, "europe-full.bin", kEurope, false);
}
void BM_ReadTextEuropeWritingCopy(benchmark::State &s)
{
    readAndDraw(s, "europe-full.txt", kEurope, true);
}
void BM_ReadTextDemo(benchmark::State &s)
{
    readAndDraw(s, "demo-full.txt", kDemo, false);
}
void BM_ReadPackedDemo(benchmark::State &s)
{
    readAndDraw(s, "demo-full.bin", kDemo, false);
}
BENCHMARK(BM_ReadTextEurope)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPackedEurope)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTextEuropeWritingCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTextDemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPackedDemo)->Unit(benchmark::kMillisecond);

// A redraw of about 30,000 points from the cache.
void BM_CachedOutline30k(benchmark::State &state)
{
    const QString file = coastFile("europe-full.txt");
    if (!QFileInfo(file).isFile()) {
        state.SkipWithError("coastline missing: run bench/make-coastlines.sh");
        return;
    }
    QImage image(kSurface, QImage::Format_ARGB32_Premultiplied);
    const MapProjection projection(kChannel, QSizeF(kSurface));
    MapOutline outline(file, QString());
    {
        QPainter p(&image);
        ImageSink sink(p);
        outline.draw(kChannel, projection, sink);
    }
    if (!outline.cache().filled()) {
        state.SkipWithError("the view holds too many points for the cache");
        return;
    }
    OutlineResult last;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(outlinePen());
        ImageSink sink(p);
        last = outline.draw(kChannel, projection, sink);
        benchmark::DoNotOptimize(last.drawn);
    }
    state.counters["cache_entries"] = outline.cache().count;
    state.counters["points_drawn"] = last.drawn;
    state.counters["from_cache"] = last.fromCache;
}
BENCHMARK(BM_CachedOutline30k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunMapBenchmarks(argc, argv, g_dialogs);
}
