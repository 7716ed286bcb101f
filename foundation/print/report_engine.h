#pragma once
// Our report engine: a print format is a JSON file of bands filled from named data sources and
// print variables; it previews, prints, writes PDF and opens in the designer. Formats keep the file
// names and extensions (".frf", ".rmf") the print-format settings use; a file in another format is
// refused with a clear message.

#include "foundation/db/result.h"

#include <QList>
#include <QString>

class QPagedPaintDevice;
class QPainter;
class QRectF;

#include <functional>
#include <optional>

namespace foundation {

class DataSet;
struct ReportFormat;
struct ReportItem;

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
    int copies = 1;      ///< more than 1: overrides the format's copies
    int rowsPerPage = 0; ///< 0: as the format says
    /// Told, before a band is filled, the row of each source it is filled from, so that variables
    /// which read the current line (through the caller's own data) answer for that line.
    std::function<void(const QString& source, int row)> rowChanged;
};

enum class PrintAction { Preview, Print, Pdf, Design };

/// Writes the filled format to a PDF file (headless; the windows library adds preview, printing and
/// the designer through `runPrintJob` in report_print.h).
Result<void> writeReportPdf(const PrintJob& job, const QString& pdfPath);

/// The same for a format already in memory (the designer's, the quick table print's).
Result<void> writeReportPdf(const ReportFormat& format, const PrintJob& job, const QString& pdfPath);

/// Sets the device's paper and orientation from the format, without margins: the format places
/// everything from the paper's corner.
void applyPageLayout(const ReportFormat& format, QPagedPaintDevice& device);

/// Lays the filled format out in pages and draws every copy onto the device, whose page layout is
/// set (`applyPageLayout`). Expressions in item texts: "[PAGE#]" the page number, "[TOTALPAGES]" the
/// number of pages, "[SOURCE."FIELD"]" a field of a source of the job, any other name the job's
/// `variable` (empty when it does not know it).
Result<void> renderReport(const ReportFormat& format, const PrintJob& job, QPagedPaintDevice& device);

/// Number of pages of one copy.
Result<int> reportPageCount(const ReportFormat& format, const PrintJob& job);

/// Draws one item into `rect` (device units) with its expressions already filled into `text`;
/// `dotsPerMm` scales line widths and fonts. Printing and the designer draw items alike.
void paintReportItem(QPainter& painter, const ReportItem& item, const QRectF& rect, const QString& text,
                     double dotsPerMm);

/// A number in a number format: "0" and "#" digits, "," grouping, "." decimals, other characters
/// kept as they stand ("#,##0.00" gives "1,234.50"); rounded half away from zero.
QString formatNumber(double value, const QString& format);

/// A column of the quick table print: a field of the data set and its title; a title with "|" is
/// printed in levels, a shared upper level once over its columns (title_levels.h).
struct TablePrintColumn
{
    QString field;
    QString title;
};

/// The quick table print of a data set: the title (黑体 bold, 20 pixels), the page header when a
/// text is given, the column headers (framed, 宋体), one framed line per row, and the footer text
/// followed by "    第[PAGE#]页" ("第[PAGE#]页" alone without one). Alignments: 0 left, 1 centred,
/// any other right; `paperCode` is a printer paper code (9 A4).
struct TablePrint
{
    QString title;
    QString header;
    QString footer;
    int headerAlignment = 0;
    int titleAlignment = 1;
    bool landscape = false;
    int paperCode = 9;
    /// The columns printed, in order; empty: every field of the data set under its name. A field
    /// the data set lacks is left out.
    QList<TablePrintColumn> columns;
};
/// The name of the data set in the table format's field references.
inline constexpr const char* tablePrintSource = "DATA";
ReportFormat dataSetTableFormat(const TablePrint& table, const DataSet& data);
/// The quick table print written to a PDF file (headless; `PrintDataSetTable` previews it).
Result<void> writeDataSetTablePdf(const TablePrint& table, const DataSet& data, const QString& pdfPath);

} // namespace foundation
