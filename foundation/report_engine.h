#pragma once
// Our report engine: a print format is a JSON file of bands filled from named data sources and
// print variables; it previews, prints, writes PDF and opens in the designer. Formats keep the file
// names and extensions (".frf", ".rmf") the print-format settings use; a file in another format is
// refused with a clear message.

#include "foundation/result.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace foundation {

class DataSet;

/// One data source of a print: the master row, the lines, …, by the name the format uses.
struct PrintSource
{
    QString name;
    const DataSet* data = nullptr;
};

/// What a print is filled from.
struct PrintJob
{
    QString formatPath;
    QList<PrintSource> sources;
    /// The value of a print variable ("TITLE", "DX", …), or nullopt for one the caller does not know.
    std::function<std::optional<QString>(const QString& variable)> variable;
    int copies = 1;
    int rowsPerPage = 0; ///< 0: as the format says
};

enum class PrintAction { Preview, Print, Pdf, Design };

/// Writes the filled format to a PDF file (headless; the windows library adds preview, printing and
/// the designer through `runPrintJob` in report_print.h).
Result<void> writeReportPdf(const PrintJob& job, const QString& pdfPath);

} // namespace foundation
