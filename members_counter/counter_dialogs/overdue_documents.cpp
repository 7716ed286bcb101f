/*
 * Gathers a customer's unpaid documents that have reached their due date, from the opening
 * balances and from the sales deliveries, into one sorted list. readRows first settles the period,
 * then runs one query per source and maps both onto the same columns. The loader wraps this in
 * reportFailure, and the check of the operator's right is separate, so the caller combines the two
 * to decide about the sale.
 */
#include "members_counter/counter_dialogs/overdue_documents.h"

#include "foundation/db/database.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/rights.h"

#include <QDateTime>
#include <QSqlQuery>

namespace members_counter {
namespace {

// Stored in `SORT`, the first sort key, so these values place opening balances ahead of sales.
enum Source { Opening = 0, Sale = 1 };

void readRows(foundation::Database& db, const QString& partner, const QDate& workingDate, foundation::DataSet& rows)
{
    rows.setFields({QStringLiteral("SORT"), QStringLiteral("RQ"), QStringLiteral("LX"), QStringLiteral("ID"),
                    QStringLiteral("ZY"), QStringLiteral("YJS"), QStringLiteral("EJS"), QStringLiteral("WJS"),
                    QStringLiteral("JSQZ"), QStringLiteral("JBRMC"), QStringLiteral("BZ")});

    // Opening documents of this year replace the older ones: only they count once there is one.
    const QDateTime yearStart(QDate(workingDate.year(), 1, 1), QTime(0, 0));
    // The upper bound is exclusive, so the whole of 31 December belongs to the year whatever time
    // a document carries.
    const QDateTime nextYear(QDate(workingDate.year() + 1, 1, 1), QTime(0, 0));
    // Asks about any partner's opening document, not just this customer's: a single approved one
    // moves the start for everybody.
    const bool openedThisYear = db.exec(QStringLiteral("select ID from QCWLD_ZB where SH='T' and RQ>=:y1 and RQ<:y2"),
                                        {{"y1", yearStart}, {"y2", nextYear}})
                                    .next();
    // The early date stands for "no lower limit" and lets the same queries serve both cases.
    const QDateTime start = openedThisYear ? yearStart : QDateTime(QDate(1899, 1, 1), QTime(0, 0));
    const QDateTime end(workingDate, QTime(23, 59, 59));
    const foundation::Params params = {{"dw", partner}, {"d1", start}, {"d2", end}};

    // The due date has a different column in each source, `JSQZ` or `SKQZ`, hence the parameter;
    // both end up in `JSQZ` of the list.
    const auto add = [&rows](Source source, const QSqlQuery& q, const char* dueField) {
        const int row = rows.append();
        rows.setValue(row, QStringLiteral("SORT"), static_cast<int>(source));
        rows.setValue(row, QStringLiteral("LX"),
                      source == Opening ? QStringLiteral("期初往来余额单") : QStringLiteral("销售出库单"));
        rows.setValue(row, QStringLiteral("RQ"), foundation::toDateTime(q.value(QStringLiteral("RQ"))).date());
        rows.setValue(row, QStringLiteral("JSQZ"),
                      foundation::toDateTime(q.value(QString::fromLatin1(dueField))).date());
        for (const char* field : {"ID", "ZY", "JBRMC", "BZ"})
            rows.setValue(row, QString::fromLatin1(field), q.value(QString::fromLatin1(field)).toString());
        for (const char* field : {"YJS", "EJS", "WJS"})
            rows.setValue(row, QString::fromLatin1(field), q.value(QString::fromLatin1(field)).toDouble());
    };

    // The kind is appended to a copy of the parameters, because the sales query below has no such
    // placeholder. `WJS` must be above zero, so settled lines and credit balances stay out.
    QSqlQuery q = db.exec(QStringLiteral("select Z.ID,Z.RQ,M.ZY,M.YJS,M.EJS,M.WJS,M.JSQZ,M.JBRMC,M.BZ "
                                         "from QCWLD_ZB Z,QCWLD_MX M where Z.ID=M.ID and M.DWBM=:dw and Z.SH='T' "
                                         "and Z.RQ>=:d1 and M.JSQZ<:d2 and M.WJS>0 and M.KXLX=:kind "
                                         "order by Z.RQ,Z.ID,M.XH"),
                          foundation::Params(params) << foundation::Param("kind", QStringLiteral("应收账款")));
    while (q.next())
        add(Opening, q, "JSQZ");
    q = db.exec(QStringLiteral("select ID,RQ,ZY,YJS,EJS,WJS,SKQZ,JBRMC,BZ from XSD_ZB where DWBM=:dw and SH='T' "
                               "and RQ>:d1 and SKQZ<:d2 and WJS>0 order by RQ,ID"),
                params);
    while (q.next())
        add(Sale, q, "SKQZ");
    rows.sort({{QStringLiteral("SORT"), Qt::AscendingOrder},
               {QStringLiteral("RQ"), Qt::AscendingOrder},
               {QStringLiteral("ID"), Qt::AscendingOrder}});
}

} // namespace

QString overdueCaption(const QString& partnerName)
{
    return QStringLiteral("客户超期未付款记录-") + partnerName;
}

bool LoadOverdueDocuments(foundation::Database& db, const QString& partner, const QDate& workingDate,
                          foundation::DataSet& rows)
{
    return foundation::reportFailure(QStringLiteral("提示："), [&] { readRows(db, partner, workingDate, rows); }).ok();
}

bool MaySellDespiteOverdue()
{
    // The lookup answers whether the right is missing, hence the negation.
    return !foundation::LacksOtherRight(nullptr, kOverdueSaleRight);
}

} // namespace members_counter
