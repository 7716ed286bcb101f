#pragma once
// The sales order (`XDD`, "销售订货单"): what a customer has ordered from a warehouse, priced by the
// sales pricing rules, with an optional prepayment. Approval reserves the ordered quantities on the
// warehouse's stock rows and books the prepayment as the customer's advance received; deliveries
// taken from the order release the reservation and count what has been delivered on its lines. A
// panel shows the customer's latest sales of the current product and the product's available stock;
// an approved order generates its replenishment request.

#include "purchasing_sales/replenishment_request.h"
#include "purchasing_sales/sales_document.h"

namespace purchasing_sales {

class SalesOrderModel : public SalesDocumentModel
{
    Q_OBJECT
public:
    explicit SalesOrderModel(QObject* parent = nullptr);

    static documents::DocumentKind orderKind();

    /// The sales creation with the methods that can carry a prepayment (kinds 0 and 1).
    void FormCreate() override;

    /// `GetJE`: the customer's `YUSYE`, `YINSYE` and `YINFYE`, each empty when zero.
    struct CustomerBalances
    {
        QString advanceReceived;
        QString receivable;
        QString payable;
    };
    CustomerBalances customerBalances() const;

    // --- the sales history panel -----------------------------------------------------------------
    /// `SQL_XSJL`: the customer's ten latest sales of the current line's product.
    foundation::DataSet& salesHistory() { return m_history; }
    /// `Edit_KCSL`: the product's available quantity in the order's warehouse.
    QString stockQuantity() const { return m_stockQuantity; }
    /// Reads the panel again when customer and product are both set; otherwise
    /// the history is empty and the stock box keeps its text.
    void refreshSalesHistory();

    // --- lines --------------------------------------------------------------------------------
    /// The product cell button: the stock picker of the warehouse for a sales order.
    void chooseProducts() override;
    bool FillSP(const QString& text, documents::LookUpMode mode) override;
    /// "参考[&K]": the lines of an earlier order of the customer, all not yet delivered.
    void copyFromOrder();

    /// The prepayment `YJS` is checked as a number labelled "预收".
    bool setMasterText(const QString& field, const QString& text) override;
    /// The settlement line carries the prepayment.
    void setSettlementMethod(const QString& code) override;
    void Calculate() override;
    QHash<QString, QString> footers() const override { return m_orderFooters; }
    bool CheckZB() override;
    /// Approval saves first and asks for the right afterwards.
    void approve() override;
    /// Refused also while a sales delivery refers to the order.
    void unapprove() override;

    /// "生成补货单(&B)", on an approved order: the replenishment window on the
    /// request made from this order, or on a new one for the order when there is none yet.
    void openReplenishmentRequest(const ShowReplenishmentRequest& show);

    /// The title of the exported lines: company, caption, "-" and the customer's name.
    QString exportTitle() const;
    /// The shared print variables with the lines' total `HJ` as the amount.
    std::optional<QString> printVariable(const QString& variable, int lineRow) override;

signals:
    void salesHistoryChanged();

protected:
    bool datedByServer() const override { return false; }
    /// The order has no settlement-field rule: `YJS` is the typed prepayment.
    void settlementRule() override {}
    void masterFieldChanged(const QString& field) override;
    /// The order offers no stored-value card method.
    QString cardMethodRefusal() const override { return QString(); }
    void recheckUnapprovalGuards() override;
    void postLine(int row, posting::StockDirection direction) override;
    void postDocument(posting::StockDirection direction) override;

private:
    void onLineFieldChanged(int row, int field);
    void onDocumentShown();
    /// The number of the first sales delivery taken from this order; empty when none. Throws DbError.
    QString referringDelivery();

    foundation::DataSet m_history;
    QString m_stockQuantity;
    QHash<QString, QString> m_orderFooters;
};

} // namespace purchasing_sales
