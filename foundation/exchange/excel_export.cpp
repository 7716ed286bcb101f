/*
 * Writes the rows of a data set to an .xlsx workbook through libxlsxwriter. ExportToExcel asks for
 * the path, sets up a TCovExcel and shows a failure; Execute creates the workbook, lets writeSheet
 * fill it and closes it. writeSheet lays down the title, then the captions as layoutTitles
 * arranges them, then the rows, where cellFor turns a value into a typed cell by the kind of its
 * column. Along the way it gathers the widest text per column, so the widths are set last.
 */
#include "foundation/exchange/excel_export.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set.h"
#include "foundation/db/database.h"
#include "foundation/display/title_levels.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <xlsxwriter.h>

namespace foundation {
namespace {

// Longest text a cell takes.
constexpr int kMaxCellText = 32767;
// Widths are in characters of the default font; a wide (CJK) character counts twice.
constexpr double kMinWidth = 4;
constexpr double kMaxWidth = 100;

// Number format for a column's data cells: a Number column with 3 decimals gives "0.000", one with
// 0 or fewer gives "0". The "@" of text columns makes Excel treat the content as text, so a code
// such as 007 keeps its zeros.
QByteArray numberFormat(const ExcelColumn& column)
{
    switch (column.kind) {
    case ExcelColumnKind::Text:
        return QByteArrayLiteral("@");
    case ExcelColumnKind::Integer:
        return QByteArrayLiteral("0_ ");
    case ExcelColumnKind::Number:
        return column.decimals > 0 ? QByteArray("0.") + QByteArray(column.decimals, '0') : QByteArrayLiteral("0");
    case ExcelColumnKind::Date:
        return QByteArrayLiteral("yyyy-mm-dd");
    case ExcelColumnKind::DateTime:
        return QByteArrayLiteral("yyyy-mm-dd hh:mm:ss");
    case ExcelColumnKind::Time:
        return QByteArrayLiteral("hh:mm:ss");
    }
    return QByteArrayLiteral("@");
}

// Estimates the display width, counting characters from U+1100 upwards as two: "A1中" gives 4.
int textWidth(const QString& text)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x1100 ? 2 : 1;
    return width;
}

// The day number Excel keeps for a date and time (days since 1899-12-30, time as the fraction).
double excelSerial(const QDate& date, const QTime& time)
{
    // Noon on 2024-01-01 gives 45292.5. An invalid date counts as day 0, so a bare time of 06:00
    // becomes 0.25.
    const double days = date.isValid() ? static_cast<double>(QDate(1899, 12, 30).daysTo(date)) : 0.0;
    return days + (time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0);
}

// One value on its way to the sheet. The content and the text used for measuring are kept apart,
// because a number is stored raw and formatted by Excel.
struct Cell
{
    enum class Type { Blank, Text, Number } type = Type::Blank;
    QString text; ///< the value of a text cell
    double number = 0;
    QString shown; ///< the text the cell shows, for the column width
};

Cell textCell(const QString& text)
{
    Cell cell;
    cell.type = Cell::Type::Text;
    // A longer string would be refused by libxlsxwriter and end the export, so it is cut to the
    // limit.
    cell.text = text.left(kMaxCellText);
    cell.shown = cell.text;
    return cell;
}

Cell numberCell(double number, const QString& shown)
{
    Cell cell;
    cell.type = Cell::Type::Number;
    cell.number = number;
    cell.shown = shown;
    return cell;
}

// Converts a value by the kind of its column. A null gives a blank cell; a value that does not fit
// the kind falls back to its text, so an odd entry shows up in the sheet rather than stopping the
// export.
Cell cellFor(const QVariant& value, const ExcelColumn& column)
{
    if (value.isNull())
        return {};
    bool ok = false;
    switch (column.kind) {
    case ExcelColumnKind::Text:
        // Plain conversion to a string could show a large double with an exponent, which would
        // spoil a code.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return textCell(plainNumberText(value.toDouble()));
        if (value.typeId() == QMetaType::QDateTime)
            return textCell(dateTimeText(value.toDateTime()));
        return textCell(value.toString());
    case ExcelColumnKind::Integer: {
        const double number = value.toDouble(&ok);
        // The added space mirrors the gap that "0_ " leaves to the right, so the measured width
        // includes it.
        return ok ? numberCell(number, QString::number(number, 'f', 0) + u' ') : textCell(value.toString());
    }
    case ExcelColumnKind::Number: {
        const double number = value.toDouble(&ok);
        return ok ? numberCell(number, QString::number(number, 'f', std::max(0, column.decimals)))
                  : textCell(value.toString());
    }
    case ExcelColumnKind::Date:
    case ExcelColumnKind::DateTime: {
        const QDateTime dt = toDateTime(value);
        if (!dt.isValid())
            return textCell(value.toString());
        const bool withTime = column.kind == ExcelColumnKind::DateTime;
        return numberCell(excelSerial(dt.date(), withTime ? dt.time() : QTime()),
                          dt.toString(withTime ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : QStringLiteral("yyyy-MM-dd")));
    }
    case ExcelColumnKind::Time: {
        QTime time = value.typeId() == QMetaType::QTime ? value.toTime() : toDateTime(value).time();
        // A value that yields no time directly gets a second chance as text in the form hh:mm:ss.
        if (!time.isValid())
            time = QTime::fromString(value.toString().trimmed(), QStringLiteral("hh:mm:ss"));
        if (!time.isValid())
            return textCell(value.toString());
        return numberCell(excelSerial(QDate(), time), time.toString(QStringLiteral("hh:mm:ss")));
    }
    }
    return textCell(value.toString());
}

QString reasonOf(const QString& path, lxw_error error)
{
    if (error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE)
        return QStringLiteral("无法写入文件[%1]").arg(path);
    return QString::fromUtf8(lxw_strerror(error));
}

lxw_error writeSheet(lxw_workbook* workbook, const QList<ExcelColumn>& allColumns, const DataSet* rows,
                     const QString& titleText, const ExcelFont& titleFont)
{
    // Hidden columns drop out first, so that positions in this list are the sheet's column numbers
    // from here on.
    QList<ExcelColumn> columns;
    for (const ExcelColumn& c : allColumns)
        if (c.visible)
            columns << c;
    const auto n = static_cast<lxw_col_t>(columns.size());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");

    lxw_format* titleFormat = workbook_add_format(workbook);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    format_set_align(titleFormat, LXW_ALIGN_VERTICAL_CENTER);
    if (!titleFont.name.isEmpty())
        format_set_font_name(titleFormat, titleFont.name.toUtf8().constData());
    if (titleFont.size > 0)
        format_set_font_size(titleFormat, titleFont.size);
    lxw_format* captionFormat = workbook_add_format(workbook);
    format_set_border(captionFormat, LXW_BORDER_THIN);
    QList<lxw_format*> formats;
    for (const ExcelColumn& c : columns) {
        lxw_format* f = workbook_add_format(workbook);
        format_set_border(f, LXW_BORDER_THIN);
        format_set_num_format(f, numberFormat(c).constData());
        formats << f;
    }

    const QByteArray title = titleText.left(kMaxCellText).toUtf8();
    // libxlsxwriter refuses to merge a single cell, so a sheet with one column, or none, gets a
    // plain write.
    lxw_error error = n > 1 ? worksheet_merge_range(sheet, 0, 0, 0, n - 1, title.constData(), titleFormat)
                            : worksheet_write_string(sheet, 0, 0, title.constData(), titleFormat);
    if (error != LXW_NO_ERROR)
        return error;
    // Rows keep their default height, which does not grow with a larger title font.
    if (titleFont.size > 0)
        worksheet_set_row(sheet, 0, titleFont.size * 1.5, nullptr);

    // The captions' levels: a shared upper level merged over its columns, a last level merged down to
    // the lowest caption row.
    QStringList captions;
    for (const ExcelColumn& c : columns)
        captions << c.caption;
    const TitleLayout titles = layoutTitles(captions);
    QList<int> widths;
    // Only the lowest level counts for the width, as upper levels may spread over several columns.
    for (const ExcelColumn& c : columns)
        widths << textWidth(lowestTitleLevel(c.caption));
    for (const TitleCell& cell : titles.cells) {
        const QByteArray text = cell.text.left(kMaxCellText).toUtf8();
        // Sheet row 0 holds the title, hence the offset of 1: a cell at title row 0 with a span of
        // 2 covers sheet rows 1 to 2.
        const auto top = static_cast<lxw_row_t>(1 + cell.row);
        const auto bottom = static_cast<lxw_row_t>(top + cell.rowSpan - 1);
        const auto first = static_cast<lxw_col_t>(cell.first);
        const auto last = static_cast<lxw_col_t>(cell.last);
        error = top == bottom && first == last
                    ? worksheet_write_string(sheet, top, first, text.constData(), captionFormat)
                    : worksheet_merge_range(sheet, top, first, bottom, last, text.constData(), captionFormat);
        if (error != LXW_NO_ERROR)
            return error;
    }

    const int rowCount = rows ? rows->rowCount() : 0;
    for (int r = 0; r < rowCount; ++r) {
        // Data starts below the title and the caption rows: with two caption levels, the first
        // data row lands on sheet row 3, counted from 0.
        const auto row = static_cast<lxw_row_t>(r + 1 + titles.rows);
        for (lxw_col_t c = 0; c < n; ++c) {
            const Cell cell = cellFor(rows->value(r, columns.at(c).field), columns.at(c));
            switch (cell.type) {
            case Cell::Type::Blank:
                // Written rather than skipped, so that an empty cell still gets its border.
                error = worksheet_write_blank(sheet, row, c, formats.at(c));
                break;
            case Cell::Type::Text:
                error = worksheet_write_string(sheet, row, c, cell.text.toUtf8().constData(), formats.at(c));
                break;
            case Cell::Type::Number:
                error = worksheet_write_number(sheet, row, c, cell.number, formats.at(c));
                break;
            }
            if (error != LXW_NO_ERROR)
                return error;
            widths[c] = std::max(widths.at(c), textWidth(cell.shown));
        }
    }
    // Two characters of margin are added before clamping: a widest text of 10 gives 12, one of 150
    // gives 100.
    for (lxw_col_t c = 0; c < n; ++c)
        worksheet_set_column(sheet, c, c, std::clamp(widths.at(c) + 2.0, kMinWidth, kMaxWidth), nullptr);
    worksheet_set_selection(sheet, 0, 0, 0, 0);
    return LXW_NO_ERROR;
}

} // namespace

QString excelExportFilter()
{
    return QStringLiteral("Excel files (*.xlsx)");
}

QString plainNumberText(double value)
{
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

Result<void> TCovExcel::Execute() const
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(m_fileName).constData());
    if (!workbook)
        return Result<void>::fail(reasonOf(m_fileName, LXW_ERROR_MEMORY_MALLOC_FAILED));
    const lxw_error written = writeSheet(workbook, m_columns, m_rows, m_title, m_titleFont);
    // Closing writes the file and frees the workbook, so it must also run after a failed
    // writeSheet; the file it then leaves is incomplete and is removed below.
    const lxw_error closed = workbook_close(workbook);
    if (written != LXW_NO_ERROR) {
        QFile::remove(m_fileName);
        return Result<void>::fail(reasonOf(m_fileName, written));
    }
    if (closed != LXW_NO_ERROR)
        return Result<void>::fail(reasonOf(m_fileName, closed));
    return {};
}

bool ExportToExcel(const DataSet& rows, const QList<ExcelColumn>& columns, const QString& title,
                   const QString& titleFontName, int titleFontSize)
{
    QString proposed = title;
    // A title such as A/B would otherwise be taken as a folder and a name.
    proposed.replace(u'/', u'_').replace(u'\\', u'_');
    const std::optional<QString> chosen =
        prompter().saveFileName(QStringLiteral("另存为"), proposed, excelExportFilter());
    if (!chosen || chosen->isEmpty())
        return false;
    QString path = *chosen;
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");

    TCovExcel writer;
    writer.setDataSet(&rows);
    writer.setColumns(columns);
    writer.setFileName(path);
    writer.setTitle(title);
    writer.setTitleFont({titleFontName, titleFontSize});
    // The lambda confines the busy cursor to the writing, so it has ended before a failure message
    // appears.
    const Result<void> written = [&] {
        BusyCursor busy(prompter());
        return writer.Execute();
    }();
    if (!written) {
        prompter().message(QStringLiteral("提示"), QStringLiteral("导出失败！原因：") + written.message(),
                           MessageIcon::Warning);
        return false;
    }
    return true;
}

} // namespace foundation
