#pragma once
// A few account-set tables made from the catalogue, for tests that need some tables of an account set
// but not a whole one.

#include "foundation/db/catalogue.h"
#include "foundation/session/data_module.h"
#include "tests/support/test_folder.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

/// Creates `tables` in `db` with the statements account-set creation uses. A table the catalogue
/// does not list fails the test fatally, so call it inside ASSERT_NO_FATAL_FAILURE.
void createCatalogueTables(foundation::Database& db, const foundation::Catalogue& catalogue, const QStringList& tables);

/// Lists the columns of the catalogue table `name` in the account set's own catalogue copy
/// `GG_TB_MX`, as account-set creation writes them. An unknown table fails the test fatally.
void listInCatalogueCopy(foundation::Database& db, const foundation::Catalogue& catalogue, const QString& name);

/// The data module over a database of the test's own, with catalogue tables in it; the fixtures
/// below differ only in where the database comes from.
class CatalogueTables
{
protected:
    /// Makes `connection` the data module's main connection, reads the catalogue of `m_folder` and
    /// creates `tables`; false (the test has failed) when that could not be done.
    bool setUpTables(std::unique_ptr<foundation::Database> connection, const QStringList& tables);
    /// The same on a new database of `kind`; false also when the engine is missing (the test is then
    /// skipped, or failed in CI).
    bool setUpTables(foundation::DbKind kind, const QStringList& tables);
    /// Leaves the program without a data module again.
    void tearDownTables();

    foundation::Database& db() { return *m_module.mainConnection(); }

    TempProgramFolder m_folder;
    std::unique_ptr<TestDatabase> m_test; ///< set by setUpTables on an engine; before the module, which it outlives
    foundation::DataModule m_module;
    foundation::Catalogue m_catalogue; ///< the catalogue of `m_folder`, read by setUpTables
};

/// A database of its own on the engine of the parameter, as the data module's main connection, with
/// the catalogue tables the derived fixture names.
class CatalogueTablesTest : public ::testing::TestWithParam<foundation::DbKind>, protected CatalogueTables
{
protected:
    /// Opens the database and creates `tables`; false when the engine is missing (the test is then
    /// skipped, or failed in CI) or a table could not be made: the caller's SetUp stops there.
    bool setUpTables(const QStringList& tables);
    void TearDown() override;
};

/// The catalogue tables in an SQLite file of the program folder, for window tests, which run on
/// SQLite alone.
class SqliteCatalogueTablesTest : public ::testing::Test, protected CatalogueTables
{
protected:
    /// Opens `file` (relative to the program folder, e.g. "data/partners.db") and creates `tables`;
    /// false when either failed: the caller's SetUp stops there.
    bool setUpTables(const QString& file, const QStringList& tables);
    void TearDown() override;
};

} // namespace testing_support
