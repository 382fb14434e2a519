#pragma once
// Print: the chart drawn by RedrawMap in print mode onto the system's printer, or into a PDF
// file the user names where the system has no printer.
#include "map/map_drawing.h"

#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPrinter;

namespace brisca {

// Whether the system offers a printer. Tests force "none" so nothing reaches a real printer.
bool SystemHasPrinter();
void OverrideSystemPrinter(std::optional<bool> available);

// The printer Print uses: the system's default printer, or a PDF printer writing the file the
// user names. Null when the user gives no file name.
std::unique_ptr<QPrinter> ChooseMapPrinter(const QString &suggestedPdf);
// The prompt that asks for the PDF file.
QString PdfPrompt();

struct PrintOutcome
{
    bool started = false; // false: the printer or file could not be opened
    RedrawResult chart;
};

// One page: the chart with the on-screen surface's proportions, as large as the page allows,
// turned to landscape when the surface is wider than high.
// The outline is read from the file or its cache unless `source` says it is in memory.
PrintOutcome PrintChart(QPrinter &printer, const QSizeF &screenSurface, const MapState &state,
                        MapOutline *outline, const MapOptions &options,
                        OutlineSource source = OutlineSource::FileOrCache);

} // namespace brisca
