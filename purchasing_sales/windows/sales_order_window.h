#pragma once
// `TFormXS_DHD`, the sales order window "销售订货单": the sales window without barcode box, term,
// reduction and paid-now, with the typed prepayment, the reference to an earlier order of the
// customer, the button that opens the order's replenishment request and, right of the lines, the
// customer's latest sales of the current product and the product's available stock.
//
// It shares the customer box, the sale type, the discount and flag cells and the print of the other
// sales windows; it has no last-price box, no purchase history button and no rights lock on the
// customer or the prices, and its whole-document discount key asks no right.

#include "purchasing_sales/sales_order.h"
#include "purchasing_sales/windows/sales_document_window.h"

namespace purchasing_sales {

class TFormXS_DHD : public SalesDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown), the sale type of the
    /// settings file and the history panel.
    explicit TFormXS_DHD(QWidget* parent = nullptr);

    SalesOrderModel& order() const { return *m_order; }

    /// The prepayment `YJS` "预收：", typed.
    QLineEdit* DBEdit_YS = nullptr;
    /// "生成补货单(&B)": usable on an approved order only.
    QPushButton* btGenerate = nullptr;
    /// `SQL_XSJL` "销售记录": the customer's latest sales of the current line's product.
    foundation::DataGrid* DBGridEh2 = nullptr;
    /// "存量：": the product's available quantity in the order's warehouse.
    QLineEdit* Edit_KCSL = nullptr;

    /// The prepayment box was left: its text goes to the model when it changed.
    void DBEdit_YSExit();
    /// "参考[&K]": the lines of an earlier order of the customer.
    void tbCKClick();
    /// The replenishment request of the order, in its modal window.
    void btGenerateClick();

protected:
    /// The sale type of the settings file; the customer box stays typed whatever the rights.
    void afterFormCreate() override;
    void afterShowMaster() override;
    void afterSetState(bool approved) override;
    /// 316 the prepayment box; 409 asks for the whole-document discount without a rights test.
    bool runOwnHotKey(int code) override;
    void commitOwnEdits() override;
    /// The company name, the caption, "-" and the customer's name.
    QString exportTitle() const override;

private:
    void adaptSettlementPanel();
    QWidget* buildHistoryPanel();
    void showHistory();

    SalesOrderModel* m_order;
    QString m_shownPrepayment; ///< the prepayment box's text as last shown from the model
    bool m_historyStyled = false;
};

} // namespace purchasing_sales
