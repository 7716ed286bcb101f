/*
 * Puts partners and documents straight into the tables with SQL and reads single fields back, so a
 * test can start from an open or partly settled state without running the models that would
 * produce it. Partners have to be added first, because both document writers look the partner's
 * name up in BM_WLDW by its code. Documents and balances are written apart: inserting a document
 * leaves YINSYE and its neighbours alone, so a test that needs them to agree sets both.
 */
#include "tests/settlement/settlement_fixture.h"

#include "foundation/session/operator_context.h"

#include <QDateTime>

namespace testing_support {

void SettlementRows::addPartners()
{
    m_fixture.addCustomer(kCustomer, QStringLiteral("王先生"), QStringLiteral("WXS"));
    m_fixture.addSupplier(kSupplier, QStringLiteral("华丰食品"));
    m_fixture.module().context().defaultSettlement = QStringLiteral("1");
}

void SettlementRows::approvedDocument(const QString& table, const QString& id, const QDate& date,
                                      const QString& partner, double due, double paidNow)
{
    // Orders keep their prepayment without an amount paid on them.
    const bool paidOn = m_fixture.db().columnNames(table).contains(QStringLiteral("XJS"), Qt::CaseInsensitive);
    // The XJS column and its value appear or vanish together, which keeps the two lists aligned.
    // EJS takes paidNow either way: due 300 with 100 paid stores EJS 100 and WJS 200.
    m_fixture.db().exec(
        QStringLiteral("insert into %1 (ID,RQ,DWBM,DWMC,JBRMC,ZDR,SHR,ZY,SH,ZJE,YJS,%2EJS,WJS) "
                       "values (:id,:rq,:dw,:mc,'李明','李明','李明','往来',:sh,:due,:due,%3:now,:open)")
            .arg(table, paidOn ? QStringLiteral("XJS,") : QString(), paidOn ? QStringLiteral(":now,") : QString()),
        {{"id", id},
         {"rq", QDateTime(date, QTime(10, 0))},
         {"dw", partner},
         {"mc", m_fixture.text(QStringLiteral("select MC from BM_WLDW where BM=:bm"), {{"bm", partner}})},
         {"sh", QStringLiteral("T")},
         {"due", due},
         {"now", paidNow},
         {"open", due - paidNow}});
}

void SettlementRows::approvedAdvance(const QString& table, const QString& id, const QDate& date, const QString& partner,
                                     double amount)
{
    // One bound amount fills both ZJE and WJS, so the advance starts wholly open; EJS is not
    // written.
    m_fixture.db().exec(
        QStringLiteral("insert into %1 (ID,RQ,DWBM,DWMC,JBRMC,ZDR,SHR,ZY,SH,BJ,ZJE,WJS) "
                       "values (:id,:rq,:dw,:mc,'李明','李明','李明','预收货款','T','T',:je,:je)")
            .arg(table),
        {{"id", id},
         {"rq", QDateTime(date, QTime(0, 0))},
         {"dw", partner},
         {"mc", m_fixture.text(QStringLiteral("select MC from BM_WLDW where BM=:bm"), {{"bm", partner}})},
         {"je", amount}});
}

void SettlementRows::setBalances(const QString& partner, double receivable, double advanceReceived, double payable,
                                 double advancePaid)
{
    // Overwrites all five fields at once. Balances of 180, 50, 30 and 10 give WLYE 180 - 50 - 30 +
    // 10 = 110.
    m_fixture.db().exec(
        QStringLiteral("update BM_WLDW set YINSYE=:ys,YUSYE=:us,YINFYE=:yf,YUFYE=:uf,WLYE=:wl where BM=:bm"),
        {{"ys", receivable},
         {"us", advanceReceived},
         {"yf", payable},
         {"uf", advancePaid},
         {"wl", receivable - advanceReceived - payable + advancePaid},
         {"bm", partner}});
}

double SettlementRows::balance(const QString& partner, const char* field)
{
    return m_fixture.number(QStringLiteral("select %1 from BM_WLDW where BM=:bm").arg(QLatin1String(field)),
                            {{"bm", partner}});
}

double SettlementRows::settled(const QString& table, const QString& id)
{
    return m_fixture.number(QStringLiteral("select EJS from %1 where ID=:id").arg(table), {{"id", id}});
}

double SettlementRows::outstanding(const QString& table, const QString& id)
{
    return m_fixture.number(QStringLiteral("select WJS from %1 where ID=:id").arg(table), {{"id", id}});
}

} // namespace testing_support
