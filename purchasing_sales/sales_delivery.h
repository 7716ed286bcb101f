#pragma once
// The sales delivery (`XSD`, "销售出库单"): goods leaving one warehouse to a customer, priced by the
// sales pricing rules, paid now with an amount received and change, or with a member's stored-value
// card. Approval takes the goods out at their sales cost, releases the reservation of the sales order
// it was taken from, raises the customer's receivable, posts the sale to the member account and
// sends the member the spend notice.

#include "purchasing_sales/replenishment_request.h"
#include "purchasing_sales/sales_document.h"
#include "purchasing_sales/source_order_lines.h"

namespace purchasing_sales {

/// The two items of the reference menu "参考[&K]".
enum class DeliverySource { SalesOrder, Delivery };

class SalesDeliveryModel : public SalesDocumentModel
{
    Q_OBJECT
public:
    explicit SalesDeliveryModel(QObject* parent = nullptr);

    static documents::DocumentKind deliveryKind();

    /// The product cell button: the stock picker of the warehouse with the customer price column.
    void chooseProducts() override;
    /// The reference menu: lines from a sales order (its outstanding quantities, the order
    /// recorded in `ID_DHD`) or from an earlier delivery.
    void copyFrom(DeliverySource source);
    /// An item of the remark menu `PopupMenu2`: the remark := the menu item's text (without its accelerator) + "。".
    void setRemark(const QString& item);
    /// "拆零[&C]", on an open, unapproved document: without a warehouse "请先填写[仓库]！".
    /// True when the window may show the counter split for the current line.
    bool mayOpenCounterSplit();
    /// What an approved counter split hands back, the whole product and its first part: the part goes
    /// by code on the line of the whole product, else on the current line when it is empty, else on a
    /// new line. True when a line took it (the grid then moves to the quantity column).
    bool takeCounterSplit(const QString& wholeProduct, const QString& part);

    /// `ID_BHD` of section `XSD` of `Default.ini`: the replenishment request "补货[&H]" opens.
    static QString lastReplenishmentRequest();
    static void setLastReplenishmentRequest(const QString& number);
    /// "补货[&H]": the replenishment window on the remembered request and no sales order;
    /// the number it last held is remembered for the next opening.
    void openReplenishmentRequest(const ShowReplenishmentRequest& show);

    /// The method box: the settlement lines start again with one line of the method holding the
    /// amount received; a change is then booked.
    void setSettlementMethod(const QString& code) override;
    /// The amount received (`SK`) is checked as a number labelled "收款".
    bool setMasterText(const QString& field, const QString& text) override;
    /// Approval: the silent save, the card and change checks, the below-cost questions, the posting
    /// and, for a member, the spend notice.
    void approve() override;

    void preparePrintJob(foundation::PrintJob& job, const foundation::ResolvedFormat& format) override;
    std::optional<QString> printVariable(const QString& variable, int lineRow) override;
    /// Rows per page of the print format (`AllRows`, 0 counts as 7).
    int rowsPerPage() const { return m_rowsPerPage; }
    /// "CurrentXJ" while line `lineRow` is printed: the `HJ` subtotal of the last page completed by
    /// then (a page ends every `rowsPerPage` lines and at the last line); 0 before the first.
    double pageSubtotal(int lineRow) const;
    /// After a print or preview: `DY` := "T", saved, and "打印完成！".
    void markPrinted();
    /// Hot key 430 on an unapproved document: the silent save, the manager-signed discount of the saved
    /// sale, then the sale read again and, when a manager signed it, its totals summed anew and saved.
    /// True when a manager signed it.
    bool signDiscount();

protected:
    /// A document that writes deliveries with a kind and pricing of its own (the counter sale).
    SalesDeliveryModel(documents::DocumentKind kind, SalesKind salesKind, QObject* parent);

    /// The below-cost questions before the transaction, asked with `question`; false when the clerk
    /// said No.
    bool confirmBelowCost(const QString& question);

    void newDocumentDefaults() override;
    bool fallbackCustomer(foundation::DataSet& found) override;
    /// Members and suppliers (`DWLX` below 3) with overdue documents are taken only when the operator
    /// goes on; ordinary customers are not examined.
    bool mayTakePartner(const foundation::DataSet& found, int row) override;
    void afterBalances() override;
    void masterFieldChanged(const QString& field) override;
    QString cardMethodRefusal() const override;
    void settlementRule() override;
    void beginPosting(posting::StockDirection direction) override;
    void postLine(int row, posting::StockDirection direction) override;
    void postDocument(posting::StockDirection direction) override;
    void endPosting(bool committed) override;
    QStringList postedLineColumns() const override;

private:
    /// `SQL_ZBSKChange`: the amount received decides paid now, outstanding and change.
    void receivedStep();
    /// `SQL_ZBZLChange`: the change paid out is booked on a cash-type method.
    void changeStep();
    /// Writes a settlement field without the base's paid-now handler touching the first line.
    void setSettlementField(const QString& field, const QVariant& value);
    /// The moving average cost in the warehouse of the stored lines' products whose cost may be above
    /// a line's price (a missing stock row costs 0), by product; the others are not below their cost.
    QHash<QString, double> stockCosts();

    bool m_settling = false;
    /// Set while the received step writes ZL: it books the change itself, once.
    bool m_bookingChange = false;
    int m_rowsPerPage = 7;
    SourceOrderLines m_orderLines{QStringLiteral("XDD_MX"), QStringLiteral("YFSL"), QStringLiteral("WFSL")};
};

} // namespace purchasing_sales
