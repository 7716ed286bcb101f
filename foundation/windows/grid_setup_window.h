#pragma once
// The column-setup dialog "表栏设置": the operator edits the captions, widths and visibility of a
// grid's columns and its number of frozen columns, saves them for the grid's name, and on closing
// sees them applied to the grid. The list's rules live in ColumnSetup (grid_style.h).

#include "foundation/display/grid_style.h"

#include <QDialog>
#include <QPointer>

class QSpinBox;
class QTableView;

namespace foundation {

class DataGrid;

class TFormSetDisplayStyle : public QDialog
{
    Q_OBJECT
public:
    /// The list's columns: "序号", "栏名|默认" (read-only), "栏名|自定义", "栏宽", "显示" (a check box).
    enum Column { XhColumn, DefaultCaptionColumn, CustomCaptionColumn, WidthColumn, ShownColumn, ColumnCount };

    /// Opens the operator's setup of the grid saved under `gridName`; the operator without the cost
    /// right cannot tick the cost columns, nor those of the bracketed `extraCostFields`. Not
    /// `opened` when the setup cannot be read.
    TFormSetDisplayStyle(DataGrid* grid, const QString& gridName, const QString& extraCostFields,
                         QWidget* parent = nullptr);
    ~TFormSetDisplayStyle() override;

    /// False when the setup could not be read: the failure was shown, and the window is not to be shown.
    bool opened() const { return m_opened; }

    ColumnSetup& setup() { return m_setup; }
    QTableView* list() const { return m_list; }
    /// "锁定栏数："
    QSpinBox* frozenBox() const { return m_frozenBox; }

    /// "保存[&S]": with the right `SetupBL`, writes the list and the frozen columns.
    void saveClick();
    /// "清空[&D]": with the right `SetupBL`, deletes every row of the list (written by a later save).
    void clearClick();
    /// "退出[&E]": applies the captions to the grid; closes, applying the frozen columns and (with
    /// the right `SetupBL`) the widths and visibility, unless fewer columns are shown than frozen.
    void exitClick();
    /// Esc and the close box close as "退出[&E]" does.
    void reject() override;

private:
    QPointer<DataGrid> m_grid;
    QString m_extraCostFields;
    ColumnSetup m_setup;
    QTableView* m_list;
    QSpinBox* m_frozenBox;
    bool m_opened = true;
};

/// Opens the column-setup dialog modally for the grid; a failure to read the setup is shown.
void ShowColumnSetup(DataGrid* grid, const QString& gridName, const QString& extraCostFields = {});

} // namespace foundation
