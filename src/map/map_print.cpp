#include "map/map_print.h"

#include "base/app_state.h"
#include "base/file_safety.h"
#include "base/platform.h"
#include "ui/dialogs.h"
#include "ui/listed_folder.h"
#include "ui/reporting.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace brisca {

namespace {
std::optional<bool> &printerOverride()
{
    static std::optional<bool> value;
    return value;
}

// Whether two paths name one file: the same file on disk (through links too), or, where one
// does not exist yet, the same path.
bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    platform::FileIdentity ia, ib;
    if (platform::fileIdentity(a, ia) && platform::fileIdentity(b, ib))
        return ia.device == ib.device && ia.inode == ib.inode;
    const QString pa = QDir::cleanPath(QFileInfo(a).absoluteFilePath());
    const QString pb = QDir::cleanPath(QFileInfo(b).absoluteFilePath());
#ifdef Q_OS_WIN
    return pa.compare(pb, Qt::CaseInsensitive) == 0;
#else
    return pa == pb;
#endif
}

// Why Print does not write `file` ("" when it may): the printer once wrote any typed file in
// place, the mission being edited or the settings included, outside the store and undo.
QString pdfRefusal(const QString &file, const QString &missionPath)
{
    if (sameFile(file, missionPath))
        return file + QStringLiteral(" is the current mission; the map is not printed over it.");
    if (sameFile(file, appState().SettingsFile))
        return file + QStringLiteral(" is the settings file; the map is not printed over it.");
    if (fileKind(file) == FileKind::Folder)
        return QStringLiteral("Cannot print to ") + file + QStringLiteral(": it is a folder");
    return {};
}

PrintOutcome paintPage(QPagedPaintDevice &device, int resolution, const QSizeF &screenSurface,
                       const MapState &state, const MapScene &scene, MapOutline *outline,
                       const MapOptions &options, OutlineSource source)
{
    PrintOutcome outcome;
    const bool wide = screenSurface.width() > screenSurface.height();
    device.setPageOrientation(wide ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&device))
        return outcome;
    outcome.started = true;

    // The printable area, with the chart keeping the proportions the user sees on screen.
    const QRectF page = device.pageLayout().paintRectPixels(resolution);
    QSizeF chart = page.size();
    if (screenSurface.width() > 0 && screenSurface.height() > 0)
        chart = screenSurface.scaled(page.size(), Qt::KeepAspectRatio);
    painter.translate((page.width() - chart.width()) / 2, (page.height() - chart.height()) / 2);
    QFont font = painter.font();
    font.setPointSizeF(8);
    painter.setFont(font);
    outcome.chart = PaintMap(painter, chart, DrawMode::Print, state, scene, outline, source, options);
    painter.end();
    return outcome;
}

} // namespace

void OverrideSystemPrinter(std::optional<bool> available)
{
    printerOverride() = available;
}

bool SystemHasPrinter()
{
    if (printerOverride())
        return *printerOverride();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QString PdfPrompt()
{
    return QStringLiteral("No printer is installed. Print the map into this PDF file:");
}

PrintTarget ChoosePrintTarget(const QString &suggestedPdf, const QString &missionPath)
{
    PrintTarget target;
    if (SystemHasPrinter()) {
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            info = QPrinterInfo::printerInfo(QPrinterInfo::availablePrinterNames().value(0));
        target.printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        target.printer->setDocName(AppTitle);
        return target;
    }
    return PdfTarget(InListedFolder(dialogs().input(PdfPrompt(), AppTitle, suggestedPdf).trimmed()),
                     AskToReplace::Yes, missionPath);
}

PrintTarget BrowsePdfTarget(const QString &suggestedPdf, const QString &missionPath)
{
    // The platform's save dialog asks itself before it hands back a file that exists.
    return PdfTarget(dialogs().chooseFile(QStringLiteral("Print to PDF"), suggestedPdf,
                                          QStringLiteral("PDF files (*.pdf);;All files (*)"), FileChoice::Save),
                     AskToReplace::No, missionPath);
}

PrintTarget PdfTarget(const QString &file, AskToReplace ask, const QString &missionPath)
{
    PrintTarget target;
    if (file.isEmpty())
        return target;
    if (const QString refusal = pdfRefusal(file, missionPath); !refusal.isEmpty()) {
        dialogs().message(refusal, mb::Exclamation | mb::OkOnly, AppTitle);
        return target;
    }
    // As the Kneeboard window asks; a FIFO or a device is written into, not replaced.
    if (ask == AskToReplace::Yes && !MayReplaceFile(file))
        return target;
    target.pdfFile = file;
    return target;
}

PrintOutcome PrintChart(QPrinter &printer, const QSizeF &screenSurface, const MapState &state,
                        const MapScene &scene, MapOutline *outline, const MapOptions &options,
                        OutlineSource source)
{
    return paintPage(printer, printer.resolution(), screenSurface, state, scene, outline, options, source);
}

PrintOutcome PrintChartToPdf(QByteArray &pdf, const QSizeF &screenSurface, const MapState &state,
                             const MapScene &scene, MapOutline *outline, const MapOptions &options,
                             OutlineSource source)
{
    // The page the PDF printer would use (its paper size follows the system's locale).
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    pdf.clear();
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    PrintOutcome outcome;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        writer.setTitle(AppTitle);
        writer.setCreator(AppTitle);
        outcome = paintPage(writer, writer.resolution(), screenSurface, state, scene, outline, options, source);
    }
    if (pdf.isEmpty())
        outcome.started = false;
    return outcome;
}

} // namespace brisca
