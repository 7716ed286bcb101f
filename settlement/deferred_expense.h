#pragma once
// Deferred expenses (待摊费用发生单, `FSD`) and their amortisation (待摊费用摊销单, `TXD`). A deferred
// expense document records money paid now for costs charged later, one line per deferred-expense
// account with the amount to amortise; an amortisation document lists every open line of the approved
// deferred documents when it is started, and its approval moves the amounts typed on them from the open
// part (`WTX`) to the amortised part (`ETX`) of those lines. The amortisation history lists the
// approved amortisations of one deferred line.

#include "foundation/db/data_set.h"
#include "settlement/settlement_document.h"

namespace settlement {

class DeferredExpenseModel : public SettlementDocumentModel
{
    Q_OBJECT
public:
    explicit DeferredExpenseModel(QObject* parent = nullptr);

    /// The pattern's creation, then the account list under the role "待摊费用".
    void FormCreate() override;
    foundation::DataSet& accounts() { return m_accounts; }
    /// `SQL_MXKMBMChange`: the line takes the account of `entry` of the account list.
    void chooseAccount(int row, int entry);

    /// The sums of `DTX`, `ETX` and `WTX` over the lines, `ZJE` from the first.
    void Calculate() override;
    QHash<QString, QString> footers() const override;
    /// The account code is taken from the account list; `DTX` gets its checks; the rest is read-only.
    void setLineText(int row, const QString& field, const QString& text) override;
    bool CheckZB() override;
    bool CheckMX() override;
    /// Saves, checks the right, refuses an account twice in the document, then approves.
    void approve() override;

protected:
    void documentOpened() override;
    void documentClosed() override { documentOpened(); }
    QSet<QString> partnersToLock() const override { return {}; }
    bool unapproveGuards() override;
    void recheckUnapprovalGuards() override;
    void beginPosting(posting::StockDirection direction) override;
    void postLine(int, posting::StockDirection) override {}
    void postDocument(posting::StockDirection) override {}

private:
    void onLineChanged(int row, int field);
    /// The first account code the lines hold twice; empty when none.
    QString repeatedAccount() const;

    foundation::DataSet m_accounts;
    double m_deferred = 0;
    double m_amortised = 0;
    double m_open = 0;
};

class AmortisationModel : public SettlementDocumentModel
{
    Q_OBJECT
public:
    explicit AmortisationModel(QObject* parent = nullptr);

    /// The pattern's creation, then the account list under the roles "营业费用", "管理费用", "财务费用".
    void FormCreate() override;
    foundation::DataSet& accounts() { return m_accounts; }
    /// `SQL_ZBKMBMChange`: the amortisation account (摊销帐户) of `entry` of the account list.
    void chooseAccount(int entry);
    /// `GetDJ`: the lines become the open lines of the approved deferred documents. A database error
    /// is shown.
    void GetDJ();

    /// The sum of `XTX` into `ZJE`.
    void Calculate() override;
    QHash<QString, QString> footers() const override;
    /// Only `GetDJ` adds lines.
    int appendLine() override;
    /// Only `XTX` is typed.
    void setLineText(int row, const QString& field, const QString& text) override;
    bool setMasterText(const QString& field, const QString& text) override;
    bool CheckZB() override;
    bool CheckMX() override;
    /// The right, the walk over the lines (empty amounts dropped, too large or too negative ones
    /// refused), then the approval.
    void approve() override;

protected:
    void newDocumentDefaults() override;
    void documentOpened() override { m_total = 0; }
    void documentClosed() override { m_total = 0; }
    QSet<QString> partnersToLock() const override { return {}; }
    /// The source line of each line, found by document number and account code, moves by `XTX`.
    void postLine(int row, posting::StockDirection direction) override;
    void postDocument(posting::StockDirection) override {}

private:
    void onLineChanged(int row, int field);
    void fillOpenLines();

    foundation::DataSet m_accounts;
    bool m_filling = false;
    double m_total = 0;
};

/// The approved amortisations of the line of deferred document `number` on account `account`, into
/// `history`: `RQ`, `ID`, `XTX`, `JBRMC` and the amortisation's `BZ`, by date and number. A database
/// error is shown (caption "提示："); false then.
bool LoadAmortisationHistory(foundation::Database& db, const QString& number, const QString& account,
                             foundation::DataSet& history);

} // namespace settlement
