#pragma once
// Export of a grid's rows to an Excel workbook (.xlsx): a merged title row, the column captions (in
// levels, for captions with "|") and the rows, each column in the number format of its kind, codes
// kept as text.

#include "foundation/db/result.h"

#include <QList>
#include <QString>

namespace foundation {

class DataSet;

/// How a column's values are typed in a workbook; chooses the export's number format and the
/// conversion of imported cells.
enum class ExcelColumnKind { Text, Integer, Number, Date, DateTime, Time };

/// One column of a grid as the export and the import see it. Grids produce the list of their columns
/// in display order; hidden columns are listed with `visible` false.
struct ExcelColumn
{
    QString field;
    QString caption;
    ExcelColumnKind kind = ExcelColumnKind::Text;
    int decimals = 2; ///< decimals of `Number` columns
    bool visible = true;
};

struct ExcelFont
{
    QString name;
    int size = 18;
};

/// The export component: writes the rows of `DataSet` under the visible `Columns` to `FileName`.
class TCovExcel
{
public:
    void setDataSet(const DataSet* rows) { m_rows = rows; }
    void setColumns(QList<ExcelColumn> columns) { m_columns = std::move(columns); }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    void setTitle(const QString& title) { m_title = title; }
    void setTitleFont(const ExcelFont& font) { m_titleFont = font; }

    /// Writes one sheet "Sheet1": row 1 the title merged over the visible columns, row 2 their
    /// captions, the rows from row 3, thin borders from row 2 down, columns fitted to their texts.
    /// Captions with "|" take a row per level (title_levels.h): a shared upper level is merged over
    /// its columns, a caption's last level down to the lowest caption row, and the rows follow them.
    /// Fails with the reason when the file cannot be written.
    Result<void> Execute() const;

private:
    const DataSet* m_rows = nullptr;
    QList<ExcelColumn> m_columns;
    QString m_fileName;
    QString m_title;
    ExcelFont m_titleFont;
};

/// The filter of the export's save dialog.
QString excelExportFilter();

/// A number as plain text: no exponent and no trailing ".0" (789 → "789", 1.5 → "1.5").
QString plainNumberText(double value);

/// Asks for the file with the save dialog "另存为" (preset with the title; ".xlsx" added when the
/// name lacks it) and writes the rows there under the busy cursor. A cancelled dialog does nothing;
/// a failure is shown as "导出失败！原因：" and the reason. True when the workbook was written.
bool ExportToExcel(const DataSet& rows, const QList<ExcelColumn>& columns, const QString& title,
                   const QString& titleFontName, int titleFontSize);

} // namespace foundation
