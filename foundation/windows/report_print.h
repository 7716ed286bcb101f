#pragma once
// Preview, printing and the designer of our report engine (windows library).

#include "foundation/exchange/excel_export.h"
#include "foundation/print/report_engine.h"

class QWidget;

namespace foundation {

/// Runs a print: preview, print, PDF to `pdfPath`, or the designer on the format. A failure (a
/// missing file, a file that is not our format, no printer) is shown through the prompter and
/// returned as well.
Result<void> runPrintJob(const PrintJob& job, PrintAction action, const QString& pdfPath = {},
                         QWidget* parent = nullptr);

/// Previews a format held in memory with the job's data; the user prints from the preview.
Result<void> previewReport(const ReportFormat& format, const PrintJob& job, QWidget* parent = nullptr);

/// The quick table print of any data set (see `dataSetTableFormat`), shown in the preview: the
/// given columns under their titles, or every field under its name when none are given.
void PrintDataSetTable(const QString& title, const QString& header, const QString& footer, int headerAlignment,
                       int titleAlignment, bool landscape, int paperSize, const DataSet& data,
                       QWidget* parent = nullptr, const QList<TablePrintColumn>& columns = {});
/// The shown columns of a grid's export list, under their captions, as the table print takes them.
QList<TablePrintColumn> shownPrintColumns(const QList<ExcelColumn>& columns);

} // namespace foundation
