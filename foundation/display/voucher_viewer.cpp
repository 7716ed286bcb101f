#include "foundation/display/voucher_viewer.h"

#include "foundation/db/data_set.h"
#include "foundation/session/data_module.h"

#include <QSqlQuery>

namespace foundation {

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

void openVoucherLines(DataSet& lines, const QString& voucherId)
{
    Database& db = dm().accountSet();
    if (voucherId.isEmpty()) {
        lines.open(db, QStringLiteral("select * from JZPZ_MX where 1=0"));
        return;
    }
    lines.open(db, QStringLiteral("select * from JZPZ_MX where ID=:ID order by XH"), {{"ID", voucherId}});
}

} // namespace foundation
