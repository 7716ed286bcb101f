// The product data check on both engines: codes used in the account set but missing from the
// product table, listed per table, and barcodes that two products share.

#include "administration/account_set_creation.h"
#include "foundation/db/catalogue.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/product_check.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

using foundation::CatalogueColumn;
using foundation::DbKind;
using testing_support::ScriptedPrompter;
using testing_support::TestDatabase;

namespace {

// Builds a small account set in a fresh database for each engine, runs the check on it and
// compares the returned lines, the progress calls and the prompts. SetUp creates the product table
// and three tables that name products, and describes all four in GG_TB_ZB and GG_TB_MX, which is
// how the check learns of them. Each test then adds its own rows or changes the shared ones before
// calling the check. The helper insert names no columns, so a value list has to follow the column
// order given to createTable. Messages are scripted on the prompter before the call.
CatalogueColumn column(const char* name, int width, bool key = false)
{
    CatalogueColumn c;
    c.name = QLatin1String(name);
    c.type = QStringLiteral("varchar");
    c.width = width;
    // The key flag does no more than forbid null; the fields not set here keep their defaults.
    c.allowNull = !key;
    return c;
}

class ProductCheckTest : public ::testing::TestWithParam<DbKind>
{
protected:
    void SetUp() override
    {
        // Has to stand before the first use of db(), which dereferences the database pointer
        // unchecked.
        REQUIRE_ENGINE(m_test);
        // Supplies the columns of the two catalogue tables alone; the product and document tables
        // below are declared by hand with a few columns each. The fatal assertion guards the later
        // use of the catalogue pointer.
        const auto catalogue = foundation::Catalogue::fromTsvFolder(m_folder.filePath(QStringLiteral("catalogue")));
        ASSERT_TRUE(catalogue) << catalogue.message().toStdString();
        for (const QString& table : {QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX")})
            db().exec(administration::createTableStatement(table, catalogue->table(table)->columns, db().dialect()));

        createTable("BM_SP", {column("BM", 20, true), column("MC", 40), column("TM", 20)});
        createTable("RKD_MX", {column("ID", 16, true), column("XH", 4, true), column("SPBM", 20), column("SPMC", 40)});
        createTable("XSD_MX", {column("ID", 16, true), column("XH", 4, true), column("SPBM", 20), column("SPMC", 40)});
        createTable("KC_KCDTB", {column("CKBM", 10, true), column("SPBM", 20, true)});
        catalogueTable("01040", "BM_SP", "商品编码表", {"BM", "MC", "TM"});
        catalogueTable("02010", "RKD_MX", "采购入库单明细", {"ID", "XH", "SPBM", "SPMC"});
        catalogueTable("03010", "XSD_MX", "销售出库单明细", {"ID", "XH", "SPBM", "SPMC"});
        catalogueTable("05010", "KC_KCDTB", "库存表", {"CKBM", "SPBM"});

        // P1 and P2 share 6901 while P3 has 6903 to itself. P4 and P5 both have a null barcode,
        // which must not count as a shared one.
        insert("BM_SP", {"P1", "可乐", "6901"});
        insert("BM_SP", {"P2", "雪碧", "6901"});
        insert("BM_SP", {"P3", "芬达", "6903"});
        insert("BM_SP", {"P4", "橙汁", nullptr});
        insert("BM_SP", {"P5", "果汁", nullptr});
    }

    foundation::Database& db() { return *m_test.db(); }

    void createTable(const char* table, const QList<CatalogueColumn>& columns)
    {
        db().exec(administration::createTableStatement(QLatin1String(table), columns, db().dialect()));
    }

    // Describes a table with one GG_TB_ZB row and one GG_TB_MX row per column. It creates nothing,
    // so a table can be described without existing, which the last test relies on.
    void catalogueTable(const char* id, const char* table, const char* displayName,
                        std::initializer_list<const char*> columns)
    {
        db().exec(QStringLiteral("insert into GG_TB_ZB (ID,TableName,DisplayName) values (:id,:t,:d)"),
                  {{"id", QLatin1String(id)}, {"t", QLatin1String(table)}, {"d", QString::fromUtf8(displayName)}});
        // Columns are numbered 10, 20, 30 and so on in the order they are passed.
        int xh = 10;
        for (const char* name : columns) {
            db().exec(QStringLiteral("insert into GG_TB_MX (TableName,XH,MC) values (:t,:xh,:mc)"),
                      {{"t", QLatin1String(table)}, {"xh", xh}, {"mc", QLatin1String(name)}});
            xh += 10;
        }
    }

    void insert(const char* table, std::initializer_list<const char*> values)
    {
        QStringList marks;
        foundation::Params params;
        for (const char* value : values) {
            // The size is read before the parameter is added, so names count from v0: four values
            // give "values (:v0,:v1,:v2,:v3)".
            const QString name = QStringLiteral("v%1").arg(params.size());
            marks << QLatin1Char(':') + name;
            // A null pointer becomes a database null, whereas "" would be bound as an empty text.
            params << foundation::Param(name, value ? QVariant(QString::fromUtf8(value)) : QVariant());
        }
        db().exec(QStringLiteral("insert into %1 values (%2)").arg(QLatin1String(table), marks.join(QLatin1Char(','))),
                  params);
    }

    testing_support::TempProgramFolder m_folder;
    TestDatabase m_test{GetParam()};
    ScriptedPrompter m_prompter;
};

TEST_P(ProductCheckTest, ListsMissingCodesPerTableAndSharedBarcodes)
{
    // P9 belongs to a deleted product whose old documents and stock row remain; P8 was never created.
    insert("RKD_MX", {"R1", "1", "P1", "可乐"});
    insert("RKD_MX", {"R1", "2", "P9", "旧品"});
    // P9 now stands on two purchase lines, yet the expected list names it once for this table.
    insert("RKD_MX", {"R2", "1", "P9", "旧品"});
    insert("RKD_MX", {"R2", "2", "P8", "新品"});
    insert("XSD_MX", {"X1", "1", "P9", "旧品"});
    insert("XSD_MX", {"X1", "2", "P3", "芬达"});
    // KC_KCDTB has no SPMC column, so its finding shows the code without a name.
    insert("KC_KCDTB", {"01", "P9"});
    // A name from the catalogue that could carry SQL is passed over.
    db().exec(QStringLiteral("insert into GG_TB_MX (TableName,XH,MC) values ('A;drop table BM_SP',10,'SPBM')"));

    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("检测完成！"));
    QList<std::pair<int, int>> progress;
    const QStringList lines = foundation::checkProductData(db(), m_prompter, [&progress](int position, int count) {
        progress.append({position, count});
    });

    // Each section starts with an empty line and a heading. Tables come by table name (KC_KCDTB,
    // RKD_MX, XSD_MX), not by their ids 05010, 02010, 03010, and codes are sorted within a table,
    // so P8 precedes P9 although it was inserted later. P1 and P3 exist as products and are left
    // out.
    EXPECT_EQ(lines, QStringList({
                         QString(),
                         QStringLiteral("=>在[库存表]有，在[商品编码表]不存在的商品："),
                         QStringLiteral("商品编码：P9"),
                         QString(),
                         QStringLiteral("=>在[采购入库单明细]有，在[商品编码表]不存在的商品："),
                         QStringLiteral("商品编码：P8 商品名称：新品"),
                         QStringLiteral("商品编码：P9 商品名称：旧品"),
                         QString(),
                         QStringLiteral("=>在[销售出库单明细]有，在[商品编码表]不存在的商品："),
                         QStringLiteral("商品编码：P9 商品名称：旧品"),
                         QString(),
                         QStringLiteral("=>在[商品编码表]中[条码]重复的商品："),
                         QStringLiteral("商品编码：P1  商品名称：可乐  商品条码：6901"),
                         QStringLiteral("商品编码：P2  商品名称：雪碧  商品条码：6901"),
                     }));
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    // All five products are still there, so the statement hidden in the table name did not run.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_SP")).toInt(), 5);
}

TEST_P(ProductCheckTest, CleanDataGivesNoFindings)
{
    insert("RKD_MX", {"R1", "1", "P1", "可乐"});
    // Leaves P1 as the sole holder of 6901, and three products with a null barcode.
    db().exec(QStringLiteral("update BM_SP set TM=null where BM='P2'"));
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("检测完成！"));
    // No findings means no headings either, but the done message is still expected.
    EXPECT_TRUE(foundation::checkProductData(db(), m_prompter).isEmpty());
}

TEST_P(ProductCheckTest, ATableMissingFromTheDatabaseStopsTheCheckWithoutTheDoneMessage)
{
    // Described in the catalogue but never created, so reading it fails in the database.
    catalogueTable("06010", "LSD_MX", "零售单明细", {"SPBM"});
    EXPECT_THROW(foundation::checkProductData(db(), m_prompter), foundation::DbError);
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ProductCheckTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
