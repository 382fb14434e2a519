#include "print/kneeboard.h"

#include "format/simulator_number.h"
#include "base/file_safety.h"
#include "route/flight_plan.h"
#include "format/formats.h"
#include "store/profile_store.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace brisca {

namespace {

enum Column { Number, Name, Lat, Long, Alt, Speed, Hdg, Dist, Leg, Eta, Clock, ColumnCount };
constexpr std::array<const char *, ColumnCount> kHeads{
    "#", "Name", "Lat", "Long", "Alt (ft)", "Speed (mph)", "Hdg", "Dist", "Leg", "ETA", "Clock",
};

// Sizes in points: the body is read at arm's length, so it shrinks below 10 points only when a
// path's figures would not fit the card otherwise, and never below 7.
constexpr qreal kBodyPoints = 10;
constexpr qreal kSmallestBodyPoints = 7;
constexpr qreal kTitlePoints = 14;
constexpr qreal kLegendPoints = 7.5;
constexpr int kMostNameLines = 3;
// The Name column keeps at least this much room, so a card never shows names a letter wide.
const QString kNarrowestName = QStringLiteral("Waypoint name");

QFont cardFont(qreal points, bool bold)
{
    QFont f;
    f.setPointSizeF(points);
    f.setBold(bold);
    // Unshaped text keeps "ff" and "fi" as two glyphs each, so what a pilot copies out of the
    // PDF ("Takeoff") is what the designer typed, not a ligature that readers drop.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// Widths of a font on the PDF, from a table of character advances: without shaping there is
// neither kerning nor ligature, so a Latin-1 text is as wide as its characters, and a path of
// thousands of rows is measured by additions instead of by laying each cell out.
class Widths
{
public:
    Widths(const QFont &font, QPaintDevice *device) : m_metrics(font, device)
    {
        for (int c = 0; c < 256; ++c)
            m_advance[size_t(c)] = m_metrics.horizontalAdvance(QChar(c));
    }
    qreal of(const QString &text) const
    {
        qreal w = 0;
        for (const QChar c : text) {
            if (c.unicode() > 0xff)
                return m_metrics.horizontalAdvance(text);
            w += m_advance[c.unicode()];
        }
        return w;
    }
    const QFontMetricsF &metrics() const { return m_metrics; }

private:
    QFontMetricsF m_metrics;
    std::array<qreal, 256> m_advance{};
};

// A name in at most `maxLines` lines of `width`, broken only at blanks. What does not fit ends
// the last line with "…" after its last whole word; a single word wider than the column is
// shortened with "…", the one case where a word loses letters.
QStringList wrapName(const QString &name, const Widths &widths, qreal width, int maxLines)
{
    if (widths.of(name) <= width)
        return {name};
    const QStringList words = name.simplified().split(u' ');
    const QString ellipsis = QStringLiteral("\u2026");
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString candidate = line.isEmpty() ? words[i] : line + u' ' + words[i];
        if (widths.of(candidate) <= width) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty() && lines.size() + 1 < maxLines) {
            lines << line;
            line.clear();
            --i; // the word starts the next line
            continue;
        }
        if (line.isEmpty() && lines.size() + 1 < maxLines) {
            // A word wider than the column, shortened on a line of its own; the words after it go on.
            lines << widths.metrics().elidedText(words[i], Qt::ElideRight, width);
            continue;
        }
        // The last line is full: it ends in "…" after the whole words that fit beside it.
        QString last = line.isEmpty() ? words[i] : line;
        while (widths.of(last + ellipsis) > width && last.contains(u' '))
            last.truncate(last.lastIndexOf(u' '));
        if (widths.of(last + ellipsis) > width)
            last = widths.metrics().elidedText(last + ellipsis, Qt::ElideRight, width);
        else
            last += ellipsis;
        lines << last;
        return lines;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

struct Formation
{
    QString pathReference; // its waypoint_path_id
    QString label;         // "Red Section (6000)"
};

// The formations of the mission in the order of their numbers, each with the path it flies.
std::vector<Formation> formationsOf(const QString &mission)
{
    std::map<qint64, QString> sections;
    for (const QString &s : ProfileSectionNames(mission)) {
        const qint64 n = fmt::numberedIndex(s, fmt::formation::prefix);
        if (n >= 0)
            sections.emplace(n, s);
    }
    std::vector<Formation> out;
    for (const auto &[n, s] : sections) {
        Formation f;
        f.pathReference = ReadMissionKeyAt(mission, s, fmt::formation::waypointPathId);
        if (f.pathReference.isEmpty())
            continue;
        const QString name = ReadMissionKeyAt(mission, s, fmt::formation::name);
        const QString id = ReadMissionKeyAt(mission, s, fmt::formation::id);
        f.label = name.isEmpty() ? s : name;
        if (!id.isEmpty())
            f.label += QStringLiteral(" (") + id + u')';
        out.push_back(std::move(f));
    }
    return out;
}

// "Flown by: ...", the formations whose waypoint_path_id names the path as the formation
// editor follows it (its first four characters are the path's id).
QString flownBy(const std::vector<Formation> &formations, const QString &pathId)
{
    QStringList labels;
    for (const Formation &f : formations)
        if (fmt::referenceMatches(fmt::reference::pathOfFormation, pathId, f.pathReference))
            labels << f.label;
    return labels.isEmpty() ? QStringLiteral("Flown by: no formation")
                            : QStringLiteral("Flown by: ") + labels.join(QStringLiteral(", "));
}

QString clockText(double minutesOfDay)
{
    const auto m = static_cast<long long>(std::fmod(std::floor(minutesOfDay), 24 * 60));
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

// The whole minutes of an ETA text ("12:30" -> 12): the running time cut to the minute, as the
// ETA column shows it.
double wholeMinutesOf(const QString &eta)
{
    bool ok = false;
    const double m = eta.section(u':', 0, 0).toDouble(&ok);
    return ok && std::isfinite(m) ? m : 0;
}

struct Card
{
    QString pathLine; // "Waypoint Path 0:5000"
    QString flownBy;
    std::vector<std::array<QString, ColumnCount>> rows;
};

Card cardOf(const PlannedPath &path, const std::vector<Formation> &formations, std::optional<int> clockStart)
{
    Card card;
    card.pathLine = QStringLiteral("Waypoint Path %1:%2").arg(path.index).arg(path.id);
    card.flownBy = flownBy(formations, path.id);
    card.rows.reserve(path.waypoints.size());
    for (const PlannedWaypoint &w : path.waypoints) {
        const fmt::Waypoint fields = fmt::parseWaypoint(w.value);
        std::array<QString, ColumnCount> r;
        r[Number] = QString::number(w.index);
        r[Name] = w.name;
        r[Lat] = fields.latitude;
        r[Long] = fields.longitude;
        r[Alt] = w.altitude;
        // Every waypoint's own speed, the last one's too; the flight plan names it only with a leg.
        // Text that is no number is shown as typed: a figure made from it would read as 0 mph.
        if (!IsSimulatorNumber(fields.speed))
            r[Speed] = fields.speed.trimmed();
        else if (w.hasLeg)
            r[Speed] = w.mph;
        else if (!fields.speed.trimmed().isEmpty())
            r[Speed] = MphText(ReadWaypointFix(w.value).speed);
        r[Hdg] = w.heading;
        r[Dist] = w.miles;
        r[Leg] = w.legTime;
        r[Eta] = w.eta;
        if (clockStart)
            r[Clock] = clockText(*clockStart + wholeMinutesOf(w.eta));
        card.rows.push_back(std::move(r));
    }
    return card;
}

// A font of the page frame with its metrics on the PDF, made once for all pages.
struct FrameFont
{
    FrameFont(qreal points, bool bold, QPaintDevice *device) : font(cardFont(points, bold)), metrics(font, device) {}
    QFont font;
    QFontMetricsF metrics;
};

// Paints the cards of every path, each from a new page. Everything on a page is placed by
// arithmetic: the columns are measured once per path, the rows share one height, and a page
// holds as many whole rows as fit between its header and its legend.
class CardPainter
{
public:
    CardPainter(QPdfWriter &pdf, QPainter &painter, const QString &title, std::optional<int> clockStart)
        : m_pdf(pdf), m_p(painter), m_title(title), m_clock(clockStart.has_value()),
          m_pt(pdf.resolution() / 72.0), m_page(pdf.pageLayout().paintRectPixels(pdf.resolution())),
          m_titleFont(kTitlePoints, true, &pdf), m_lineFont(kBodyPoints, true, &pdf),
          m_plainFont(kBodyPoints, false, &pdf), m_legendFont(kLegendPoints, false, &pdf)
    {
        m_legend = QStringLiteral("Alt in feet; Speed in mph; Hdg in degrees and Dist in statute miles to the next "
                                  "waypoint; Leg and ETA in minutes:seconds, ETA from waypoint 0");
        if (m_clock)
            m_legend += QStringLiteral("; Clock is the time of day at the waypoint, from the mission's time %1")
                            .arg(clockText(*clockStart));
        m_legend += u'.';
        // The legend in two lines at most, broken at blanks like the names.
        m_legendLines = wrapName(m_legend, Widths(m_legendFont.font, &m_pdf), m_page.width(), 2);
        m_legendHeight = m_legendLines.size() * m_legendFont.metrics.lineSpacing() + 3 * m_pt;
        m_headerHeight = m_titleFont.metrics.lineSpacing() + 2 * m_plainFont.metrics.lineSpacing() + 4 * m_pt;
    }

    void paint(const Card &card, bool firstCard)
    {
        measure(card);
        const qreal tableTop = m_headerHeight + m_headRowHeight;
        const qreal tableBottom = m_page.height() - m_legendHeight;
        const qsizetype rowsPerPage = std::max<qsizetype>(1, qsizetype((tableBottom - tableTop) / m_rowHeight));
        const qsizetype rows = qsizetype(card.rows.size());
        const qsizetype pages = std::max<qsizetype>(1, (rows + rowsPerPage - 1) / rowsPerPage);
        for (qsizetype page = 0; page < pages; ++page) {
            if (!firstCard || page > 0)
                m_pdf.newPage();
            paintPageFrame(card, page, pages);
            const qsizetype end = std::min(rows, (page + 1) * rowsPerPage);
            qreal top = tableTop;
            for (qsizetype r = page * rowsPerPage; r < end; ++r, top += m_rowHeight)
                paintRow(card, size_t(r), top, (r - page * rowsPerPage) % 2 == 1);
        }
    }

private:
    bool shown(int column) const { return column != Clock || m_clock; }

    // Column widths for this path's figures at the body size, shrinking the body (down to the
    // smallest size) when the figures and the narrowest Name column would overflow the card.
    void measure(const Card &card)
    {
        qreal points = kBodyPoints;
        for (int attempt = 0; attempt < 2; ++attempt) {
            m_body = cardFont(points, false);
            m_head = cardFont(points, true);
            const Widths body(m_body, &m_pdf), head(m_head, &m_pdf);
            m_pad = 0.35 * body.metrics().height();
            m_cellWidths.assign(card.rows.size(), {});
            std::array<qreal, ColumnCount> widest{};
            for (int c = 0; c < ColumnCount; ++c)
                if (shown(c))
                    widest[size_t(c)] = head.of(QString::fromLatin1(kHeads[size_t(c)]));
            for (size_t r = 0; r < card.rows.size(); ++r)
                for (int c = 0; c < ColumnCount; ++c) {
                    if (c == Name || !shown(c))
                        continue;
                    const qreal w = body.of(card.rows[r][size_t(c)]);
                    m_cellWidths[r][size_t(c)] = w;
                    widest[size_t(c)] = std::max(widest[size_t(c)], w);
                }
            // A figure column is a fifth of the card at most: a text typed into a number field
            // is shortened with "…" rather than pushing the other columns off the card.
            for (int c = 0; c < ColumnCount; ++c)
                if (c != Name && shown(c))
                    widest[size_t(c)] = std::min(widest[size_t(c)],
                                                 std::max(head.of(QString::fromLatin1(kHeads[size_t(c)])),
                                                          m_page.width() / 5 - 2 * m_pad));
            qreal figures = 0;
            for (int c = 0; c < ColumnCount; ++c)
                if (c != Name && shown(c)) {
                    m_widths[size_t(c)] = widest[size_t(c)] + 2 * m_pad;
                    figures += m_widths[size_t(c)];
                } else {
                    m_widths[size_t(c)] = 0;
                }
            const qreal narrowest = std::max(body.of(kNarrowestName), widest[Name]) + 2 * m_pad;
            if (figures + narrowest > m_page.width() && attempt == 0 && points > kSmallestBodyPoints) {
                // Widths grow with the size: one step to the size that fits, then measured again.
                points = std::max(kSmallestBodyPoints, points * m_page.width() / (figures + narrowest));
                continue;
            }
            m_widths[Name] = std::max(narrowest, m_page.width() - figures);
            // The names, wrapped at blanks; every row takes as many lines as the longest needs.
            m_names.assign(card.rows.size(), {});
            int lines = 1;
            for (size_t r = 0; r < card.rows.size(); ++r) {
                const QString &name = card.rows[r][Name];
                if (body.of(name) + 2 * m_pad > m_widths[Name]) {
                    m_names[r] = wrapName(name, body, m_widths[Name] - 2 * m_pad, kMostNameLines);
                    lines = std::max(lines, int(m_names[r].size()));
                }
            }
            m_lineSpacing = body.metrics().lineSpacing();
            m_ascent = body.metrics().ascent();
            m_rowHeight = lines * m_lineSpacing + m_pad;
            m_headRowHeight = head.metrics().lineSpacing() + m_pad;
            m_headAscent = head.metrics().ascent();
            break;
        }
        qreal x = 0;
        for (int c = 0; c < ColumnCount; ++c) {
            m_left[size_t(c)] = x;
            x += m_widths[size_t(c)];
        }
    }

    // The title, the path and its formations, the page count, the header row and the legend.
    void paintPageFrame(const Card &card, qsizetype page, qsizetype pages)
    {
        const qreal width = m_page.width();
        const QFont &title = m_titleFont.font, &line = m_lineFont.font, &plain = m_plainFont.font,
                    &legend = m_legendFont.font;
        const QFontMetricsF &titleM = m_titleFont.metrics, &lineM = m_lineFont.metrics,
                            &plainM = m_plainFont.metrics, &legendM = m_legendFont.metrics;
        qreal y = titleM.ascent();
        m_p.setPen(Qt::black);
        m_p.setFont(title);
        m_p.drawText(QPointF(0, y), titleM.elidedText(m_title, Qt::ElideRight, width));
        y += titleM.descent() + lineM.leading() + lineM.ascent();
        const QString count = QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages);
        m_p.setFont(plain);
        const qreal countWidth = plainM.horizontalAdvance(count);
        m_p.drawText(QPointF(width - countWidth, y), count);
        m_p.setFont(line);
        m_p.drawText(QPointF(0, y), lineM.elidedText(card.pathLine, Qt::ElideRight, width - countWidth - 6 * m_pt));
        y += plainM.lineSpacing();
        m_p.setFont(plain);
        m_p.drawText(QPointF(0, y), plainM.elidedText(card.flownBy, Qt::ElideRight, width));

        const qreal headTop = m_headerHeight;
        m_p.fillRect(QRectF(0, headTop, tableWidth(), m_headRowHeight), QColor(0xd0, 0xd0, 0xd0));
        m_p.setFont(m_head);
        const QFontMetricsF headM(m_head, &m_pdf);
        const qreal base = headTop + m_pad / 2 + m_headAscent;
        for (int c = 0; c < ColumnCount; ++c) {
            if (!shown(c))
                continue;
            const QString text = QString::fromLatin1(kHeads[size_t(c)]);
            m_p.drawText(QPointF(cellX(c, headM.horizontalAdvance(text)), base), text);
        }

        m_p.setFont(legend);
        qreal legendBase = m_page.height() - legendM.descent() - (m_legendLines.size() - 1) * legendM.lineSpacing();
        for (const QString &l : m_legendLines) {
            m_p.drawText(QPointF(0, legendBase), l);
            legendBase += legendM.lineSpacing();
        }
        m_p.setFont(m_body);
    }

    qreal tableWidth() const { return m_left[ColumnCount - 1] + m_widths[ColumnCount - 1]; }

    // Names and positions start at the left of their cells, the other figures end at the right.
    qreal cellX(int column, qreal textWidth) const
    {
        const bool left = column == Name || column == Lat || column == Long;
        return left ? m_left[size_t(column)] + m_pad : m_left[size_t(column)] + m_widths[size_t(column)] - m_pad - textWidth;
    }

    void paintRow(const Card &card, size_t r, qreal top, bool shaded)
    {
        if (shaded)
            m_p.fillRect(QRectF(0, top, tableWidth(), m_rowHeight), QColor(0xee, 0xee, 0xee));
        const auto &cells = card.rows[r];
        const qreal base = top + m_pad / 2 + m_ascent;
        for (int c = 0; c < ColumnCount; ++c) {
            if (!shown(c))
                continue;
            if (c == Name) {
                if (m_names[r].isEmpty()) {
                    m_p.drawText(QPointF(cellX(c, 0), base), cells[Name]);
                } else {
                    qreal b = base;
                    for (const QString &l : m_names[r]) {
                        m_p.drawText(QPointF(cellX(c, 0), b), l);
                        b += m_lineSpacing;
                    }
                }
                continue;
            }
            const QString &text = cells[size_t(c)];
            if (text.isEmpty())
                continue;
            // A device pixel of slack: the widest cell of a column fits it, rounding aside.
            const qreal room = m_widths[size_t(c)] - 2 * m_pad + 1;
            if (m_cellWidths[r][size_t(c)] <= room) {
                m_p.drawText(QPointF(cellX(c, m_cellWidths[r][size_t(c)]), base), text);
            } else {
                const QFontMetricsF metrics(m_body, &m_pdf);
                const QString shortened = metrics.elidedText(text, Qt::ElideRight, room);
                m_p.drawText(QPointF(cellX(c, metrics.horizontalAdvance(shortened)), base), shortened);
            }
        }
    }

    QPdfWriter &m_pdf;
    QPainter &m_p;
    QString m_title, m_legend;
    QStringList m_legendLines;
    qreal m_legendHeight = 0;
    bool m_clock;
    qreal m_pt; // device pixels per point
    QRectF m_page;
    FrameFont m_titleFont, m_lineFont, m_plainFont, m_legendFont;
    qreal m_headerHeight = 0; // title, path and formations above the header row
    QFont m_body, m_head;
    qreal m_pad = 0, m_lineSpacing = 0, m_ascent = 0, m_rowHeight = 0, m_headRowHeight = 0, m_headAscent = 0;
    std::array<qreal, ColumnCount> m_widths{}, m_left{};
    std::vector<std::array<qreal, ColumnCount>> m_cellWidths;
    std::vector<QStringList> m_names; // wrapped names; empty where the name fits one line
};

} // namespace

std::optional<int> ClockMinutesOf(const QString &missionTime)
{
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,2}):?(\\d{2})$"));
    const QRegularExpressionMatch m = clock.match(missionTime.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(1).toInt(), minutes = m.captured(2).toInt();
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

Result<> WriteKneeboard(const QString &mission, const QString &pdfPath)
{
    if (!checkInput(mission)) {
        return Refusal{mission, QStringLiteral("Cannot read ") + mission};
    }
    const std::vector<PlannedPath> plan = FlightPlanOf(mission);
    if (plan.empty()) {
        return Refusal{mission, mission + QStringLiteral(": no waypoint path to print (waypoint_path.0 has no id)")};
    }
    const QFileInfo target(pdfPath);
    if (pdfPath.isEmpty() || !target.absoluteDir().exists()) {
        return Refusal{pdfPath, QStringLiteral("Cannot write %1: its folder does not exist").arg(pdfPath)};
    }
    if (fileKind(pdfPath) == FileKind::Folder) {
        return Refusal{pdfPath, QStringLiteral("Cannot write %1: it is a folder").arg(pdfPath)};
    }
    QString title = ReadMissionKeyAt(mission, fmt::mission::section, fmt::mission::title);
    if (title.isEmpty())
        title = QFileInfo(mission).fileName();
    const std::optional<int> clockStart =
        ClockMinutesOf(ReadMissionKeyAt(mission, fmt::mission::section, fmt::mission::time));
    const std::vector<Formation> formations = formationsOf(mission);

    // The cards are made in memory and written once they are all drawn: a file gets a new copy
    // renamed over it, so a failed write leaves the old file as it was, and a FIFO or a device
    // is written into rather than replaced by a file.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(1200);
        // Landscape, so the figures of a waypoint stand in one row at a size read at arm's length.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
        pdf.setTitle(QFileInfo(mission).fileName());
        pdf.setCreator(QStringLiteral("Brisca Mission Editor"));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            return Refusal{pdfPath, QStringLiteral("Cannot write ") + pdfPath};
        }
        CardPainter cards(pdf, painter, title, clockStart);
        bool first = true;
        for (const PlannedPath &path : plan) {
            cards.paint(cardOf(path, formations, clockStart), first);
            first = false;
        }
        painter.end();
    }
    if (bytes.isEmpty()) {
        return Refusal{pdfPath, QStringLiteral("Cannot write ") + pdfPath};
    }
    if (const Result<> written = writeOutputFile(target.absoluteFilePath(), bytes); !written) {
        return Refusal{pdfPath, QStringLiteral("Cannot write %1: %2").arg(pdfPath, written.reason())};
    }
    return {};
}

} // namespace brisca
