#pragma once
// The count preparation sheet of one warehouse (`PDD_FB`), the headless side of "登记盘点准备表": the
// counted products and quantities collected before a stock count is generated from them, typed or
// picked, scanned into the barcode box with its quantity box, or read from the file of a hand-held
// stock-taking terminal. The sheet stays, saved explicitly, until it is cleared.

#include "documents/product_document.h"
#include "foundation/db/data_set.h"
#include "foundation/exchange/excel_export.h"
#include "foundation/rules/numeric_input.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace foundation {
class Catalogue;
class Database;
} // namespace foundation

namespace inventory {

/// The quantity box, for the focus requests of the sheet.
inline const QString kFocusQuantity = QStringLiteral("@quantity");

class CountSheetModel : public QObject
{
    Q_OBJECT
public:
    explicit CountSheetModel(QObject* parent = nullptr);
    ~CountSheetModel() override;

    /// `CreateForWarehouse`: the caption with the warehouse's name and the warehouse's sheet. False
    /// after a database failure's warning.
    bool CreateForWarehouse(const QString& warehouse, const QString& warehouseName);
    QString caption() const { return m_caption; }
    QString warehouse() const { return m_warehouse; }

    foundation::DataSet& rows() { return m_rows; }
    /// The typed-number check of the counted quantity, for the grid to hand text to.
    foundation::NumericInputHooks& rowHooks() { return *m_hooks; }
    /// The grid's columns in display order (the warehouse hidden), for export and the shared import.
    QList<foundation::ExcelColumn> columns() const;
    /// The target name of the shared import window (`TFormImportData.CreateForGrid`).
    static QString importTarget() { return QStringLiteral("KC_Pdzbb"); }

    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);
    /// The navigator's insert and delete.
    int appendRow();
    bool deleteRow(int row);
    /// Text typed into a cell: a product code runs `FillSP` (mode 2), the counted quantity its check.
    void setRowText(int row, const QString& field, const QString& text);

    /// `FillSP`: mode 1 a picked code and 2 typed text fill the current row; mode 3, a scanned barcode,
    /// counts up the row of that product when the current row holds one, else fills a row with 1.
    bool FillSP(const QString& text, documents::LookUpMode mode);
    /// The product picker (column button, F3, Ctrl+Enter): a new row before each further code.
    void pickProducts();
    /// `GetHWBH`: the product's shelf number in this warehouse, else `fallback`. Throws DbError.
    QString GetHWBH(const QString& product, const QString& fallback) const;

    /// Enter in the barcode box `Edit_TXM`: false for an empty box (the focus moves on); otherwise the scan
    /// is counted, the quantity box becomes "1" and the window empties the barcode box.
    bool scanBarcode(const QString& text);
    QString quantityText() const { return m_quantityText; }
    /// Entering the quantity box `Edit_SL`: remembers the box's number (0 when it is none).
    void rememberQuantity(const QString& text);
    /// Leaving the quantity box: the current row's quantity takes the typed number instead of the remembered one,
    /// and the focus returns to the barcode box. False when the text is no number (after its message).
    bool correctQuantity(const QString& text);

    /// "保存[&S]": rows without product dropped, the rest numbered and written in one transaction.
    bool save();
    /// "清空盘点准备表(&C)": every row deleted after the question; stored by the next save.
    void clearSheet();
    /// "导入盘点机数据(&I)": the file chooser, then `importTerminalFile`.
    void importTerminalData();
    /// The terminal file's rows (barcode, optional quantity) replace the sheet's rows; an unknown
    /// barcode ends the import at its row. Nothing is saved.
    void importTerminalFile(const QString& path);
    /// "导出[&O]": the sheet to an Excel workbook.
    void exportToExcel();
    /// "热键[&H]": the fixed keys of the sheet.
    void showHotKeys();
    /// F1 to F4 and Ctrl+Enter; true when the key was one of them.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    bool hasUnsavedChanges() const { return m_rows.hasPendingChanges(); }
    /// False when the clerk keeps the window with its unsaved rows open.
    bool FormCloseQuery();

signals:
    void focusRequested(const QString& field);
    /// A typed product code that found nothing sends the focus back to its cell.
    void backToProductCell();
    void currentRowChanged(int row);
    void quantityTextChanged(const QString& text);
    /// F4: the product search over the sheet (mode 0).
    void productSearchRequested();

private:
    foundation::Database& db() const;
    void onAppended();
    void removeAllRows();
    void fillRow(int row, const foundation::DataSet& product, int productRow);
    void warn(const QString& text) const;

    std::unique_ptr<foundation::Catalogue> m_catalogue;
    foundation::DataSet m_rows;
    std::unique_ptr<foundation::NumericInputHooks> m_hooks;
    QString m_warehouse;
    QString m_caption = QStringLiteral("登记盘点准备表");
    int m_currentRow = 0;
    QString m_quantityText;
    double m_rememberedQuantity = 0;
};

} // namespace inventory
