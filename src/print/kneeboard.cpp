#include "print/kneeboard.h"

#include "foundation/file_safety.h"
#include "foundation/flight_plan.h"
#include "foundation/formats.h"
#include "foundation/profile_store.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace brisca {

namespace {

// A table cell; a figure is never broken over two lines, a name or a heading may wrap.
QString cell(const QString &text, bool figure = true, const char *tag = "td")
{
    const QString t = QString::fromLatin1(tag);
    return QLatin1Char('<') + t +
           (figure ? QStringLiteral(" style=\"white-space: nowrap\">") : QStringLiteral(">")) +
           text.toHtmlEscaped() + QStringLiteral("</") + t + QLatin1Char('>');
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QString KneeboardHtml(const QString &mission)
{
    const std::vector<PlannedPath> plan = FlightPlanOf(mission);
    if (plan.empty())
        return {};
    QString title = ReadMissionKeyAt(mission, fmt::mission::section, fmt::mission::title);
    if (title.isEmpty())
        title = QFileInfo(mission).fileName();
    QString html = QStringLiteral("<html><body>");
    bool first = true;
    for (const PlannedPath &path : plan) {
        // Each card is a page of its own, so a flight's card can be clipped to the knee alone.
        html += first ? QStringLiteral("<h2>") : QStringLiteral("<h2 style=\"page-break-before: always\">");
        first = false;
        html += title.toHtmlEscaped() + QStringLiteral("</h2>");
        html += QStringLiteral("<h3>Waypoint Path %1:%2</h3>").arg(path.index).arg(path.id.toHtmlEscaped());
        html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>");
        for (const char *head :
             {"WP", "Name", "Hdg (deg)", "Dist (mi)", "Leg", "ETA", "Alt (ft)", "Speed (mph)"})
            html += cell(QString::fromLatin1(head), false, "th");
        html += QStringLiteral("</tr>");
        for (const PlannedWaypoint &w : path.waypoints) {
            html += QStringLiteral("<tr>") + cell(QString::number(w.index)) + cell(w.name, false) +
                    cell(w.heading) + cell(w.miles) + cell(w.legTime) + cell(w.eta) + cell(w.altitude) +
                    cell(w.mph) + QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("</body></html>");
    return html;
}

bool WriteKneeboard(const QString &mission, const QString &pdfPath, QString *error)
{
    if (!inputRefusal(mission).isEmpty()) {
        setError(error, QStringLiteral("Cannot read ") + mission);
        return false;
    }
    const QString html = KneeboardHtml(mission);
    if (html.isEmpty()) {
        setError(error, mission + QStringLiteral(": no waypoint path to print (waypoint_path.0 has no id)"));
        return false;
    }
    const QFileInfo target(pdfPath);
    if (pdfPath.isEmpty() || !target.absoluteDir().exists()) {
        setError(error, QStringLiteral("Cannot write %1: its folder does not exist").arg(pdfPath));
        return false;
    }
    if (fileKind(pdfPath) == FileKind::Folder) {
        setError(error, QStringLiteral("Cannot write %1: it is a folder").arg(pdfPath));
        return false;
    }

    // The cards are made in memory and written once they are all laid out: a file gets a new
    // copy renamed over it, so a failed write leaves the old file as it was, and a FIFO or a
    // device is written into rather than replaced by a file.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(1200);
        pdf.setPageSize(QPageSize(QPageSize::A5));
        pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        pdf.setTitle(QFileInfo(mission).fileName());
        pdf.setCreator(QStringLiteral("Brisca Mission Editor"));

        // Laid out on the PDF itself, so points are points on paper and the table fits the
        // card's width whatever the screen's resolution.
        QTextDocument doc;
        doc.documentLayout()->setPaintDevice(&pdf);
        QFont font = doc.defaultFont();
        font.setPointSizeF(9);
        doc.setDefaultFont(font);
        doc.setHtml(html);
        doc.setPageSize(pdf.pageLayout().paintRectPixels(pdf.resolution()).size());
        doc.print(&pdf);
    }
    if (bytes.isEmpty()) {
        setError(error, QStringLiteral("Cannot write ") + pdfPath);
        return false;
    }
    QString why;
    if (!writeOutputFile(target.absoluteFilePath(), bytes, &why)) {
        setError(error, QStringLiteral("Cannot write %1: %2").arg(pdfPath, why));
        return false;
    }
    return true;
}

} // namespace brisca
