/*
 * Draws the next number by reading the stored numbers under the date's prefix and adding one to
 * the greatest serial; nothing is reserved until the caller writes its voucher.
 */
#include "bookkeeping/voucher_numbers.h"

#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/db/dialect.h"

#include <QSqlQuery>

#include <algorithm>

namespace bookkeeping {

namespace {

/// The key of the transaction lock that serialises the draws on PostgreSQL.
constexpr qint64 kVoucherNumberLock = 7101;
constexpr int kSerialDigits = 5;

} // namespace

QString NextMachineVoucherNumber(foundation::Database& db, const QDate& date)
{
    if (!db.inTransaction())
        throw foundation::DbError(QStringLiteral("机制凭证号只能在写凭证的事务中取得！"));
    // Taken before the read: two writers that read first would both see the same greatest serial.
    if (db.dialect().kind() == foundation::DbKind::PostgreSQL)
        db.exec(QStringLiteral("select pg_advisory_xact_lock(:key)"), {{"key", kVoucherNumberLock}});
    const QString prefix = date.toString(QStringLiteral("yyMMdd"));
    QSqlQuery q = db.exec(QStringLiteral("select PZH from JZPZ_ZB where PZH like :prefix"),
                          {{"prefix", prefix + QLatin1Char('%')}});
    int last = 0;
    // Serials 00003 and 00012 leave `last` at 12, so the result ends in 00013.
    while (q.next())
        last = std::max(last, q.value(0).toString().right(kSerialDigits).toInt());
    return prefix + QStringLiteral("%1").arg(last + 1, kSerialDigits, 10, QLatin1Char('0'));
}

} // namespace bookkeeping
