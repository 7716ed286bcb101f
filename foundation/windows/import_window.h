#pragma once
// The shared import window "导入外部数据": maps the columns of an Excel worksheet to the fields of a
// grid (kept per target in `GG_IMPORT`) and appends the sheet's rows to the grid's rows, unsaved.
// The rules are in excel_import.h; this binds them.

#include "foundation/db/data_set.h"
#include "foundation/exchange/excel_import.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QTableView;

namespace foundation {

class TFormImportData : public QDialog
{
    Q_OBJECT
public:
    /// The mapping grid's columns: "序号", "导入项目", "数据源文件表栏" (chosen from the sheet's
    /// captions) and "选择" (a check box).
    enum Column { XhColumn, ItemColumn, SourceColumn, TickColumn, ColumnCount };

    /// Opens the mapping of the import target (the window's name, such as "RKD") for a grid's rows
    /// and columns; a target without mapping rows gets one per visible column. Not `opened` when the
    /// mapping cannot be read.
    TFormImportData(const QString& target, DataSet& rows, QList<ExcelColumn> columns, QWidget* parent = nullptr);
    ~TFormImportData() override;

    /// False when the mapping could not be read: the failure was shown, and the window is not to be
    /// shown.
    bool opened() const { return m_opened; }

    /// Shows the window modally for a grid; `check` is the grid's own check of each imported row.
    /// False when it could not open (the failure was shown).
    static bool CreateForGrid(const QString& target, DataSet& rows, const QList<ExcelColumn>& columns,
                              QWidget* parent = nullptr, ImportRowCheck check = {});

    /// The grid's check of each imported row; none by default.
    ImportRowCheck rowCheck;

    DataSet& mapping() { return m_mapping; }
    QTableView* grid() const { return m_grid; }
    /// The captions of the opened sheet, offered for "数据源文件表栏"; empty while none is open.
    QStringList sourceColumns() const;

    /// "浏览...": chooses the workbook and opens its sheet "Sheet1".
    void browseSource();
    void openSource(const QString& path);
    /// "全选" and "全撤".
    void tickAll(bool ticked);
    /// "保存定义[&S]": writes the mapping rows in one transaction.
    void saveDefinition();
    /// "清空定义[&D]": removes every mapping row; a later save deletes them.
    void clearDefinition();
    /// "导入[&I]": after the question, appends the sheet's rows to the grid's rows.
    void importData();

private:
    QString m_target;
    DataSet& m_rows;
    QList<ExcelColumn> m_columns;
    DataSet m_mapping;
    bool m_opened = true;
    std::optional<ExcelSheet> m_sheet;
    QLineEdit* m_source;
    QTableView* m_grid;
};

} // namespace foundation
