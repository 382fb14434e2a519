// The outline reader on real coastlines: reading and drawing the full-resolution GSHHG
// shoreline of the demo area and of Europe (text and packed forms, and the text form while
// writing the packed copy), and drawing about 30,000 points from the cache.
//
// The coastlines are made by bench/make-coastlines.sh into /tmp/brisca-coast (or the folder
// named by BRISCA_COAST_DIR); without them these benchmarks report an error and are skipped.
#include "foundation/app_state.h"
#include "ui/dialogs.h"
#include "foundation/profile_cache.h"
#include "foundation/profile_store.h"
#include "map/map_drawing.h"
#include "map/map_model.h"
#include "foundation/outline.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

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
