#include "posting/row_locks.h"

#include "foundation/core/ini_file.h"
#include "foundation/db/db_error.h"
#include "posting/batch_writes.h"

#include <QByteArray>

#include <algorithm>
#include <utility>
#include <vector>

namespace posting {

using foundation::Database;

namespace {

// Keys per locking read, under the bound-value limit of every engine.
constexpr int kChunk = 400;
constexpr int kDefaultLockTimeout = 10;

// The dialect's code order on PostgreSQL is `collate "C"`: the bytes of the UTF-8 text.
bool codeLess(const QString& a, const QString& b)
{
    return a.toUtf8() < b.toUtf8();
}

QStringList sortedCodes(const QSet<QString>& codes)
{
    QStringList sorted;
    for (const QString& code : codes)
        if (!code.isEmpty())
            sorted << code;
    std::sort(sorted.begin(), sorted.end(), codeLess);
    return sorted;
}

// Runs the locking read of the rows of `table` whose `keyColumn` is one of `keys` (and that meet
// `fixedCondition`) chunk by chunk, in the keys' order; the read's own order keeps the rows of a
// chunk in the same order.
void lockInOrder(Database& db, const QString& table, const QString& keyColumn, const QString& fixedCondition,
                 const QVariantList& fixed, const QStringList& keys)
{
    const QString order = QStringLiteral("T.") + keyColumn + db.dialect().textOrder();
    for (qsizetype first = 0; first < keys.size(); first += kChunk) {
        const qsizetype count = std::min<qsizetype>(kChunk, keys.size() - first);
        QSqlQuery& query =
            db.cached(keyedRowsStatement(db.dialect(), QStringLiteral("T.") + keyColumn, table, fixedCondition,
                                         keyColumn, static_cast<int>(count), true, order));
        db.run(query, QVariantList(keys.begin() + first, keys.begin() + first + count) + fixed);
        query.finish(); // the rows are locked once the read ran; their values are not needed
    }
}

} // namespace

void LockStockRows(Database& db, const StockRowKeys& rows)
{
    if (db.kind() != foundation::DbKind::PostgreSQL)
        return;
    Q_ASSERT_X(db.inTransaction(), "LockStockRows", "locks are taken inside the caller's transaction");
    std::vector<QString> warehouses;
    for (const auto& [warehouse, products] : rows)
        if (!warehouse.isEmpty() && !products.isEmpty())
            warehouses.push_back(warehouse);
    std::sort(warehouses.begin(), warehouses.end(), codeLess);
    for (const QString& warehouse : warehouses)
        lockInOrder(db, QStringLiteral("KC_KCDTB"), QStringLiteral("SPBM"), QStringLiteral("T.CKBM=?"), {warehouse},
                    sortedCodes(rows.at(warehouse)));
}

void LockPartners(Database& db, const QSet<QString>& codes)
{
    if (db.kind() != foundation::DbKind::PostgreSQL)
        return;
    Q_ASSERT_X(db.inTransaction(), "LockPartners", "locks are taken inside the caller's transaction");
    lockInOrder(db, QStringLiteral("BM_WLDW"), QStringLiteral("BM"), QString(), {}, sortedCodes(codes));
}

int lockTimeoutSeconds(const foundation::IniFile& ini)
{
    const int seconds = ini.readInt(QStringLiteral("Public"), QStringLiteral("LockTimeout"), kDefaultLockTimeout);
    return seconds > 0 ? seconds : kDefaultLockTimeout;
}

void LimitLockWait(Database& db, int seconds)
{
    if (db.kind() != foundation::DbKind::PostgreSQL)
        return;
    Q_ASSERT_X(db.inTransaction(), "LimitLockWait", "the limit holds for the caller's transaction");
    db.exec(QStringLiteral("select set_config('lock_timeout', :limit, true)"),
            {{"limit", QStringLiteral("%1s").arg(seconds)}});
}

bool isLockConflict(const foundation::DbError& error)
{
    // lock_not_available (the time-out) and deadlock_detected.
    return error.code() == QLatin1String("55P03") || error.code() == QLatin1String("40P01");
}

QString lockConflictMessage()
{
    return QStringLiteral("数据被其他操作员锁定，请稍后再试！");
}

} // namespace posting
