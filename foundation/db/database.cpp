/*
 * Opens one named Qt SQL connection, runs statements on it and turns driver failures into DbError.
 * One-off statements pass through exec; repeated ones come from cached or prepare and are then
 * given to run, and both ways bind values through bindable. The prepared statements and column
 * lists kept per connection are dropped when a statement changes the schema, when such a change is
 * rolled back, and when the connection is closed or reopened. Transaction pairs begin with commit
 * or rollback, while open and reopen hand a DbError back as a failed Result.
 */
#include "foundation/db/database.h"

#include "foundation/db/db_error.h"
#include "foundation/db/schema_statements.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QTimeZone>

namespace foundation {
namespace {

QAtomicInt connectionCounter;

QString errorText(const QSqlError& error)
{
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.text().trimmed() : db;
}

// The default argument is evaluated at the call, so the recorded place is the line here that
// called failed, not the caller of exec or run.
DbError failed(const QSqlError& error, const QString& sql, std::source_location where = std::source_location::current())
{
    return DbError(errorText(error), sql, where).withCode(error.nativeErrorCode());
}

} // namespace

Database::Database(ConnectionParams params, QSqlDatabase db)
    : m_params(std::move(params)), m_db(std::move(db)), m_connectionName(m_db.connectionName())
{
}

Database::~Database()
{
    // Prepared queries hold on to the connection, so they go before it is closed.
    m_statements.clear();
    if (m_inTransaction)
        m_db.rollback();
    // SQLite's planner knows nothing of how the rows spread until statistics are gathered; this
    // gathers them for the tables this connection's statements would have used them on, so that a
    // table of a million stock rows is not scanned for want of them the next time.
    if (m_params.kind == DbKind::SQLite && m_db.isOpen())
        QSqlQuery(m_db).exec(QStringLiteral("PRAGMA optimize"));
    m_db.close();
    // removeDatabase expects no handle to be left, so the member is emptied first; the name was
    // kept separately because an empty handle no longer knows it.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

Result<std::unique_ptr<Database>> Database::open(const ConnectionParams& params)
{
    // Qt looks connections up by name, and adding a name twice replaces the earlier connection;
    // the atomic counter keeps names distinct across threads.
    const QString name = QStringLiteral("korrin-%1").arg(connectionCounter.fetchAndAddOrdered(1));
    const bool pg = params.kind == DbKind::PostgreSQL;
    // Zero or a negative timeout falls back to 15. PostgreSQL takes it in seconds, SQLite in
    // milliseconds, so 15 becomes 15000 there.
    const int timeout = params.timeoutSeconds > 0 ? params.timeoutSeconds : 15;
    QString failure;
    {
        // The handle lives in an inner block so that it is gone before removeDatabase below drops
        // a connection that did not open.
        QSqlDatabase db = QSqlDatabase::addDatabase(pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(params.database);
        if (pg) {
            db.setHostName(params.host);
            db.setPort(params.port);
            db.setUserName(params.user);
            db.setPassword(params.password);
            db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(timeout));
        } else {
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeout * 1000));
        }
        if (db.open()) {
            std::unique_ptr<Database> result(new Database(params, db));
            try {
                result->startSession();
                return result;
            } catch (const DbError& e) {
                return Result<std::unique_ptr<Database>>::fail(e.message());
            }
        }
        failure = errorText(db.lastError());
    }
    QSqlDatabase::removeDatabase(name);
    return Result<std::unique_ptr<Database>>::fail(failure);
}

void Database::startSession()
{
    if (kind() != DbKind::PostgreSQL)
        return;
    // Server-time defaults must give the clerk's local time.
    exec(QStringLiteral("select set_config('TimeZone', :tz, false)"),
         {{"tz", QString::fromUtf8(QTimeZone::systemTimeZoneId())}});
    exec(QStringLiteral("set client_min_messages to warning"));
}

void Database::close()
{
    Q_ASSERT(!m_inTransaction);
    m_statements.clear();
    m_columns.clear();
    m_db.close();
}

Result<void> Database::reopen()
{
    // Statements prepared on the old connection cannot outlive it, so they are dropped before it
    // closes.
    m_statements.clear();
    m_columns.clear();
    if (m_db.isOpen())
        m_db.close();
    if (!m_db.open())
        return Result<void>::fail(errorText(m_db.lastError()));
    try {
        startSession();
    } catch (const DbError& e) {
        return Result<void>::fail(e.message());
    }
    return {};
}

Result<std::unique_ptr<Database>> Database::openSqlite(const QString& path)
{
    ConnectionParams params;
    params.kind = DbKind::SQLite;
    params.database = path;
    return open(params);
}

QVariant Database::bindable(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        // A null date is bound as a null text, so the column receives NULL rather than an empty
        // string.
        return value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(dateTimeText(value.toDateTime()));
    case QMetaType::QDate:
        // A plain date gets midnight, so that as text it compares correctly with stored
        // date-times: 5 March 2024 becomes "2024-03-05 00:00:00".
        return value.isNull() ? QVariant(QMetaType::fromType<QString>())
                              : QVariant(value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    default:
        return value;
    }
}

void Database::bindAll(QSqlQuery& query, const Params& params)
{
    for (const Param& p : params)
        query.bindValue(QLatin1Char(':') + p.name, bindable(p.value));
}

void Database::execPrepared(QSqlQuery& query, const QString& sql)
{
    if (!query.exec())
        throw failed(query.lastError(), sql);
}

// PostgreSQL streams a forward-only result row by row, and a second statement on the connection
// while it is read cuts it short; there a result is fetched whole.
static void setForwardOnlyWhereSafe(QSqlQuery& query, DbKind kind)
{
    query.setForwardOnly(kind == DbKind::SQLite);
}

// A changed schema makes prepared statements and remembered columns stale (PostgreSQL refuses a
// cached plan whose result columns changed).
static bool changesSchema(const QString& sql)
{
    // Only the leading word counts, and the blank after it keeps longer words out: "Create table"
    // matches, "created" does not.
    const QStringView text = QStringView(sql).trimmed();
    for (const char* word : {"alter ", "create ", "drop "})
        if (text.startsWith(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

QSqlQuery Database::exec(const QString& sql, const Params& params)
{
    // Dropping happens before the statement runs, so a reference obtained from cached is dangling
    // afterwards even if the statement fails.
    if (changesSchema(sql)) {
        m_statements.clear();
        m_columns.clear();
        // Once set, the flag stays until commit or rollback; outside a transaction there is
        // nothing to undo, so it stays false.
        m_schemaChanged = m_schemaChanged || m_inTransaction;
    }
    QSqlQuery query(m_db);
    setForwardOnlyWhereSafe(query, kind());
    if (params.isEmpty()) {
        if (!query.exec(sql))
            throw failed(query.lastError(), sql);
        return query;
    }
    if (!query.prepare(sql))
        throw failed(query.lastError(), sql);
    bindAll(query, params);
    execPrepared(query, sql);
    return query;
}

int Database::execute(const QString& sql, const Params& params)
{
    return exec(sql, params).numRowsAffected();
}

QVariant Database::scalar(const QString& sql, const Params& params)
{
    QSqlQuery query = exec(sql, params);
    return query.next() ? query.value(0) : QVariant();
}

bool Database::tryExec(const QString& sql, const Params& params, QString* error)
{
    // The name carries the current depth, sp_try_0 at the outermost level. Failures of the
    // savepoint statements themselves are not swallowed: they leave here as DbError.
    const QString savepoint = QStringLiteral("sp_try_%1").arg(m_savepoints);
    if (m_inTransaction) {
        ++m_savepoints;
        exec(QStringLiteral("savepoint ") + savepoint);
    }
    bool ok = true;
    try {
        exec(sql, params);
    } catch (const DbError& e) {
        ok = false;
        if (error)
            *error = e.message();
    }
    if (m_inTransaction) {
        --m_savepoints;
        exec(ok ? QStringLiteral("release savepoint ") + savepoint
                : QStringLiteral("rollback to savepoint ") + savepoint);
    }
    return ok;
}

QSqlQuery Database::prepare(const QString& sql)
{
    QSqlQuery query(m_db);
    setForwardOnlyWhereSafe(query, kind());
    if (!query.prepare(sql))
        throw failed(query.lastError(), sql);
    return query;
}

QSqlQuery& Database::cached(const QString& sql)
{
    // Inserting into a std::map leaves its other elements in place, so a reference returned
    // earlier survives further calls with new texts. It ends when the map is cleared, by a schema
    // change, a trim after a transaction, or closing.
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, prepare(sql)).first;
    // Finishing releases the previous result but keeps the statement prepared.
    it->second.finish();
    return it->second;
}

void Database::run(QSqlQuery& query, const Params& params)
{
    bindAll(query, params);
    execPrepared(query, query.lastQuery());
}

// Values go to placeholders by position, counted from 0, so the list must follow their order in
// the statement.
void Database::run(QSqlQuery& query, const QVariantList& positional)
{
    for (int i = 0; i < positional.size(); ++i)
        query.bindValue(i, bindable(positional.at(i)));
    execPrepared(query, query.lastQuery());
}

void Database::begin()
{
    Q_ASSERT(!m_inTransaction);
    // IMMEDIATE takes the write lock at once, so two writers cannot both read and then collide.
    exec(kind() == DbKind::SQLite ? QStringLiteral("begin immediate") : QStringLiteral("begin"));
    // Set after the statement succeeded, so a refused begin leaves no transaction to roll back.
    m_inTransaction = true;
}

void Database::commit()
{
    // If this throws, the flags below stay as they were and the Transaction destructor still rolls
    // back.
    exec(QStringLiteral("commit"));
    m_inTransaction = false;
    m_schemaChanged = false;
    trimStatements();
}

void Database::rollback()
{
    m_inTransaction = false;
    // Runs outside exec and ignores the outcome, because a DbError thrown from the Transaction
    // destructor would end the program.
    QSqlQuery query(m_db);
    query.exec(QStringLiteral("rollback"));
    // A schema change undone takes back what was remembered of it.
    if (m_schemaChanged) {
        m_statements.clear();
        m_columns.clear();
        m_schemaChanged = false;
    }
    trimStatements();
}

void Database::trimStatements()
{
    // Texts built from varying lists would otherwise pile up for the whole run. Between
    // transactions no routine still holds one of them.
    if (m_statements.size() > 256)
        m_statements.clear();
}

bool Database::hasTable(const QString& table)
{
    if (kind() == DbKind::SQLite)
        return scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and lower(name)=lower(:t)"),
                      {{"t", table}})
                   .toInt() > 0;
    return scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema=current_schema() "
                                 "and lower(table_name)=lower(:t)"),
                  {{"t", table}})
               .toInt() > 0;
}

QStringList Database::columnNames(const QString& table)
{
    // The key is the name as written, so "Stock" and "stock" are remembered separately.
    if (const auto it = m_columns.constFind(table); it != m_columns.constEnd())
        return *it;
    if (!isPlainIdentifier(table))
        throw DbError(QStringLiteral("表名[%1]不合法！").arg(table));
    QStringList names;
    // PostgreSQL folds unquoted names to lower case, so the catalogue lookup has to use that form.
    const QSqlRecord record = m_db.record(kind() == DbKind::PostgreSQL ? table.toLower() : table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    // An empty list is not remembered, so a table that appears later is found on the next call.
    if (!names.isEmpty())
        m_columns.insert(table, names);
    return names;
}

Transaction::Transaction(Database& db) : m_db(db)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    m_db.commit();
    // Reached only when the commit did not throw; otherwise the destructor rolls back.
    m_done = true;
}

QDateTime toDateTime(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    // Each format must fit the whole text: "2024-03-05 14:07" fails the first two and matches the
    // third, with zero seconds. A text that fits none, such as one with fractional seconds, gives
    // an invalid date-time.
    for (const char* format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    return {};
}

QString dateTimeText(const QDateTime& value)
{
    // Milliseconds are dropped; an invalid date-time gives an empty text.
    return value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace foundation
