#pragma once
// `TFormCG_DHD`, the purchase order window "采购订货单": the document window without warehouse,
// barcode box, reduction and paid-now, with the typed prepayment, the delivery texts and date, the
// terminated flag, the last-price option, the references to earlier orders and replenishment
// requests, the order suggestions ("智能订货") and, on the right, the current product's purchase
// history, stock and recent sales.

#include "documents/windows/product_document_window.h"
#include "purchasing_sales/purchase_order.h"

class QAction;
class QMenu;

namespace purchasing_sales {

class OrderSuggestionWindow;

class TFormCG_DHD : public documents::ProductDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown), the options and the panel.
    explicit TFormCG_DHD(QWidget* parent = nullptr);

    PurchaseOrderModel& order() const { return *m_order; }

    /// The prepayment `YJS` ("预付："), typed.
    QLineEdit* DBEdit_YF = nullptr;
    QDateEdit* DateTimePicker_JH = nullptr;
    QLineEdit* DBEdit_DHDD = nullptr;
    QLineEdit* DBEdit_LXR = nullptr;
    QLineEdit* DBEdit_LXDH = nullptr;
    QLineEdit* DBEdit_HTH = nullptr;
    /// "整单终止": usable on an approved order too.
    QCheckBox* DBCheckBox_Terminated = nullptr;
    QCheckBox* CheckBox_Price = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* PopupMenu1_DHD = nullptr; ///< "采购订货单(&D)"
    QAction* PopupMenu1_BHD = nullptr; ///< "销售补货单(&B)"
    QToolButton* tbZNDH = nullptr;     ///< "智能订货"
    QMenu* PopupMenu2 = nullptr;
    QAction* MenuItem_Model = nullptr;  ///< "根据数学模型生成订单(&A)"
    QAction* MenuItem_Sales = nullptr;  ///< "根据期间销售数量生成订单(&B)"
    QAction* MenuItem_Stocks = nullptr; ///< "根据最高与最低库存设置生成订单(&C)"

    // The product information panel.
    foundation::DataGrid* DBGridEh2 = nullptr;
    QLineEdit* Edit_KCSL = nullptr;
    QLineEdit* Edit_Days = nullptr;
    QLineEdit* Edit_XSSL = nullptr;

    /// The prepayment box was left: its text goes to the model when it changed.
    void DBEdit_YFExit();
    void CheckBox_PriceClick();
    void DBCheckBox_TerminatedClick();
    void PopupMenu1_DHDClick();
    void PopupMenu1_BHDClick();
    /// The suggestion windows, modal with the order's supplier; OK hands their rows to the order.
    void MenuItem_ModelClick();
    void MenuItem_SalesClick();
    void MenuItem_StocksClick();

protected:
    void afterFormCreate() override;
    void formClose() override;
    void afterShowMaster() override;
    /// 315: the prepayment box.
    bool runOwnHotKey(int code) override;
    void commitOwnEdits() override;
    /// The company name, the caption, "-" and the supplier's name.
    QString exportTitle() const override;

private:
    QWidget* buildProductPanel();
    void adaptSettlementPanel();
    void showProductInfo();
    void takeSuggestions(OrderSuggestionWindow& form);

    PurchaseOrderModel* m_order;
    QString m_shownPrepayment; ///< the prepayment box's text as last shown from the model
    bool m_historyStyled = false;
};

} // namespace purchasing_sales
