#pragma once
// `TFormCG_THD`, the purchase return window "采购退货单": the document window with the amounts to
// receive, the last-price option and the reference to an earlier receipt.

#include "documents/windows/product_document_window.h"
#include "purchasing_sales/purchase_return.h"

namespace purchasing_sales {

class TFormCG_THD : public documents::ProductDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown); the option starts unchecked.
    explicit TFormCG_THD(QWidget* parent = nullptr);

    PurchaseReturnModel& returns() const { return *m_return; }

    QLineEdit* DBEdit_XS = nullptr;
    QLineEdit* DBEdit_YS = nullptr;
    QCheckBox* CheckBox_Price = nullptr;

    /// "参考[&K]": lines copied from a receipt of the supplier.
    void tbCKClick();
    /// The last-price option was clicked: the lines are priced again for the supplier.
    void CheckBox_PriceClick();

private:
    PurchaseReturnModel* m_return;
};

} // namespace purchasing_sales
