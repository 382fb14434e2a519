// The outline reader: text and packed forms, shifts, the longitude-first switch, the cache and
// its limits, the packed copy and the progress window.
#include "base/text.h"
#include "geo/outline.h"
#include "support/temp_files.h"
#include "ui/window_links.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace brisca;
using brisca::test::readBytes;
using brisca::test::TempDir;

namespace {

// The view N56 to N50, W7 to E3, projected so that surface x is the longitude and y minus the
// latitude: recorded points read back in degrees.
const MapBounds kView{56, -7, 50, 3};

MapProjection degrees(const MapBounds &view = kView)
{
    // One surface unit per degree, north edge at y = 0.
    return MapProjection(view, QSizeF(std::abs(view.right - view.left), std::abs(view.top - view.bottom)));
}

struct Recorder final : OutlineSink
{
    // Each polyline as (lat, lon) pairs, back in degrees.
    std::vector<std::vector<std::pair<double, double>>> lines;
    MapProjection projection = degrees();
    void polyline(const QPointF *points, int count) override
    {
        auto &line = lines.emplace_back();
        for (int i = 0; i < count; ++i) {
            const QPointF m = projection.toMap(points[i]);
            line.emplace_back(m.y(), m.x());
        }
    }
    int segments() const
    {
        int n = 0;
        for (const auto &l : lines)
            n += int(l.size()) - 1;
        return n;
    }
};

using Line = std::vector<std::pair<double, double>>;

void expectLines(const Recorder &r, const std::vector<Line> &expected)
{
    ASSERT_EQ(r.lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(r.lines[i].size(), expected[i].size()) << "line " << i;
        for (size_t k = 0; k < expected[i].size(); ++k) {
            EXPECT_NEAR(r.lines[i][k].first, expected[i][k].first, 1e-6) << "line " << i << " point " << k;
            EXPECT_NEAR(r.lines[i][k].second, expected[i][k].second, 1e-6) << "line " << i << " point " << k;
        }
    }
}

QByteArray packed(const std::vector<std::pair<float, float>> &records)
{
    QByteArray out;
    for (auto [lat, lon] : records) {
        for (float f : {lat, lon}) {
            quint32 bits;
            std::memcpy(&bits, &f, 4);
            char le[4];
            qToLittleEndian(bits, le);
            out.append(le, 4);
        }
    }
    return out;
}

std::vector<std::pair<float, float>> unpack(const QByteArray &bytes)
{
    std::vector<std::pair<float, float>> out;
    for (qsizetype i = 0; i + 8 <= bytes.size(); i += 8) {
        float lat, lon;
        const quint32 a = qFromLittleEndian<quint32>(bytes.constData() + i);
        const quint32 b = qFromLittleEndian<quint32>(bytes.constData() + i + 4);
        std::memcpy(&lat, &a, 4);
        std::memcpy(&lon, &b, 4);
        out.emplace_back(lat, lon);
    }
    return out;
}

struct TextCase
{
    const char *what;
    QByteArray file;
    std::vector<Line> lines;
};

TEST(OutlineReader, TextFormsDrawTheSameLines)
{
    const Line one{{55.5, -6.2}, {55.6, -6.1}};
    const TextCase cases[] = {
        {"latitude first, blank separated", "55.5 -6.2\n55.6 -6.1\n", {one}},
        {"after a # line longitude first", "# Shore Bin\n-6.2 55.5\n-6.1 55.6\n", {one}},
        {"tab instead of blank", "#\n-6.2\t55.5\n-6.1\t55.6\n", {one}},
        {"CR LF and CR line ends, blanks around", "  55.5 -6.2  \r\n\t55.6 -6.1\r", {one}},
        {"second number ends at a comma", "55.5 -6.2,9,9\n55.6 -6.1,xyz\n", {one}},
        {"blanks inside a number are ignored", "55.5 - 6.2\n55.6 -6 .1\n", {one}},
        {"text after the number is ignored", "55.5abc -6.2deg\n55.6 -6.1\n", {one}},
        {"a blank wins over a tab", "55.5\t7 -6.2\n55.6 -6.1\n", {{{55.57, -6.2}, {55.6, -6.1}}}},
        {"a break line holds a shift for the following lines",
         "0 0,1,2\n50 0.5\n50.1 0.6\n",
         {{{51, 2.5}, {51.1, 2.6}}}},
        {"a break line without shift resets it",
         "0 0,1,2\n50 0.5\n50.1 0.6\n0 0\n50 0.5\n50.1 0.6\n",
         {{{51, 2.5}, {51.1, 2.6}}, {{50, 0.5}, {50.1, 0.6}}}},
        {"an empty line ends the segment",
         "55.5 -6.2\n55.6 -6.1\n\n55.7 -6.0\n55.8 -5.9\n",
         {one, {{55.7, -6.0}, {55.8, -5.9}}}},
        {"a line without numbers is a break",
         "55.5 -6.2\n55.6 -6.1\nnonsense\n55.7 -6.0\n55.8 -5.9",
         {one, {{55.7, -6.0}, {55.8, -5.9}}}},
        {"a point outside the view lifts the pen",
         "55.5 -6.2\n55.6 -6.1\n60 -6\n55.7 -6.0\n55.8 -5.9\n",
         {one, {{55.7, -6.0}, {55.8, -5.9}}}},
        {"a single point draws nothing", "55.5 -6.2\n\n55.6 -6.1\n", {}},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        MapOutline outline(dir.write(QStringLiteral("coast.txt"), c.file), QString());
        Recorder r;
        const OutlineResult result = outline.draw(kView, degrees(), r);
        EXPECT_TRUE(result.fileRead);
        EXPECT_EQ(result.errors, 0);
        expectLines(r, c.lines);
    }
}

TEST(OutlineReader, PointsOnTheEquatorAndGreenwichAreDrawn)
{
    TempDir dir;
    const MapBounds view{1, -1, -1, 1};
    MapOutline outline(dir.write(QStringLiteral("c.TxT"), "0 0.5\n0.5 0\n-0.5 0\n"), QString());
    Recorder r;
    r.projection = degrees(view);
    outline.draw(view, degrees(view), r);
    expectLines(r, {{{0, 0.5}, {0.5, 0}, {-0.5, 0}}});
}

TEST(OutlineReader, TextOrPackedIsToldByTheLastThreeLetters)
{
    EXPECT_TRUE(IsTextOutline(QStringLiteral("/maps/coast.txt")));
    EXPECT_TRUE(IsTextOutline(QStringLiteral("/maps/COAST.TXT")));
    EXPECT_TRUE(IsTextOutline(QStringLiteral("coastTxT")));
    EXPECT_FALSE(IsTextOutline(QStringLiteral("/maps/coast.bin")));
    EXPECT_FALSE(IsTextOutline(QStringLiteral("/maps/coast.txt.gz")));
    EXPECT_FALSE(IsTextOutline(QString()));
}

TEST(OutlineReader, LeadingNumberFollowsTheNumberFromTextRule)
{
    struct Case
    {
        QByteArray text;
        double value;
    } cases[] = {
        {"55.5", 55.5}, {"-6.2", -6.2}, {"+3", 3},     {".5", 0.5},
        {"5.", 5},      {"1e2", 100},   {"1E-1", 0.1}, {"1e", 1},
        {"1e+", 1},     {"12abc", 12},  {"1 2", 12},   {" - 6 . 2 ", -6.2},
        {"abc", 0},     {"", 0},        {"-", 0},      {".", 0},
        {"inf", 0},     {"nan", 0},     {"0x10", 0},   {"1e400", std::numeric_limits<double>::infinity()},
        {"-0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.constData());
        EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value);
    }
    // Longer than the fast path holds: still the general rule.
    EXPECT_DOUBLE_EQ(LeadingNumber(QByteArray(200, '0') + "7"), 7);
}

TEST(OutlineReader, LeadingNumberGivesExactlyTheValueOfTheGeneralRule)
{
    // Coordinates as GMT writes them (up to 12 significant digits) and longer ones, bit for bit.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> degrees(-180, 180);
    for (int i = 0; i < 20000; ++i) {
        const double v = degrees(random);
        for (const char *format : {"%.12g", "%.6f", "%.17g", "%.3e", "%.20f"}) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, format, v);
            const QByteArray text(buffer);
            ASSERT_EQ(LeadingNumber(text), NumberFromText(QString::fromLatin1(text))) << text.constData();
        }
    }
}

TEST(OutlineReader, PackedRecordsWithBreaks)
{
    TempDir dir;
    // 80 bytes: ten records, split into segments by the (0, 0) records.
    const QByteArray bytes = packed({{55.5f, -6.2f},
                                     {55.6f, -6.1f},
                                     {0, 0},
                                     {55.7f, -6.0f},
                                     {55.8f, -5.9f},
                                     {55.9f, -5.8f},
                                     {0, 0},
                                     {0, 0},
                                     {51, 2},
                                     {51.5f, 2.5f}});
    ASSERT_EQ(bytes.size(), 80);
    // A trailing partial record is not a record.
    MapOutline outline(dir.write(QStringLiteral("coast.bin"), bytes + "xyz"), QString());
    Recorder r;
    const OutlineResult result = outline.draw(kView, degrees(), r);
    EXPECT_EQ(result.drawn, 7);
    EXPECT_EQ(result.breaks, 3);
    expectLines(r, {{{55.5f, -6.2f}, {55.6f, -6.1f}},
                    {{55.7f, -6.0f}, {55.8f, -5.9f}, {55.9f, -5.8f}},
                    {{51, 2}, {51.5f, 2.5f}}});
    // Packed break records are cached one by one, even two in a row.
    EXPECT_EQ(outline.cache().count, 10);
}

TEST(OutlineReader, NonFinitePackedValuesAreNeverDrawn)
{
    TempDir dir;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    MapOutline outline(dir.write(QStringLiteral("c.bin"),
                                 packed({{55.5f, -6.2f}, {nan, -6.15f}, {55.6f, inf}, {55.6f, -6.1f}})),
                       QString());
    Recorder r;
    const OutlineResult result = outline.draw(kView, degrees(), r);
    EXPECT_EQ(result.skipped, 2);
    EXPECT_TRUE(r.lines.empty());
}

TEST(OutlineCache, HoldsTheViewsPointsAndOneBreakPerRun)
{
    TempDir dir;
    const QString file =
        dir.write(QStringLiteral("coast.txt"), "#\n#\n-6.2 55.5\n-6.1 55.6\n-20 55.7\n\n\n-6.0 55.7\n");
    MapOutline outline(file, QString());
    Recorder first;
    outline.draw(kView, degrees(), first);
    // One break for the two "#" lines, two points, one break for the two empty lines, a point;
    // the point outside the view is not kept.
    const OutlineCache &c = outline.cache();
    ASSERT_EQ(c.count, 5);
    EXPECT_TRUE(c.filled());
    EXPECT_EQ(c.capacity, 1000);
    const double lat[] = {0, 55.5, 55.6, 0, 55.7};
    const double lon[] = {0, -6.2, -6.1, 0, -6.0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(c.lat[size_t(i)], lat[i]) << i;
        EXPECT_DOUBLE_EQ(c.lon[size_t(i)], lon[i]) << i;
    }

    // The next redraw of the same view, or of one inside it, draws from the cache: the file
    // is not read, so deleting it changes nothing.
    QFile::remove(file);
    Recorder again;
    const OutlineResult r = outline.draw(kView, degrees(), again);
    EXPECT_TRUE(r.fromCache);
    EXPECT_FALSE(r.fileRead);
    expectLines(again, {{{55.5, -6.2}, {55.6, -6.1}}});
    const MapBounds inner{55.65, -6.15, 55.45, -6.05};
    Recorder zoomed;
    zoomed.projection = degrees(inner);
    EXPECT_TRUE(outline.draw(inner, degrees(inner), zoomed).fromCache);
    EXPECT_TRUE(zoomed.lines.empty()); // only one point of the line lies inside

    outline.emptyCache();
    EXPECT_EQ(outline.cache().capacity, 0);
    EXPECT_EQ(outline.cache().count, 0);
}

TEST(OutlineCache, ALargerViewIsReadFromTheFileAgain)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("coast.txt"), "55.5 -6.2\n55.6 -6.1\n\n51 2\n51.1 2.1\n");
    MapOutline outline(file, QString());
    const MapBounds small{56, -7, 55, -5};
    Recorder a;
    a.projection = degrees(small);
    outline.draw(small, degrees(small), a);
    EXPECT_EQ(outline.cache().count, 3);
    // Zooming back out to the whole area reads the file, so the second line is not lost.
    Recorder b;
    const OutlineResult r = outline.draw(kView, degrees(), b);
    EXPECT_TRUE(r.fileRead);
    expectLines(b, {{{55.5, -6.2}, {55.6, -6.1}}, {{51, 2}, {51.1, 2.1}}});
    EXPECT_EQ(outline.cache().count, 5);
}

TEST(OutlineCache, GrowsByAThousandAndIsAbandonedPastItsLimit)
{
    TempDir dir;
    // 32,001 points inside the view in one segment.
    std::vector<std::pair<float, float>> records;
    for (int i = 0; i < 32001; ++i)
        records.emplace_back(51.0f + float(i % 1000) * 0.001f, float(i % 7) * 0.1f + 0.05f);
    MapOutline outline(dir.write(QStringLiteral("big.bin"), packed(records)), QString());
    Recorder r;
    const OutlineResult result = outline.draw(kView, degrees(), r);
    // The outline is still drawn completely from the file; the cache is given up.
    EXPECT_EQ(result.drawn, 32001);
    EXPECT_EQ(r.segments(), 32000);
    EXPECT_TRUE(result.cacheAbandoned);
    EXPECT_FALSE(outline.cache().filled());
    EXPECT_EQ(outline.cache().count, 0);
    // So the next redraw reads the file again.
    Recorder again;
    const OutlineResult second = outline.draw(kView, degrees(), again);
    EXPECT_TRUE(second.fileRead);
    EXPECT_TRUE(second.cacheAbandoned);

    // 31,999 points fit: the capacity stops at 32,000.
    records.resize(31999);
    MapOutline fits(dir.write(QStringLiteral("fits.bin"), packed(records)), QString());
    Recorder f;
    EXPECT_FALSE(fits.draw(kView, degrees(), f).cacheAbandoned);
    EXPECT_EQ(fits.cache().count, 31999);
    EXPECT_EQ(fits.cache().capacity, 32000);
}

TEST(OutlineCache, BreaksGrowItByTwoNearTheLimit)
{
    TempDir dir;
    // 31,000 points fill the cache exactly; the following breaks add two entries at a time.
    QByteArray text;
    for (int i = 0; i < 31000; ++i)
        text += QByteArray::number(51 + (i % 900) * 0.001, 'f', 3) + ' ' +
                QByteArray::number(1 + (i % 3) * 0.1, 'f', 1) + '\n';
    text += "\n51.5 1.5\n\n";
    MapOutline outline(dir.write(QStringLiteral("edge.txt"), text), QString());
    Recorder r;
    outline.draw(kView, degrees(), r);
    EXPECT_EQ(outline.cache().count, 31003);
    EXPECT_EQ(outline.cache().capacity, 31004);
}

TEST(PackedCopy, HoldsEveryLineOfTheTextFileWithShiftsApplied)
{
    TempDir dir;
    const QString copyPath = dir.file(QStringLiteral("coast.bin"));
    // Five point lines (one outside the view), four break lines: the # line, a shift line, an
    // empty line and a line without numbers.
    const QByteArray text =
        "# header\n-6.2 55.5\n-6.1 55.6\n0 0,0.1,0.2\n-6.1 55.6\n-6.0 55.7\n\n-100 80\nxx\n";
    // An older packed copy (three records) is replaced.
    dir.write(QStringLiteral("coast.bin"), QByteArray(3 * 8, '\x7f'));
    MapOutline outline(dir.write(QStringLiteral("coast.txt"), text), copyPath);
    Recorder r;
    EXPECT_EQ(outline.draw(kView, degrees(), r).errors, 0);
    const QByteArray bytes = readBytes(copyPath);
    ASSERT_EQ(bytes.size(), 8 * 5 + 8 * 4);
    const auto records = unpack(bytes);
    const std::vector<std::pair<float, float>> expected{{0, 0},
                                                        {55.5f, -6.2f},
                                                        {55.6f, -6.1f},
                                                        {0, 0},
                                                        {float(55.6 + 0.1), float(-6.1 + 0.2)},
                                                        {float(55.7 + 0.1), float(-6.0 + 0.2)},
                                                        {0, 0},
                                                        {80, -100},
                                                        {0, 0}};
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(records[i].first, expected[i].first) << i;
        EXPECT_FLOAT_EQ(records[i].second, expected[i].second) << i;
    }
    // The copy is written once per loading: the path is forgotten, and a later read (after
    // Reset Zoom empties the cache) leaves the copy alone.
    EXPECT_TRUE(outline.conversionFile().isEmpty());
    QFile::remove(copyPath);
    outline.emptyCache();
    Recorder again;
    EXPECT_TRUE(outline.draw(kView, degrees(), again).fileRead);
    EXPECT_FALSE(QFile::exists(copyPath));

    // The packed copy draws the same lines as the text file, to single precision.
    MapOutline fromCopy(dir.write(QStringLiteral("copy.bin"), bytes), QString());
    Recorder c;
    fromCopy.draw(kView, degrees(), c);
    ASSERT_EQ(r.lines.size(), 2u);
    ASSERT_EQ(c.lines.size(), r.lines.size());
    for (size_t i = 0; i < r.lines.size(); ++i) {
        ASSERT_EQ(c.lines[i].size(), r.lines[i].size());
        for (size_t k = 0; k < r.lines[i].size(); ++k) {
            EXPECT_NEAR(c.lines[i][k].first, r.lines[i][k].first, 1e-5);
            EXPECT_NEAR(c.lines[i][k].second, r.lines[i][k].second, 1e-5);
        }
    }
}

TEST(PackedCopy, NoCopyFromAPackedFile)
{
    TempDir dir;
    const QString copyPath = dir.file(QStringLiteral("copy.bin"));
    MapOutline outline(dir.write(QStringLiteral("coast.bin"), packed({{55.5f, -6.2f}})), copyPath);
    Recorder r;
    outline.draw(kView, degrees(), r);
    EXPECT_FALSE(QFile::exists(copyPath));
}

TEST(PackedCopy, AFailedCopyIsCountedAndTheOutlineStillDrawn)
{
    TempDir dir;
    const QString text = dir.write(QStringLiteral("coast.txt"), "55.5 -6.2\n55.6 -6.1\n");
    MapOutline outline(text, dir.file(QStringLiteral("no such folder/copy.bin")));
    Recorder r;
    const OutlineResult result = outline.draw(kView, degrees(), r);
    EXPECT_EQ(result.errors, 1);
    EXPECT_TRUE(result.lastError.value_or(Refusal{}).reason.contains(QStringLiteral("no such folder/copy.bin")));
    expectLines(r, {{{55.5, -6.2}, {55.6, -6.1}}});

    // A copy configured onto the outline file itself would destroy it: refused.
    MapOutline self(text, text);
    Recorder s;
    EXPECT_EQ(self.draw(kView, degrees(), s).errors, 1);
    EXPECT_EQ(readBytes(text), QByteArray("55.5 -6.2\n55.6 -6.1\n"));
}

// The packed copy goes only where nothing is or where a packed file already is: a mapwrite
// setting that names some other file by mistake (or by malice) leaves it byte for byte.
TEST(PackedCopy, ReplacesOnlyNothingOrAWholeNumberOfRecords)
{
    TempDir dir;
    const QByteArray text = "55.5 -6.2\n55.6 -6.1\n";
    const QByteArray copy = packed({{55.5f, -6.2f}, {55.6f, -6.1f}});
    const QString outlineFile = dir.write(QStringLiteral("coast.txt"), text);
    struct Case
    {
        const char *what;
        QByteArray before; // null: no file there
        bool written;
    } cases[] = {
        {"absent", QByteArray(), true},
        {"empty", QByteArray(""), true},
        {"an older packed copy", QByteArray(5 * 8, '\x01'), true},
        {"a 34-byte text file", QByteArray("export PATH=$HOME/bin:$PATH\nls -l\n"), false},
        {"one byte short of a record", QByteArray(7, 'x'), false},
        {"one byte past a record", QByteArray(9, 'x'), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = dir.file(QStringLiteral("copy.bin"));
        QFile::remove(target);
        if (!c.before.isNull())
            dir.write(QStringLiteral("copy.bin"), c.before);
        MapOutline outline(outlineFile, target);
        Recorder r;
        const OutlineResult result = outline.draw(kView, degrees(), r);
        // Drawn from the text file either way.
        expectLines(r, {{{55.5, -6.2}, {55.6, -6.1}}});
        if (c.written) {
            EXPECT_EQ(result.errors, 0) << qPrintable(result.lastError.value_or(Refusal{}).reason);
            EXPECT_EQ(readBytes(target), copy);
        } else {
            EXPECT_EQ(result.errors, 1);
            const QString error = result.lastError.value_or(Refusal{}).reason;
            EXPECT_TRUE(error.startsWith(QStringLiteral("Packed copy not written over ") + target)) << qPrintable(error);
            EXPECT_EQ(readBytes(target), c.before);
        }
        // The copy is given up for this loading either way, not tried at every redraw.
        EXPECT_TRUE(outline.conversionFile().isEmpty());
    }

    // Nor is a folder.
    const QString folder = dir.file(QStringLiteral("folder.bin"));
    QDir().mkpath(folder);
    MapOutline intoFolder(outlineFile, folder);
    Recorder f;
    EXPECT_EQ(intoFolder.draw(kView, degrees(), f).errors, 1);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(OutlineReader, AnUnreadableFileIsOneError)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("coast.txt"), "55.5 -6.2\n55.6 -6.1\n");
    QFile::setPermissions(file, QFileDevice::Permissions());
    if (QFile(file).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with permission to read anything";
    MapOutline outline(file, QString());
    Recorder r;
    const OutlineResult result = outline.draw(kView, degrees(), r);
    EXPECT_EQ(result.errors, 1);
    EXPECT_TRUE(r.lines.empty());
}

// Records what the progress window is asked to show.
struct ProgressRecorder
{
    QStringList captions;
    std::vector<int> widths;
    int hides = 0;
    ProgressRecorder()
    {
        progressLink().show = [this](const QString &c) { captions.append(c); };
        progressLink().setBarWidth = [this](int w) { widths.push_back(w); };
        progressLink().hide = [this] { ++hides; };
    }
    ~ProgressRecorder() { progressLink() = ProgressLink{}; }
};

TEST(OutlineProgress, ShownWhileTheFileIsReadAndMovedAtBreaksAndEvery2500Points)
{
    TempDir dir;
    // 5001 packed points, all inside: the bar moves when 2500 and 5000 points have been
    // handled, never at every point.
    std::vector<std::pair<float, float>> records(5001, {51.5f, 1.5f});
    const QString file = dir.write(QStringLiteral("coast.bin"), packed(records));
    ProgressRecorder p;
    MapOutline outline(file, QString());
    Recorder r;
    outline.draw(kView, degrees(), r);
    ASSERT_EQ(p.captions.size(), 1);
    EXPECT_EQ(p.captions[0], QStringLiteral("Brisca Mission Editor Loading ") + file);
    EXPECT_EQ(p.widths, (std::vector<int>{0, 2500 * 5000 / 5001, 5000 * 5000 / 5001}));
    EXPECT_EQ(p.hides, 1);

    // A text file moves the bar at each break line, by the bytes read.
    const QString text = dir.write(QStringLiteral("coast.txt"), "#\n-6.2 55.5\n\n-6.1 55.6\n");
    ProgressRecorder q;
    MapOutline t(text, QString());
    Recorder rt;
    t.draw(kView, degrees(), rt);
    // "#" (1 byte of 23 read), then the empty line after "-6.2 55.5" (10 bytes read); line
    // ends are not counted as read.
    EXPECT_EQ(q.widths, (std::vector<int>{0, 1 * 5000 / 23, 10 * 5000 / 23}));

    // Drawing from the cache shows no progress window.
    ProgressRecorder none;
    Recorder rc;
    t.draw(kView, degrees(), rc);
    EXPECT_TRUE(none.captions.isEmpty());
}

TEST(OutlineProgress, AVeryLongPathIsShortenedInTheCaption)
{
    TempDir dir;
    const QString folder = dir.path() + QLatin1Char('/') + QString(120, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/coast.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("55.5 -6.2\n");
    f.close();
    ProgressRecorder p;
    MapOutline outline(file, QString());
    Recorder r;
    outline.draw(kView, degrees(), r);
    ASSERT_EQ(p.captions.size(), 1);
    EXPECT_LT(p.captions[0].size(), 110);
    EXPECT_TRUE(p.captions[0].endsWith(QStringLiteral("/coast.txt")));
    EXPECT_TRUE(p.captions[0].startsWith(QStringLiteral("Brisca Mission Editor Loading ")));
}

} // namespace
