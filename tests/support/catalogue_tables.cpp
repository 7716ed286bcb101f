#include "tests/support/catalogue_tables.h"

#include "administration/account_set_creation.h"

namespace testing_support {

void createCatalogueTables(foundation::Database& db, const foundation::Catalogue& catalogue, const QStringList& tables)
{
    for (const QString& name : tables) {
        const foundation::CatalogueTable* table = catalogue.table(name);
        if (!table)
            FAIL() << "the catalogue has no table " << name.toStdString();
        db.exec(administration::createTableStatement(table->tableName, table->columns, db.dialect()));
    }
}

bool CatalogueTablesTest::setUpTables(const QStringList& tables)
{
    m_test = std::make_unique<TestDatabase>(GetParam());
    // The skip or failure ends only this lambda; the caller stops on the false.
    [this] { REQUIRE_ENGINE(*m_test); }();
    if (!m_test->db())
        return false;
    m_module.setMainConnection(m_test->connectAgain());
    foundation::setDataModule(&m_module);
    auto catalogue = foundation::Catalogue::fromTsvFolder(m_folder.filePath(QStringLiteral("catalogue")));
    EXPECT_TRUE(catalogue) << catalogue.message().toStdString();
    if (!catalogue)
        return false;
    m_catalogue = std::move(catalogue).value();
    createCatalogueTables(db(), m_catalogue, tables);
    return !HasFatalFailure();
}

void CatalogueTablesTest::TearDown()
{
    foundation::setDataModule(nullptr);
}

} // namespace testing_support
