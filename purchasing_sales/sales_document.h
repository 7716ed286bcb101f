#pragma once
// What the sales documents (delivery, return, order) share over the product-line layer: the customer
// step, the sale type and last-price box, the sales pricing, the sales checks, the member card check
// and the print variables.

#include "documents/product_document.h"
#include "posting/partner_posting.h"
#include "purchasing_sales/sales_pricing.h"

namespace foundation {
struct PrintJob;
struct ResolvedFormat;
} // namespace foundation

namespace purchasing_sales {

class SalesDocumentModel : public documents::ProductDocumentModel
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
    /// The box ticked or cleared, then the customer step with the current customer.
    void setUseLastPrice(bool checked);
    /// The customer is a member (`DWLX` 2).
    bool isMember() const;
    /// The member card number entered for this document (cleared by every customer step).
    QString memberCardNumber() const { return m_cardNumber; }
    /// What the member card dialog hands back: the customer step with the member, then the card.
    void applyMemberCard(const QString& memberCode, const QString& cardNumber);
    /// Hot key 408: the member card dialog (`InputMemberCard`); a member named by a card becomes the
    /// customer and the card number is kept. Nothing on an approved document.
    void inputMemberCard();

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
    /// A gift (`ZP`) or points (`JF`) flag of a line changed: the line and the totals follow.
    void onSalesFlagChanged(int row, int field);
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

} // namespace purchasing_sales
