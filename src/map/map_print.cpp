/*
 * Prints the chart on one page in two steps: ChooseMapPrinter supplies a system printer or a PDF
 * writer, and PrintChart then sets up the page and hands the drawing to PaintMap. A null printer
 * means the user gave no file name, so it must be checked before PrintChart, which takes a
 * reference.
 */
#include "map/map_print.h"

#include "foundation/app_state.h"
#include "ui/dialogs.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace brisca {

namespace {
// One value shared by the setter and the query, created on first use; while it is empty the real
// printer list decides.
std::optional<bool> &printerOverride()
{
    static std::optional<bool> value;
    return value;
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

std::unique_ptr<QPrinter> ChooseMapPrinter(const QString &suggestedPdf)
{
    if (SystemHasPrinter()) {
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // A system can have printers without a default one; the first listed printer is taken
        // then.
        if (info.isNull())
            info = QPrinterInfo::printerInfo(QPrinterInfo::availablePrinterNames().value(0));
        auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        printer->setDocName(AppTitle);
        return printer;
    }
    const QString file = dialogs().input(PdfPrompt(), AppTitle, suggestedPdf).trimmed();
    // The answer was trimmed, so a name of spaces alone also ends here.
    if (file.isEmpty())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setDocName(AppTitle);
    return printer;
}

PrintOutcome PrintChart(QPrinter &printer, const QSizeF &screenSurface, const MapState &state,
                        MapOutline *outline, const MapOptions &options, OutlineSource source)
{
    PrintOutcome outcome;
    const bool wide = screenSurface.width() > screenSurface.height();
    // Orientation is set before painting begins and before the page rectangle is read, since it
    // swaps the page's width and height. A square surface prints in portrait.
    printer.setPageOrientation(wide ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer))
        return outcome;
    outcome.started = true;

    // The printable area, with the chart keeping the proportions the user sees on screen.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    QSizeF chart = page.size();
    // An 800 x 400 surface on a 1500 x 1000 page becomes 1500 x 750, and the shift below leaves
    // 125 units above and below it. A surface without width or height fills the page instead.
    if (screenSurface.width() > 0 && screenSurface.height() > 0)
        chart = screenSurface.scaled(page.size(), Qt::KeepAspectRatio);
    painter.translate((page.width() - chart.width()) / 2, (page.height() - chart.height()) / 2);
    // The font must be set before PaintMap, because the chart's symbol unit is the height of a
    // line of text.
    QFont font = painter.font();
    font.setPointSizeF(8);
    painter.setFont(font);
    // The mission is read now, as the page shows it at the moment of printing.
    outcome.chart = PaintMap(painter, chart, DrawMode::Print, state, GatherScene(), outline, source, options);
    painter.end();
    return outcome;
}

} // namespace brisca
