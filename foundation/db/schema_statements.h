#pragma once
// The DDL built from catalogue rows: the names, defaults and identity triggers that account-set
// creation, the upgrade and the maintenance tool put into statements. Catalogue rows are data a
// user can edit (the list database, the copy in every account set), and they are run with the
// administrative login, so every name and default is checked here before it reaches a statement.

#include "foundation/db/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace foundation {

class Dialect;
struct CatalogueColumn;

/// True for a name that can stand in SQL as it is: letters, digits and "_", not starting with a digit.
/// Table and column names handed in by callers are checked with it before they are pasted into SQL.
bool isPlainIdentifier(const QString& name);

/// True for a `MR` text the catalogue uses: empty, "@@datetime", "default" with a number, or
/// "default" with a quoted text that holds no quote, backslash or control character.
bool isCatalogueDefault(const QString& text);

/// Checks the names and defaults of one catalogue table; the message names the refused table,
/// column or default.
Result<void> checkCatalogueTable(const QString& table, const QList<CatalogueColumn>& columns);

/// CREATE TABLE text of a table from its catalogue columns: the key columns (`AllowNull` "F")
/// form the primary key `<table>_INDEX`, "@@datetime" becomes the server-time default.
/// Throws DbError when `checkCatalogueTable` refuses the table.
QString createTableStatement(const QString& table, const QList<CatalogueColumn>& columns, const Dialect& dialect);

/// DROP TABLE text of a table. Throws DbError for a name that is not a plain identifier.
QString dropTableStatement(const QString& table, const Dialect& dialect);

/// The triggers that give the identity columns of a table their values where the engine does not:
/// on SQLite, every identity column but a sole INTEGER key. Throws DbError like
/// `createTableStatement`.
QStringList identityTriggerStatements(const QString& table, const QList<CatalogueColumn>& columns,
                                      const Dialect& dialect);

/// ALTER TABLE text adding one catalogue column to a table that exists, typed and defaulted as in
/// `createTableStatement`, except where an existing table cannot take the column that way: a key
/// column comes without "not null" (the rows there have no value; the primary key stays as the table
/// was made), and on SQLite, which refuses a non-constant default here, a "@@datetime" column comes
/// without one and gets its value from `addedColumnStatements`. Throws DbError like
/// `createTableStatement`.
QString addColumnStatement(const QString& table, const CatalogueColumn& column, const Dialect& dialect);

/// What follows `addColumnStatement` on SQLite so that the added column fills in as a created one
/// would: an identity column gets its trigger and the row ids of the rows there, a "@@datetime"
/// column a trigger that stamps new rows. Empty for other columns and on PostgreSQL.
QStringList addedColumnStatements(const QString& table, const CatalogueColumn& column, const Dialect& dialect);

/// INSERT text with one "?" per column. Throws DbError for a name that is not a plain identifier.
QString insertStatement(const QString& table, const QStringList& columns, const Dialect& dialect);

} // namespace foundation
