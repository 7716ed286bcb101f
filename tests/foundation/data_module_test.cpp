// The data module's reading of the account set's settings row.

#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

using foundation::DbKind;

namespace {

class DataModuleTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        if (!setUpTables({"GG_XTBL"}))
            return;
        db().exec(QStringLiteral("insert into GG_XTBL (ID,QYBJ) values (1,'T')"));
    }
};

TEST_P(DataModuleTest, EnabledFlagIsReadAgainAndKeptWhenItCannotBe)
{
    foundation::OperatorContext& context = m_module.context();
    context.accountSetEnabled = false;
    m_module.reloadEnabledFlag();
    EXPECT_TRUE(context.accountSetEnabled);

    db().exec(QStringLiteral("update GG_XTBL set QYBJ='F'"));
    m_module.reloadEnabledFlag();
    EXPECT_FALSE(context.accountSetEnabled);

    // A settings row that cannot be read leaves the flag as the context holds it.
    db().exec(QStringLiteral("alter table GG_XTBL rename to GG_XTBL_OLD"));
    context.accountSetEnabled = true;
    m_module.reloadEnabledFlag();
    EXPECT_TRUE(context.accountSetEnabled);
}

INSTANTIATE_TEST_SUITE_P(Engines, DataModuleTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
