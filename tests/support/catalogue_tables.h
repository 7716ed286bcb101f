#pragma once
// A few account-set tables made from the catalogue, for tests that need some tables of an account set
// but not a whole one.

#include "foundation/data_module.h"
#include "foundation/db/catalogue.h"
#include "tests/support/test_folder.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

/// Creates `tables` in `db` with the statements account-set creation uses. A table the catalogue
/// does not list fails the test fatally, so call it inside ASSERT_NO_FATAL_FAILURE.
void createCatalogueTables(foundation::Database& db, const foundation::Catalogue& catalogue, const QStringList& tables);

/// A database of its own on the engine of the parameter, as the data module's main connection, with
/// the catalogue tables the derived fixture names.
class CatalogueTablesTest : public ::testing::TestWithParam<foundation::DbKind>
{
protected:
    /// Opens the database and creates `tables`; false when the engine is missing (the test is then
    /// skipped, or failed in CI) or a table could not be made: the caller's SetUp stops there.
    bool setUpTables(const QStringList& tables);
    void TearDown() override;

    foundation::Database& db() { return *m_module.mainConnection(); }

    TempProgramFolder m_folder;
    std::unique_ptr<TestDatabase> m_test;
    foundation::DataModule m_module;
    foundation::Catalogue m_catalogue; ///< the catalogue of `m_folder`, read by setUpTables
};

} // namespace testing_support
