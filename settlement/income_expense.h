#pragma once
// Income (收入单, `SRD`) and expense (支出单, `ZCD`) documents: lines of income or expense account titles,
// an optional partner, and the part received (or paid) at once through one settlement method. What is
// not settled at once stays on the document as an open item of the partner, which receipts, payments
// and write-offs settle later; approval moves the partner's receivable (or payable) by it.

#include "foundation/db/data_set.h"
#include "settlement/settlement_document.h"

#include <QStringList>

namespace settlement {

/// Income or expense.
enum class IncomeSide { Income, Expense };

/// What tells the income document from the expense document.
struct IncomeExpenseRules
{
    IncomeSide side;
    QString code;           ///< "SRD"
    QString caption;        ///< "收入单"
    QStringList rootTypes;  ///< the `LX` of the account list's roots: "营业收入", "其它收益"
    QString totalLabel;     ///< "应收金额": `ZJE`
    QString paidNowLabel;   ///< "本次现收": `XJS`
    QString itemCaption;    ///< "收入项目": the account columns' band
    QString noLinesText;    ///< "还没有填写收入明细呢！"
    QString balance;        ///< the partner balance approval moves: `YINSYE`, `YINFYE`
    QString partnerPicker;  ///< "KH", "GHS"
    QString paidNowBoxName; ///< "DBEdit_XS"
    int paidNowHotKey;      ///< 321, 322
    QString printTitle;     ///< "其它收入单"

    static const IncomeExpenseRules& of(IncomeSide side);
};

class IncomeExpenseModel : public SettlementDocumentModel
{
    Q_OBJECT
public:
    explicit IncomeExpenseModel(IncomeSide side, QObject* parent = nullptr);

    const IncomeExpenseRules& rules() const { return m_rules; }

    /// The pattern's creation, then the account list.
    void FormCreate() override;
    /// The account list of the lines: `ID` path, `BM`, `MC` indented by level, `QC`.
    foundation::DataSet& accounts() { return m_accounts; }
    /// `SQL_MXKMBMChange`: the line takes the account of `entry` of the account list.
    void chooseAccount(int row, int entry);

    /// The partner is optional: an emptied partner box clears it.
    void PartnerStep(const QString& text, bool typed) override;
    /// `SQL_MXJEChange` without its write-back: the line total into `ZJE`.
    void Calculate() override;
    QHash<QString, QString> footers() const override;
    /// The account code typed into its cell is taken from the account list (an unknown code is not);
    /// amounts get their checks.
    void setLineText(int row, const QString& field, const QString& text) override;
    bool deleteLine(int row) override;
    bool CheckZB() override;
    bool CheckMX() override;
    /// The approval saves the document before it checks the right.
    void approve() override { saveAndApprove(); }

protected:
    void newDocumentDefaults() override;
    void documentOpened() override { m_total = 0; }
    void documentClosed() override { m_total = 0; }
    void afterMasterChange(const QString& field) override;
    bool unapproveGuards() override;
    void recheckUnapprovalGuards() override;
    void postLine(int, posting::StockDirection) override {}
    void postDocument(posting::StockDirection direction) override;

private:
    void onLineChanged(int row, int field);
    /// 本次现收 becomes the whole total again after the lines changed.
    void takeTotal();

    const IncomeExpenseRules& m_rules;
    foundation::DataSet m_accounts;
    double m_total = 0;
};

class IncomeModel : public IncomeExpenseModel
{
    Q_OBJECT
public:
    explicit IncomeModel(QObject* parent = nullptr) : IncomeExpenseModel(IncomeSide::Income, parent) {}
};

class ExpenseModel : public IncomeExpenseModel
{
    Q_OBJECT
public:
    explicit ExpenseModel(QObject* parent = nullptr) : IncomeExpenseModel(IncomeSide::Expense, parent) {}
};

} // namespace settlement
