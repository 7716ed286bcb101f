// The purchase price memory on both engines: every line of a receipt posted together gives what the
// lines posted one after another in the approval's order give, past the rows of one statement.

#include "administration/account_set_creation.h"
#include "foundation/db/catalogue.h"
#include "foundation/db/db_error.h"
#include "posting/price_memory.h"
#include "tests/support/test_folder.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using foundation::Database;
using foundation::DbKind;
using foundation::Transaction;
using posting::PurchasePriceLine;
using posting::PurchasePriceRequest;
using testing_support::TestDatabase;

namespace {

// Runs each test against an engine given by GetParam(), on tables built in SetUp from the
// program's own catalogue. The helpers write products, post a receipt and read the result back as
// slash-joined text, so one string comparison covers a whole row.
class PriceMemoryTest : public ::testing::TestWithParam<DbKind>
{
protected:
    void SetUp() override
    {
        REQUIRE_ENGINE(m_test);
        const auto catalogue = foundation::Catalogue::fromTsvFolder(m_folder.filePath(QStringLiteral("catalogue")));
        ASSERT_TRUE(catalogue) << catalogue.message().toStdString();
        // The columns come from the catalogue and the types from the connection's dialect. The
        // null check has to stay ahead of table->columns, which would otherwise dereference a
        // missing table.
        for (const char* name : {"BM_SP", "SP_PRICE"}) {
            const foundation::CatalogueTable* table = catalogue->table(QString::fromLatin1(name));
            ASSERT_NE(table, nullptr);
            db().exec(administration::createTableStatement(QString::fromLatin1(name), table->columns, db().dialect()));
        }
    }
    Database& db() { return *m_test.db(); }

    /// A product bought at 5 with sale prices 8, 10, 9 and the given retail and first price markups.
    void addProduct(const QString& code, double retailMarkup = 0, double firstMarkup = 0)
    {
        // GHSBM is left out of the insert, so a product that no line touches shows an empty
        // supplier between two slashes, as in 5/5//8/10/9/0.
        db().exec(QStringLiteral("insert into BM_SP (BM,MC,JJ,GZJ,PFJ,LSJ,HYJ,P1,FD_LSJ,FD1,QY_FLAG) values "
                                 "(:bm,:bm,5,5,8,10,9,0,:fdl,:fd1,'T')"),
                  {{"bm", code}, {"fdl", retailMarkup}, {"fd1", firstMarkup}});
    }
    // An invalid QVariant stands for a price that was not typed and leaves the remembered one
    // alone. The unit price ends up in JJ and the entered price in GZJ: entered 4 with unit 3.5
    // reads back as 3.5/4.
    static PurchasePriceLine line(const QString& product, double entered, double unit, QVariant wholesale = {},
                                  QVariant retail = {}, QVariant member = {})
    {
        return {product, entered, unit, {wholesale, retail, member}};
    }
    void post(const PurchasePriceRequest& request, const std::vector<PurchasePriceLine>& lines)
    {
        Transaction tx(db());
        posting::PostPurchasePrices(db(), request, lines);
        tx.commit();
    }
    /// JJ/GZJ/GHSBM/PFJ/LSJ/HYJ/P1 of a product.
    QString product(const QString& code)
    {
        QSqlQuery q =
            db().exec(QStringLiteral("select JJ,GZJ,GHSBM,PFJ,LSJ,HYJ,P1 from BM_SP where BM=:bm"), {{"bm", code}});
        if (!q.next())
            return QStringLiteral("none");
        QStringList values;
        // Column 2 is the supplier code and stays text. The others pass through double, so that
        // both engines print 7.5 the same way whatever scale the column carries.
        for (int i = 0; i < 7; ++i)
            values << (i == 2 ? q.value(i).toString() : QString::number(q.value(i).toDouble()));
        return values.join(u'/');
    }
    /// CKMC/PFJ/LSJ/HYJ of a product's row in warehouse 01.
    QString warehousePrice(const QString& code)
    {
        QSqlQuery q = db().exec(QStringLiteral("select CKMC,PFJ,LSJ,HYJ from SP_PRICE where CKBM='01' and SPBM=:sp"),
                                {{"sp", code}});
        if (!q.next())
            return QStringLiteral("none");
        return QStringList{q.value(0).toString(), QString::number(q.value(1).toDouble()),
                           QString::number(q.value(2).toDouble()), QString::number(q.value(3).toDouble())}
            .join(u'/');
    }

    // Members are built in this order and destroyed in reverse, so the database is gone before the
    // folder is.
    testing_support::TempProgramFolder m_folder;
    TestDatabase m_test{GetParam()};
};

PurchasePriceRequest request(bool derive, bool typed, bool perWarehouse)
{
    PurchasePriceRequest r;
    r.supplierCode = QStringLiteral("S01");
    r.supplierName = QStringLiteral("华丰食品");
    r.derivePrices = derive;
    r.salePricesTyped = typed;
    r.perWarehouse = perWarehouse;
    r.warehouse = QStringLiteral("01");
    r.warehouseName = QStringLiteral("总仓");
    return r;
}

// The vector is already in walk order, so a later entry of a product overrides an earlier one,
// price by price. A ends at 7.5/12/7: the first entry brings 7.5 and 7, the last one brings 12,
// and its price of 0 leaves JJ and GZJ at 6.
TEST_P(PriceMemoryTest, TheTopLineOfAProductIsRememberedAsTheWalkLeavesIt)
{
    addProduct(QStringLiteral("A"), 20, -10);
    addProduct(QStringLiteral("B"));
    addProduct(QStringLiteral("C"));
    // The walk goes from the last line to the first: the top line of a product comes last.
    post(request(false, true, false),
         {line(QStringLiteral("A"), 6, 6, 7.5, QVariant(), 7), line(QStringLiteral("NONE"), 6, 6, 1, 1, 1),
          line(QStringLiteral("B"), 4, 3.5, QVariant(), 11, QVariant()),
          line(QStringLiteral("A"), 0, 0, QVariant(), 12, QVariant())});
    EXPECT_EQ(product(QStringLiteral("A")), QStringLiteral("6/6/S01/7.5/12/7/0")) << "no price keeps the bought one";
    EXPECT_EQ(product(QStringLiteral("B")), QStringLiteral("3.5/4/S01/8/11/9/0"));
    EXPECT_EQ(product(QStringLiteral("C")), QStringLiteral("5/5//8/10/9/0")) << "a product without lines";
    EXPECT_EQ(product(QStringLiteral("NONE")), QStringLiteral("none"));

    // Derived by the markups, a line without a price derives nothing.
    post(request(true, true, false), {line(QStringLiteral("A"), 10, 10, 1, 1, 1), line(QStringLiteral("A"), 0, 0),
                                      line(QStringLiteral("B"), 8, 8)});
    // With derivation on, the typed prices of 1 are not taken. From the price 10, a retail markup
    // of 20 gives 12 for LSJ and a first markup of -10 gives 9 for P1. The line priced 0 that
    // follows changes neither.
    EXPECT_EQ(product(QStringLiteral("A")), QStringLiteral("10/10/S01/7.5/12/7/9"));
    EXPECT_EQ(product(QStringLiteral("B")), QStringLiteral("8/8/S01/8/11/9/0")) << "markups of 0 derive nothing";
}

// JJ, GZJ and the supplier still go to the product, while typed sale prices go to SP_PRICE. A has
// no row there and gets one merged from its two lines: 13 from the first, 11 from the last. B's
// existing row 1/2/3 changes only where a price was typed, giving 4/2/3.
TEST_P(PriceMemoryTest, TypedSalePricesPerWarehouseGoToTheWarehouseRows)
{
    addProduct(QStringLiteral("A"));
    addProduct(QStringLiteral("B"));
    db().exec(QStringLiteral("insert into SP_PRICE (CKBM,CKMC,SPBM,PFJ,LSJ,HYJ) values ('01','总仓','B',1,2,3)"));
    post(request(false, true, true), {line(QStringLiteral("A"), 6, 6, QVariant(), 13, QVariant()),
                                      line(QStringLiteral("B"), 6, 6, 4, QVariant(), QVariant()),
                                      line(QStringLiteral("A"), 7, 7, 11, QVariant(), QVariant())});
    EXPECT_EQ(product(QStringLiteral("A")), QStringLiteral("7/7/S01/8/10/9/0")) << "the product keeps its prices";
    EXPECT_EQ(warehousePrice(QStringLiteral("A")), QStringLiteral("总仓/11/13/0"));
    EXPECT_EQ(warehousePrice(QStringLiteral("B")), QStringLiteral("总仓/4/2/3"));
}

TEST_P(PriceMemoryTest, ManyProductsAreReadAndWrittenInChunks)
{
    // Past the keys of one read and the rows of one write, each product on two lines whose prices
    // differ, half of them typed.
    std::vector<PurchasePriceLine> lines;
    {
        // One transaction around the inserts gives a single commit instead of a thousand.
        Transaction tx(db());
        for (int i = 0; i < 1000; ++i)
            addProduct(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')));
        tx.commit();
    }
    // Pass 1 stands later in the vector, so its prices must win over those of pass 0. The second
    // line of a product lies 1000 entries after its first, which makes the result depend on order
    // being kept across chunks.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 999; i >= 0; --i)
            lines.push_back(line(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), 6 + pass + i % 7, 6 + pass,
                                 i % 2 ? QVariant(20.0 + pass) : QVariant()));
    post(request(false, true, false), lines);
    // For i = 449 the last line has unit 7, entered 7 + 449 % 7 = 8 and, i being odd, wholesale
    // 21, so the row reads 7/8/S01/21/10/9/0. An even i has no typed price and keeps the 8 from
    // addProduct.
    for (const int i : {0, 1, 449, 898, 999}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(product(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))),
                  QStringLiteral("7/%1/S01/%2/10/9/0").arg(7 + i % 7).arg(i % 2 ? 21 : 8));
    }
}

// Runs each TEST_P of this suite once per engine; a new TEST_P joins both runs without being
// listed here.
INSTANTIATE_TEST_SUITE_P(Engines, PriceMemoryTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
