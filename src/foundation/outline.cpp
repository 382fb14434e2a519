#include "foundation/outline.h"

#include "foundation/app_state.h"
#include "foundation/text.h"
#include "foundation/progress.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <charconv>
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

void appendFloat(QByteArray &out, float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    char le[4];
    qToLittleEndian(bits, le);
    out.append(le, 4);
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
// leaves a half-written file under the configured name.
class PackedCopy
{
public:
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        m_open = m_file.open(QIODevice::WriteOnly);
        m_buffer.reserve(kFlushSize + 16);
        return m_open;
    }
    bool isOpen() const { return m_open; }
    void record(float lat, float lon)
    {
        if (!m_open)
            return;
        appendFloat(m_buffer, lat);
        appendFloat(m_buffer, lon);
        if (m_buffer.size() >= kFlushSize)
            flush();
    }
    // False when any write failed; the previous file under that name then stays.
    bool finish()
    {
        if (!m_open)
            return true;
        flush();
        m_open = false;
        if (m_failed) {
            m_file.cancelWriting();
            m_file.commit();
            return false;
        }
        return m_file.commit();
    }
    QString errorString() const { return m_file.errorString(); }

private:
    static constexpr qsizetype kFlushSize = 1 << 20;
    void flush()
    {
        if (!m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
    }
    QSaveFile m_file;
    QByteArray m_buffer;
    bool m_open = false;
    bool m_failed = false;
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

    // Progress is reported through `progress` every 2500 points handled.
    template <class Progress> void point(double lat, double lon, Progress &&progress)
    {
        const int handled = m_result.drawn + m_result.skipped + m_result.breaks;
        if (handled != 0 && handled % 2500 == 0)
            progress();
        const bool isBreak = lat == 0 && lon == 0;
        if (!isBreak && !m_view.contains(lat, lon)) {
            penUp();
            ++m_result.skipped;
            return;
        }
        if (m_cache)
            cachePoint(lat, lon);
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

    void place(double lat, double lon)
    {
        // The pen goes down on the first point of a segment; each later point adds a line.
        m_segment.emplace_back((lon - m_west) * m_xs, (m_north - lat) * m_ys);
        if (m_segment.size() >= kBatch) {
            const QPointF last = m_segment.back();
            penUp();
            m_segment.push_back(last);
        }
    }

    void cachePoint(double lat, double lon)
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

void addError(OutlineResult &r, const QString &message)
{
    ++r.errors;
    r.lastError = message;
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
        addError(result, QStringLiteral("Cannot read outline file ") + m_file + QStringLiteral(": ") +
                             in.errorString());
        return result;
    }
    // Read whole: one large read is fast, and a file another program shortens meanwhile
    // cannot pull the memory away under the parser as a mapping could.
    const qint64 size = in.size();
    const QByteArray bytes = in.readAll();
    const uchar *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 available = bytes.size();
    if (available != size)
        addError(result, QStringLiteral("Cannot read outline file ") + m_file + QStringLiteral(": ") +
                             in.errorString());

    m_cache.area = view;
    {
        Pass pass(view, projection, sink, &m_cache, result);
        if (IsTextOutline(m_file)) {
            PackedCopy copy;
            if (!m_conversionFile.isEmpty()) {
                const QString target = m_conversionFile;
                // At most one copy per loading of the map window.
                m_conversionFile.clear();
                if (QFileInfo(target).canonicalFilePath() == QFileInfo(m_file).canonicalFilePath())
                    addError(result,
                             QStringLiteral("Packed copy not written over the outline file ") + target);
                else if (!copy.open(target))
                    addError(result, QStringLiteral("Cannot write packed copy ") + target +
                                         QStringLiteral(": ") + copy.errorString());
            }
            const double total = double(size);
            qint64 bytesRead = 0;
            bool lonFirst = false;
            double shiftLat = 0, shiftLon = 0;
            auto progress = [&] { bar.set(total > 0 ? double(bytesRead) / total : 1.0); };
            const char *p = reinterpret_cast<const char *>(data);
            const char *end = p + available;
            while (p < end) {
                // A line ends at LF, CR or CR LF; its end is not counted as read.
                const char *eol = p;
                while (eol < end && *eol != '\n' && *eol != '\r')
                    ++eol;
                const char *b = p, *e = eol;
                bytesRead += e - b;
                p = eol;
                if (p < end && *p == '\r')
                    ++p;
                if (p < end && *p == '\n' && (p == eol || *eol == '\r'))
                    ++p;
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
                    copy.record(0, 0);
                    pass.storeBreak();
                    continue;
                }
                Fields f = splitPointLine(line);
                const double a = LeadingNumber(f.first);
                const double c = LeadingNumber(f.second);
                const double lat = lonFirst ? c : a;
                const double lon = lonFirst ? a : c;
                if (lat == 0 && lon == 0) {
                    pass.penUp();
                    pass.storeBreak();
                    progress();
                    copy.record(0, 0);
                    // The break may carry the shift for the lines that follow; without it the
                    // shift goes back to 0.
                    shiftLat = LeadingNumber(nextCommaField(f.rest));
                    shiftLon = LeadingNumber(nextCommaField(f.rest));
                    continue;
                }
                const double shiftedLat = lat + shiftLat;
                const double shiftedLon = lon + shiftLon;
                copy.record(float(shiftedLat), float(shiftedLon));
                pass.point(shiftedLat, shiftedLon, progress);
            }
            if (copy.isOpen() && !copy.finish())
                addError(result, QStringLiteral("Cannot write packed copy ") + copy.errorString());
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
        }
    }
    in.close();
    endOfRead.finished = true;

    if (m_cache.capacity == -1)
        m_cache.capacity = 0;
    if (m_cache.count > 0 && m_cache.capacity == 0)
        m_cache.capacity = m_cache.count;
    if (!m_cache.filled())
        m_cache.clear();
    return result;
}

} // namespace brisca
