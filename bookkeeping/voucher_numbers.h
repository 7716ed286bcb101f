#pragma once
// The machine voucher number (`PZH`): the voucher date as yymmdd followed by a five-digit serial. Every
// writer of machine-numbered vouchers draws it here, so their vouchers of one date share one sequence.

#include <QDate>
#include <QString>

namespace foundation {
class Database;
}

namespace bookkeeping {

/// The next machine voucher number of `date`: one more than the greatest serial among the stored
/// vouchers whose `PZH` begins with the date's yymmdd, whatever their origin (a fixed-asset voucher of
/// origin "SG" that carries a number counts too, so no two vouchers share one by accident), "00001"
/// when there is none. Call it inside the transaction that writes the voucher: on PostgreSQL the draw
/// holds a lock until that transaction ends, so two writers drawing at once get successive numbers
/// (SQLite's write transaction already serialises them). The revenue and cost vouchers of one document
/// take one number and tell themselves apart by their `ID` ("-1", "-2"). Throws DbError.
QString NextMachineVoucherNumber(foundation::Database& db, const QDate& date);

} // namespace bookkeeping
