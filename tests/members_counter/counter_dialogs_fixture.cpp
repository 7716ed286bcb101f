/*
 * Fills the account set of a document fixture with the rows the counter dialog tests read:
 * employees with hashed passwords, sale heads with or without lines, and opening balances.
 * Everything is written through the fixture held by reference, so that fixture must have its
 * account set up before any of these methods runs. `addCounterRows` comes first, because `logInAs`
 * looks up the employee rows it inserts, while the sales and openings are added by each test as
 * needed. The operator context is shared state too: what these methods set there is what the
 * dialogs see as the current operator and store.
 */
#include "tests/members_counter/counter_dialogs_fixture.h"

#include "foundation/security/password_hash.h"
#include "foundation/session/data_module.h"

namespace testing_support {

// Ends with the context naming 收银甲 in store 01. Only the name and the warehouse are set here; the
// operator code, log-in name and rights keep their earlier values until `logInAs` replaces them.
void CounterRows::addCounterRows()
{
    m_fixture.addSalesCustomerAndProducts();
    // Rights are one text of quoted codes separated by commas. `SJTZ` is what lets this employee
    // sign a discount; the cashier below gets a list without it.
    addEmployee(kManager, QStringLiteral("王店长"), QStringLiteral("wdz"), QStringLiteral("m1"),
                QStringLiteral("'HY_SG','SJTZ'"));
    addEmployee(kCashier, QStringLiteral("收银甲"), QStringLiteral("syj"), QStringLiteral("c1"),
                QStringLiteral("'HY_SG'"));
    addEmployee(QStringLiteral("0103"), QStringLiteral("收银乙"), QStringLiteral("syy"), QStringLiteral("c2"),
                QString());
    // The stopped employee holds `SJTZ` on purpose: when the signer list leaves 0009 out, the
    // reason can only be the cleared flag, not a lacking right.
    addEmployee(QStringLiteral("0009"), QStringLiteral("老员工"), QStringLiteral("lyg"), QStringLiteral("x"),
                QStringLiteral("'SJTZ'"), false);
    foundation::OperatorContext& c = m_fixture.module().context();
    c.operatorName = QStringLiteral("收银甲");
    c.defaultWarehouse = QStringLiteral("01");
}

// The names are read from `BM_YG`, so the employee must already be inserted. The rights are taken
// from the argument and not from the employee's `QX_QT`, so a test can give 0102 a right its row
// does not hold. The default warehouse stays as it was.
void CounterRows::logInAs(const QString& code, const QString& rights)
{
    foundation::OperatorContext& c = m_fixture.module().context();
    c.operatorCode = code;
    c.loginName = m_fixture.text(QStringLiteral("select DLMC from BM_YG where BM=:bm"), {{"bm", code}});
    c.operatorName = m_fixture.text(QStringLiteral("select MC from BM_YG where BM=:bm"), {{"bm", code}});
    c.otherRights = rights;
}

void CounterRows::addEmployee(const QString& code, const QString& name, const QString& login, const QString& password,
                              const QString& rights, bool enabled)
{
    // The password is stored only as its hash, so callers pass the plain text here and the same
    // plain text to the dialog under test. The flag is the text T or F, not a boolean.
    m_fixture.insertRow(QStringLiteral("BM_YG"), {{"BM", code},
                                                  {"MC", name},
                                                  {"DLMC", login},
                                                  {"MM", foundation::hashPassword(password)},
                                                  {"QX_QT", rights},
                                                  {"QY_FLAG", enabled ? QStringLiteral("T") : QStringLiteral("F")}});
}

// Writes only a sale head, without lines, since the held bill list is tested on head totals alone.
// `amount` goes into both `ZJE` and `ZHJ`, so the two can't be told apart by these rows.
void CounterRows::addHeldBill(const QString& id, const QDateTime& date, const QString& maker, const QString& store,
                              const QString& customer, double quantity, double amount, const QString& salesperson,
                              const QString& approved)
{
    m_fixture.insertRow(QStringLiteral("XSD_ZB"), {{"ID", id},
                                                   {"RQ", date},
                                                   {"ZDR", maker},
                                                   {"CKBM", store},
                                                   {"DWMC", customer},
                                                   {"ZSL", quantity},
                                                   {"ZJE", amount},
                                                   {"ZHJ", amount},
                                                   {"JBRMC", salesperson},
                                                   {"SH", approved}});
}

// Each bill differs from the others in something a limit or filter must notice, and the tests
// compare whole lists in order. Changing a date, store, maker or total here therefore changes
// expected results in several tests.
void CounterRows::addHeldBills()
{
    const auto at = [](const QDate& day, int hour) { return QDateTime(day, QTime(hour, 0)); };
    const QDate today = DocumentFixture::workingDate();
    const QString first = QStringLiteral("收银甲");
    const QString second = QStringLiteral("收银乙");
    const QString walkIn = QStringLiteral("零售散客");
    // The number 12 is placed with care: here it is the quantity, in H-03 it is the amount, and
    // the approved H-07 has it as both. A search for 12 must find the first two and still leave
    // H-07 out.
    addHeldBill(QStringLiteral("H-01"), at(today, 9), first, QStringLiteral("01"), walkIn, 12, 30,
                QStringLiteral("张三"));
    // Shares its time of 09:00 with H-01, so the order of these two depends on the second sort
    // key, the number.
    addHeldBill(QStringLiteral("H-02"), at(today, 9), first, QStringLiteral("01"), QStringLiteral("王先生"), 3, 86.5,
                QStringLiteral("张三"));
    addHeldBill(QStringLiteral("H-03"), at(today, 10), second, QStringLiteral("01"), walkIn, 5, 12,
                QStringLiteral("张三"));
    // The only bill of store 02. It is made by 收银甲, so only the store limit can hide it.
    addHeldBill(QStringLiteral("H-04"), at(today, 11), first, QStringLiteral("02"), QStringLiteral("赵女士"), 1, 20,
                QStringLiteral("李四"));
    addHeldBill(QStringLiteral("H-05"), at(today, 12), first, QStringLiteral("01"), QStringLiteral("孙先生"), 2, 40,
                QStringLiteral("李四"));
    // A fixed date, which fits because the working date falls later in the same December: the bill
    // is outside today but inside the month so far.
    addHeldBill(QStringLiteral("H-06"), at(QDate(2026, 12, 1), 9), first, QStringLiteral("01"), walkIn, 1, 5,
                QStringLiteral("张三"));
    addHeldBill(QStringLiteral("H-07"), at(today, 13), first, QStringLiteral("01"), walkIn, 12, 12,
                QStringLiteral("张三"), QStringLiteral("T"));
    // Lies after the working date, so a period without an upper bound would wrongly show it.
    addHeldBill(QStringLiteral("H-08"), at(QDate(2027, 1, 2), 9), first, QStringLiteral("01"), walkIn, 1, 5,
                QStringLiteral("张三"));
}

// The outstanding amount is derived, not passed: total 100 and settled 99.99 leave about 0.01 in
// `WJS`. The customer's name is the same for every code, so tests must tell customers apart by
// `DWBM`.
void CounterRows::addDelivery(const QString& id, const QString& customer, const QDate& date, const QDate& due,
                              double total, double settled, bool approved)
{
    m_fixture.insertRow(QStringLiteral("XSD_ZB"), {{"ID", id},
                                                   {"RQ", QDateTime(date, QTime(10, 0))},
                                                   {"DWBM", customer},
                                                   {"DWMC", QStringLiteral("王先生")},
                                                   {"SKQZ", QDateTime(due, QTime(0, 0))},
                                                   {"YJS", total},
                                                   {"EJS", settled},
                                                   {"WJS", total - settled},
                                                   {"ZY", QStringLiteral("销售出库[") + id + u']'},
                                                   {"JBRMC", QStringLiteral("张三")},
                                                   {"SH", approved ? QStringLiteral("T") : QStringLiteral("F")}});
}

// An opening balance takes two rows with the same `ID`: the head carries the date and the
// approval, the line carries the customer, kind, due date and amounts. Each call writes one line
// numbered 1, so a second line needs a document of its own.
void CounterRows::addOpeningLine(const QString& id, const QDate& date, const QString& kind, const QDate& due,
                                 double total, double settled, const QString& customer)
{
    m_fixture.insertRow(QStringLiteral("QCWLD_ZB"),
                        {{"ID", id}, {"RQ", QDateTime(date, QTime(0, 0))}, {"SH", QStringLiteral("T")}});
    m_fixture.insertRow(QStringLiteral("QCWLD_MX"), {{"ID", id},
                                                     {"XH", 1},
                                                     {"DWBM", customer},
                                                     {"KXLX", kind},
                                                     {"YJS", total},
                                                     {"EJS", settled},
                                                     {"WJS", total - settled},
                                                     {"JSQZ", QDateTime(due, QTime(0, 0))},
                                                     {"ZY", QStringLiteral("期初应收")},
                                                     {"JBRMC", QStringLiteral("张三")}});
}

// The sale is complete enough to be opened for signing: a head with a version number and two
// lines. The head gets no totals, so expected totals must come from the lines.
void CounterRows::addSavedSale(const QString& id)
{
    m_fixture.insertRow(QStringLiteral("XSD_ZB"), {{"ID", id},
                                                   {"RQ", QDateTime(DocumentFixture::workingDate(), QTime(9, 0))},
                                                   {"DWBM", kCustomer},
                                                   {"DWMC", QStringLiteral("王先生")},
                                                   {"ZDR", QStringLiteral("收银甲")},
                                                   {"CKBM", QStringLiteral("01")},
                                                   {"SH", QStringLiteral("F")},
                                                   {"VER", 3}});
    // Starts every line undiscounted: `ZK` is 100 and the original and current prices are equal.
    // With `RT` and `SE` at 0 the `_HS` prices equal the plain ones and `HJ` equals `JE`. Names go
    // through `fromUtf8` because they hold Chinese characters, while the codes are plain Latin.
    const auto line = [&](int number, const char* product, const char* name, double quantity, double price) {
        m_fixture.insertRow(QStringLiteral("XSD_MX"), {{"ID", id},
                                                       {"XH", number},
                                                       {"SPBM", QString::fromLatin1(product)},
                                                       {"SPMC", QString::fromUtf8(name)},
                                                       {"SL", quantity},
                                                       {"YJ", price},
                                                       {"YJ_HS", price},
                                                       {"ZK", 100},
                                                       {"DJ", price},
                                                       {"DJ_HS", price},
                                                       {"JE", quantity * price},
                                                       {"RT", 0},
                                                       {"SE", 0},
                                                       {"HJ", quantity * price},
                                                       {"ZP", QStringLiteral("F")}});
    };
    line(1, "P01", "矿泉水", 2, 10);
    line(2, "P02", "电饭煲", 1, 100);
}

} // namespace testing_support
