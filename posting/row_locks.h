#pragma once
// The rows an approval is about to post are locked first, all at once and in one fixed order, so
// that two approvals sharing rows wait for each other instead of deadlocking; the postings then
// lock them again, harmlessly. A lock wait is limited by a time-out, and a refusal for a lock held
// elsewhere is told to the clerk in words of the system, not the server's.

#include "foundation/db/database.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>

namespace foundation {
class DbError;
class IniFile;
} // namespace foundation

namespace posting {

/// The stock rows (`KC_KCDTB`) an approval posts: the products by warehouse.
using StockRowKeys = std::map<QString, QSet<QString>>;

/// Locks (on PostgreSQL) the existing stock rows of `rows`, ordered by warehouse, then product, in
/// the dialect's code order, inside the caller's transaction. Rows still missing are left to the
/// posting that creates them. Nothing happens on SQLite, whose transactions already hold the write
/// lock. Throws DbError.
void LockStockRows(foundation::Database& db, const StockRowKeys& rows);

/// Locks (on PostgreSQL) the partner rows (`BM_WLDW`) of `codes` in code order, inside the caller's
/// transaction; empty codes are skipped. Throws DbError.
void LockPartners(foundation::Database& db, const QSet<QString>& codes);

/// The longest wait for a row lock, in seconds: `Public`/`LockTimeout` of `ini` (10 when unset or
/// not above 0).
int lockTimeoutSeconds(const foundation::IniFile& ini);

/// Limits every lock wait of the caller's open transaction to `seconds` (PostgreSQL's
/// `lock_timeout`, for this transaction only). SQLite keeps its busy wait of the connection.
void LimitLockWait(foundation::Database& db, int seconds);

/// The refusal was a row lock another connection held too long (or a deadlock the server broke).
bool isLockConflict(const foundation::DbError& error);

/// What the clerk is told for a lock conflict.
QString lockConflictMessage();

} // namespace posting
