#pragma once
// The account set of the settlement tests: a customer and a supplier, and approved documents of
// theirs left open, written as their own windows' approvals leave them.

#include "tests/purchasing_sales/document_fixture.h"

#include <QDate>
#include <QString>

namespace testing_support {

/// The rows the settlement tests stand on, written into the account set of a document fixture.
class SettlementRows
{
public:
    explicit SettlementRows(DocumentFixture& fixture) : m_fixture(fixture) {}

    static inline const QString kCustomer = QStringLiteral("30002");
    static inline const QString kSupplier = QStringLiteral("10001");

    /// The customer 30002 王先生 and the supplier 10001 华丰食品, balances 0, cash as the default
    /// settlement method.
    void addPartners();
    /// An approved document of `table` (`XSD_ZB`, `DHD_ZB` …) of `partner`, due `due`, of which
    /// `paidNow` was settled on it (`XJS`, where the table has it): `EJS` is that, `WJS` the rest.
    void approvedDocument(const QString& table, const QString& id, const QDate& date, const QString& partner,
                          double due, double paidNow = 0);
    /// An approved advance of `table` (`SKD_ZB`, `FKD_ZB`) of `partner` for `amount`, all of it open.
    void approvedAdvance(const QString& table, const QString& id, const QDate& date, const QString& partner,
                         double amount);
    /// Sets the partner's balances, and `WLYE` from them.
    void setBalances(const QString& partner, double receivable, double advanceReceived, double payable,
                     double advancePaid);
    /// A balance field of the partner.
    double balance(const QString& partner, const char* field);
    /// `EJS` and `WJS` of a stored master.
    double settled(const QString& table, const QString& id);
    double outstanding(const QString& table, const QString& id);

private:
    DocumentFixture& m_fixture;
};

/// A document fixture with the settlement rows.
class SettlementFixture : public DocumentFixture, public SettlementRows
{
public:
    SettlementFixture() : SettlementRows(static_cast<DocumentFixture&>(*this)) {}
};

} // namespace testing_support
