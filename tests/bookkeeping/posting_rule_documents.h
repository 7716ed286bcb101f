#pragma once
// Approved inventory and money documents as their windows' approvals leave them, written row by row
// for the posting rules of voucher generation: the master fields, settlement lines and account lines
// the rules read, with amounts chosen per case.

#include "tests/purchasing_sales/document_fixture.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace testing_support {

/// An account as document lines store it: its path codes, posting code and full name.
struct AccountPath
{
    QString level1;
    QString level2;
    QString level3;
    QString code;
    QString fullName;

    static AccountPath cash()
    {
        return {QStringLiteral("1001"), {}, {}, QStringLiteral("1001"), QStringLiteral("现金")};
    }
    static AccountPath bank()
    {
        return {QStringLiteral("1002"), {}, {}, QStringLiteral("1002"), QStringLiteral("银行存款")};
    }
    static AccountPath otherIncome()
    {
        return {QStringLiteral("5102"), {}, {}, QStringLiteral("5102"), QStringLiteral("其他业务收入")};
    }
    static AccountPath administration()
    {
        return {QStringLiteral("5502"), {}, {}, QStringLiteral("5502"), QStringLiteral("管理费用")};
    }
    static AccountPath selling()
    {
        return {QStringLiteral("5501"), {}, {}, QStringLiteral("5501"), QStringLiteral("营业费用")};
    }
    static AccountPath prepaid()
    {
        return {QStringLiteral("1301"), {}, {}, QStringLiteral("1301"), QStringLiteral("待摊费用")};
    }
};

/// The documents, written into the account set of a document fixture that holds the store warehouse
/// 02 门店 and the partners of the settlement and member fixtures. Every document is approved,
/// unbooked, dated `date` at midnight and summarised "<code> <id>".
class PostingRuleDocuments
{
public:
    explicit PostingRuleDocuments(DocumentFixture& fixture) : m_fixture(fixture) {}

    static inline const QString kMain = QStringLiteral("01");
    static inline const QString kStore = QStringLiteral("02");
    static inline const QString kCustomer = QStringLiteral("30002");
    static inline const QString kSupplier = QStringLiteral("10001");
    static inline const QString kMember = QStringLiteral("20101");

    /// A transfer from the main warehouse to the store: `value` received, `cost` sent, `difference`
    /// between them; `confirmed` sets `QR`.
    void transfer(const QString& id, const QDate& date, double value, double cost, double difference,
                  bool confirmed = true);
    /// A loss, overage, count or cost adjustment (`BSD`, `BYD`, `PDD`, `TZD`) of the main warehouse.
    void stockDocument(const QString& code, const QString& id, const QDate& date, double amount);
    /// An assembly in the main warehouse with its fee.
    void assembly(const QString& id, const QDate& date, double fee);

    /// A receipt or payment (`SKD`, `FKD`) of `partner`: `amount` received or paid, `receivableSide`
    /// (`YSE`) and `payableSide` (`YFE`) settled, `writeDown` (`TJE`); an advance when `advance`.
    void receiptOrPayment(const QString& code, const QString& id, const QDate& date, const QString& partner,
                          bool advance, double amount, double receivableSide, double payableSide, double writeDown = 0);
    /// A settlement line of the document of `code` (`SKD_JS`, `CZD_JS` …).
    void settlementLine(const QString& code, const QString& id, int line, const AccountPath& account, double amount);
    /// A write-off of `kind` ("0" to "4").
    void writeOff(const QString& id, const QDate& date, const QString& kind, const QString& partner, double amount);
    /// A top-up of the member: `amount` paid, `bonus` given, their sum credited to the card.
    void topUp(const QString& id, const QDate& date, double amount, double bonus);
    /// An income or expense document (`SRD`, `ZCD`) of `partner` for `total`, `paidNow` settled at once.
    void incomeOrExpense(const QString& code, const QString& id, const QDate& date, const QString& partner,
                         double total, double paidNow);
    /// An account line of `table` (`SRD_MX`, `FSD_MX`, `TXD_MX` …) with its amount in `amountColumn`.
    void accountLine(const QString& table, const QString& id, int line, const AccountPath& account,
                     const char* amountColumn, double amount);
    /// A cash or bank transfer of `amount` from `from` to `to`.
    void cashTransfer(const QString& id, const QDate& date, const AccountPath& to, const AccountPath& from,
                      double amount);
    /// A deferred-expense master; its items are account lines of `FSD_MX` (`DTX`), its payment
    /// settlement lines of `FSD`.
    void deferredExpense(const QString& id, const QDate& date);
    /// An amortisation to `expense` for `total`; its items are account lines of `TXD_MX` (`XTX`).
    void amortisation(const QString& id, const QDate& date, const AccountPath& expense, double total);

    /// Runs a generation dated `date` with only the types `codes` ticked; the run's log.
    QStringList generate(const QStringList& codes, const QDate& date = DocumentFixture::workingDate());
    /// The voucher number in the document's `PZH`; empty while it is unbooked.
    QString booked(const QString& code, const QString& id);
    /// The stored vouchers of the documents as the golden files hold them: for each document its
    /// masters, then its lines.
    QString vouchersCsv(const QStringList& documentIds);

private:
    /// The columns every master shares.
    QList<std::pair<const char*, QVariant>> common(const QString& code, const QString& id, const QDate& date) const;
    QString partnerName(const QString& partner);

    DocumentFixture& m_fixture;
};

} // namespace testing_support
