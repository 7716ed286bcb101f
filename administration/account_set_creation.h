#pragma once
// Creating an account-set database from the schema catalogue: the database itself (a SQLite file or
// a PostgreSQL database), its tables, indexes and size columns, its initial data and the copy of
// the catalogue. These are the create steps of the account-set window `TFormZT_Setup`, kept free of
// widgets so that the first start and the maintenance tool run them too.

#include "foundation/db/database.h"
#include "foundation/db/schema_statements.h"

#include <QString>

#include <memory>

namespace foundation {
class Prompter;
struct CatalogueColumn;
} // namespace foundation

namespace administration {

/// One row of `GG_ZT`, as far as creating and connecting need it.
struct AccountSetRow
{
    QString mc;
    foundation::DbKind dbType = foundation::DbKind::SQLite;
    QString dbName1;    ///< SQLite file
    QString dbName2;    ///< PostgreSQL database
    QString serverName; ///< host, optionally "," and a port
    QString userId;
    QString userPass; ///< plain; the list stores it protected
    int timeOut = 15;
};

using foundation::createTableStatement;

enum class InitialData { Production = 0, Demonstration = 1 };

class AccountSetSetup
{
public:
    /// `listDb` holds the catalogue (`TB_ZB`, `TB_MX`); `cmMax` is `CM_MAX` of section `Public`.
    AccountSetSetup(foundation::Database& listDb, foundation::Prompter& prompter, int cmMax);

    /// The CREATE TABLE statement of one catalogue table for the given engine; throws DbError for a
    /// table the catalogue check refuses.
    QString GetSQL(const QString& table, const foundation::Dialect& dialect);
    /// Creates all tables, the fixed indexes and the size columns; false when the catalogue check
    /// refused a name (nothing is dropped or created then) or the administrator stopped after a
    /// failed table.
    bool CreateTable(foundation::Database& db);
    /// Loads `ShareDATA/<table>.dat` into every table and copies the catalogue last; false, before
    /// anything is read, when the catalogue check refuses a name.
    bool InputData(foundation::Database& db, InitialData kind);
    /// Makes an empty SQLite file named by the row; false after a refusal or failure.
    bool CreateAccessDB(const AccountSetRow& row);
    /// Makes an empty PostgreSQL database named by the row, through the administrative login, owned
    /// by the set's owner role (made unless it exists).
    bool CreateSQLServerDB(const AccountSetRow& row);
    /// The whole create command: the list's catalogue brought to this build's (`refreshCatalogue`),
    /// the catalogue check, then database, tables, initial data, catalogue copy, then `caption` +
    /// "成功！". Returns the open connection to the new account set,
    /// or null. A refused catalogue name is shown before the database is made.
    std::unique_ptr<foundation::Database> createAccountSet(const AccountSetRow& row, InitialData kind,
                                                           const QString& caption);

    /// The connection to the row's server: level 0 the server's maintenance database with the
    /// administrative login, level 1 the row's database with it, level 2 the row's database with
    /// any login. The administrative login is any login that may create databases and roles (or a
    /// superuser). Shows the refusal or failure and returns null.
    std::unique_ptr<foundation::Database> ConnectSQLServerDB(const AccountSetRow& row, int level);
    /// The full path of the row's SQLite file: a bare name lies in data/, ".db" is added without
    /// an extension.
    static QString accessFilePath(const QString& typed);
    /// The statements of the indexes every account set gets, in order; the upgrade brings older sets
    /// to the same list.
    static QStringList fixedIndexes();
    /// The indexes of the codes lists page through and of the document numbers, in the order the
    /// dialect compares codes; none where the key indexes give that order already. The upgrade
    /// brings them to older sets too.
    static QStringList codeOrderIndexes(const foundation::Dialect& dialect);
    /// The role that owns a PostgreSQL account set: made, without log-in, with the database; the
    /// set's logins are its members.
    static QString ownerRoleOf(const QString& database);
    /// True for a login whose server password is `Md5Hex` of the typed one: "MD5" in its name, in
    /// any letter case.
    static bool isDigestLogin(const QString& login);
    /// Tables a production set leaves empty: every name that occurs in this text.
    static QString sampleTables();

private:
    /// Checks the names and defaults of every used catalogue table; shows the first refusal.
    bool checkCatalogue();
    bool loadTable(foundation::Database& db, const QString& table, const QString& file);

    foundation::Database& m_listDb;
    foundation::Prompter& m_prompter;
    int m_cmMax;
};

} // namespace administration
