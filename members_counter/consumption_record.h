#pragma once
// The consumption record of a customer or member (客户消费记录): its approved top-ups, sales, returns
// and redemptions since the start of the current year's accounts, with their totals and the values
// carried over from the opening partner balances; and the product lines of a sale or return in it.
// Read-only; the dialog `TFormCX_XFJL` shows it.

#include "foundation/db/data_set.h"

#include <QDate>
#include <QString>

namespace foundation {
class Database;
} // namespace foundation

namespace members_counter {

/// The record's source kinds, as `SORT` holds them.
enum class ConsumptionSource { TopUp = 1, Sale = 2, Return = 3, Redemption = 4 };

/// The texts above and beside the list: the spend label and the two memos of points and stored value.
struct ConsumptionSummary
{
    QString spend;
    QString points;
    QString storedValue;
};

/// Reads the record of `partner` as of `workingDate` into `record` (fields `SORT`, `RQ`, `LX`, `ID`,
/// `ZSL`, `YJS`, `EJS`, `WJS`, `BCJF`, `DXJF`, `CZJE`, `CZXF`, `CKMC`, `JBRMC`, `BZ`; a return's
/// quantity, amounts and points negated; the total row "合  计" without a date first, then by date,
/// source and number) and its texts into `summary`. A database error is shown (caption "提示：");
/// false then.
bool LoadConsumptionRecord(foundation::Database& db, const QString& partner, const QDate& workingDate,
                           foundation::DataSet& record, ConsumptionSummary& summary);

/// The product lines of the record's row `row` into `lines`: those of a sale or a return in `XH`
/// order; none for another row. A database error is shown; false then.
bool LoadConsumptionLines(foundation::Database& db, const foundation::DataSet& record, int row,
                          foundation::DataSet& lines);

} // namespace members_counter
