#pragma once
// One connection to one database (an account set, the account-set list, an exchange file), with
// its dialect. All SQL of the system runs through here, every value as a bound parameter.

#include "foundation/db/dialect.h"
#include "foundation/db/result.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <map>
#include <memory>

namespace foundation {

/// A named parameter: `{"id", number}` binds `:id`.
struct Param
{
    Param(const char* n, QVariant v) : name(QString::fromLatin1(n)), value(std::move(v)) {}
    Param(QString n, QVariant v) : name(std::move(n)), value(std::move(v)) {}
    QString name;
    QVariant value;
};
using Params = QList<Param>;

struct ConnectionParams
{
    DbKind kind = DbKind::SQLite;
    QString database; ///< SQLite file path, or PostgreSQL database name
    QString host;
    int port = 5432;
    QString user;
    QString password;
    int timeoutSeconds = 15;
};

class Database
{
public:
    /// Opens a connection; the failure carries the driver's message.
    static Result<std::unique_ptr<Database>> open(const ConnectionParams& params);
    static Result<std::unique_ptr<Database>> openSqlite(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Closes the connection, so that its database can be replaced (a restore); `reopen` opens it
    /// again. Nothing may run on it in between.
    void close();
    /// Opens the closed connection again on its database, as `open` made it; prepared statements and
    /// remembered columns are dropped, since the database may have been replaced.
    Result<void> reopen();

    DbKind kind() const { return m_params.kind; }
    const Dialect& dialect() const { return Dialect::forKind(m_params.kind); }
    const ConnectionParams& params() const { return m_params; }
    QSqlDatabase& handle() { return m_db; }

    /// Runs a statement; throws DbError on failure. The query is positioned before its first row.
    QSqlQuery exec(const QString& sql, const Params& params = {});
    /// Runs a statement and returns the number of rows it changed; throws DbError.
    int execute(const QString& sql, const Params& params = {});
    /// First column of the first row, or a null value when there is no row; throws DbError.
    QVariant scalar(const QString& sql, const Params& params = {});
    /// Runs a statement whose failure the caller ignores on purpose (drop before create, a column
    /// that may exist). Inside a transaction it runs under a savepoint, so the transaction survives.
    bool tryExec(const QString& sql, const Params& params = {}, QString* error = nullptr);

    /// A statement prepared once and run many times with `run`.
    QSqlQuery prepare(const QString& sql);
    /// The connection's own prepared statement for a text, prepared on first use and kept while the
    /// connection lives (statement changes of the schema drop them all), finished and ready for
    /// `run`. Rows read from it must be read to the end or the statement finished before the same
    /// text is asked for again. For statements a routine runs once per line of a document.
    QSqlQuery& cached(const QString& sql);
    void run(QSqlQuery& query, const Params& params);
    void run(QSqlQuery& query, const QVariantList& positional);

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    bool hasTable(const QString& table);
    /// The table's columns as the driver reports them. Throws DbError for a name that is not a plain
    /// identifier: the PostgreSQL driver pastes it into its own catalogue query.
    QStringList columnNames(const QString& table);

    /// The value as it is bound on this engine: dates become "yyyy-MM-dd hh:mm:ss" text, because a
    /// bound QDateTime turns into ISO text with a "T" that breaks comparisons.
    static QVariant bindable(const QVariant& value);

private:
    Database(ConnectionParams params, QSqlDatabase db);
    /// The session settings every connection starts with; throws DbError.
    void startSession();
    void bindAll(QSqlQuery& query, const Params& params);
    void execPrepared(QSqlQuery& query, const QString& sql);
    void trimStatements();

    ConnectionParams m_params;
    QSqlDatabase m_db;
    QString m_connectionName;
    bool m_inTransaction = false;
    int m_savepoints = 0;
    bool m_schemaChanged = false; ///< a statement of the open transaction changed the schema
    std::map<QString, QSqlQuery> m_statements;
    QHash<QString, QStringList> m_columns;
};

/// Rolls back on destruction unless committed: `Transaction tx(db); ...; tx.commit();`
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

/// Reads a stored date-time whichever engine gave it (text on SQLite, a timestamp on PostgreSQL).
QDateTime toDateTime(const QVariant& value);
/// The stored text form of a date-time.
QString dateTimeText(const QDateTime& value);

} // namespace foundation
