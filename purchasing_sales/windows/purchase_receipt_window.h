#pragma once
// `TFormCG_RKD`, the purchase receipt window "采购入库单": the document window with the receipt's two
// price options, the import of lines and the reference menu of purchase orders and earlier receipts.

#include "documents/windows/product_document_window.h"
#include "purchasing_sales/purchase_receipt.h"

class QAction;
class QMenu;

namespace purchasing_sales {

class TFormCG_RKD : public documents::ProductDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown), the price options.
    explicit TFormCG_RKD(QWidget* parent = nullptr);

    PurchaseReceiptModel& receipt() const { return *m_receipt; }

    QLineEdit* DBEdit_XF = nullptr;
    QLineEdit* DBEdit_YF = nullptr;
    QCheckBox* CheckBox_Price1 = nullptr;
    QCheckBox* CheckBox_Price2 = nullptr;
    QToolButton* tbImport = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* PopupMenu1_DHD = nullptr; ///< "采购订货单(&D)"
    QAction* PopupMenu1_RKD = nullptr; ///< "采购入库单(&R)"

    /// "导入[&I]": lines from a workbook through the import window, then the receipt's completion.
    void tbImportClick();
    /// An item of the "参考[&K]" menu.
    void PopupMenu1_DHDClick(ReceiptSource source);

protected:
    void afterFormCreate() override;
    void formClose() override;

private:
    PurchaseReceiptModel* m_receipt;
};

} // namespace purchasing_sales
