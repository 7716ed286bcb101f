#pragma once
// The cash and bank transfer (取现.存款.转帐单, `ZZD`): money moved between the company's own cash and
// bank accounts — cash drawn from a bank, cash paid in, or a transfer between two banks. A master row
// only: paying account, receiving account, amount and cheque number. It touches no partner and no
// stock; approval only marks it, for the bookkeeping to turn into a voucher. Its numbers are drawn
// under "ZZD", the key the assembly document draws under too.

#include "documents/document_model.h"

#include <QList>

namespace settlement {

/// One entry of the two account drop-downs.
struct TransferAccount
{
    QString path;     ///< `ID` of `BM_KM`: the codes of the account's path, joined by ","
    QString code;     ///< `BM`
    QString name;     ///< `MC`, indented by two blanks per level below the first
    QString fullName; ///< `QC`
};

class TransferModel : public documents::DocumentModel
{
    Q_OBJECT
public:
    explicit TransferModel(QObject* parent = nullptr);

    /// The pattern's creation, then the account list. Throws DbError.
    void FormCreate() override;
    /// The cash account and the bank account with their enabled sub-accounts, in that order; a role
    /// without a `GG_KM` code adds none.
    const QList<TransferAccount>& accounts() const { return m_accounts; }
    /// The entry of an account code; null when the list has none.
    const TransferAccount* account(const QString& code) const;

    /// `SQL_ZBZC_KMBMChange`, `SQL_ZBZR_KMBMChange`: the paying (receiving) account chosen, with its
    /// full name and the first three codes of its path.
    void setPayingAccount(const QString& code) { setMasterValue(QStringLiteral("ZC_KMBM"), code); }
    void setReceivingAccount(const QString& code) { setMasterValue(QStringLiteral("ZR_KMBM"), code); }

    /// The accounts, their difference and the amount, then the handler.
    bool CheckZB() override;
    /// The summary "取现.存款.转帐[paying=>receiving]", at every save.
    bool CheckMX() override;
    /// Saves before it checks the right.
    void approve() override { saveAndApprove(); }

protected:
    void afterMasterChange(const QString& field) override;
    /// No partner is touched.
    QSet<QString> partnersToLock() const override { return {}; }
    /// As stored now: a voucher number refuses the un-approval.
    void recheckUnapprovalGuards() override;
    void postLine(int, posting::StockDirection) override {}
    void postDocument(posting::StockDirection) override {}

private:
    void takeAccount(const QString& side);

    QList<TransferAccount> m_accounts;
};

} // namespace settlement
