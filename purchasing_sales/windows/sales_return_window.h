#pragma once
// `TFormXS_THD`, the sales return window "销售退货单": the sales window with the refund paid now and
// the reference to an earlier delivery of the customer.

#include "purchasing_sales/sales_return.h"
#include "purchasing_sales/windows/sales_document_window.h"

namespace purchasing_sales {

class TFormXS_THD : public SalesDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown), the rights, the sale type
    /// and the last-price box of the settings file.
    explicit TFormXS_THD(QWidget* parent = nullptr);

    SalesReturnModel& returns() const { return *m_return; }

    QLineEdit* DBEdit_XF = nullptr; ///< `XJS` "本次现付："
    QLineEdit* DBEdit_YF = nullptr; ///< `YJS` "应付："

    /// "参考[&K]": the customer, handler and lines of a delivery of the customer.
    void tbCKClick();

private:
    SalesReturnModel* m_return;
};

} // namespace purchasing_sales
