#pragma once
// The import of worksheet rows into a grid: reading the sheet of an Excel workbook (.xlsx or .xls),
// the per-target mapping of sheet columns to fields (`GG_IMPORT`), and the conversion and appending
// of the rows to the grid's DataSet, where they stay unsaved until the window saves.

#include "foundation/db/result.h"
#include "foundation/exchange/excel_export.h"

#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace foundation {

class DataSet;
class Database;

/// A worksheet as read: the captions of row 1 and the rows from row 2. A cell holds a QString, a
/// double, a QDateTime (a number shown as a date), a QTime (a number shown as a time) or nothing.
struct ExcelSheet
{
    QStringList captions;
    QList<QVariantList> rows;

    /// The column of a caption, letter case ignored; -1 when the sheet has none.
    int columnOf(const QString& caption) const;
    QVariant cell(int row, int column) const;
};

/// The most a workbook may hold to be imported, so that a damaged or hostile file is refused before
/// it is read rather than filling memory; a shop's real imports fit with room to spare.
struct WorkbookLimits
{
    /// Uncompressed bytes of one part of an .xlsx (a sheet, the shared strings, the styles).
    qint64 partBytes = 64 * 1024 * 1024;
    /// Characters of one text: far past any name, size or remark a grid keeps.
    int textChars = 32 * 1024;
    /// Cells holding a value in the sheet read, and shared strings of the workbook.
    qint64 cells = 1'000'000;
};

/// Reads the sheet of the given name from a workbook, an .xlsx or an .xls file told apart by its
/// content. A column whose caption cell is empty is named "F" and its number; the rows run to the
/// last row holding a value. Fails with the reason, also for a workbook past the limits.
Result<ExcelSheet> readExcelSheet(const QString& path, const QString& sheetName = QStringLiteral("Sheet1"),
                                  const WorkbookLimits& limits = {});

/// A cell as the value of a field of the given kind; nullopt when it does not convert. Numbers
/// feeding text become plain text without exponent or ".0"; an empty cell gives a null value.
std::optional<QVariant> convertCell(const QVariant& cell, ExcelColumnKind kind);

/// Loads the mapping rows of an import target from `GG_IMPORT` in `XH` order; a target without rows
/// gets one unsaved row per visible column, none ticked. Throws DbError.
void openImportMapping(Database& db, DataSet& mapping, const QString& target, const QList<ExcelColumn>& columns);
/// `openImportMapping` on the current account set, as the import window opens. False after a
/// database failure's warning.
bool loadImportMapping(DataSet& mapping, const QString& target, const QList<ExcelColumn>& columns);
/// "保存定义[&S]": writes the mapping rows in one transaction and says how it went: "保存成功！" or
/// "保存失败！原因：" + the database's message. True once written.
bool saveImportMapping(DataSet& mapping);

/// The grid's own check of a filled row before it is kept; a failure stops the import.
using ImportRowCheck = std::function<Result<void>(DataSet& rows, int row)>;

/// Appends every sheet row to `rows`, each mapped field (ticked `GG_IMPORT` rows with a sheet column)
/// converted to the kind of its grid column. Returns the number of rows appended, or the message to
/// show: a sheet column the sheet lacks (the failure's field is that row's `ZD`) or no mapped column
/// stop before any row is added; a value that does not convert, or a failed check, stops with
/// "导入失败！原因：" and the reason, keeping the rows appended before it.
Result<int> importSheetRows(const ExcelSheet& sheet, const DataSet& mapping, const QList<ExcelColumn>& columns,
                            DataSet& rows, const ImportRowCheck& check = {});

} // namespace foundation
