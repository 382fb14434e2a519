#pragma once
// Print: the chart drawn by RedrawMap in print mode onto the system's printer, or into a PDF
// file the user names where the system has no printer.
#include "map/map_drawing.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPrinter;

namespace brisca {

// Whether the system offers a printer. Tests force "none" so nothing reaches a real printer.
bool SystemHasPrinter();
void OverrideSystemPrinter(std::optional<bool> available);

// Where Print sends the chart: the system's default printer, or the PDF file the user names.
struct PrintTarget
{
    std::unique_ptr<QPrinter> printer; // the system's printer; null when printing into a PDF file
    QString pdfFile;                   // the PDF file; "" for the system's printer
    bool chosen() const { return printer || !pdfFile.isEmpty(); }
};

// The system's default printer, or else the PDF file asked for with PdfPrompt(); a name without
// a folder is a file of the listed folder. Nothing is chosen when the user gives no name,
// declines to replace an existing file, or names a file Print never writes over (the mission
// at `missionPath` being charted, the settings file, a folder), which a message box then says.
PrintTarget ChoosePrintTarget(const QString &suggestedPdf, const QString &missionPath);
// The PDF file chosen in the platform's save dialog, opened at `suggestedPdf` (printer or not);
// refused as above, and not asked about again when it exists, as the dialog has asked.
PrintTarget BrowsePdfTarget(const QString &suggestedPdf, const QString &missionPath);
// `file` as the PDF to print into, refused as above; `ask` whether to ask before replacing a
// file that exists.
enum class AskToReplace { No, Yes };
PrintTarget PdfTarget(const QString &file, AskToReplace ask, const QString &missionPath);

// The prompt that asks for the PDF file.
QString PdfPrompt();

struct PrintOutcome
{
    bool started = false; // false: the printer or file could not be opened
    RedrawResult chart;
};

// One page: the chart with the on-screen surface's proportions, as large as the page allows,
// turned to landscape when the surface is wider than high.
// `scene` is the mission's objects as the page shows them, gathered by the caller at the moment
// of printing; the outline is read from the file or its cache unless `source` says it is in
// memory.
PrintOutcome PrintChart(QPrinter &printer, const QSizeF &screenSurface, const MapState &state,
                        const MapScene &scene, MapOutline *outline, const MapOptions &options,
                        OutlineSource source = OutlineSource::FileOrCache);
// The same page as a PDF in memory, laid out as the PDF printer lays it out, so the caller
// writes the file only once it is whole (and writes into a FIFO or device rather than over it).
PrintOutcome PrintChartToPdf(QByteArray &pdf, const QSizeF &screenSurface, const MapState &state,
                             const MapScene &scene, MapOutline *outline, const MapOptions &options,
                             OutlineSource source = OutlineSource::FileOrCache);

} // namespace brisca
