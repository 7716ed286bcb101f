/*
 * Carries out print jobs through Qt's print classes: direct printing, preview, PDF export and the
 * designer, plus the choice of printer. runPrintJob dispatches on the action; all but the designer
 * first load the format from the job's path. Printing and previewing both go through
 * preparePrinter, which works on private copies of format and job because it rewrites their copy
 * counts. The table print joins at previewReport with a format built in memory. Failures pass
 * through shown, which reports a result once and hands it on.
 */
#include "foundation/windows/report_print.h"

#include "foundation/core/prompter.h"
#include "foundation/print/receipt_printer.h"
#include "foundation/print/report_format.h"
#include "foundation/windows/report_designer.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace foundation {

namespace {

const QString caption = QStringLiteral("提示");

// Returns its argument unchanged, so a caller can report and return in one expression. A result
// that has been through here must not be wrapped again, or the user sees the message twice.
Result<void> shown(Result<void> result)
{
    if (!result)
        prompter().message(caption, result.message(), MessageIcon::Warning);
    return result;
}

// The one slot for the installed dialog, created on first use and therefore ready however early
// setPrinterDialog is called. It starts empty, which choosePrinter takes as Qt's dialog.
PrinterDialog& installedPrinterDialog()
{
    static PrinterDialog dialog;
    return dialog;
}

/// Qt's print dialog, with the page set-up chosen the last time.
std::optional<QString> showPrintDialog(const QString& current, QWidget* parent)
{
    // Kept for the rest of the run and replaced only after OK, so a cancelled dialog leaves the
    // earlier set-up in place.
    static std::optional<QPageLayout> lastLayout;
    QPrinter printer;
    if (!current.isEmpty())
        printer.setPrinterName(current);
    if (lastLayout)
        printer.setPageLayout(*lastLayout);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印机设置"));
    // A choice of printer, not a print: no page ranges, and the button says so.
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    // A native print dialog has no such button box; the lookup then gives null and the button
    // keeps its own text.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("确定"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    lastLayout = printer.pageLayout();
    // Output to a file has no printer to name, so it gives an empty string. That still counts as a
    // choice, unlike the nullopt of a cancelled dialog.
    return printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString();
}

/// A printer does the copies itself; the format is drawn once and the printer told how often.
void preparePrinter(QPrinter& printer, ReportFormat& format, PrintJob& job)
{
    // The printer chosen in the printer set-up (an unknown name leaves the default).
    if (const QString chosen = currentReceiptPrinter(); !chosen.isEmpty())
        printer.setPrinterName(chosen);
    // The job's count wins only above 1: job 3 and format 2 give 3 copies, job 1 and format 2 give
    // 2. It must be read before both counts are set to 1 below.
    const int copies = job.copies > 1 ? job.copies : format.page.copies;
    format.page.copies = 1;
    job.copies = 1;
    printer.setFullPage(true);
    printer.setCopyCount(copies);
    applyPageLayout(format, printer);
}

// Takes format and job by value, since preparePrinter changes both and the caller's must stay as
// they were.
Result<void> printDirectly(ReportFormat format, PrintJob job)
{
    if (QPrinterInfo::availablePrinters().isEmpty())
        return Result<void>::fail(QStringLiteral("没有可用的打印机！"));
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, format, job);
    return renderReport(format, job, printer);
}

} // namespace

void setPrinterDialog(PrinterDialog dialog)
{
    installedPrinterDialog() = std::move(dialog);
}

void choosePrinter(QWidget* parent)
{
    const PrinterDialog& installed = installedPrinterDialog();
    const QString current = currentReceiptPrinter();
    // An empty string is stored and returns the program to the default printer; only nullopt
    // leaves the current one untouched.
    const std::optional<QString> chosen = installed ? installed(current, parent) : showPrintDialog(current, parent);
    if (chosen)
        setCurrentReceiptPrinter(*chosen);
}

Result<void> previewReport(const ReportFormat& format, const PrintJob& job, QWidget* parent)
{
    ReportFormat once = format;
    PrintJob onceJob = job;
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, once, onceJob);
    // Checked before the preview opens, so a format that cannot be filled never shows an empty preview.
    if (Result<int> pages = reportPageCount(once, onceJob); !pages)
        return shown(pages.failure());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    Result<void> result;
    // The preview asks for painting again whenever it needs the pages, so result holds the outcome
    // of the latest drawing. The captured locals outlive the calls because exec returns before
    // they go.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* target) { result = renderReport(once, onceJob, *target); });
    // The preview takes the whole screen; without a window manager, maximising alone does nothing.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog.setGeometry(screen->availableGeometry());
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
    return shown(result);
}

Result<void> runPrintJob(const PrintJob& job, PrintAction action, const QString& pdfPath, QWidget* parent)
{
    // Handled before the format is loaded, because the designer starts a new format when the file
    // is missing, where the other actions need one that loads.
    if (action == PrintAction::Design) {
        ReportDesigner designer(job, parent);
        if (Result<void> opened = designer.openFormat(job.formatPath); !opened)
            return shown(opened);
        designer.exec();
        return {};
    }
    Result<ReportFormat> format = loadReportFormat(job.formatPath);
    if (!format)
        return shown(format.failure());
    switch (action) {
    case PrintAction::Preview:
        // Not wrapped in shown, because previewReport has already reported its own failure.
        return previewReport(*format, job, parent);
    case PrintAction::Print:
        return shown(printDirectly(*format, job));
    case PrintAction::Pdf: {
        QString path = pdfPath;
        if (path.isEmpty()) {
            const std::optional<QString> chosen =
                prompter().saveFileName(QStringLiteral("保存为PDF文件"), QString(), QStringLiteral("PDF文件 (*.pdf)"));
            // Cancelling the file dialog is not a failure: nothing is written and no message
            // appears.
            if (!chosen)
                return {};
            path = *chosen;
        }
        return shown(writeReportPdf(*format, job, path));
    }
    case PrintAction::Design:
        break;
    }
    return {};
}

void PrintDataSetTable(const QString& title, const QString& header, const QString& footer, int headerAlignment,
                       int titleAlignment, bool landscape, int paperSize, const DataSet& data, QWidget* parent,
                       const QList<TablePrintColumn>& columns)
{
    const TablePrint table{title, header, footer, headerAlignment, titleAlignment, landscape, paperSize, columns};
    PrintJob job;
    // The source holds the address of the data set, not a copy. That suffices because the preview
    // is modal and ends before this function returns.
    job.sources.append(PrintSource{QLatin1String(tablePrintSource), &data});
    (void)previewReport(dataSetTableFormat(table, data), job, parent);
}

QList<TablePrintColumn> shownPrintColumns(const QList<ExcelColumn>& columns)
{
    // Keeps the grid's order: of columns A, B and C with B hidden, A and C remain.
    QList<TablePrintColumn> shown;
    for (const ExcelColumn& column : columns)
        if (column.visible)
            shown.append(TablePrintColumn{column.field, column.caption});
    return shown;
}

} // namespace foundation
