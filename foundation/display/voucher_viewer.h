#pragma once
// The look-up of the bookkeeping vouchers generated from a document: which vouchers carry the
// document's voucher number, and the lines of one of them. Database work goes through the current
// account set of the data module.

#include "foundation/db/result.h"

#include <QString>
#include <QStringList>

namespace foundation {

class DataSet;

/// `ID` of every voucher (`JZPZ_ZB`) whose `PZH` is `voucherNo`, in `ID` order; none for an empty
/// number. Throws DbError.
QStringList vouchersWithNumber(const QString& voucherNo);

/// Opens the lines (`JZPZ_MX`) of the voucher `voucherId` in line order `XH`; an empty id opens the
/// lines' fields without rows. False, with the lines closed, after a database failure's warning.
bool openVoucherLines(DataSet& lines, const QString& voucherId);

/// Opening the look-up: the vouchers carrying `voucherNo` (`vouchersWithNumber`) and the lines of the
/// first of them. A database failure is warned of and gives the failure.
Result<QStringList> openVoucherLookUp(const QString& voucherNo, DataSet& lines);

} // namespace foundation
