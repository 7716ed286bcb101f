#pragma once
// The purchase order (`DHD`, "采购订货单"): goods ordered from a supplier, with an optional
// prepayment. It has no warehouse and no stock effect: approval books the prepayment as the
// supplier's advance paid, and the receipts taken from the order count its arrived quantities. Lines
// come from products, an earlier order, a replenishment request or the order suggestions; a panel
// shows the current product's purchase history, stock and recent sales.

#include "purchasing_sales/purchase_document.h"

namespace purchasing_sales {

class PurchaseOrderModel : public PurchaseDocumentModel
{
    Q_OBJECT
public:
    explicit PurchaseOrderModel(QObject* parent = nullptr);

    static documents::DocumentKind orderKind();

    /// The base creation with the order's settlement methods (types 0 and 1), the delivery date
    /// (working date + 30) and the settings of section `DHD`.
    void FormCreate() override;
    /// Writes the settings of section `DHD` back (`FormClose`).
    void FormClose();

    /// `CheckBox_Price` "使用当前供货商最近一次供货价格" (`DJ`).
    bool useLastPrice = false;
    /// The box ticked or cleared, then the partner step with the current supplier.
    void setUseLastPrice(bool checked);
    /// The supplier's last receipt prices of the line's product (as the receipt's `GetPrice`).
    double GetPrice(int row);

    /// The delivery place, contact and phone proposed for new orders: those of the last saved order.
    QString rememberedPlace;
    QString rememberedContact;
    QString rememberedPhone;

    /// `DateTimePicker_JH`: the delivery date `CheckZB` stores in `JHRQ`.
    QDate deliveryDate() const { return m_deliveryDate; }
    void setDeliveryDate(const QDate& date) { m_deliveryDate = date; }

    /// `DBCheckBox_Terminated` "整单终止": `ZZ`, editable on an approved order too.
    bool isTerminated() const { return masterText(QStringLiteral("ZZ")) == u"T"; }
    void setTerminated(bool terminated);

    // --- the product information panel ---------------------------------------------------------
    /// `SQL_CGJL`: the ten receipts of the current line's product with the lowest unit prices.
    foundation::DataSet& purchaseHistory() { return m_history; }
    /// `Edit_KCSL`: the available quantity of the product over all warehouses.
    QString stockQuantity() const { return m_stockQuantity; }
    /// `Edit_Days` and `Edit_XSSL`: the days of the sales figure and the quantity delivered in them.
    QString salesDays() const { return m_salesDays; }
    void setSalesDays(const QString& days);
    QString salesQuantity() const { return m_salesQuantity; }
    /// Reads the panel again for the current line's product.
    void refreshProductInfo();

    // --- lines from elsewhere ------------------------------------------------------------------
    /// "采购订货单(&D)": the lines of an earlier order, amounts unchanged, all outstanding.
    void copyFromOrder();
    /// "销售补货单(&B)": one line per product of a replenishment request, with its summed quantity.
    void copyFromReplenishmentRequest();
    /// The rows of an order suggestion the clerk confirmed ("智能订货"): one line each.
    void takeSuggestions(const foundation::DataSet& rows);

    bool setMasterText(const QString& field, const QString& text) override;
    void setSettlementMethod(const QString& code) override;
    void Calculate() override;
    QHash<QString, QString> footers() const override { return m_orderFooters; }
    bool CheckZB() override;
    bool CheckMX() override;
    /// Approval saves first and asks for the right afterwards.
    void approve() override;
    void unapprove() override;

signals:
    void productInfoChanged();

protected:
    void fillLinePrices(int row, const foundation::DataSet& product) override;
    void afterPartnerStep() override;
    void openProductQuery(foundation::DataSet& products, const QString& text, documents::LookUpMode mode) override;
    void newDocumentDefaults() override;
    /// The order has no settlement-field rule: `YJS` is typed.
    void settlementRule() override {}
    void recheckUnapprovalGuards() override;
    void afterSave() override;
    void postLine(int, posting::StockDirection) override {}
    void postDocument(posting::StockDirection direction) override;

private:
    void onLineFieldChanged(int row, int field);
    void onMasterFieldChanged(int row, int field);
    void onDocumentShown();
    /// The number of the first receipt taken from this order; empty when none. Throws DbError.
    QString referringReceipt();
    /// The line the next copied product goes to: the current one while it has no product.
    int targetLine();
    /// A line of a product with a quantity and an entered price, at the whole discount 100.
    void fillProductLine(int row, const foundation::DataSet& source, int sourceRow, double quantity, double price);
    /// After lines were copied in bulk: the first line current, recalculation on, totals.
    void linesCopied();

    QDate m_deliveryDate;
    QString m_shownNumber; ///< the document whose dates the pickers show
    foundation::DataSet m_history;
    QString m_stockQuantity;
    QString m_salesDays = QStringLiteral("30");
    QString m_salesQuantity;
    QHash<QString, QString> m_orderFooters;
};

} // namespace purchasing_sales
