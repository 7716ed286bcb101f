#pragma once
// `TFormKC_Pdzbb`, the count preparation sheet "登记盘点准备表" of one warehouse: the counted products
// typed or picked into the grid, scanned into the barcode box with the quantity box beside it, read
// from a stock-taking terminal's file or through the shared Excel import, saved explicitly. Modal,
// opened by the stock count for its warehouse.

#include "inventory/count_sheet.h"

#include <QDialog>

#include <memory>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace foundation {
class DataGrid;
} // namespace foundation

namespace inventory {

class TFormKC_Pdzbb : public QDialog
{
    Q_OBJECT
public:
    /// `CreateForWarehouse`: the sheet of the warehouse, the caption with its name and the focus on
    /// the product-code column. Null when the sheet cannot be read (the failure was shown).
    static std::unique_ptr<TFormKC_Pdzbb> CreateForWarehouse(QWidget* owner, const QString& warehouse,
                                                             const QString& warehouseName);
    ~TFormKC_Pdzbb() override;

    CountSheetModel& sheet() { return m_model; }

    QToolButton* tbSave = nullptr;
    QToolButton* tbImport = nullptr;
    QToolButton* tbDC = nullptr;
    QToolButton* tbPrint = nullptr;
    QToolButton* tbHotKey = nullptr;
    QToolButton* tbExit = nullptr;
    QWidget* DBNavigator1 = nullptr;
    QLineEdit* Edit_TXM = nullptr;  ///< "商品条码："
    QLineEdit* Edit_SL = nullptr;   ///< "数量："
    QPushButton* BitBtn1 = nullptr; ///< "清空盘点准备表(&C)"
    QPushButton* BitBtn2 = nullptr; ///< "导入盘点机数据(&I)"
    QPushButton* BitBtn3 = nullptr; ///< "查看漏盘商品(&L)"
    foundation::DataGrid* DBGridEh1 = nullptr;

    void tbSaveClick();
    /// "导入[&I]": the shared import window over the sheet's rows.
    void tbImportClick();
    void tbDCClick();
    /// The quick table print of the sheet.
    void tbPrintClick();
    void tbHotKeyClick();
    void tbExitClick();
    /// Enter in the barcode box.
    void Edit_TXMKeyPress();
    void Edit_SLEnter();
    void Edit_SLExit();
    void BitBtn1Click();
    void BitBtn2Click();
    /// The missed products of the warehouse's sheet, modal.
    void BitBtn3Click();
    /// The product-code cell's button: the product picker.
    void DBGridEh1Columns1EditButtonClick();
    /// The product picture and stock of the current row.
    void DBGridEh1DblClick();
    /// Text typed into a cell, as the cell's editor commits it.
    void setCellText(int row, const QString& field, const QString& text);

    /// F1 to F4 and Ctrl+Enter; true when the key was one of them.
    bool FormKeyDown(QKeyEvent* event);
    /// Enter moves to the next control, except in the grid and the barcode box; true when used.
    bool FormKeyPress(QWidget* active, QKeyEvent* event);
    /// Lets the dialog see the keys of a control created later (the cell editors).
    void watchKeys(QWidget* widget);

    /// `FormCloseQuery`: unsaved rows are asked about.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TFormKC_Pdzbb(QWidget* owner);

    void setUpGrid();
    void goToRow(int row);
    void focusField(const QString& field);
    void focusProductCell();
    /// F4: the product search over the sheet.
    void searchProduct();

    CountSheetModel m_model;
};

} // namespace inventory
