/*
 * Builds a small database from the catalogue and installs it as the program's data module for one
 * test. Each fixture's setUpTables obtains a connection in its own way and hands it to the shared
 * overload, which sets the main connection, reads the catalogue and creates the tables in that
 * order. Fatal assertions sit in lambdas because they can only return from void functions, so
 * success travels back as a bool. TearDown then withdraws the global data module pointer.
 */
#include "tests/support/catalogue_tables.h"

#include "administration/account_set_creation.h"

#include <QSqlQuery>

namespace testing_support {

void createCatalogueTables(foundation::Database& db, const foundation::Catalogue& catalogue, const QStringList& tables)
{
    for (const QString& name : tables) {
        const foundation::CatalogueTable* table = catalogue.table(name);
        // FAIL returns from the function at once; tables created for earlier names stay in the
        // database.
        if (!table)
            FAIL() << "the catalogue has no table " << name.toStdString();
        db.exec(administration::createTableStatement(table->tableName, table->columns, db.dialect()));
    }
}

void listInCatalogueCopy(foundation::Database& db, const foundation::Catalogue& catalogue, const QString& name)
{
    const foundation::CatalogueTable* table = catalogue.table(name);
    if (!table)
        FAIL() << "the catalogue has no table " << name.toStdString();
    // The statement is prepared once and run per column. Its nine placeholders are filled by
    // position, so the values below must keep the order of catalogueColumnColumns.
    QSqlQuery insert = db.prepare(QStringLiteral("insert into GG_TB_MX (%1) values (?,?,?,?,?,?,?,?,?)")
                                      .arg(foundation::catalogueColumnColumns().join(u',')));
    for (const foundation::CatalogueColumn& c : table->columns)
        db.run(insert, QVariantList{table->tableName, c.xh, c.name, c.type, c.width, c.decimals,
                                    c.allowNull ? QStringLiteral("T") : QStringLiteral("F"), c.defaultText, c.comment});
}

bool CatalogueTables::setUpTables(std::unique_ptr<foundation::Database> connection, const QStringList& tables)
{
    // A failed assertion ends only the lambda; the caller stops on the false.
    [&] {
        ASSERT_NE(connection, nullptr);
        // This has to precede createCatalogueTables, because db() dereferences the main
        // connection.
        m_module.setMainConnection(std::move(connection));
        foundation::setDataModule(&m_module);
        auto catalogue = foundation::Catalogue::fromTsvFolder(m_folder.filePath(QStringLiteral("catalogue")));
        ASSERT_TRUE(catalogue) << catalogue.message().toStdString();
        m_catalogue = std::move(catalogue).value();
        createCatalogueTables(db(), m_catalogue, tables);
    }();
    // HasFatalFailure looks at the whole test, so a fatal failure from before this call gives
    // false too.
    return !::testing::Test::HasFatalFailure();
}

bool CatalogueTables::setUpTables(foundation::DbKind kind, const QStringList& tables)
{
    m_test = std::make_unique<TestDatabase>(kind);
    // The skip or failure ends only this lambda; the caller stops on the false.
    [this] { REQUIRE_ENGINE(*m_test); }();
    // A skipped test has no fatal failure, so the database itself is tested here; without it a
    // missing engine would go on to connectAgain.
    return m_test->db() && setUpTables(m_test->connectAgain(), tables);
}

void CatalogueTables::tearDownTables()
{
    // The module is a member of the fixture, so the global pointer must be cleared before the
    // fixture is destroyed.
    foundation::setDataModule(nullptr);
}

bool CatalogueTablesTest::setUpTables(const QStringList& tables)
{
    return CatalogueTables::setUpTables(GetParam(), tables);
}

void CatalogueTablesTest::TearDown()
{
    tearDownTables();
}

bool SqliteCatalogueTablesTest::setUpTables(const QString& file, const QStringList& tables)
{
    auto opened = foundation::Database::openSqlite(m_folder.filePath(file));
    [&] { ASSERT_TRUE(opened) << opened.message().toStdString(); }();
    // The assertion above left only its lambda, so the result is tested again before its value is
    // moved out.
    return opened && CatalogueTables::setUpTables(std::move(opened).value(), tables);
}

void SqliteCatalogueTablesTest::TearDown()
{
    tearDownTables();
}

} // namespace testing_support
