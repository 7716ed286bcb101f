#pragma once
// The rules of the overdue-documents dialog 客户超期未付款记录 (`TFormCX_CQWFKJL`): the documents of a
// customer past their due date and still unpaid — approved opening receivables and approved sales
// deliveries — which stop a sale unless the operator holds the right to sell to such a customer and
// chooses to go on. It only reads.

#include "foundation/db/data_set.h"

#include <QDate>
#include <QString>

namespace foundation {
class Database;
} // namespace foundation

namespace members_counter {

/// The right to sell to a customer with overdue documents (`GG_QX` key).
inline const QString kOverdueSaleRight = QStringLiteral("CQWFKKHXS");

/// The dialog's caption for the customer `partnerName`: "客户超期未付款记录-" + the name.
QString overdueCaption(const QString& partnerName);

/// Reads the overdue documents of `partner` as of `workingDate` into `rows` (fields `SORT`, `RQ`, `LX`,
/// `ID`, `ZY`, `YJS`, `EJS`, `WJS`, `JSQZ`, `JBRMC`, `BZ`; opening receivables "期初往来余额单" with `SORT`
/// 0, sales deliveries "销售出库单" with `SORT` 1; ordered by `SORT`, `RQ`, `ID`). The period starts on
/// 1 January of the working year when an approved opening document is dated in that year, otherwise at
/// the beginning of the records, and ends with the working date. A database error is shown (caption
/// "提示："); false then.
bool LoadOverdueDocuments(foundation::Database& db, const QString& partner, const QDate& workingDate,
                          foundation::DataSet& rows);

/// The operator may go on selling to a customer with overdue documents (holds `CQWFKKHXS`).
bool MaySellDespiteOverdue();

} // namespace members_counter
