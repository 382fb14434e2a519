#include "geo/outline.h"

#include "base/app_state.h"
#include "base/file_safety.h"
#include "base/text.h"
#include "base/progress.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace brisca {

void OutlineCache::clear()
{
    // Swapping with empty vectors gives the memory back, as freeing the arrays did.
    std::vector<double>().swap(lat);
    std::vector<double>().swap(lon);
    capacity = 0;
    count = 0;
    area = {};
}

bool IsTextOutline(const QString &path)
{
    return path.right(3).compare(QLatin1String("TXT"), Qt::CaseInsensitive) == 0;
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of the longest decimal number at the start of s[0, n) (no blanks left in it).
double parseCompact(const char *s, size_t n, bool &outOfRange)
{
    size_t i = 0;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const size_t start = i;
    // The digits as one integer while they fit, for the exact short cut below.
    quint64 mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    while (i < n && isDigit(s[i])) {
        if (digits < 19)
            mantissa = mantissa * 10 + quint64(s[i] - '0');
        ++i;
        ++digits;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) {
            if (digits < 19)
                mantissa = mantissa * 10 + quint64(s[i] - '0');
            ++i;
            ++digits;
            ++fractionDigits;
        }
    }
    if (digits == 0)
        return 0;
    bool hasExponent = false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-'))
            ++j;
        // An exponent counts only when a digit follows it.
        if (j < n && isDigit(s[j])) {
            while (j < n && isDigit(s[j]))
                ++j;
            i = j;
            hasExponent = true;
        }
    }
    double value = 0;
    if (!hasExponent && digits <= 15 && fractionDigits <= 22) {
        // Both the digits and the power of ten are exact doubles, so one division rounds
        // correctly: the same value the general conversion gives, much sooner.
        value = double(mantissa) / kExactPowers[fractionDigits];
    } else {
        const auto r = std::from_chars(s + start, s + i, value);
        if (r.ec == std::errc::result_out_of_range)
            outOfRange = true;
    }
    return negative ? -value : value;
}

// Little-endian single-precision floats, as the packed form stores them.
float floatAt(const uchar *p)
{
    const quint32 bits = qFromLittleEndian<quint32>(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The caption of the progress window, with the folder part of a very long path shortened.
QString progressCaption(const QString &path)
{
    constexpr qsizetype kLongest = 72;
    QString shown = path;
    if (shown.size() > kLongest) {
        const QString name = QFileInfo(path).fileName();
        shown = name.size() + 4 >= kLongest
                    ? QStringLiteral("...") + path.right(kLongest - 3)
                    : path.left(kLongest - name.size() - 4) + QStringLiteral(".../") + name;
    }
    return AppTitle + QStringLiteral(" Loading ") + shown;
}

// The packed copy of a text outline, written through a temporary file so a failed copy never
// leaves a half-written file under the configured name. Its records are the whole outline the
// read keeps in memory, so they are written in one go at the end.
class PackedCopy
{
public:
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        m_open = m_file.open(QIODevice::WriteOnly);
        return m_open;
    }
    bool isOpen() const { return m_open; }
    // False when the write failed; the previous file under that name then stays.
    bool finish(const QByteArray &records)
    {
        if (!m_open)
            return true;
        m_open = false;
        if (m_file.write(records) != records.size()) {
            m_file.cancelWriting();
            m_file.commit();
            return false;
        }
        return m_file.commit();
    }
    QString errorString() const { return m_file.errorString(); }
    QString fileName() const { return m_file.fileName(); }

private:
    QSaveFile m_file;
    bool m_open = false;
};

// The records a text read keeps: every point line (shift applied) and every break, 8 bytes
// each, written straight into one growing buffer.
class RecordWriter
{
public:
    explicit RecordWriter(qint64 fileSize)
    {
        // About one record per 16 bytes of text (GSHHG lines are nearer 28); it grows if not.
        m_bytes.resize(qsizetype(std::min<qint64>(fileSize / 2 + 64, qint64(1) << 30)) & ~qsizetype(7));
        m_out = m_bytes.data();
        m_end = m_out + m_bytes.size();
    }
    void record(float lat, float lon)
    {
        if (m_out == m_end) [[unlikely]]
            grow();
        putFloat(m_out, lat);
        putFloat(m_out + 4, lon);
        m_out += 8;
    }
    QByteArray take()
    {
        m_bytes.resize(m_out - m_bytes.constData());
        return std::move(m_bytes);
    }

private:
    static void putFloat(char *to, float f)
    {
        quint32 bits;
        std::memcpy(&bits, &f, sizeof bits);
        qToLittleEndian(bits, to);
    }
    void grow()
    {
        const qsizetype used = m_out - m_bytes.constData();
        m_bytes.resize(std::max<qsizetype>(used * 2, 64));
        m_out = m_bytes.data() + used;
        m_end = m_bytes.data() + m_bytes.size();
    }
    QByteArray m_bytes;
    char *m_out = nullptr;
    char *m_end = nullptr;
};

// One pass over the file or the cache: visibility, caching, segments and progress.
class Pass
{
public:
    Pass(const MapBounds &view, const MapProjection &projection, OutlineSink &sink, OutlineCache *cache,
         OutlineResult &result)
        : m_view(view), m_west(projection.west()), m_north(projection.north()), m_xs(projection.xScale()),
          m_ys(projection.yScale()), m_sink(sink), m_cache(cache), m_result(result)
    {
        m_segment.reserve(kBatch);
    }
    ~Pass() { penUp(); }

    void penUp()
    {
        if (m_segment.size() >= 2)
            m_sink.polyline(m_segment.data(), int(m_segment.size()));
        m_segment.clear();
    }

    // Progress is reported through `progress` every 2500 points handled (drawn, skipped and
    // breaks together), counted down rather than divided at each point.
    template <class Progress> Q_ALWAYS_INLINE void point(double lat, double lon, Progress &&progress)
    {
        if (--m_untilProgress == 0) [[unlikely]] {
            m_untilProgress = kProgressStep;
            progress();
        }
        const bool isBreak = lat == 0 && lon == 0;
        if (!isBreak && !m_view.contains(lat, lon)) {
            penUp();
            ++m_result.skipped;
            return;
        }
        if (m_cache)
            cacheEntry(lat, lon);
        if (isBreak) {
            penUp();
            ++m_result.breaks;
            return;
        }
        ++m_result.drawn;
        place(lat, lon);
    }

    // An entry drawn from the cache: breaks and points outside the view lift the pen.
    void cached(double lat, double lon)
    {
        if (lat == 0 && lon == 0) {
            penUp();
        } else if (!m_view.contains(lat, lon)) {
            penUp();
            ++m_result.skipped;
        } else {
            ++m_result.drawn;
            place(lat, lon);
        }
    }

    // A break line of a text file; two breaks in a row are stored once.
    void storeBreak()
    {
        if (!m_cache)
            return;
        OutlineCache &c = *m_cache;
        if (c.count != 0 && c.lat[size_t(c.count - 1)] == 0 && c.lon[size_t(c.count - 1)] == 0)
            return;
        if (c.count == c.capacity)
            c.capacity += c.capacity < OutlineCache::kBreakSlowGrowth ? OutlineCache::kGrowth : 2;
        if (c.count < c.capacity)
            store(0, 0);
    }

private:
    static constexpr size_t kBatch = 4096;
    static constexpr int kProgressStep = 2500;

    Q_ALWAYS_INLINE void place(double lat, double lon)
    {
        // The pen goes down on the first point of a segment; each later point adds a line.
        m_segment.emplace_back((lon - m_west) * m_xs, (m_north - lat) * m_ys);
        if (m_segment.size() >= kBatch) {
            const QPointF last = m_segment.back();
            penUp();
            m_segment.push_back(last);
        }
    }

    // The common case in line; the growth rules below only when the cache is full.
    Q_ALWAYS_INLINE void cacheEntry(double lat, double lon)
    {
        const OutlineCache &c = *m_cache;
        if (c.count < c.capacity)
            store(lat, lon);
        else if (c.count == c.capacity)
            cachePoint(lat, lon);
    }

    Q_NEVER_INLINE void cachePoint(double lat, double lon)
    {
        OutlineCache &c = *m_cache;
        if (c.count == c.capacity) {
            if (c.capacity < OutlineCache::kPointLimit) {
                c.capacity += OutlineCache::kGrowth;
            } else {
                // Too many points for the cache: give it up for this read and read the file
                // again next time.
                m_result.cacheAbandoned = true;
                std::vector<double>().swap(c.lat);
                std::vector<double>().swap(c.lon);
                c.capacity = -1;
                c.count = 0;
            }
        }
        if (c.count < c.capacity)
            store(lat, lon);
    }

    void store(double lat, double lon)
    {
        OutlineCache &c = *m_cache;
        c.lat.push_back(lat);
        c.lon.push_back(lon);
        ++c.count;
    }

    MapBounds m_view;
    double m_west, m_north, m_xs, m_ys;
    OutlineSink &m_sink;
    OutlineCache *m_cache;
    OutlineResult &m_result;
    std::vector<QPointF> m_segment;
    // Handled points until the next progress report: the first comes after 2500 handled.
    int m_untilProgress = kProgressStep + 1;
};

// The progress bar, 5000 twips wide when complete; only changes of its width are passed on.
class ProgressBar
{
public:
    void set(double fraction)
    {
        const int twips = int(fraction * 5000);
        if (twips != m_last) {
            m_last = twips;
            SetProgressBarWidth(twips);
        }
    }

private:
    int m_last = 0;
};

struct Fields
{
    QByteArrayView first, second, rest;
};

// First field up to the first blank (the first tab when the line has none), second up to the
// next comma; what follows that comma is left for the shifts.
Fields splitPointLine(QByteArrayView line)
{
    qsizetype sep = line.indexOf(' ');
    if (sep < 0)
        sep = line.indexOf('\t');
    if (sep < 0)
        return {line, {}, {}};
    const QByteArrayView tail = line.sliced(sep + 1);
    const qsizetype comma = tail.indexOf(',');
    if (comma < 0)
        return {line.first(sep), tail, {}};
    return {line.first(sep), tail.first(comma), tail.sliced(comma + 1)};
}

QByteArrayView nextCommaField(QByteArrayView &rest)
{
    const qsizetype comma = rest.indexOf(',');
    QByteArrayView field = comma < 0 ? rest : rest.first(comma);
    rest = comma < 0 ? QByteArrayView() : rest.sliced(comma + 1);
    return field;
}

// `message` is the whole sentence the map window shows; `file` is the one it concerns.
void addError(OutlineResult &r, const QString &file, const QString &message)
{
    ++r.errors;
    r.lastError = Refusal{file, message};
}

// Done when a packed copy may be written at path: nothing is there, or a file that is already
// packed records (its size a whole number of 8-byte records). Anything else is some other file
// a setting points at by mistake, or a FIFO or device, and is left as it is.
Result<> checkPackedCopyTarget(const QString &path)
{
    switch (fileKind(path)) {
    case FileKind::Missing:
        return Done;
    case FileKind::Regular:
        if (QFileInfo(path).size() % 8 == 0)
            return Done;
        return Refusal{path,
                       QStringLiteral("it is not a packed outline (its size is not a whole number of 8-byte records)")};
    case FileKind::Folder:
        return Refusal{path, QStringLiteral("it is a folder")};
    case FileKind::NullDevice:
    case FileKind::Special:
        break;
    }
    return Refusal{path, QStringLiteral("it is not a regular file")};
}

} // namespace

double LeadingNumber(QByteArrayView text)
{
    char compact[96];
    size_t n = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n')
            continue;
        if (n == sizeof compact)
            return NumberFromText(QString::fromLatin1(text)); // unusually long: the general rule
        compact[n++] = c;
    }
    bool outOfRange = false;
    const double v = parseCompact(compact, n, outOfRange);
    return outOfRange ? NumberFromText(QString::fromLatin1(text)) : v;
}

MapOutline::MapOutline(QString file, QString conversionFile)
    : m_file(std::move(file)), m_conversionFile(std::move(conversionFile))
{
}

namespace {

// Eight characters at p as one little-endian word.
inline quint64 eightAt(const char *p)
{
    quint64 v;
    std::memcpy(&v, p, sizeof v);
    return qFromLittleEndian(v);
}

// Whether all eight characters of the word are decimal digits: each byte's high nibble is 3,
// before and after adding 6 (which carries out of the nibble past '9').
inline bool eightDigits(quint64 v)
{
    constexpr quint64 high = 0xF0F0F0F0F0F0F0F0ull;
    return ((v & high) | (((v + 0x0606060606060606ull) & high) >> 4)) == 0x3333333333333333ull;
}

// The value of eight digit characters, first character most significant: pairs, then groups
// of four, then the whole, each step one multiplication.
inline quint32 eightDigitValue(quint64 v)
{
    v -= 0x3030303030303030ull;
    v = v * 10 + (v >> 8);
    constexpr quint64 mask = 0x000000FF000000FFull;
    v = ((v & mask) * (100 + (1000000ull << 32)) + ((v >> 16 & mask) * (1 + (10000ull << 32)))) >> 32;
    return quint32(v);
}

// The usual point line's number: a plain decimal number ([+-]digits[.digits], at most 15
// digits in all) at `s`. Such a number reads the same through the general rule, and the exact
// short cut of parseCompact gives its value; anything else (blanks inside, exponents, long
// numbers) is left to the general path. `s` moves past the number when it is one. The text
// must end in a NUL, so the digit loops need no bounds check.
inline bool plainNumber(const char *&s, const char *end, double &value)
{
    const char *q = s;
    const bool negative = *q == '-';
    q += negative || *q == '+';
    quint64 mantissa = 0;
    const char *digitsStart = q;
    while (unsigned(*q - '0') < 10u)
        mantissa = mantissa * 10 + unsigned(*q++ - '0');
    int digits = int(q - digitsStart);
    int fractionDigits = 0;
    if (*q == '.') {
        ++q;
        const char *fraction = q;
        while (end - q >= 8) {
            const quint64 v = eightAt(q);
            if (!eightDigits(v))
                break;
            mantissa = mantissa * 100000000u + eightDigitValue(v);
            q += 8;
        }
        while (unsigned(*q - '0') < 10u)
            mantissa = mantissa * 10 + unsigned(*q++ - '0');
        fractionDigits = int(q - fraction);
        digits += fractionDigits;
    }
    if (digits == 0 || digits > 15 || *q == 'e' || *q == 'E')
        return false;
    const double v = double(mantissa) / kExactPowers[fractionDigits];
    value = negative ? -v : v;
    s = q;
    return true;
}

// The end of the line starting at p: the first LF or CR.
inline const char *lineEnd(const char *p, const char *end)
{
    const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
    const char *stop = lf ? lf : end;
    const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(stop - p)));
    return cr ? cr : stop;
}

// Past the line end at eol: LF, CR or CR LF.
inline const char *nextLine(const char *eol, const char *end)
{
    const char *p = eol;
    if (p < end && *p == '\r')
        ++p;
    if (p < end && *p == '\n' && (p == eol || *eol == '\r'))
        ++p;
    return p;
}

} // namespace

OutlineResult MapOutline::draw(const MapBounds &view, const MapProjection &projection, OutlineSink &sink)
{
    OutlineResult result;
    if (m_cache.filled() && m_cache.area.covers(view)) {
        result.fromCache = true;
        Pass pass(view, projection, sink, nullptr, result);
        for (int i = 0; i < m_cache.count; ++i)
            pass.cached(m_cache.lat[size_t(i)], m_cache.lon[size_t(i)]);
        return result;
    }
    // A larger view than the cache holds is read from the file again, so it is drawn whole.
    m_cache.clear();
    if (m_file.isEmpty() || !QFileInfo(m_file).isFile())
        return result;

    result.fileRead = true;
    ShowProgress(progressCaption(m_file));
    SetProgressBarWidth(0);
    ProgressBar bar;
    // The progress window goes away however the read ends; a read that did not finish leaves
    // no partial cache behind to be taken for the whole area later.
    struct EndOfRead
    {
        OutlineCache &cache;
        bool finished = false;
        ~EndOfRead()
        {
            HideProgress();
            if (!finished)
                cache.clear();
        }
    } endOfRead{m_cache};

    QFile in(m_file);
    if (!in.open(QIODevice::ReadOnly)) {
        addError(result, m_file,
                 QStringLiteral("Cannot read outline file ") + m_file + QStringLiteral(": ") + in.errorString());
        return result;
    }
    // Read whole: one large read is fast, and a file another program shortens meanwhile
    // cannot pull the memory away under the parser as a mapping could.
    const qint64 size = in.size();
    const QByteArray bytes = in.readAll();
    const uchar *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 available = bytes.size();
    if (available != size)
        addError(result, m_file,
                 QStringLiteral("Cannot read outline file ") + m_file + QStringLiteral(": ") + in.errorString());

    m_cache.area = view;
    QByteArray whole;
    {
        Pass pass(view, projection, sink, &m_cache, result);
        if (IsTextOutline(m_file)) {
            PackedCopy copy;
            if (!m_conversionFile.isEmpty()) {
                const QString target = m_conversionFile;
                // At most one copy per loading of the map window.
                m_conversionFile.clear();
                const Result<> allowed = checkPackedCopyTarget(target);
                if (QFileInfo(target).canonicalFilePath() == QFileInfo(m_file).canonicalFilePath())
                    addError(result, target,
                             QStringLiteral("Packed copy not written over the outline file ") + target);
                else if (!allowed)
                    addError(result, target,
                             QStringLiteral("Packed copy not written over ") + target + QStringLiteral(": ") +
                                 allowed.reason());
                else if (!copy.open(target))
                    addError(result, target,
                             QStringLiteral("Cannot write packed copy ") + target + QStringLiteral(": ") +
                                 copy.errorString());
            }
            RecordWriter records(available);
            const double total = double(size);
            qint64 bytesRead = 0;
            bool lonFirst = false;
            double shiftLat = 0, shiftLon = 0;
            auto progress = [&] { bar.set(total > 0 ? double(bytesRead) / total : 1.0); };
            const char *p = reinterpret_cast<const char *>(data);
            const char *end = p + available;
            Q_ASSERT(*end == '\0'); // a QByteArray ends in a NUL: the number loops stop there
            while (p < end) {
                double a, c;
                // Nearly every line is two plain numbers and its end: read them in one walk
                // over the line's characters. After a tab the rest must hold no blank, or the
                // first number would run to that blank; a plain number up to the line's end
                // holds none.
                const char *q = p, *r = nullptr;
                const bool plain = plainNumber(q, end, a) && (*q == ' ' || *q == '\t') &&
                                   plainNumber(r = q + 1, end, c) && (*r == '\n' || *r == '\r' || r == end);
                Fields f;
                if (plain) {
                    bytesRead += r - p;
                    p = nextLine(r, end);
                } else {
                    // Any other line: trimmed, then split and read by the general rule.
                    const char *eol = lineEnd(p, end);
                    const char *b = p, *e = eol;
                    bytesRead += e - b;
                    p = nextLine(eol, end);
                    while (b < e && isBlank(*b))
                        ++b;
                    while (e > b && isBlank(e[-1]))
                        --e;
                    const QByteArrayView line(b, e - b);
                    if (!line.isEmpty() && line.front() == '#') {
                        // From here on every point line is longitude first.
                        pass.penUp();
                        lonFirst = true;
                        progress();
                        records.record(0, 0);
                        pass.storeBreak();
                        continue;
                    }
                    f = splitPointLine(line);
                    a = LeadingNumber(f.first);
                    c = LeadingNumber(f.second);
                }
                const double lat = lonFirst ? c : a;
                const double lon = lonFirst ? a : c;
                if (lat == 0 && lon == 0) {
                    pass.penUp();
                    pass.storeBreak();
                    progress();
                    records.record(0, 0);
                    // The break may carry the shift for the lines that follow; without it the
                    // shift goes back to 0.
                    shiftLat = LeadingNumber(nextCommaField(f.rest));
                    shiftLon = LeadingNumber(nextCommaField(f.rest));
                    continue;
                }
                const double shiftedLat = lat + shiftLat;
                const double shiftedLon = lon + shiftLon;
                records.record(float(shiftedLat), float(shiftedLon));
                pass.point(shiftedLat, shiftedLon, progress);
            }
            whole = records.take();
            if (copy.isOpen() && !copy.finish(whole))
                addError(result, copy.fileName(), QStringLiteral("Cannot write packed copy ") + copy.errorString());
        } else {
            const qint64 records = available / 8;
            const double total = double(size / 8);
            auto progress = [&] {
                const int handled = result.drawn + result.skipped + result.breaks;
                bar.set(total > 0 ? handled / total : 1.0);
            };
            for (qint64 i = 0; i < records; ++i) {
                const uchar *r = data + i * 8;
                pass.point(floatAt(r), floatAt(r + 4), progress);
            }
            // The records are the whole outline as it is kept; the buffer is shared, not copied.
            whole = available == records * 8 ? bytes : bytes.first(records * 8);
        }
    }
    in.close();
    endOfRead.finished = true;
    m_whole.setRecords(std::move(whole));
    m_wholeRead = true;

    if (m_cache.capacity == -1)
        m_cache.capacity = 0;
    if (m_cache.count > 0 && m_cache.capacity == 0)
        m_cache.capacity = m_cache.count;
    if (!m_cache.filled())
        m_cache.clear();
    return result;
}

OutlineResult MapOutline::drawWhole(const MapBounds &view, const MapProjection &projection, OutlineSink &sink)
{
    if (!m_wholeRead)
        return draw(view, projection, sink);
    return m_whole.draw(view, projection, sink);
}

// --- The whole outline in memory -------------------------------------------------------------

namespace {

inline void pointAt(const char *records, qsizetype i, float &lat, float &lon)
{
    const uchar *r = reinterpret_cast<const uchar *>(records) + i * 8;
    lat = floatAt(r);
    lon = floatAt(r + 4);
}

// A record that ends a run of joined points: a break, or a value no view can hold.
inline bool endsRun(float lat, float lon)
{
    return (lat == 0 && lon == 0) || !std::isfinite(lat) || !std::isfinite(lon);
}

// floor for values well inside the int range, without a library call per point.
inline int floorInt(double v)
{
    const int i = int(v);
    return i - (v < i);
}

// Collects the runs of one draw and hands them to the sink: long runs as polylines, short
// ones (most of a small-scale chart) as separate lines in large batches.
class RunSink
{
public:
    RunSink(OutlineSink &sink, const MapProjection &p)
        : m_sink(sink), m_west(p.west()), m_north(p.north()), m_xs(p.xScale()), m_ys(p.yScale()),
          m_longRun(sink.takesShortPolylines() ? 2 : kLongRun)
    {
        m_run.reserve(kLongRun * 4);
        m_pairs.reserve(kPairBatch * 2);
    }
    ~RunSink()
    {
        endRun();
        flushPairs();
    }
    void add(float lat, float lon)
    {
        const QPointF p((double(lon) - m_west) * m_xs, (m_north - double(lat)) * m_ys);
        ++drawn;
        // A point in the same surface unit as the last one adds nothing a line of width 1 can
        // show: it takes the last one's place, so the run still ends where it ends.
        const int px = floorInt(p.x()), py = floorInt(p.y());
        if (m_run.size() >= 2 && px == m_lastX && py == m_lastY) {
            m_run.back() = p;
            return;
        }
        m_lastX = px;
        m_lastY = py;
        m_run.push_back(p);
    }
    void endRun()
    {
        const size_t n = m_run.size();
        if (n >= m_longRun) {
            m_sink.polyline(m_run.data(), int(n));
        } else if (n >= 2) {
            for (size_t i = 1; i < n; ++i) {
                m_pairs.push_back(m_run[i - 1]);
                m_pairs.push_back(m_run[i]);
            }
            if (m_pairs.size() >= kPairBatch * 2)
                flushPairs();
        }
        m_run.clear();
    }
    int drawn = 0;

private:
    static constexpr size_t kLongRun = 32;
    static constexpr size_t kPairBatch = 8192;
    void flushPairs()
    {
        if (!m_pairs.empty())
            m_sink.lines(m_pairs.data(), int(m_pairs.size() / 2));
        m_pairs.clear();
    }
    OutlineSink &m_sink;
    double m_west, m_north, m_xs, m_ys;
    std::vector<QPointF> m_run;
    std::vector<QPointF> m_pairs;
    int m_lastX = 0, m_lastY = 0; // the surface unit of the run's last point
    size_t m_longRun;             // runs this long go to the sink as polylines
};

} // namespace

void OutlineMemory::setRecords(QByteArray records)
{
    clear();
    m_records = std::move(records);
}

void OutlineMemory::clear()
{
    m_records = QByteArray();
    for (Level &l : m_levels)
        l = Level{};
    m_prepared = false;
}

double OutlineMemory::toleranceOf(int level)
{
    // Level 1 keeps detail down to 1/1024 of a degree (about 100 m, the spacing of a
    // full-resolution shoreline); each level above doubles it, up to 1/8 of a degree.
    return level == 0 ? 0 : std::ldexp(1.0, level - 1) / 1024;
}

int OutlineMemory::levelFor(const MapProjection &projection)
{
    if (!projection.isValid())
        return 0;
    prepare();
    // Half a surface unit along the finer axis, in degrees: a level made from a coarser one
    // strays at most twice its tolerance, so the drawing stays within one unit of the outline.
    const double halfUnit = 0.5 / std::max(projection.xScale(), projection.yScale());
    int level = 0;
    for (int l = 1; l < kLevels; ++l)
        if (toleranceOf(l) <= halfUnit)
            level = l;
    return m_levels[level].use;
}

qsizetype OutlineMemory::pointsAt(int level)
{
    prepare();
    return m_levels[m_levels[level].use].count;
}

qsizetype OutlineMemory::extraBytes() const
{
    qsizetype n = 0;
    for (const Level &l : m_levels)
        n += l.pairs * 2 * qsizetype(sizeof(float)) + qsizetype(l.chunks.size() * sizeof(Chunk));
    return n;
}

namespace {

// Radial simplification of `count` source points read by `at`: within a segment a point is kept
// when it lies more than the tolerance (in latitude or longitude) from the last point kept, and
// the segment's last point is always kept. The kept points go to `out` as latitude, longitude
// pairs with (0, 0) after each segment; returns the number of pairs written and, in `kept`,
// the points among them. Written without a branch on the data, which is as unpredictable as a
// coastline.
template <class At> qsizetype simplify(qsizetype count, At &&at, float tolerance, float *out, qsizetype &kept)
{
    qsizetype k = 0;
    kept = 0;
    bool open = false, lastKept = true;
    float keptLat = 0, keptLon = 0, lastLat = 0, lastLon = 0;
    auto endSegment = [&] {
        if (!open)
            return;
        if (!lastKept) {
            out[2 * k] = lastLat;
            out[2 * k + 1] = lastLon;
            ++k;
            ++kept;
        }
        out[2 * k] = 0;
        out[2 * k + 1] = 0;
        ++k;
        open = false;
    };
    for (qsizetype i = 0; i < count; ++i) {
        float lat, lon;
        at(i, lat, lon);
        if (endsRun(lat, lon)) {
            endSegment();
            continue;
        }
        const bool keep = !open || std::abs(lat - keptLat) > tolerance || std::abs(lon - keptLon) > tolerance;
        out[2 * k] = lat;
        out[2 * k + 1] = lon;
        k += keep;
        kept += keep;
        keptLat = keep ? lat : keptLat;
        keptLon = keep ? lon : keptLon;
        lastKept = keep;
        lastLat = lat;
        lastLon = lon;
        open = true;
    }
    endSegment();
    return k;
}

// Cuts the runs of joined points read by `at` into chunks of at most kChunk points with their
// bounds; the next chunk of a run starts at the last point of the one before, so the two stay
// joined.
template <class Chunk, int kChunk, class At>
void cutChunks(qsizetype count, At &&at, std::vector<Chunk> &chunks)
{
    Chunk c;
    int inChunk = 0;
    for (qsizetype i = 0; i < count; ++i) {
        float lat, lon;
        at(i, lat, lon);
        if (endsRun(lat, lon)) {
            if (inChunk >= 2)
                chunks.push_back(c);
            inChunk = 0;
            continue;
        }
        if (inChunk == 0) {
            c = Chunk{qint32(i), qint32(i), lat, lat, lon, lon};
            inChunk = 1;
            continue;
        }
        c.last = qint32(i);
        c.south = std::min(c.south, lat);
        c.north = std::max(c.north, lat);
        c.west = std::min(c.west, lon);
        c.east = std::max(c.east, lon);
        if (++inChunk == kChunk) {
            chunks.push_back(c);
            c = Chunk{qint32(i), qint32(i), lat, lat, lon, lon};
            inChunk = 1;
        }
    }
    if (inChunk >= 2)
        chunks.push_back(c);
}

} // namespace

void OutlineMemory::prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    const char *records = m_records.constData();
    const qsizetype n = recordCount();
    auto fromRecords = [records](qsizetype i, float &lat, float &lon) { pointAt(records, i, lat, lon); };
    auto fromPairs = [](const float *p) {
        return [p](qsizetype i, float &lat, float &lon) {
            lat = p[2 * i];
            lon = p[2 * i + 1];
        };
    };

    Level &whole = m_levels[0];
    whole.chunks.reserve(size_t(n / (kChunk - 1)) + 64);
    cutChunks<Chunk, kChunk>(n, fromRecords, whole.chunks);
    for (qsizetype i = 0; i < n; ++i) {
        float lat, lon;
        pointAt(records, i, lat, lon);
        whole.count += !endsRun(lat, lon);
    }
    whole.use = 0;

    // Each level from the last one made; a level that keeps more than 60 % of that one's
    // points is not worth its memory, and the finer one stands in for it.
    int source = 0;
    std::unique_ptr<float[]> scratch;
    for (int l = 1; l < kLevels; ++l) {
        const qsizetype sourceEntries = source == 0 ? n : m_levels[source].pairs;
        if (!scratch)
            scratch.reset(new float[size_t(2 * (sourceEntries + 1))]);
        qsizetype kept = 0;
        const qsizetype pairs = source == 0
                                    ? simplify(n, fromRecords, float(toleranceOf(l)), scratch.get(), kept)
                                    : simplify(sourceEntries, fromPairs(m_levels[source].points.get()),
                                               float(toleranceOf(l)), scratch.get(), kept);
        Level &level = m_levels[l];
        if (kept > m_levels[source].count * 6 / 10) {
            level.use = source;
            level.count = m_levels[source].count;
            continue;
        }
        level.points.reset(new float[size_t(2 * pairs)]);
        std::copy(scratch.get(), scratch.get() + 2 * pairs, level.points.get());
        level.pairs = pairs;
        level.count = kept;
        level.use = l;
        cutChunks<Chunk, kChunk>(pairs, fromPairs(level.points.get()), level.chunks);
        level.chunks.shrink_to_fit();
        source = l;
    }
}

OutlineResult OutlineMemory::draw(const MapBounds &view, const MapProjection &projection, OutlineSink &sink)
{
    OutlineResult result;
    result.fromCache = true;
    if (m_records.isEmpty() || !projection.isValid())
        return result;
    const int level = levelFor(projection);
    const Level &l = m_levels[level];
    const char *records = m_records.constData();
    const float *points = l.points.get();
    auto at = [&](qint32 i, float &lat, float &lon) {
        if (level == 0) {
            pointAt(records, i, lat, lon);
        } else {
            lat = points[2 * size_t(i)];
            lon = points[2 * size_t(i) + 1];
        }
    };
    RunSink runs(sink, projection);
    for (const Chunk &c : l.chunks) {
        // The visibility test uses the view's edges as stored, as every other test does.
        if (c.north < view.bottom || c.south > view.top || c.east < view.left || c.west > view.right)
            continue;
        const bool inside =
            c.south >= view.bottom && c.north <= view.top && c.west >= view.left && c.east <= view.right;
        for (qint32 i = c.first; i <= c.last; ++i) {
            float lat, lon;
            at(i, lat, lon);
            if (inside || view.contains(lat, lon)) {
                runs.add(lat, lon);
            } else {
                runs.endRun();
                ++result.skipped;
            }
        }
        runs.endRun();
    }
    result.drawn = runs.drawn;
    return result;
}

} // namespace brisca
