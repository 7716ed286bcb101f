#pragma once
// The account-set upgrade: brings an existing account set (and, from the account-set window, the
// account-set list) to the layout of this build. The catalogue of the build says what a set must
// have — tables, columns, the fixed indexes of creation, the fixed initial rows — and the upgrade
// adds what is missing without touching what is there; the upgrade script carries what a catalogue
// cannot say (data moved or corrected), one statement per line, each failing line passed over. This is
// the work of the upgrade window `TFormZT_UpdateDB`, kept free of widgets.

#include "foundation/db/catalogue.h"
#include "foundation/db/database.h"

#include <QString>

namespace foundation {
class Prompter;
}

namespace administration {

/// Brings `tablesTable`/`columnsTable` (`TB_ZB`/`TB_MX` of the list, or `GG_TB_ZB`/`GG_TB_MX` of a
/// set) to `build`: each table of the build gets the build's row and columns. What the build does not
/// describe stays: the rows of tables it lacks, and the columns of its tables it lacks (user-defined
/// fields), moved behind the build's columns when their position is taken. A table keeps its
/// `IsExecute` tick. Runs in the caller's transaction, or in its own; throws DbError.
void refreshCatalogue(foundation::Database& db, const foundation::Catalogue& build, const QString& tablesTable,
                      const QString& columnsTable);

class DatabaseUpgrade
{
public:
    /// `accountSet` is upgraded. `list` is the account-set list when the window comes from the
    /// account-set window; null from the main menu, which passes over the "[ZT]" step.
    DatabaseUpgrade(foundation::Database& accountSet, foundation::Database* list, foundation::Prompter& prompter);

    /// The script that comes with the program.
    static QString builtInScript();

    /// The upgrade command: reads the build's catalogue from the program folder's `catalogue/`, then,
    /// with the list, refreshes the list's catalogue; brings the set to the build's catalogue; runs
    /// the script line by line; completes the number formats and stamps the version. The set's work
    /// is one transaction, and so is the list's. Shows "帐套升级成功！" and returns true, or shows the
    /// failure and returns false with nothing written.
    bool run(const QString& script);

    /// The version text a set records after the upgrade: this program's, unless the set records a
    /// later one, which stays.
    static QString stampedVersion(const QVariant& recorded);

private:
    void bringToCatalogue(const foundation::Catalogue& build);
    void createMissingTables(const foundation::Catalogue& build);
    void addMissingRows(const foundation::Catalogue& build);
    void runScript(const QString& script);
    void completeNumberFormats();
    void stampVersion();

    foundation::Database& m_set;
    foundation::Database* m_list;
    foundation::Prompter& m_prompter;
};

} // namespace administration
