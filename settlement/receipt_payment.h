#pragma once
// Receipts (收款单, `SKD`) and payments (付款单, `FKD`): either a settlement of the partner's open
// items, spread over the items the window lists, or an advance without lines that later documents
// settle in its turn. Approval settles each item and lowers the partner's balances, or raises the
// advance balance; un-approval takes it all back.

#include "settlement/open_items.h"
#include "settlement/settlement_document.h"

namespace settlement {

class ReceiptPaymentModel : public SettlementDocumentModel
{
    Q_OBJECT
public:
    explicit ReceiptPaymentModel(MoneySide side, QObject* parent = nullptr);

    const MoneySideRules& rules() const { return m_rules; }

    /// The open document is an advance (`BJ` "T").
    bool isAdvance() const;
    /// The advance check box as it stands; a new document takes it over.
    bool advanceChecked() const { return m_advanceChecked; }
    /// The clerk ticks or clears the advance check box (`CheckBox1Click`): on an open, unapproved
    /// document ticking makes it an advance without lines, clearing lists the partner's open items.
    void setAdvance(bool advance);
    /// The write-down `TJE` is typed: by an operator with `JETJ`, on a settlement of open items.
    bool writeDownEditable() const;

    /// `GetDJ`: clears the lines and lists the open items of `partner` (none for an advance or an
    /// empty code). A database error is shown.
    void GetDJ(const QString& partner);
    /// "刷新" (`tbRefreshClick`): the open items of the document's partner again, dropping the amounts.
    void tbRefreshClick();
    /// "自动分配" (`tbAutoClick`): spreads the amount received (or paid) over the lines from the first;
    /// with none, settles every line in full.
    void tbAutoClick();

    /// The sum of the line amounts and its two parts.
    double lineTotal() const { return m_total; }
    double firstPart() const { return m_firstPart; }
    double secondPart() const { return m_secondPart; }
    /// The line total as the footer and the total box show it: blank when zero.
    QString lineTotalText() const;

    /// `SQL_MXXJSChange` without its write-back: the totals and parts of the lines, into `YSE` and
    /// `YFE` of an unapproved document.
    void Calculate() override;
    QHash<QString, QString> footers() const override;
    bool CheckZB() override;
    bool CheckMX() override;
    /// Lines are the open items the window lists: none is added by hand.
    int appendLine() override { return -1; }
    bool deleteLine(int row) override;
    /// Only the line amount `XJS` is typed.
    void setLineText(int row, const QString& field, const QString& text) override;
    bool setMasterText(const QString& field, const QString& text) override;
    /// Un-approval of a settlement of open items lists the partner's open items afresh.
    void unapprove() override;

protected:
    QString summaryExtra() const override;
    void afterPartnerStep() override;
    void documentOpened() override;
    void documentClosed() override;
    void newDocumentDefaults() override;
    void afterMasterChange(const QString& field) override;
    bool unapproveGuards() override;
    void recheckUnapprovalGuards() override;
    void postLine(int row, posting::StockDirection direction) override;
    void postDocument(posting::StockDirection direction) override;

private:
    void loadOpenItems(const QString& partner);
    /// The line total becomes the amount received, the write-down empty (not while the switch is off).
    void takeLineTotal();
    void onLineChanged(int row, int field);
    /// The second part's line kinds.
    bool feedsSecondPart(const QString& kind) const;

    const MoneySideRules& m_rules;
    bool m_advanceChecked = false;
    double m_total = 0;
    double m_firstPart = 0;
    double m_secondPart = 0;
};

/// The receipt "收款单" and the payment "付款单".
class ReceiptModel : public ReceiptPaymentModel
{
    Q_OBJECT
public:
    explicit ReceiptModel(QObject* parent = nullptr) : ReceiptPaymentModel(MoneySide::Receipt, parent) {}
};

class PaymentModel : public ReceiptPaymentModel
{
    Q_OBJECT
public:
    explicit PaymentModel(QObject* parent = nullptr) : ReceiptPaymentModel(MoneySide::Payment, parent) {}
};

} // namespace settlement
