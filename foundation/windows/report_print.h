#pragma once
// Preview, printing and the designer of our report engine (windows library).

#include "foundation/exchange/excel_export.h"
#include "foundation/print/report_engine.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace foundation {

/// The printer dialog of the printer set-up: offered the name of the current printer (empty for the
/// default), it gives the printer chosen with its page set-up (empty for the default), or nullopt when
/// cancelled. The desktop's is Qt's print dialog; tests install a scripted one.
using PrinterDialog = std::function<std::optional<QString>(const QString& current, QWidget* parent)>;
/// Installs the printer dialog; an empty function restores Qt's.
void setPrinterDialog(PrinterDialog dialog);

/// "打印机设置": offers the printer choice with its page set-up. The chosen printer becomes the
/// program's current printer for the rest of the run (the receipt printer's `currentReceiptPrinter`):
/// document and report prints go to it, and so do receipts and the cash drawer through the printer
/// driver, until a receipt print selects another.
void choosePrinter(QWidget* parent = nullptr);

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
