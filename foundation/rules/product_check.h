#pragma once
// The product data check: product codes that documents and other tables of the account set use
// but the product table lacks, and barcodes that two products share.

#include "foundation/db/result.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace foundation {

class Database;
class Prompter;

/// Called before each table is searched with its position (from 1) and the number of tables.
using CheckProgress = std::function<void(int position, int count)>;

/// The check of "检验[&J]" under the busy cursor: every table of the schema catalogue (`GG_TB_MX`)
/// with a product-code column `SPBM` is searched for codes missing from `BM_SP`, then `BM_SP` for
/// barcodes `TM` used twice. Returns the result lines, each finding headed by a blank line, and then
/// shows "检测完成！" (caption "提示："). Table names from the catalogue that are not plain
/// identifiers are passed over. Throws DbError, with the cursor reset and no message shown.
QStringList checkProductData(Database& db, Prompter& prompter, const CheckProgress& progress = {});
/// `checkProductData` as the check window runs it: a database failure is warned of through the
/// program's prompter (caption "提示：") and gives the failure.
Result<QStringList> runProductCheck(Database& db, const CheckProgress& progress = {});

} // namespace foundation
