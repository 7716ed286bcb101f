#pragma once
// The rules of the account-set window `TFormZT_Setup`: the list `GG_ZT` of the account-set list
// database, edited in place (every change is written at once), and the maintenance commands on the
// current row's database — connecting at the levels the commands need, creating a production or
// demonstration set, compacting a SQLite file and truncating a PostgreSQL database. The window binds
// its controls to this and forwards its handlers.
//
// Every command works on the data module's main connection: it closes it first and leaves it open on
// the row's database when it succeeds (the maintenance connection), so a caller that had an account
// set open connects again afterwards.

#include "administration/account_set_creation.h"
#include "foundation/db/data_set.h"

#include <QString>

#include <functional>
#include <optional>

namespace foundation {
class DataModule;
class Prompter;
} // namespace foundation

namespace administration {

class AccountSetListModel
{
public:
    AccountSetListModel(foundation::DataModule& dm, foundation::Prompter& prompter);

    /// Reads the list in `XH` order and `CM_MAX` of section `Public`; false after the message when
    /// the list cannot be read.
    bool open();
    /// The rows as the grid shows them; the server passwords in their stored, protected form.
    const foundation::DataSet& rows() const { return m_rows; }
    int rowCount() const { return m_rows.rowCount(); }
    QVariant value(int row, const QString& field) const { return m_rows.value(row, field); }

    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    /// Called whenever the current row's database page must be shown again: another row, or its
    /// `DBType` or `MC` changed.
    void setShowDatabase(std::function<void()> handler) { m_showDatabase = std::move(handler); }
    /// The engine of the current row (SQLite for an empty list).
    foundation::DbKind currentKind() const;
    /// "请配置[" + `MC` + "]数据库".
    QString pageCaption() const;
    /// "压缩修复数据库" on a SQLite row, "清除数据库日志" on a PostgreSQL one.
    QString publicCaption() const;

    /// Appends a row with the defaults of a new account set, writes it and makes it current.
    int insertRow();
    /// Removes a row from the list only — its database stays — and numbers the rows after it again.
    bool deleteRow(int row);
    /// Changes one field of a row and writes it. `Default` 1 takes the default from every row of
    /// another name. The server password goes through `setServerPassword`.
    bool setValue(int row, const QString& field, const QVariant& value);
    /// Stores a new server password of a row, protected with the program folder's key, once the
    /// administrator's password has been given; false when refused or not written.
    bool setServerPassword(int row, const QString& plain);
    bool hasServerPassword(int row) const;

    /// A row as creating and connecting need it, with its server password readable; nullopt after
    /// the message when the stored password cannot be read.
    std::optional<AccountSetRow> accountSetRow(int row) const;

    /// The current row's SQLite file: checked and, with `open`, opened as the main connection.
    bool ConnectAccessDB(bool open);
    /// The current row's PostgreSQL database at a level of `AccountSetSetup::ConnectSQLServerDB`,
    /// opened as the main connection.
    bool ConnectSQLServerDB(int level);
    /// The create command of both buttons: after the administrator's password, the whole creation
    /// of the row's database; the new set stays open as the main connection.
    bool createDatabase(InitialData kind);
    /// Compaction of the current row's SQLite file: into a temporary file, which then replaces it.
    bool compactFile();
    /// Truncation of the current row's PostgreSQL database: `VACUUM (FULL, ANALYZE)`.
    bool truncateLog();
    /// The command panel's maintenance button: `compactFile` or `truncateLog` by the row's engine.
    bool runPublicCommand();
    /// Shows the current address of the row's server when the address look-up service names it.
    bool showServerAddress();

    /// The window closes: a maintenance connection a command left open is closed, so that no caller
    /// goes on with the administrative login.
    void close();
    /// True once a command has closed the main connection.
    bool mainConnectionReplaced() const { return m_mainReplaced; }

    /// This computer's name, and its first (flag 0) or second (flag 1) address, empty when none.
    static QString GetComputeName();
    static QString GetIp(int flag);
    /// The computer lines of the SQL Server page.
    static QString computerLines();

private:
    bool reportWriteFailure(const std::function<void()>& write);
    /// Reads the list again and keeps the row whose `XH` is `xh` current.
    bool reload(int xh);
    void showDatabase();
    void closeMainConnection();

    foundation::DataModule& m_dm;
    foundation::Prompter& m_prompter;
    foundation::DataSet m_rows;
    int m_current = -1;
    int m_cmMax = 0;
    bool m_mainReplaced = false;
    std::function<void()> m_showDatabase;
};

} // namespace administration
