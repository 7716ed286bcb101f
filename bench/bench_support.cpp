/*
 * Sets up and removes the account set the document benchmarks run on, and offers bare SQL
 * statements to compare with. The set-up order matters: program folder and settings, then the
 * global prompter and data module, then the list connection, the account set's connection, its
 * tables and data, and last the operator's context. The destructor takes the global pieces away
 * again.
 */
#include "bench/bench_support.h"

#include "administration/account_set_creation.h"
#include "administration/account_set_list.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "tests/support/postgres_server.h"

#include <QDate>
#include <QUuid>

namespace bench {

using foundation::Database;
using foundation::DbKind;

std::optional<foundation::ConnectionParams> postgresServer()
{
    return testing_support::postgresServerFromEnvironment();
}

// The grounds' models are members of the derived classes, so they are gone before the module is.
AccountSetGround::~AccountSetGround()
{
    // The module goes first and takes its connections along, so this object no longer uses the
    // database when it is dropped below.
    m_module.reset();
    foundation::setDataModule(nullptr);
    foundation::setPrompter(nullptr);
    foundation::ProgramFolder::setPath(QString());
    // The name is empty on SQLite, whose file vanishes with the temporary folder. The drop runs
    // over a new connection to the server's own database, because PostgreSQL cannot drop the
    // database a session is connected to.
    if (!m_pgDatabase.isEmpty())
        if (auto admin = Database::open(*postgresServer()))
            admin.value()->tryExec(QStringLiteral("drop database if exists ") + m_pgDatabase +
                                   QStringLiteral(" with (force)"));
}

std::string AccountSetGround::openNewAccountSet()
{
    if (!m_folder.isValid() || !layDownProgramFolder(m_folder.path()))
        return "no built resources in " SUITE_PROGRAM_DIR " (build target program_resources)";
    foundation::ProgramFolder::setPath(m_folder.path());
    foundation::reloadDefaultIni();
    foundation::setPrompter(&prompter);
    m_module = std::make_unique<foundation::DataModule>();
    foundation::setDataModule(m_module.get());

    auto list = administration::openAccountSetList(prompter);
    if (!list)
        return "openAccountSetList failed: " + list.message().toStdString();
    m_module->setZtConnection(std::move(list).value());
    const std::string opened = openAccountSet();
    if (!opened.empty())
        return opened;
    // Needs both connections in place: the list's from above, and the one openAccountSet gave the
    // module, which db() dereferences.
    administration::AccountSetSetup setup(*m_module->ztConnection(), prompter, 0);
    if (!setup.CreateTable(db()) || !setup.InputData(db(), administration::InitialData::Production))
        return "the account set could not be created";

    foundation::OperatorContext& c = m_module->context();
    c.databaseType = m_kind;
    c.loginName = QStringLiteral("admin");
    c.operatorCode = QStringLiteral("0000");
    c.operatorName = kOperator;
    c.accountSetPart = QStringLiteral("10");
    c.workingDate = QDate(2026, 12, 17);
    m_module->LoadSystemOptions();
    // Set after the system options are loaded, so that two decimals hold whatever the load put
    // there.
    c.priceDecimals = 2;
    c.quantityDecimals = 2;
    return {};
}

std::string AccountSetGround::openAccountSet()
{
    foundation::ConnectionParams params;
    params.kind = m_kind;
    if (m_kind == DbKind::SQLite) {
        params.database = m_folder.filePath(QStringLiteral("data/bench.db"));
    } else {
        const auto server = postgresServer();
        if (!server)
            return "KORRIN_PG is not set: no PostgreSQL server (scripts/start-postgres prints it)";
        auto admin = Database::open(*server);
        if (!admin)
            return "PostgreSQL: " + admin.message().toStdString();
        params = *server;
        // Id128 gives 32 hex digits without braces or hyphens, so the name has 6 + 32 = 38
        // characters, fits PostgreSQL's limit of 63 and needs no quoting. It is kept before the
        // database is created, so the destructor can clean up even if a later step fails.
        m_pgDatabase = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128);
        admin.value()->exec(QStringLiteral("create database ") + m_pgDatabase);
        params.database = m_pgDatabase;
    }
    auto opened = Database::open(params);
    if (!opened)
        return "the account set could not be opened: " + opened.message().toStdString();
    m_module->setMainConnection(std::move(opened).value());
    return {};
}

PlainStatements::PlainStatements(Database& db, DbKind kind)
    : m_handle(db.handle()), m_sqlite(kind == DbKind::SQLite), m_transaction(m_handle)
{
    if (!m_transaction.exec(m_sqlite ? QStringLiteral("begin immediate") : QStringLiteral("begin")))
        throw foundation::DbError(QStringLiteral("begin failed"));
}

QSqlQuery PlainStatements::prepare(const QString& sql) const
{
    QSqlQuery q(m_handle);
    // Must come before prepare. On SQLite the result can then be read forwards only, which spares
    // Qt from caching its rows.
    q.setForwardOnly(m_sqlite);
    if (!q.prepare(sql))
        throw foundation::DbError(QStringLiteral("prepare failed: ") + sql);
    return q;
}

void PlainStatements::run(QSqlQuery& q, const QVariantList& values)
{
    // Positions count from 0. Binding again replaces the earlier values, so one prepared query can
    // serve many rows.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw foundation::DbError(QStringLiteral("statement failed: ") + q.lastQuery());
}

void PlainStatements::commit()
{
    if (!m_transaction.exec(QStringLiteral("commit")))
        throw foundation::DbError(QStringLiteral("commit failed"));
}

} // namespace bench
