#pragma once
// The sales delivery (`XSD`, "销售出库单"): goods leaving one warehouse to a customer, priced by the
// sales pricing rules, paid now with an amount received and change, or with a member's stored-value
// card. Approval takes the goods out at their sales cost, releases the reservation of the sales order
// it was taken from, raises the customer's receivable, posts the sale to the member account and
// sends the member the spend notice.
//
// `SalesDocumentModel` is what the delivery and the sales return share: the customer step, the
// sale type and last-price box, the pricing, the sales checks, the member card check and the print
// variables.

#include "documents/document_model.h"
#include "posting/partner_posting.h"
#include "purchasing_sales/replenishment_request.h"
#include "purchasing_sales/sales_pricing.h"
#include "purchasing_sales/source_order_lines.h"

namespace foundation {
struct PrintJob;
struct ResolvedFormat;
} // namespace foundation

namespace purchasing_sales {

class SalesDocumentModel : public documents::DocumentModel
{
    Q_OBJECT
public:
    SalesDocumentModel(documents::DocumentKind kind, SalesKind salesKind, QObject* parent = nullptr);

    /// The base creation, every enabled settlement method (the stored-value card included), the
    /// server date, the rights and the sale type and last-price box of the kind's settings section.
    void FormCreate() override;
    /// Writes the sale type (`LX`) and the last-price box (`DJ`) back to the settings file.
    void FormClose();

    SalesPricing& pricing() { return m_pricing; }
    /// The window's sale type: "零售" or "批发"; a new document takes it as its `LX`.
    QString saleType() const { return m_saleType; }
    /// Without the other right `CanUsePFJ` the sale type stays "零售".
    bool saleTypeFixed() const { return m_saleTypeFixed; }
    /// `CheckBox_Price` "使用当前客户最近一次购买价格"; hidden without the other right `SJTZ`.
    bool lastPriceBoxShown() const { return m_lastPriceBoxShown; }
    /// `CheckBox_PriceClick`: the box, then the customer step with the current customer.
    void CheckBox_PriceClick(bool checked);
    /// The customer is a member (`DWLX` 2).
    bool isMember() const;
    /// The member card number entered for this document (cleared by every customer step).
    QString memberCardNumber() const { return m_cardNumber; }
    /// What the member card dialog hands back: the customer step with the member, then the card.
    void applyMemberCard(const QString& memberCode, const QString& cardNumber);

    /// The customer step (`SQL_ZBDWBMSetText`), typed or programmatic.
    void PartnerStep(const QString& text, bool typed) override;
    void setSettlementMethod(const QString& code) override;
    bool FillSP(const QString& text, documents::LookUpMode mode) override;
    void Calculate() override;
    QHash<QString, QString> footers() const override { return m_salesFooters; }
    bool CheckZB() override;

    /// The print job of the kind's format: the master and lines as `SQL_ZB` and `SQL_MX`, the
    /// shared print variables with the kind's title and `YJS`, and "HYKH" (the entered card, else
    /// the customer's first card).
    virtual void preparePrintJob(foundation::PrintJob& job, const foundation::ResolvedFormat& format);
    /// One print variable as `preparePrintJob` answers it (the line being printed is `lineRow`);
    /// nullopt for one the shared variables do not know. Throws DbError.
    virtual std::optional<QString> printVariable(const QString& variable, int lineRow);

protected:
    void fillLinePrices(int row, const foundation::DataSet& product) override;
    void newDocumentDefaults() override;
    void applyWholeDiscountToLines() override;
    int partnerTerm(const foundation::DataSet& partners, int row) const override;

    /// A programmatic step that found no customer: the delivery takes or creates the walk-in one;
    /// false (the default) ends the step with nothing changed.
    virtual bool fallbackCustomer(foundation::DataSet& found);
    /// After the balances were shown: the delivery presets the stored-value card for members.
    virtual void afterBalances() {}
    /// A master field the kind reacts to changed (outside the defaults of a new document).
    virtual void masterFieldChanged(const QString& field);
    /// "普通客户不能使用[充值卡]结算方式！" or the return's wording.
    virtual QString cardMethodRefusal() const = 0;
    /// The return refuses a refund above the amount due; the delivery has no such check.
    virtual bool checksPaidNow() const { return false; }
    /// The delivery and the return date new documents by the database server's clock; the order
    /// keeps the working date.
    virtual bool datedByServer() const { return true; }

    /// Warns with `text`, moves the focus to `focus` and returns false.
    bool refuse(const QString& text, const QString& focus);
    /// False (after refusing) when the customer, warehouse, handler or settlement method is missing.
    bool salesHeaderFilled();
    /// The card check of an approval, when the card method is used or a card was entered.
    bool cardCheckPasses();
    /// `JSFSLX` is the stored-value card (kind 2).
    bool paysByCard() const;
    /// The partner row's stored-value card refusal and member posting, with the balance `field`
    /// moved by `WJS`, in one write of the partner row.
    void postCustomer(const QString& balanceField, posting::StockDirection direction, posting::MemberPosting member);
    /// The settlement method row of `code` in the list; -1 when there is none.
    int methodRow(const QString& code) const;
    /// Writes one settlement line's method fields (`ID` … `KMQC`, `LX`).
    void putMethod(int line, int xh, int method);
    bool lacksLowPriceRight() const { return m_lacksLowPrice; }

private:
    void onMasterFieldChanged(int row, int field);
    void onLineFieldChanged(int row, int field);
    void repriceAfterCustomer();

    SalesPricing m_pricing;
    QString m_saleType = QStringLiteral("零售");
    bool m_saleTypeFixed = false;
    bool m_lastPriceBoxShown = true;
    bool m_lacksLowPrice = false;
    bool m_settingDefaults = false;
    QString m_cardNumber;
    QString m_pricedNumber; ///< the loaded document whose customer prices are set
    QHash<QString, QString> m_salesFooters;
};

/// The two items of the reference menu "参考[&K]".
enum class DeliverySource { SalesOrder, Delivery };

class SalesDeliveryModel : public SalesDocumentModel
{
    Q_OBJECT
public:
    explicit SalesDeliveryModel(QObject* parent = nullptr);

    static documents::DocumentKind deliveryKind();

    /// The product cell button: the stock picker of the warehouse with the customer price column.
    void ProductButtonClick() override;
    /// `PopupMenu1_DHDClick`: lines from a sales order (its outstanding quantities, the order
    /// recorded in `ID_DHD`) or from an earlier delivery.
    void PopupMenu1_DHDClick(DeliverySource source);
    /// `PopupMenu21Click`: the remark := the menu item's text (without its accelerator) + "。".
    void PopupMenu21Click(const QString& item);
    /// `tbCLClick` ("拆零[&C]"), on an open, unapproved document: without a warehouse "请先填写[仓库]！".
    /// True when the window may show the counter split for the current line.
    bool tbCLClick();
    /// What an approved counter split hands back, the whole product and its first part: the part goes
    /// by code on the line of the whole product, else on the current line when it is empty, else on a
    /// new line. True when a line took it (the grid then moves to the quantity column).
    bool takeCounterSplit(const QString& wholeProduct, const QString& part);

    /// `ID_BHD` of section `XSD` of `Default.ini`: the replenishment request "补货[&H]" opens.
    static QString lastReplenishmentRequest();
    static void setLastReplenishmentRequest(const QString& number);
    /// `tbBHClick` "补货[&H]": the replenishment window on the remembered request and no sales order;
    /// the number it last held is remembered for the next opening.
    void tbBHClick(const ShowReplenishmentRequest& show);

    /// The method box: the settlement lines start again with one line of the method holding the
    /// amount received; a change is then booked.
    void setSettlementMethod(const QString& code) override;
    /// The amount received (`SK`) is checked as a number labelled "收款".
    bool setMasterText(const QString& field, const QString& text) override;
    /// Approval: the silent save, the card and change checks, the below-cost questions, the posting
    /// and, for a member, the spend notice.
    void btOKClick() override;

    void preparePrintJob(foundation::PrintJob& job, const foundation::ResolvedFormat& format) override;
    std::optional<QString> printVariable(const QString& variable, int lineRow) override;
    /// Rows per page of the print format (`AllRows`, 0 counts as 7).
    int rowsPerPage() const { return m_rowsPerPage; }
    /// "CurrentXJ" while line `lineRow` is printed: the `HJ` subtotal of the last page completed by
    /// then (a page ends every `rowsPerPage` lines and at the last line); 0 before the first.
    double pageSubtotal(int lineRow) const;
    /// After a print or preview: `DY` := "T", saved, and "打印完成！".
    void markPrinted();

protected:
    void newDocumentDefaults() override;
    bool fallbackCustomer(foundation::DataSet& found) override;
    void afterBalances() override;
    void masterFieldChanged(const QString& field) override;
    QString cardMethodRefusal() const override;
    void settlementRule() override;
    void beginPosting(posting::StockDirection direction) override;
    void postLine(int row, posting::StockDirection direction) override;
    void postDocument(posting::StockDirection direction) override;
    void endPosting(bool committed) override;

private:
    /// `SQL_ZBSKChange`: the amount received decides paid now, outstanding and change.
    void receivedStep();
    /// `SQL_ZBZLChange`: the change paid out is booked on a cash-type method.
    void changeStep();
    /// Writes a settlement field without the base's paid-now handler touching the first line.
    void setSettlementField(const QString& field, const QVariant& value);
    /// The below-cost questions before the transaction; false when the clerk said No.
    bool confirmBelowCost();
    double stockCost(int row);

    bool m_settling = false;
    int m_rowsPerPage = 7;
    SourceOrderLines m_orderLines{QStringLiteral("XDD_MX"), QStringLiteral("YFSL"), QStringLiteral("WFSL")};
};

} // namespace purchasing_sales
