#pragma once
// The account-set list database `data/zt.db`: the list of account sets (`GG_ZT`), the remembered
// log-ins (`GG_DL`) and the schema catalogue (`TB_ZB`, `TB_MX`). A new installation gets it, with a
// demonstration account set as the default, at its first start.

#include "foundation/db/catalogue.h"
#include "foundation/db/database.h"

#include <functional>
#include <memory>

namespace foundation {
class Prompter;
}

namespace administration {

/// Creates the list database's own tables in an empty database.
void createAccountSetListTables(foundation::Database& listDb);
/// Replaces the catalogue rows of `TB_ZB`/`TB_MX` (or the account set's copies) by the catalogue.
void writeCatalogue(foundation::Database& db, const foundation::Catalogue& catalogue,
                    const QString& tablesTable = QStringLiteral("TB_ZB"),
                    const QString& columnsTable = QStringLiteral("TB_MX"));

/// The path of the account-set list database in the program folder.
QString accountSetListPath();

/// The steps of the first start, in order.
enum class FirstStartStep { ListTables, Catalogue, DemoFile, DemoTables, DemoData, DemoRename, ListRow, ListRename };
/// Called before each step of the first start (none in the program); an exception it throws leaves
/// the files as a kill at that point would, so that a test can show the next start repairing them.
void setFirstStartProbe(std::function<void(FirstStartStep)> probe);

/// Opens `data/zt.db`. When it is missing, or was left without its tables or without any account
/// set by a first start cut short, creates it from the catalogue in the program folder's
/// `catalogue/`, with the key file of its secrets (`data/zt.key`), and creates the demonstration
/// account set `data/demo.db` listed as the default. Both are built as `.part` files beside their
/// final names and renamed when complete, the list last.
foundation::Result<std::unique_ptr<foundation::Database>> openAccountSetList(foundation::Prompter& prompter);

} // namespace administration
