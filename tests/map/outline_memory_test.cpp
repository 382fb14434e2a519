// The whole outline kept in memory from a read: the records it holds, the reader's quick path
// for plain lines against its general one, redraws at any view without the file, and the
// simplified copies for small scales.
#include "geo/outline.h"
#include "support/scripted_dialogs.h"
#include "support/temp_files.h"
#include "ui/window_links.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace brisca;
using brisca::test::readBytes;
using brisca::test::ScriptedDialogs;
using brisca::test::TempDir;

namespace {

// Collects what is drawn, back in degrees: polylines and separate lines alike, as segments.
struct Segments final : OutlineSink
{
    MapProjection projection;
    std::vector<std::pair<QPointF, QPointF>> segments; // (lon, lat) ends
    int polylines = 0;
    void polyline(const QPointF *points, int count) override
    {
        ++polylines;
        for (int i = 1; i < count; ++i)
            segments.emplace_back(projection.toMap(points[i - 1]), projection.toMap(points[i]));
    }
    void lines(const QPointF *pairs, int count) override
    {
        for (int i = 0; i < count; ++i)
            segments.emplace_back(projection.toMap(pairs[2 * i]), projection.toMap(pairs[2 * i + 1]));
    }
    // Every end point drawn, rounded to a millionth of a degree.
    std::set<std::pair<long, long>> points() const
    {
        std::set<std::pair<long, long>> s;
        for (const auto &[a, b] : segments)
            for (const QPointF &p : {a, b})
                s.emplace(std::lround(p.x() * 1e6), std::lround(p.y() * 1e6));
        return s;
    }
};

QByteArray packed(const std::vector<std::pair<float, float>> &records)
{
    QByteArray out;
    for (auto [lat, lon] : records)
        for (float f : {lat, lon}) {
            quint32 bits;
            std::memcpy(&bits, &f, 4);
            char le[4];
            qToLittleEndian(bits, le);
            out.append(le, 4);
        }
    return out;
}

// A wiggly shore of `n` points near N50 E1, in segments of various lengths, with (0, 0)
// breaks between them.
std::vector<std::pair<float, float>> shore(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> step(-0.0015, 0.0025), wiggle(-0.001, 0.001);
    std::uniform_int_distribution<int> length(2, 400);
    std::vector<std::pair<float, float>> r;
    double lat = 50, lon = 1;
    while (int(r.size()) < n) {
        r.emplace_back(0.0f, 0.0f);
        const int len = length(rng);
        for (int i = 0; i < len && int(r.size()) < n; ++i) {
            lon += step(rng);
            lat += wiggle(rng);
            r.emplace_back(float(lat), float(lon));
        }
        lat += 0.01;
    }
    return r;
}

TEST(OutlineMemory, HoldsEveryRecordOfTheLastReadAsThePackedCopyDoes)
{
    ScriptedDialogs dialogs;
    TempDir dir;
    const QString copy = dir.file(QStringLiteral("copy.bin"));
    const QByteArray text = "# header\n-6.2 55.5\n-6.1 55.6\n0 0,0.1,0.2\n-6.1 55.6\n-6.0 55.7\n\n-100 80\nxx\n";
    MapOutline outline(dir.write(QStringLiteral("coast.txt"), text), copy);
    Segments s;
    const MapBounds view{56, -7, 50, 3};
    outline.draw(view, MapProjection(view, QSizeF(1000, 600)), s);
    EXPECT_EQ(outline.whole().records(), readBytes(copy));
    EXPECT_EQ(outline.whole().recordCount(), 9);

    // A packed file is kept as it is, a trailing part record left out.
    const QByteArray bin = packed({{55.5f, -6.2f}, {0, 0}, {55.6f, -6.1f}}) + "xyz";
    MapOutline p(dir.write(QStringLiteral("coast.bin"), bin), QString());
    p.draw(view, MapProjection(view, QSizeF(1000, 600)), s);
    EXPECT_EQ(p.whole().records(), bin.first(24));
}

TEST(OutlineMemory, PlainLinesReadAsTheGeneralRuleReadsThem)
{
    ScriptedDialogs dialogs;
    // Lines the quick path takes, and their twins with a trailing blank, which only the general
    // path takes (the blank is trimmed and changes nothing): both must give the same records.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto number = [&] {
        QByteArray s;
        const int sign = pick(4);
        if (sign == 0)
            s += '-';
        else if (sign == 1)
            s += '+';
        const int whole = pick(5), fraction = pick(14);
        for (int i = 0; i < whole; ++i)
            s += char('0' + pick(10));
        if (fraction > 0 || pick(3) == 0) {
            s += '.';
            for (int i = 0; i < fraction; ++i)
                s += char('0' + pick(10));
        }
        if (pick(40) == 0)
            s += "e" + QByteArray::number(pick(5));
        return s;
    };
    const char *ends[] = {"\n", "\r\n", "\r"};
    QByteArray plain, twin;
    for (int i = 0; i < 4000; ++i) {
        QByteArray line;
        switch (pick(20)) {
        case 0:
            line = "#";
            break;
        case 1:
            line = "0 0," + number() + "," + number();
            break;
        case 2:
            line = number() + "\t" + number() + " " + number(); // a blank after a tab
            break;
        case 3:
            line = number() + " " + number() + "," + number();
            break;
        default:
            line = number() + (pick(2) ? " " : "\t") + number();
        }
        const char *end = ends[pick(3)];
        plain += line + end;
        twin += line + " " + end;
    }
    TempDir dir;
    const MapBounds world{90, -180, -90, 180};
    const MapProjection projection(world, QSizeF(3600, 1800));
    Segments s;
    MapOutline a(dir.write(QStringLiteral("plain.txt"), plain), QString());
    MapOutline b(dir.write(QStringLiteral("twin.txt"), twin), QString());
    a.draw(world, projection, s);
    b.draw(world, projection, s);
    ASSERT_EQ(a.whole().recordCount(), 4000);
    EXPECT_EQ(a.whole().records(), b.whole().records());
}

TEST(OutlineMemory, ViewsAreDrawnFromMemoryAsTheFileDrawsThem)
{
    ScriptedDialogs dialogs;
    TempDir dir;
    const auto records = shore(20000, 1);
    const QString file = dir.write(QStringLiteral("shore.bin"), packed(records));
    // The whole shore, then a window into it cut by the view's edges.
    const MapBounds all{60, -10, 40, 40};
    MapOutline outline(file, QString());
    Segments read;
    read.projection = MapProjection(all, QSizeF(1000, 600));
    outline.draw(all, read.projection, read);
    ASSERT_FALSE(outline.whole().isEmpty());
    QFile::remove(file); // from here on the file is never needed

    for (const MapBounds &view : {MapBounds{50.3, 1.5, 50.1, 2.5}, MapBounds{50.5, 3, 50, 8}}) {
        // Fine enough that every point has its own surface unit, so none is merged.
        const MapProjection fine(view, QSizeF(200000, 100000));
        Segments file, memory;
        file.projection = memory.projection = fine;
        {
            MapOutline again(dir.write(QStringLiteral("again.bin"), packed(records)), QString());
            again.draw(view, fine, file);
        }
        int shown = 0;
        ProgressLink saved = progressLink();
        progressLink().show = [&](const QString &) { ++shown; };
        const OutlineResult r = outline.drawWhole(view, fine, memory);
        progressLink() = saved;
        EXPECT_FALSE(r.fileRead);
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(outline.whole().levelFor(fine), 0);
        EXPECT_GT(file.segments.size(), 100u);
        // The same points joined the same way: every segment the file draws, memory draws.
        std::multiset<std::pair<std::pair<long, long>, std::pair<long, long>>> a, b;
        auto key = [](const QPointF &p) { return std::pair(std::lround(p.x() * 1e6), std::lround(p.y() * 1e6)); };
        for (const auto &[p, q] : file.segments)
            a.emplace(key(p), key(q));
        for (const auto &[p, q] : memory.segments)
            b.emplace(key(p), key(q));
        // Runs are cut into chunks that share their end point, never into separate segments.
        EXPECT_EQ(std::set(a.begin(), a.end()), std::set(b.begin(), b.end()));
    }
}

TEST(OutlineMemory, SmallScalesDrawASimplifiedCopyWithinOneSurfaceUnit)
{
    ScriptedDialogs dialogs;
    TempDir dir;
    const auto records = shore(60000, 2);
    const MapBounds all{60, -10, 40, 40};
    MapOutline outline(dir.write(QStringLiteral("shore.bin"), packed(records)), QString());
    Segments read;
    read.projection = MapProjection(all, QSizeF(1000, 600));
    outline.draw(all, read.projection, read);
    OutlineMemory &memory = outline.whole();
    memory.prepare();
    EXPECT_TRUE(memory.isPrepared());

    // The whole shore seen 800 units wide: a far smaller copy is drawn.
    MapBounds view{-90, 180, 90, -180};
    for (auto [lat, lon] : records)
        if (lat != 0 || lon != 0) {
            view.top = std::max(view.top, double(lat) + 0.1);
            view.bottom = std::min(view.bottom, double(lat) - 0.1);
            view.left = std::min(view.left, double(lon) - 0.1);
            view.right = std::max(view.right, double(lon) + 0.1);
        }
    // As many degrees each way, so neither axis is far finer than the other.
    const double half = std::max(view.top - view.bottom, view.right - view.left) / 2;
    const QPointF centre((view.left + view.right) / 2, (view.top + view.bottom) / 2);
    view = {centre.y() + half, centre.x() - half, centre.y() - half, centre.x() + half};
    const MapProjection small(view, QSizeF(800, 800));
    const int level = memory.levelFor(small);
    EXPECT_GT(level, 0);
    EXPECT_LT(memory.pointsAt(level), memory.pointsAt(0) / 4);
    Segments drawn;
    drawn.projection = small;
    memory.draw(view, small, drawn);
    // Only points of the shore itself are drawn...
    std::set<std::pair<long, long>> shorePoints;
    for (auto [lat, lon] : records)
        shorePoints.emplace(std::lround(double(lon) * 1e6), std::lround(double(lat) * 1e6));
    for (const auto &p : drawn.points())
        EXPECT_TRUE(shorePoints.count(p)) << p.first << "," << p.second;
    // ...and every point of it lies within one surface unit of what is drawn.
    auto distanceToDrawn = [&](QPointF p) {
        double best = 1e9;
        for (const auto &[a, b] : drawn.segments) {
            const QPointF pa = small.toSurface(a.y(), a.x()), pb = small.toSurface(b.y(), b.x());
            const QPointF d = pb - pa;
            const double len2 = QPointF::dotProduct(d, d);
            const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - pa, d) / len2, 0.0, 1.0) : 0.0;
            const QPointF c = pa + t * d - p;
            best = std::min(best, std::hypot(c.x(), c.y()));
        }
        return best;
    };
    for (size_t i = 0; i < records.size(); i += 97) {
        const auto [lat, lon] = records[i];
        if (lat == 0 && lon == 0)
            continue;
        EXPECT_LE(distanceToDrawn(small.toSurface(lat, lon)), 1.0) << i;
    }
    // Closer in, the whole outline again.
    const MapBounds close{50.2, 1.0, 50.0, 1.2};
    EXPECT_EQ(memory.levelFor(MapProjection(close, QSizeF(800, 800))), 0);
}

TEST(OutlineMemory, ABreakOrAPointOutsideTheViewLiftsThePen)
{
    ScriptedDialogs dialogs;
    TempDir dir;
    // One run leaving the view and coming back, a break, and a run wholly outside.
    const std::vector<std::pair<float, float>> records{{51.0f, 1.0f}, {51.1f, 1.1f}, {53.0f, 1.2f}, {51.2f, 1.3f},
                                                       {51.3f, 1.4f}, {0, 0},        {51.4f, 1.5f}, {51.5f, 1.6f},
                                                       {58.0f, 1.0f}, {58.1f, 1.1f}};
    const MapBounds view{52, 0, 50, 2};
    const MapProjection fine(view, QSizeF(20000, 20000));
    MapOutline outline(dir.write(QStringLiteral("c.bin"), packed(records)), QString());
    Segments first;
    first.projection = fine;
    outline.draw(view, fine, first);
    Segments memory;
    memory.projection = fine;
    outline.drawWhole(view, fine, memory);
    // 1.0-1.1, 1.2-1.3 and 1.5-1.6: never across the point outside nor across the break.
    ASSERT_EQ(memory.segments.size(), 3u);
    for (const auto &[a, b] : memory.segments)
        EXPECT_NEAR(b.x() - a.x(), 0.1, 1e-5);
}

} // namespace
