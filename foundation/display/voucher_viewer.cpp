/*
 * Finds vouchers by number and reads one voucher's lines into the caller's data set, with the
 * functions that open lines running their queries inside reportFailure so that a database error
 * becomes a warning.
 */
#include "foundation/display/voucher_viewer.h"

#include "foundation/db/data_set.h"
#include "foundation/db/report_failure.h"
#include "foundation/session/data_module.h"

#include <QSqlQuery>

namespace foundation {
namespace {

const QString kNotice = QStringLiteral("提示：");

void readVoucherLines(DataSet& lines, const QString& voucherId)
{
    Database& db = dm().accountSet();
    if (voucherId.isEmpty()) {
        // The condition matches no row, yet the query still delivers the columns, so the data set
        // has its fields.
        lines.open(db, QStringLiteral("select * from JZPZ_MX where 1=0"));
        return;
    }
    lines.open(db, QStringLiteral("select * from JZPZ_MX where ID=:ID order by XH"), {{"ID", voucherId}});
}

} // namespace

QStringList vouchersWithNumber(const QString& voucherNo)
{
    QStringList ids;
    if (voucherNo.isEmpty())
        return ids;
    Database& db = dm().accountSet();
    QSqlQuery q =
        db.exec(QStringLiteral("select ID from JZPZ_ZB where PZH=:pzh order by ID") + db.dialect().textOrder(),
                {{"pzh", voucherNo}});
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

bool openVoucherLines(DataSet& lines, const QString& voucherId)
{
    if (reportFailure(kNotice, [&] { readVoucherLines(lines, voucherId); }))
        return true;
    lines.clear();
    return false;
}

Result<QStringList> openVoucherLookUp(const QString& voucherNo, DataSet& lines)
{
    return reportFailure(kNotice, [&] {
        const QStringList vouchers = vouchersWithNumber(voucherNo);
        // value(0) of an empty list is an empty string, which opens the fields without rows.
        readVoucherLines(lines, vouchers.value(0));
        return vouchers;
    });
}

} // namespace foundation
