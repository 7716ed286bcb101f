#pragma once
// The account set of the counter dialog tests: a customer, a manager who may adjust prices, two cashiers
// and a stopped employee with their log-in passwords, the first cashier at the counter of store 01; and
// the sales, held bills and opening receivables the dialogs list.

#include "tests/purchasing_sales/document_fixture.h"

#include <QDate>
#include <QString>

namespace testing_support {

/// The rows, written into the account set of a document fixture (a window test's, too).
class CounterRows
{
public:
    explicit CounterRows(DocumentFixture& fixture) : m_fixture(fixture) {}

    static inline const QString kCustomer = QStringLiteral("30002");
    /// 王店长, password "m1", holds `SJTZ`.
    static inline const QString kManager = QStringLiteral("0101");
    /// 收银甲 (log-in "syj"), password "c1", no price-adjustment right.
    static inline const QString kCashier = QStringLiteral("0102");

    /// The customer 30002 王先生, the employees 0101 王店长, 0102 收银甲, 0103 收银乙 and the stopped 0009,
    /// the products P01 and P02; the operator context shows 收银甲 in store 01 (with the administrator's
    /// rights, until `logInAs`).
    void addCounterRows();
    /// The operator context of the employee `code` with the other rights `rights` (a list like "'SJTZ'").
    void logInAs(const QString& code, const QString& rights);

    /// Unapproved sales of the working day unless said: H-01 and H-02 (收银甲, store 01, 09:00), H-03
    /// (收银乙, store 01, 10:00), H-04 (收银甲, store 02, 11:00), H-05 (收银甲, store 01, 12:00); H-06 on
    /// 1 December, H-07 approved, H-08 in January 2027.
    void addHeldBills();
    /// A sales delivery of `customer` dated `date`, due `due`, with `due` − `settled` outstanding.
    void addDelivery(const QString& id, const QString& customer, const QDate& date, const QDate& due, double total,
                     double settled, bool approved);
    /// An approved opening document `id` of `date` with one line of `kind` for `customer`.
    void addOpeningLine(const QString& id, const QDate& date, const QString& kind, const QDate& due, double total,
                        double settled, const QString& customer = kCustomer);
    /// A saved, unapproved counter sale of 收银甲 (`VER` 3): line 1 two P01 at 10, line 2 one P02 at 100.
    void addSavedSale(const QString& id);

private:
    void addEmployee(const QString& code, const QString& name, const QString& login, const QString& password,
                     const QString& rights, bool enabled = true);
    void addHeldBill(const QString& id, const QDateTime& date, const QString& maker, const QString& store,
                     const QString& customer, double quantity, double amount, const QString& salesperson,
                     const QString& approved = QStringLiteral("F"));

    DocumentFixture& m_fixture;
};

/// A document fixture with the counter rows.
class CounterDialogsFixture : public DocumentFixture, public CounterRows
{
public:
    CounterDialogsFixture() : CounterRows(static_cast<DocumentFixture&>(*this)) {}
};

} // namespace testing_support
