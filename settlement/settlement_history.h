#pragma once
// The settlement history of one document (结算历程): what was settled on the document itself when it
// was made, and every approved receipt, payment and write-off line that settled part of it since,
// with their total. Read-only; the dialog `TFormCX_JSLC` shows it.

#include "foundation/db/data_set.h"

#include <QString>

namespace foundation {
class Database;
} // namespace foundation

namespace settlement {

/// The history of the document whose master is row 0 of `master` (its `ID`, and its `RQ` and `XJS`
/// for the kinds settled on the document), of type `typeCode`, into `history`: the fields `SORT`,
/// `RQ`, `LX`, `ID`, `JE`, `JBRMC`, `BZ`, ordered by date, kind and number, the total row "合  计"
/// without a date first. Orders (`DHD`, `XDD`) and advances (`SKD`, `FKD`) have no "现结算" row.
/// A database error is shown (caption "提示："); false then.
bool LoadSettlementHistory(foundation::Database& db, const QString& typeCode, const foundation::DataSet& master,
                           foundation::DataSet& history);

} // namespace settlement
